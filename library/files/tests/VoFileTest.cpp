/*
 * Tests the word sum, the header layout and compatibility check, the summed file round trip, and
 * the different GetDataSize rules of VoFile and VoRegFile.
 */
#include "library/files/VoFile.h"
#include "library/files/VoRegFile.h"
#include "library/files/tests/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(VoFile, SumWordsWrapsAndIgnoresTrailingBytes)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        size_t words;
        uint32_t sum;
    };
    // 1 plus 0xFFFFFFFF wraps to 0. 0x04030201 plus 0x10 gives 0x04030211. Seven bytes with a
    // count of one word sum only the first word's 5.
    const Case cases[] = {
        {{0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 2, 0},
        {{0x78, 0x56, 0x34, 0x12}, 1, 0x12345678},
        {{0x01, 0x02, 0x03, 0x04, 0x10, 0x00, 0x00, 0x00}, 2, 0x04030211},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 2, 0xFFFFFFFE},
        {{0x05, 0, 0, 0, 0x07, 0x07, 0x07}, 1, 5},
        {{}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sum, VoFile::SumWords(c.bytes.data(), c.words)) << c.bytes.size();
}

TEST(VoFile, HeaderLayoutAndCheck)
{
    VFileHeader h;
    // The five-character tag is cut to four, and the version is stored little-endian, so
    // 0x01091002 appears as 02 10 09 01.
    VoFile::MakeHeader(&h, 0x01091002, 7, "VOPRX");
    const unsigned char expect[12] = {0x02, 0x10, 0x09, 0x01, 7, 0, 0, 0, 'V', 'O', 'P', 'R'};
    EXPECT_EQ(0, memcmp(&h, expect, 12));

    VFileHeader shortTag;
    VoFile::MakeHeader(&shortTag, 1, 2, "AB");
    EXPECT_EQ(0, memcmp(shortTag.tag, "AB\0\0", 4));

    struct Case
    {
        uint32_t version, second;
        const char* tag;
        int accepted;
    };
    // Versions sharing the top half 0x0109 pass whatever their low half; a different top half,
    // second value or tag fails.
    const Case cases[] = {
        {0x01091002, 7, "VOPR", 1}, {0x0109FFFF, 7, "VOPR", 1}, // only the low half differs
        {0x01090000, 7, "VOPR", 1}, {0x01081002, 7, "VOPR", 0}, {0x02091002, 7, "VOPR", 0},
        {0x01091002, 8, "VOPR", 0}, {0x01091002, 7, "VOPX", 0},
    };
    for (const Case& c : cases) {
        VFileHeader read;
        VoFile::MakeHeader(&read, c.version, c.second, c.tag);
        EXPECT_EQ(c.accepted, VoFile::CheckHeader(&read, &h)) << std::hex << c.version;
    }
}

TEST(VoFile, SummedWriteAndReadAgree)
{
    TempFolder tmp;
    std::string f = tmp.File("s.bin");
    // Ten bytes hold two whole words, 1 and 2, so both sums are 3 and the trailing 9, 9 are
    // ignored.
    const unsigned char data[10] = {1, 0, 0, 0, 2, 0, 0, 0, 9, 9};
    uint32_t written = 0, read = 0;
    ASSERT_EQ(1, VoFile::WriteSummed(f.c_str(), data, sizeof data, &written));
    EXPECT_EQ(3u, written);
    unsigned char back[10];
    ASSERT_EQ(1, VoFile::ReadSummed(f.c_str(), back, sizeof back, &read));
    EXPECT_EQ(3u, read);
    EXPECT_EQ(0, memcmp(back, data, sizeof data));
    EXPECT_EQ(1, VoFile::ReadSummed(f.c_str(), back, sizeof back, nullptr));
    // The sentinel shows that a failed read leaves the sum alone.
    read = 77;
    EXPECT_EQ(0, VoFile::ReadSummed(tmp.File("none").c_str(), back, 4, &read));
    EXPECT_EQ(77u, read);
}

TEST(VoFile, DataSizeOfBothFileClasses)
{
    TempFolder tmp;
    struct Case
    {
        DWORD bytes;
        int fileResult;
        DWORD fileSize;
    };
    // Files under 8 bytes hold no data; the size must not wrap around.
    const Case cases[] = {{1000, 1, 992}, {8, 1, 0}, {7, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    std::vector<char> data(1000, 'x');
    // For each size, VoFile drops 8 bytes (1000 gives 992, 8 gives 0, anything under 8 fails),
    // while VoRegFile reports the whole size.
    for (const Case& c : cases) {
        std::string f = tmp.File("d" + std::to_string(c.bytes));
        ASSERT_EQ(1, VoPathname::WriteWholeFile(f.c_str(), data.data(), c.bytes));
        VoFile file;
        VoRegFile reg;
        // Calling through a VoFile reference checks that VoRegFile's override is chosen virtually.
        VoFile& regAsFile = reg;
        // 12345 is a sentinel, so a size left unwritten would show.
        DWORD size = 12345;
        EXPECT_EQ(c.fileResult, file.GetDataSize(f.c_str(), &size)) << c.bytes;
        EXPECT_EQ(c.fileSize, size) << c.bytes;
        size = 12345;
        EXPECT_EQ(1, regAsFile.GetDataSize(f.c_str(), &size));
        EXPECT_EQ(c.bytes, size);
    }
    VoFile file;
    VoRegFile reg;
    DWORD size = 5;
    // A missing file gives 0 and clears the size for both classes.
    EXPECT_EQ(0, file.GetDataSize(tmp.File("none").c_str(), &size));
    EXPECT_EQ(0u, size);
    size = 5;
    EXPECT_EQ(0, reg.GetDataSize(tmp.File("none").c_str(), &size));
    EXPECT_EQ(0u, size);
}

} // namespace
