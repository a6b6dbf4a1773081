#include "host/PluginText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

struct JoinCase
{
    std::string folder;
    std::string name;
    size_t size;
    int ok;
};

TEST(PluginText, PathJoinFailsRatherThanCuts)
{
    const std::string longFolder = "C:\\" + std::string(250, 'd') + "\\";
    const JoinCase cases[] = {
        {"C:\\Tools\\", "glidex.dll", 260, 1},
        {longFolder, "glidex.dll", 260, 0}, // 264 characters would be cut
        {"C:\\a\\", "b.dll", 11, 1},        // exactly fits with its terminator
        {"C:\\a\\", "b.dll", 10, 0},
    };
    for (const JoinCase& c : cases) {
        char out[300];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(c.ok, JoinPluginPath(c.folder.c_str(), c.name.c_str(), out, c.size)) << c.size;
        EXPECT_EQ(c.ok ? c.folder + c.name : std::string(), std::string(out));
    }
}

TEST(PluginText, ItemTextNamesTheFileTitleWithItsUpperCasedLetter)
{
    struct Case
    {
        const char* path;
        size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {"C:\\Tools\\glidex.dll", 64, "設定[ glidex ] (&G)"},
        {"C:\\Tools\\knobix.dll", 64, "設定[ knobix ] (&K)"},
        // A byte above 0x7F is passed to toupper unsigned and stays as it is.
        {"C:\\Tools\\\xE9x.dll", 64, std::string("設定[ \xE9x ] (&\xE9)")},
        {"C:\\Tools\\glidex.dll", 12, ""}, // does not fit: no text at all
        {"C:\\Tools\\", 64, ""},           // no file title
    };
    for (const Case& c : cases) {
        char out[64] = "junk";
        EXPECT_EQ(c.expected.empty() ? 0 : 1, ComposePluginItemText(c.path, out, c.size)) << c.path;
        EXPECT_EQ(c.expected, std::string(out)) << c.path;
    }
}
