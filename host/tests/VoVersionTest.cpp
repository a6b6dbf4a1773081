/*
 * Checks VoVersion against the test executable's own version resource and against plain values:
 * PackVersion turns up to four comma-separated numbers into one 32-bit value, one byte each from
 * the top down, and FormatVersion renders such a value as text under flag bits. The file-based
 * tests construct VoVersion with a path, then call ReadFileVersion, GetPacked and GetVersionText
 * on it. The string queries instead call Load to get a data block and its translation entry, and
 * pass both to the static QueryString. The expected texts require the executable to carry a
 * version resource whose FileVersion is "2, 0, 10, 0".
 */
#include "host/VoVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Full path of the running test executable, whose resources the tests read.
std::string OwnPath()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

TEST(VoVersion, PacksVersionStrings)
{
    struct Case
    {
        const char* text;
        uint32_t packed;
    } cases[] = {
        {"2, 0, 10, 0", 0x02000A00},
        {"0, 1, 0, 9", 0x00010009},
        {"1,2,3,4", 0x01020304},
        {"  7", 0x07000000},
        {"", 0},
        {"1,,3", 0x01000300},
        {"1, 2, 3, 4, 5", 0x01020304}, // tokens after the fourth are not read
        {"1, 512, 0, 0", 0x03000000},  // above 255 spills into the byte above
    };
    // Each token fills one byte, so "2, 0, 10, 0" gives bytes 0x02 0x00 0x0A 0x00. An empty token
    // counts as 0. In "1, 512" the 512 adds 512 << 16 = 0x02000000 to 0x01000000, giving
    // 0x03000000.
    for (const Case& c : cases)
        EXPECT_EQ(c.packed, VoVersion::PackVersion(c.text)) << '"' << c.text << '"';
}

TEST(VoVersion, FormatsVersionText)
{
    // The long prefix writes "Version " and the dot separates major from minor; with flags 0 the
    // same value prints as "V20j".
    const uint32_t longDot = VERSION_TEXT_LONG_PREFIX | VERSION_TEXT_DOT;
    struct Case
    {
        uint32_t packed;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {0x02000A00, longDot, "Version 2.0j"},
        {0x02000A00, 0, "V20j"},
        {0x02000A00, longDot | VERSION_TEXT_COLON, "Version 2.0j:"},
        {0x02000A01, longDot, "Version 2.0j\x83\xC0"}, // beta sign (code page 932)
        {0x02000A10, longDot, "Version 2.0j"},         // only the low four bits mean beta
        {0x02001B00, longDot, "Version 2.0?"},         // letter 27
        {0x0C000100, longDot, "Version ?.0a"},         // major 12
        {0x01140000, longDot, "Version 1.?0"},         // minor 20
        {0, longDot, "Version 0.00"},
    };
    // The third byte picks a letter, with 10 giving j; values out of range, such as letter 27,
    // major 12 or minor 20, print as ?.
    for (const Case& c : cases) {
        char buffer[32];
        EXPECT_STREQ(c.text, VoVersion::FormatVersion(c.packed, buffer, sizeof buffer, c.flags))
            << std::hex << c.packed << " flags " << c.flags;
    }
}

TEST(VoVersion, FormatTruncatesToTheBuffer)
{
    char buffer[6] = "xxxxx";
    VoVersion::FormatVersion(0x02000A00, buffer, sizeof buffer,
                             VERSION_TEXT_LONG_PREFIX | VERSION_TEXT_DOT);
    // Six bytes hold five characters plus the terminator.
    EXPECT_STREQ("Versi", buffer);
}

TEST(VoVersion, ReadsOwnFileVersionResource)
{
    VoVersion version(OwnPath().c_str());
    char buffer[260] = "";
    // ReadFileVersion returns the buffer it was given, filled with the resource's text.
    EXPECT_STREQ("2, 0, 10, 0", version.ReadFileVersion(buffer, sizeof buffer));
    EXPECT_EQ(0x02000A00u, version.GetPacked());
    char text[32];
    EXPECT_STREQ(
        "Version 2.0j",
        version.GetVersionText(text, sizeof text, VERSION_TEXT_LONG_PREFIX | VERSION_TEXT_DOT));
}

TEST(VoVersion, QueriesStringValuesOfTheJapaneseBlock)
{
    VoVersion version("");
    const DWORD* translation = nullptr;
    const void* data = version.Load(OwnPath().c_str(), &translation);
    ASSERT_NE(nullptr, data);
    ASSERT_NE(nullptr, translation);
    EXPECT_EQ(0x04B00411u, *translation);

    struct Case
    {
        const char* name;
        int found;
        const char* value;
    } cases[] = {
        {"ProductVersion", 1, "0, 1, 0, 9"}, {"InternalName", 1, "veltr"},
        {"CompanyName", 1, "Vorlanthe"},     {"LegalTrademarks", 1, "Pointmere2"},
        {"ProductName", 1, "Veltrane"},      {"NoSuchValue", 0, ""},
    };
    // A missing value returns 0 and still overwrites the stale text with an empty string.
    for (const Case& c : cases) {
        char buffer[64] = "stale";
        EXPECT_EQ(c.found,
                  VoVersion::QueryString(data, *translation, c.name, buffer, sizeof buffer))
            << c.name;
        EXPECT_STREQ(c.value, buffer) << c.name;
    }
}

TEST(VoVersion, QueryStringCopiesNoMoreThanTheBuffer)
{
    VoVersion version("");
    const DWORD* translation = nullptr;
    const void* data = version.Load(OwnPath().c_str(), &translation);
    ASSERT_NE(nullptr, data);
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    // A size of 5 leaves room for four characters, "2, 0", and the terminator.
    EXPECT_EQ(1, VoVersion::QueryString(data, *translation, "FileVersion", buffer, 5));
    EXPECT_STREQ("2, 0", buffer);
    EXPECT_EQ('#', buffer[5]); // nothing written past the given size
}

TEST(VoVersion, ModuleWithoutVersionDataReadsAsZero)
{
    VoVersion version("C:\\no\\such\\file.exe");
    const DWORD* translation = nullptr;
    EXPECT_EQ(nullptr, version.Load("C:\\no\\such\\file.exe", &translation));
    char buffer[16] = "untouched";
    // When nothing can be read, the buffer keeps its text and the packed value is 0, which formats
    // as "Version 0.00".
    EXPECT_STREQ("untouched", version.ReadFileVersion(buffer, sizeof buffer));
    char text[32];
    EXPECT_STREQ(
        "Version 0.00",
        version.GetVersionText(text, sizeof text, VERSION_TEXT_LONG_PREFIX | VERSION_TEXT_DOT));
}

} // namespace
