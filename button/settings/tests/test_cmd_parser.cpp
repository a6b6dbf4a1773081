/*
 * Tests CCmdParser by writing a settings text to a file in the temp folder, parsing it into one
 * ButtonLists per test, and comparing the records with KeyStep, WheelElement, ActionElement and
 * LaunchElement values byte for byte. Repeated Parse calls in a test reuse the same lists and
 * registry, so each call replaces the records of the one before while group ids keep counting.
 * Other tests cover the hotkey, APP entries, a file that cannot be opened, unconnected lists and
 * the settings file shipped with the build.
 */
#include "SettingsFixture.h"

#include "button/commands/WheelGesture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test gets its own fixture and therefore fresh lists; TearDown removes the one file that
// every Parse in the test overwrites.
class ParserTest : public ::testing::Test
{
protected:
    // Parses `text`; the hotkey it set.
    int32_t Parse(const std::string& text)
    {
        EXPECT_TRUE(WriteText(path, text));
        CCmdParser parser(lists.Set());
        // Starts at -99 so a Parse that never wrote the hotkey shows up in the comparison.
        int32_t hotkey = -99;
        // EXPECT rather than ASSERT, so a failed parse still returns a hotkey and the test goes on
        // to report its records.
        EXPECT_EQ(1, parser.Parse(path.c_str(), &hotkey));
        return hotkey;
    }
    // Gives -1 for a name the registry does not hold, which the tests below rely on.
    int32_t GroupId(const char* name) { return lists.registry.GetNameId(name, 1, 0); }
    void TearDown() override { DeleteFileA(path.c_str()); }

    std::string path = TempFolder() + "vo_parser_test.txt";
    ButtonLists lists;
};

// Copies an object's raw bytes, padding included, for comparison with an element block.
std::vector<uint8_t> Bytes(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

// Lays the steps end to end in the given order, as a KEYEVENT record holds them.
std::vector<uint8_t> Steps(std::initializer_list<KeyStep> steps)
{
    std::vector<uint8_t> bytes;
    for (const KeyStep& s : steps) {
        std::vector<uint8_t> b = Bytes(&s, sizeof(s));
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

std::vector<uint8_t> Wheel(int32_t kind, int32_t button, int32_t pattern)
{
    WheelElement element = {kind, button, pattern, 0};
    return Bytes(&element, sizeof(element));
}

// One APP entry names group @all, the "@all" line puts the WHEELKEY entry under that group, and
// the ACTION line joins WHEELKEY::Mid to KEYEVENT::Copy.
const char kExample[] = "[APP]\n"
                        "default = @all\n"
                        "[WHEELKEY]\n"
                        "@all\n"
                        "Mid = CLICK(3)\n"
                        "[KEYEVENT]\n"
                        "Copy = VK_CONTROL+VK_C\n"
                        "[ACTION]\n"
                        "WHEELKEY::Mid, KEYEVENT::Copy\n";

} // namespace

TEST_F(ParserTest, ExampleFileGivesExactlyItsRecords)
{
    // No CONFIG section, so the hotkey is 0; @all is the first group named, so its id is 0 and the
    // entry's id list ends with -1.
    EXPECT_EQ(0, Parse(kExample));
    int32_t all = GroupId("@all");
    EXPECT_EQ(0, all);
    const int32_t* ids = lists.registry.FindNamedRecord("DEFAULT", 1);
    ASSERT_NE(nullptr, ids);
    EXPECT_EQ(all, ids[0]);
    EXPECT_EQ(-1, ids[1]);

    std::vector<Record> wheel = AllRecords(lists.wheelKey);
    ASSERT_EQ(1u, wheel.size());
    EXPECT_EQ("Mid", wheel[0].name);
    EXPECT_EQ(all, wheel[0].group);
    EXPECT_EQ(Wheel(0x10, 2, 0), wheel[0].elements);

    std::vector<Record> keys = AllRecords(lists.keyEvent);
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ("Copy", keys[0].name);
    EXPECT_EQ(4u, keys[0].size);
    // The modifier joined by "+" gets a different flag from the last key of the line.
    EXPECT_EQ(Steps({{0x80, 0x11, 0}, {0xA0, 0x43, 0}}), keys[0].elements);

    std::vector<Record> actions = AllRecords(lists.action);
    ASSERT_EQ(1u, actions.size());
    EXPECT_EQ("", actions[0].name);
    // The ACTION record carries no name; its element names the two entries it joins.
    ActionElement expected = {8, "Mid", 5, "Copy"};
    EXPECT_EQ(Bytes(&expected, sizeof(expected)), actions[0].elements);
    EXPECT_TRUE(AllRecords(lists.launch).empty());

    // The default entry's groups make all three active.
    int32_t select[16] = {ids[0], -1};
    EXPECT_EQ(1, lists.wheelKey.SelectGroups(select));
    EXPECT_EQ(1, lists.keyEvent.SelectGroups(select));
    EXPECT_EQ(1, lists.action.SelectGroups(select));
}

TEST_F(ParserTest, GroupsNamedBeforeTheirAppLineAreNeverActive)
{
    std::string text(kExample);
    std::string app = "[APP]\ndefault = @all\n";
    // Drops the leading APP section and appends it, so every group line comes before @all is
    // registered.
    text = text.substr(app.size()) + app;
    Parse(text);
    for (VoCmdList* list : {static_cast<VoCmdList*>(&lists.wheelKey), &lists.keyEvent,
                            static_cast<VoCmdList*>(&lists.action)}) {
        std::vector<Record> records = AllRecords(*list);
        ASSERT_EQ(1u, records.size());
        // The group was unknown when its entries were read, so they stay at -1 and no group
        // selection makes them active.
        EXPECT_EQ(-1, records[0].group);
        int32_t ids[16] = {GroupId("@all"), -1};
        EXPECT_EQ(0, list->SelectGroups(ids));
    }
}

TEST_F(ParserTest, KeyStepsAndTheirFlags)
{
    const struct
    {
        const char* line;
        std::vector<uint8_t> steps;
    } cases[] = {
        {"K = VK_A", Steps({{0xA0, 0x41, 0}})},
        {"K = VK_SHIFT+VK_A", Steps({{0x80, 0x10, 0}, {0xA0, 0x41, 0}})},
        {"K = -VK_SHIFT", Steps({{0x20, 0x10, 0}})},
        {"K = VK_A:100", Steps({{0xA1, 0x41, 100}})},
        {"K = *", Steps({{0x60, 0, 0}})},
        {"K = *:250", Steps({{0x61, 0, 250}})},
        {"K = VKX_IMEON", Steps({{0xA2, 1, 0}})},
        {"K = VKX_NON", Steps({{0x62, 0, 0}})},
        {"K = VK_$00", Steps({{0x60, 0, 0}})},
        {"K = !", Steps({{0xA0, 0xFF, 0}})},
        {"K = VK_CONTROL VK_C", Steps({{0xA0, 0xFF, 0}})}, // blanks join the names
        {"K = vk_a, VK_B/VK_C", Steps({{0xA0, 0xFF, 0}, {0xA0, 0x42, 0}, {0xA0, 0x43, 0}})},
        // A number past the 32-bit range saturates; only its low 16 bits are kept.
        {"K = VK_A:4294967296", Steps({{0xA1, 0x41, 0xFFFF}})},
        {"K = VK_A:65536", Steps({{0xA0, 0x41, 0}})},
    };
    // Each Parse replaces the previous case's record. For VK_A:65536 the low 16 bits are 0, so the
    // step matches a plain VK_A with no number; names that are not known, lowercase or joined by
    // blanks give code 0xFF.
    for (const auto& c : cases) {
        Parse(std::string("[KEYEVENT]\n") + c.line + "\n");
        std::vector<Record> records = AllRecords(lists.keyEvent);
        ASSERT_EQ(1u, records.size()) << c.line;
        EXPECT_EQ("K", records[0].name) << c.line;
        EXPECT_EQ(c.steps, records[0].elements) << c.line;
    }
}

TEST_F(ParserTest, LaunchEntriesNeedADelimiterAfterTheKind)
{
    Parse("[LAUNCH]\n"
          "Comma = EXEC, \"C:\\tools\\a b.exe\" \"-x 1\"\n"
          "Paren = EXEC(\"C:\\tools\\p.exe\")\n"
          "Split = FOLDER(C:\\data)\n"
          "Sync = SYNCURL, \"u\"\n"
          "Bad = RUN, \"x.exe\"\n"
          "Lost = EXEC \"C:\\tools\\a.exe\"\n");
    std::vector<Record> records = AllRecords(lists.launch);
    // RUN is no known kind and the last line has no comma or parenthesis after EXEC, so only four
    // of the six lines give records.
    ASSERT_EQ(4u, records.size());
    const struct
    {
        const char* name;
        int32_t kind;
        const char* file;
        const char* parameters;
    } expected[] = {
        {"Comma", 1, "C:\\tools\\a b.exe", "-x 1"},
        {"Paren", 1, "C:\\tools\\p.exe", ""},
        {"Split", 2, "C", ""}, // a colon splits an unquoted path
        {"Sync", 8, "u", ""},
    };
    for (size_t i = 0; i < 4; ++i) {
        const LaunchElement* element = reinterpret_cast<const LaunchElement*>(records[i].elements.data());
        EXPECT_EQ(expected[i].name, records[i].name);
        EXPECT_EQ(expected[i].kind, element->kind) << i;
        EXPECT_STREQ(expected[i].file, element->file) << i;
        EXPECT_STREQ(expected[i].parameters, element->parameters) << i;
    }
}

TEST_F(ParserTest, IncompleteLaunchLineCarriesIntoTheNext)
{
    Parse("[LAUNCH]\n"
          "First = URL, \"a\"\n"
          "Second = EXEC\n"
          "(\"b.exe\")\n");
    std::vector<Record> records = AllRecords(lists.launch);
    // Three records: First, an empty one still under the name First, then Second.
    ASSERT_EQ(3u, records.size());
    // The kind without a file is added under the previous entry's name...
    EXPECT_EQ("First", records[1].name);
    EXPECT_STREQ("", reinterpret_cast<const LaunchElement*>(records[1].elements.data())->file);
    // ...and its fields complete on the next line.
    EXPECT_EQ("Second", records[2].name);
    EXPECT_STREQ("b.exe", reinterpret_cast<const LaunchElement*>(records[2].elements.data())->file);
}

TEST_F(ParserTest, WheelKeyKindsButtonsAndPatterns)
{
    // For CLICK, DBLCLICK, LONGCLICK and RNDWHEEL the button is the argument minus 1; ENABLE sets
    // bit n-1 for each argument n, so ENABLE(1,2,32) gives 0x80000003 and out-of-range 0 and 33
    // give 0. RNDWHEEL keeps the letter count in the high 16 bits: "AV" gives 2 << 16, twenty
    // letters 20 << 16, and the unknown letter in "AX" gives -1. TAP is no kind, so it gives -1.
    Parse("[WHEELKEY]\n"
          "A = CLICK(3)\n"
          "B = DBLCLICK(4)\n"
          "C = LONGCLICK(5)\n"
          "D = RNDWHEEL(2):AV\n"
          "E = ENABLE(1,2,32)\n"
          "F = ENABLE(0,33)\n"
          "G = TAP(1)\n"
          "H = RNDWHEEL(3):VVVVVVVVVVVVVVVVVVVV\n"
          "I = RNDWHEEL(3):AX\n"
          "ABCDEFGHIJKLMNOPQ = CLICK(1)\n");
    std::vector<Record> records = AllRecords(lists.wheelKey);
    ASSERT_EQ(10u, records.size());
    const struct
    {
        const char* name;
        std::vector<uint8_t> element;
    } expected[] = {
        {"A", Wheel(0x10, 2, 0)},
        {"B", Wheel(0x18, 3, 0)},
        {"C", Wheel(0x20, 4, 0)},
        {"D", Wheel(0x28, 1, (2 << 16) | 2)},
        {"E", Wheel(2, static_cast<int32_t>(0x80000003u), 0)},
        {"F", Wheel(2, 0, 0)},
        {"G", Wheel(-1, 0, 0)},
        {"H", Wheel(0x28, 2, (20 << 16) | 0xFFFF)},
        {"I", Wheel(0x28, 2, -1)},
        {"ABCDEFGHIJKLMNO", Wheel(0x10, 0, 0)}, // names are cut to 15 characters
    };
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(expected[i].name, records[i].name);
        EXPECT_EQ(expected[i].element, records[i].elements) << expected[i].name;
    }
}

TEST(WheelGesture, PatternsAndKinds)
{
    EXPECT_EQ((2 << 16) | 2, ParsePattern("AV"));
    EXPECT_EQ(-1, ParsePattern(""));
    EXPECT_EQ(-1, ParsePattern(nullptr));
    // Patterns and kinds are matched in upper case only.
    EXPECT_EQ(-1, ParsePattern("av"));
    EXPECT_EQ(0x28, GetGestureKind("RNDWHEEL"));
    EXPECT_EQ(-1, GetGestureKind("click"));
    // The arrows, where the code page can write them.
    char arrows[16];
    BOOL lossy = FALSE;
    // The arrows are written in the current ANSI code page and checked only when it can hold them
    // without loss.
    int n = WideCharToMultiByte(CP_ACP, 0, L"\x2193\x2193\x2191", -1, arrows, sizeof(arrows), nullptr, &lossy);
    if (n > 0 && !lossy) {
        EXPECT_EQ((3 << 16) | 3, ParsePattern(arrows));
    }
}

TEST_F(ParserTest, ConfigHotkeyTakesTheLastLine)
{
    // The last HOTKEY line that is read wins: NOKEY and an unquoted value give -1, and a VK_$00
    // line leaves the earlier hotkey in place. RHYTHMKEY::HOTKEY and names other than HOTKEY leave
    // it at 0.
    const struct
    {
        const char* text;
        int32_t hotkey;
    } cases[] = {
        {"[CONFIG]\nKEYEVENT::HOTKEY = \"VK_Z\"\n", 0x5A},
        {"[CONFIG]\nLAUNCH::HOTKEY = \"VK_Q\"\nWHEELKEY::HOTKEY = \"VK_F12\"\n", 0x7B},
        {"[CONFIG]\nKEYEVENT::HOTKEY = \"VK_Z\"\nKEYEVENT::HOTKEY = \"NOKEY\"\n", -1},
        {"[CONFIG]\nKEYEVENT::HOTKEY = 5\n", -1}, // no quoted text
        {"[CONFIG]\nKEYEVENT::HOTKEY = \"VK_Z\"\nACTION::HOTKEY = \"VK_$00\"\n", 0x5A},
        {"[CONFIG]\nRHYTHMKEY::HOTKEY = \"VK_Z\"\nKEYEVENT::OTHER = \"VK_A\"\n", 0},
        {"[KEYEVENT]\nK = VK_A\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hotkey, Parse(c.text)) << c.text;
}

TEST_F(ParserTest, AppEntriesAndGroupNames)
{
    std::string many = "[APP]\nMANY = ";
    // Builds seventeen comma-separated groups, @g0 to @g16, one more than an entry holds.
    for (int i = 0; i < 17; ++i)
        many += "@g" + std::to_string(i) + (i < 16 ? "," : "");
    Parse("junk before = any section\n"
          "[APP]\n"
          "notepad = @a @b\n"
          "LONG = @abcdefghijklmnopqrstuvwxyz\n" +
          many + "\n"
          "[CLASS]\n"
          "X = @a\n"
          "[RHYTHM]\n"
          "Y = VK_A\n"
          "[NOSUCH]\n"
          "Z = VK_A\n"
          "[WHEELKEY]\n"
          "@abcdefghijklmnopqrstuvwxyz\n"
          "Long = CLICK(3)\n"
          "@unknown\n"
          "Lost = CLICK(4)\n");
    // Blanks join group names: one group "@a@b".
    const int32_t* notepad = lists.registry.FindNamedRecord("NOTEPAD", 1);
    ASSERT_NE(nullptr, notepad);
    EXPECT_EQ(GroupId("@a@b"), notepad[0]);
    EXPECT_EQ(-1, notepad[1]);
    // Since the blanks join the names, "@a" is never registered.
    EXPECT_EQ(-1, GroupId("@a"));

    // A long group name is kept cut and still found by the group line.
    const int32_t* longEntry = lists.registry.FindNamedRecord("LONG", 1);
    ASSERT_NE(nullptr, longEntry);
    std::vector<Record> records = AllRecords(lists.wheelKey);
    ASSERT_EQ(2u, records.size());
    EXPECT_NE(-1, longEntry[0]);
    EXPECT_EQ(longEntry[0], records[0].group);
    // "@unknown" names no group from the APP section, so the entry after it gets -1.
    EXPECT_EQ(-1, records[1].group);

    // A seventeenth group is ignored.
    const int32_t* manyEntry = lists.registry.FindNamedRecord("MANY", 1);
    ASSERT_NE(nullptr, manyEntry);
    EXPECT_EQ(GroupId("@g15"), manyEntry[15]);
    EXPECT_EQ(-1, GroupId("@g16"));

    // Entries under CLASS, RHYTHM and an unknown section add nothing to the lists shown.
    EXPECT_TRUE(AllRecords(lists.keyEvent).empty()); // RHYTHM and unknown sections add nothing
}

TEST_F(ParserTest, ReloadsReplaceEntriesAndGroupIdsKeepCounting)
{
    Parse(kExample);
    EXPECT_EQ(0, GroupId("@all"));
    Parse("[APP]\ndefault = @all\n[WHEELKEY]\n@all\nOnly = CLICK(4)\n");
    // The registry's group numbering is not reset by a reload, so @all gets the next id, 1.
    EXPECT_EQ(1, GroupId("@all"));
    std::vector<Record> records = AllRecords(lists.wheelKey);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("Only", records[0].name);
    EXPECT_EQ(1, records[0].group);
    // The second text has no KEYEVENT or ACTION section, yet their old records are gone: every
    // list is emptied before it is refilled.
    EXPECT_TRUE(AllRecords(lists.keyEvent).empty());
    EXPECT_TRUE(AllRecords(lists.action).empty());
}

TEST_F(ParserTest, AFileThatCannotBeOpenedKeepsTheEntries)
{
    Parse(kExample);
    CCmdParser parser(lists.Set());
    int32_t hotkey = 77;
    // The open fails, so the result is 0, the hotkey stays 77 and the records from the first Parse
    // remain.
    EXPECT_EQ(0, parser.Parse((TempFolder() + "vo_no_such_settings.txt").c_str(), &hotkey));
    EXPECT_EQ(77, hotkey);
    EXPECT_EQ(1u, AllRecords(lists.wheelKey).size());
    EXPECT_EQ(1u, AllRecords(lists.keyEvent).size());
    EXPECT_NE(nullptr, lists.registry.FindNamedRecord("default", 1));
}

TEST_F(ParserTest, ListsNotConnectedAreSkipped)
{
    ASSERT_TRUE(WriteText(path, kExample));
    TestRegistry registry;
    VoCmdList wheel(19, "w");
    // Only the registry and the wheel list are given; the missing lists are replaced and their
    // sections skipped, while the WHEELKEY section is still filled.
    CmdListSet set = {&registry, nullptr, nullptr, nullptr, nullptr, &wheel};
    CCmdParser parser(set);
    int32_t hotkey = 0;
    EXPECT_EQ(1, parser.Parse(path.c_str(), &hotkey));
    EXPECT_EQ(1u, AllRecords(wheel).size());
}

TEST(DefaultSettings, ShippedFileSetsTheHotkeyAndSwallowsNoButton)
{
    // The shipped file is found relative to the test executable, with "64" added to its name in
    // 64-bit builds.
    std::string path = ExeFolder() + "..\\product\\PRT\\knobix" + (sizeof(void*) == 8 ? "64" : "") + ".txt";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << path;
    ButtonLists lists;
    CCmdParser parser(lists.Set());
    int32_t hotkey = 0;
    ASSERT_EQ(1, parser.Parse(path.c_str(), &hotkey));
    EXPECT_EQ(0x5A, hotkey);
    const int32_t* found = lists.registry.FindNamedRecord("default", 1);
    ASSERT_NE(nullptr, found);
    int32_t ids[16];
    memcpy(ids, found, sizeof(ids));
    // Under the default entry's groups only the wheel list has an active entry.
    EXPECT_EQ(0, lists.launch.SelectGroups(ids));
    EXPECT_EQ(0, lists.keyEvent.SelectGroups(ids));
    EXPECT_EQ(0, lists.action.SelectGroups(ids));
    ASSERT_EQ(1, lists.wheelKey.SelectGroups(ids));
    // Its one active gesture entry keeps every button's own function.
    std::vector<Record> records = AllRecords(lists.wheelKey);
    ASSERT_EQ(1u, records.size());
    // By the ENABLE rule above, 0x1F is what ENABLE with buttons 1 to 5 gives.
    EXPECT_EQ(Wheel(GK_ENABLE, 0x1F, 0), records[0].elements);
    EXPECT_TRUE(AllRecords(lists.launch).empty());
}
