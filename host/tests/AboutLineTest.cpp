/*
 * Checks that ComposeAboutLine joins the title and the version with two spaces, cuts the result to
 * fit the buffer size including the terminator, and never ends on the lead byte of a double-byte
 * character.
 */
#include "host/AboutBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AboutLine, TitleAndVersionFitTheBufferWithoutSplittingACharacter)
{
    // 30 double-byte characters: 60 bytes in code page 932.
    std::string japanese;
    for (int i = 0; i < 30; ++i)
        japanese += "設";
    // This count holds only when the source is read in code page 932.
    ASSERT_EQ(60u, japanese.size());
    struct Case
    {
        std::string title;
        size_t size;
        std::string line;
    } cases[] = {
        {"Veltranne", 48, "Veltranne  Version 2.0j"},
        {std::string(60, 'T'), 48, std::string(47, 'T')},
        {std::string(40, 'T'), 48, std::string(40, 'T') + "  Versi"},
        // 47 bytes would end in the lead byte of the 24th character.
        {japanese, 48, japanese.substr(0, 46)},
        {"", 48, "  Version 2.0j"},
        {"Veltranne", 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // The filler shows any byte written at or past the given size.
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(c.line, ComposeAboutLine(c.title.c_str(), "Version 2.0j", buffer, c.size))
            << c.title.size() << " bytes into " << c.size;
        EXPECT_EQ('#', buffer[c.size]) << "written past the buffer";
    }
}

} // namespace
