/*
 * Checks VoVkName against fixed tables. Each of the 256 codes has a distinct "VK_" name that
 * FindName maps back to its code, and codes without a Windows name get a "$"-hex filler. The eight
 * "VKX_" names take indexes 0-7, which GetKeyCode moves to 256 and up. Exactly sixteen codes
 * report as extended. Null, unknown or wrongly cased names give -1.
 */
#include "button/keys/VoVkName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(VoVkName, EveryCodeHasOneNameThatFindsItAgain)
{
    VoVkName names;
    std::set<std::string> seen;
    for (int code = 0; code < 256; ++code) {
        const char* name = VoVkName::NameOf(code);
        ASSERT_NE(name, nullptr) << code;
        EXPECT_EQ(0, strncmp(name, "VK_", 3)) << name;
        // A name shared by two codes could find only one of them, so the set stops the loop from
        // passing on a duplicate.
        EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
        EXPECT_EQ(code, names.FindName(name)) << name;
    }
}

TEST(VoVkName, NamesAndFillersByCode)
{
    VoVkName names;
    const struct
    {
        const char* name;
        int code;
    } cases[] = {
        {"VK_$00", 0x00},     {"VK_$3A", 0x3A},      {"VK_$FF", 0xFF},        {"VK_$E8", 0xE8},
        {"VK_LBUTTON", 0x01}, {"VK_0", 0x30},        {"VK_9", 0x39},          {"VK_A", 0x41},
        {"VK_Z", 0x5A},       {"VK_CONTROL", 0x11},  {"VK_NUMPAD9", 0x69},    {"VK_F1", 0x70},
        {"VK_F12", 0x7B},     {"VK_F24", 0x87},      {"VK_LSHIFT", 0xA0},     {"VK_OEM_CLEAR", 0xFE},
        {"VK_SLEEP", 0x5F},   {"VK_PACKET", 0xE7},   {"VK_OEM_8", 0xDF},      {"VK_LAUNCH_APP2", 0xB7},
        // A code with a Windows name has no hexadecimal form; case counts.
        {"VK_$41", -1},       {"vk_a", -1},          {"VK_", -1},             {"VKX_NON", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, names.FindName(c.name)) << c.name;
    EXPECT_EQ(-1, names.FindName(nullptr));
}

TEST(VoVkName, ExtendedSteps)
{
    VoVkName names;
    const char* expected[] = {"VKX_NON",     "VKX_IMEON",    "VKX_IMEOFF", "VKX_IMENOOPE",
                              "VKX_IMEKANA", "VKX_IMEALPHA", "VKX_IMERET", "VKX_REPEAT"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i, names.FindVkx(expected[i])) << expected[i];
    EXPECT_EQ(-1, names.FindVkx("VKX_repeat"));
    EXPECT_EQ(-1, names.FindVkx("VK_A"));
    EXPECT_EQ(-1, names.FindVkx(nullptr));

    // GetKeyCode adds kVkxBase to the "VKX_" index: VKX_REPEAT is index 7, so 256 + 7 = 263.
    EXPECT_EQ(263, names.GetKeyCode("VKX_REPEAT"));
    EXPECT_EQ(256, names.GetKeyCode("VKX_NON"));
    EXPECT_EQ(0x41, names.GetKeyCode("VK_A"));
    // Two names run together match neither table, so the whole string gives -1.
    EXPECT_EQ(-1, names.GetKeyCode("VK_CONTROLVK_C"));
}

TEST(VoVkName, ExtendedKeysAreExactlyTheirSixteenCodes)
{
    VoVkName names;
    std::set<int> extended;
    for (int code = 0; code < 256; ++code)
        if (names.IsExtended(code)) extended.insert(code);
    const std::set<int> expected = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                                    0x2D, 0x2E, 0x5B, 0x5D, 0x6F, 0x90, 0xA3, 0xA5};
    EXPECT_EQ(expected, extended);
    EXPECT_EQ(0, names.IsExtended(0x5C)); // right Windows key
    // Codes of 256 and above read entry 0, so 263 must give the same answer as code 0.
    EXPECT_EQ(names.IsExtended(0), names.IsExtended(263));
}
