/*
 * Google Test checks of the command lists, run through their public calls. Each test adds records
 * to all entries with the typed Add*Record methods, copies chosen groups into the active set with
 * SelectGroups, and reads the heads and elements back. They cover selection order and id limits,
 * running indexes and their reset, key steps, name and text cuts, removal, hotkey names, launch
 * keywords, and last-written lookups for LAUNCH and ACTION entries.
 */
#include "button/commands/VoAction.h"
#include "button/commands/VoCmdList.h"
#include "button/commands/VoLaunch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const int32_t kEnd = -1;

// This reads the active set without its lock, since nothing else runs here; every copy must carry
// group kActiveGroup.
std::vector<std::string> ActiveNames(VoCmdList& list)
{
    std::vector<std::string> names;
    VoLockedList& set = list.ActiveSet();
    for (LinkNode* node = set.GetFirst(); node; node = set.GetNext(node)) {
        const CmdRecordHead* head = static_cast<const CmdRecordHead*>(set.GetData(node));
        EXPECT_EQ(VoCmdList::kActiveGroup, head->group);
        names.push_back(head->name);
    }
    return names;
}

void AddWheel(VoCmdList& list, int32_t group, const char* name)
{
    ASSERT_EQ(1, list.AddWheelRecord(group, name, GK_CLICK, 2, 0));
}

} // namespace

TEST(VoCmdList, SelectGroupsCopiesMatchingRecordsInFileOrder)
{
    VoCmdList list(19, "test");
    AddWheel(list, 3, "a");
    AddWheel(list, 4, "b");
    AddWheel(list, 3, "c");
    // Group -1 ends any id list, so this record is never selected.
    AddWheel(list, -1, "never");

    // Copies follow the order of all entries (a 3, b 4, c 3). So {4, 3} gives a, b, c; a leading
    // kEnd stops before the 3; and group 7 matches nothing.
    const struct
    {
        std::vector<int32_t> ids;
        std::vector<std::string> active;
    } cases[] = {
        {{3, kEnd}, {"a", "c"}},
        {{4, 3, kEnd}, {"a", "b", "c"}},
        {{3, 3, kEnd}, {"a", "a", "c", "c"}}, // a group listed twice is copied twice
        {{kEnd, 3}, {}},
        {{7, kEnd}, {}},
        {{-1}, {}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> ids(c.ids);
        // SelectGroups reads up to 16 ids, so each list is padded with terminators.
        ids.resize(16, kEnd);
        // Each call replaces the previous selection rather than adding to it.
        EXPECT_EQ(static_cast<int32_t>(c.active.size()), list.SelectGroups(ids.data()));
        EXPECT_EQ(c.active, ActiveNames(list));
    }
    // Sixteen ids without a terminator are all read, and no more.
    int32_t all[17];
    for (int i = 0; i < 16; ++i)
        all[i] = 100 + i;
    all[15] = 4;
    // all[16] holds group 3, which would copy a and c if it were read; only all[15] = 4 matches,
    // selecting b.
    all[16] = 3;
    EXPECT_EQ(1, list.SelectGroups(all));
}

TEST(VoCmdList, RecordsKeepTheirPayloadAndRunningIndex)
{
    VoCmdList list(19, "test");
    // Pattern (2 << 16) | 2 means two steps, the second one downward.
    ASSERT_EQ(1, list.AddWheelRecord(5, "Mid", GK_RNDWHEEL, 2, (2 << 16) | 2));
    ASSERT_EQ(1, list.AddWheelRecord(5, "Other", GK_ENABLE, 0x1F, 0));
    int32_t ids[16] = {5, kEnd};
    ASSERT_EQ(2, list.SelectGroups(ids));

    VoLockedList& set = list.ActiveSet();
    LinkNode* node = set.GetFirst();
    const CmdRecordHead* head = static_cast<const CmdRecordHead*>(set.GetData(node));
    EXPECT_STREQ("Mid", head->name);
    // This is the index of the active copy, which the active counter numbers from 0.
    EXPECT_EQ(0, head->index);
    const CmdElements* elements = VoCmdList::ElementsOf(set.GetData(node));
    EXPECT_EQ(16u, elements->elementSize);
    EXPECT_EQ(1u, elements->elementCount);
    const WheelElement* wheel = reinterpret_cast<const WheelElement*>(elements->Data());
    EXPECT_EQ(GK_RNDWHEEL, wheel->kind);
    EXPECT_EQ(2, wheel->button);
    EXPECT_EQ((2 << 16) | 2, wheel->pattern);
    EXPECT_EQ(0, wheel->reserved);
    EXPECT_EQ(1, static_cast<const CmdRecordHead*>(set.GetData(set.GetNext(node)))->index);

    // Emptying restarts the counters.
    list.ClearAll();
    EXPECT_EQ(0, list.AllEntries().GetCount());
    EXPECT_EQ(0, list.ActiveSet().GetCount());
    ASSERT_EQ(1, list.AddWheelRecord(5, "Again", GK_CLICK, 0, 0));
    node = list.AllEntries().GetFirst();
    EXPECT_EQ(0, static_cast<const CmdRecordHead*>(list.AllEntries().GetData(node))->index);
}

TEST(VoCmdList, KeyRecordsCopyEveryStepAndEmptyOnesSelectSafely)
{
    VoCmdList list(9, "keys");
    VoLinkList steps(0);
    // The flags follow VoKeyStepFlag: a press, a press released at once, and 0x61, which is
    // release-all with a release and a 500 ms wait.
    const KeyStep expected[] = {{0x80, 0x11, 0}, {0xA0, 0x43, 0}, {0x61, 0, 500}};
    for (const KeyStep& step : expected)
        memcpy(steps.GetData(steps.Add(sizeof(KeyStep))), &step, sizeof(step));
    ASSERT_EQ(1, list.AddKeyRecord(&steps, 1, "Copy"));
    VoLinkList none(0);
    // An empty step list still adds a record, with no elements.
    ASSERT_EQ(1, list.AddKeyRecord(&none, 1, "Empty"));

    int32_t ids[16] = {1, kEnd};
    // The empty record's copy takes the 12-byte element part, with a count of 0.
    ASSERT_EQ(2, list.SelectGroups(ids));
    VoLockedList& set = list.ActiveSet();
    LinkNode* node = set.GetFirst();
    const CmdElements* elements = VoCmdList::ElementsOf(set.GetData(node));
    ASSERT_EQ(4u, elements->elementSize);
    ASSERT_EQ(3u, elements->elementCount);
    EXPECT_EQ(0, memcmp(expected, elements->Data(), sizeof(expected)));
    elements = VoCmdList::ElementsOf(set.GetData(set.GetNext(node)));
    EXPECT_EQ(0u, elements->elementCount);
}

TEST(VoCmdList, NamesAreCutToFifteenWithoutSplittingACharacter)
{
    VoCmdList list(7, "test");
    // A 20-character name keeps its first 15.
    ASSERT_EQ(1, list.AddWheelRecord(1, "ABCDEFGHIJKLMNOPQRST", GK_CLICK, 0, 0));
    // 14 single bytes, then a double-byte character that would straddle the cut.
    std::string dbcs = std::string("abcdefghijklmn") + "\x82\xa0";
    ASSERT_EQ(1, list.AddWheelRecord(1, dbcs.c_str(), GK_CLICK, 0, 0));
    ASSERT_EQ(1, list.AddWheelRecord(1, nullptr, GK_CLICK, 0, 0));
    int32_t ids[16] = {1, kEnd};
    list.SelectGroups(ids);
    std::vector<std::string> names = ActiveNames(list);
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ("ABCDEFGHIJKLMNO", names[0]);
    // Whether 0x82 starts a double-byte character depends on the system's ANSI code page. If it
    // does, the character at bytes 14 and 15 would need a 16th byte and is dropped; if not, 0x82
    // stands alone and is kept as the 15th byte.
    if (IsDBCSLeadByte(0x82))
        EXPECT_EQ("abcdefghijklmn", names[1]);
    else
        EXPECT_EQ(dbcs.substr(0, 15), names[1]);
    EXPECT_EQ("", names[2]);
}

TEST(VoCmdList, RemoveRecordFindsOnlyItsOwnRecord)
{
    VoCmdList list(8, "test");
    VoLinkList none(0);
    ASSERT_EQ(1, list.AddKeyRecord(&none, 1, "a"));
    CmdElements* first = VoCmdList::ElementsOf(list.AllEntries().GetData(list.AllEntries().GetFirst()));
    // This element header lies outside any record, so its address matches none.
    CmdElements stranger = {};
    EXPECT_EQ(0, list.RemoveRecord(&stranger));
    EXPECT_EQ(1, list.RemoveRecord(first));
    EXPECT_EQ(0, list.AllEntries().GetCount());
}

TEST(VoCmdList, HotkeyTakesTheVirtualKeyOfAKeyName)
{
    VoCmdList list(9, "test");
    EXPECT_EQ(-1, list.GetHotkey());
    EXPECT_EQ(0x7B, list.SetHotkey("VK_F12"));
    EXPECT_EQ(0x7B, list.GetHotkey());
    // Only full VK_ names are found; the bare key name gives -1.
    EXPECT_EQ(-1, list.SetHotkey("F12"));
    EXPECT_EQ(-1, list.SetHotkey(nullptr));
    EXPECT_EQ(0x5A, list.SetConfig("HOTKEY", 0, "VK_Z"));
    // An unknown key leaves the hotkey at 0x5A, as the next check shows.
    EXPECT_EQ(-1, list.SetConfig("OTHER", 5, "VK_A"));
    EXPECT_EQ(0x5A, list.GetHotkey());
}

TEST(VoLaunch, KeywordsAndFindEntryTakesTheLastWritten)
{
    const struct
    {
        const char* keyword;
        int32_t kind;
    } kinds[] = {{"EXEC", 1},     {"FOLDER", 2},     {"LINK", 3},     {"URL", 4},
                 {"SYNCEXEC", 5}, {"SYNCFOLDER", 6}, {"SYNCLINK", 7}, {"SYNCURL", 8},
                 {"exec", 0},     {"", 0},           {"RUN", 0}};
    // Matching is exact and case-sensitive: lowercase "exec", an empty text and an unknown word
    // all give LK_NONE.
    for (const auto& k : kinds)
        EXPECT_EQ(k.kind, VoLaunch::GetLaunchKind(k.keyword)) << k.keyword;

    VoLaunch launch(nullptr);
    ASSERT_EQ(1, launch.AddLaunchRecord(2, "Edit", LK_EXEC, "first.exe", ""));
    ASSERT_EQ(1, launch.AddLaunchRecord(2, "Edit", LK_EXEC, "second.exe", "-x"));
    // Group 3 is not selected below, so inactive.exe is never found.
    ASSERT_EQ(1, launch.AddLaunchRecord(3, "Edit", LK_EXEC, "inactive.exe", ""));
    ASSERT_EQ(1, launch.AddLaunchRecord(2, "TwentyCharacterName!", LK_URL, "u", ""));
    int32_t ids[16] = {2, kEnd};
    ASSERT_EQ(3, launch.SelectGroups(ids));

    LaunchElement element;
    // Both Edit records match, and the later one wins.
    EXPECT_EQ(1, launch.FindEntry("Edit", &element));
    EXPECT_EQ(LK_EXEC, element.kind);
    EXPECT_STREQ("second.exe", element.file);
    EXPECT_STREQ("-x", element.parameters);
    // Names are compared case-sensitively, and a miss zeroes the element.
    EXPECT_EQ(0, launch.FindEntry("edit", &element));
    EXPECT_EQ(0, element.kind);
    EXPECT_STREQ("", element.file);
    EXPECT_EQ(0, launch.FindEntry("TwentyCharacterName!", &element)); // stored cut to 15
    EXPECT_EQ(1, launch.FindEntry("TwentyCharacter", &element));
}

TEST(VoLaunch, LongTextsAreBoundedByTheirFields)
{
    VoLaunch launch(nullptr);
    std::string longText(5000, 'x');
    ASSERT_EQ(1, launch.AddLaunchRecord(0, "L", LK_EXEC, longText.c_str(), longText.c_str()));
    int32_t ids[16] = {0, kEnd};
    launch.SelectGroups(ids);
    LaunchElement element;
    ASSERT_EQ(1, launch.FindEntry("L", &element));
    // Each 1031-byte field keeps 1030 characters plus its terminator.
    EXPECT_EQ(1030u, strlen(element.file));
    EXPECT_EQ(1030u, strlen(element.parameters));
}

TEST(VoAction, ListTypesAndFindEntry)
{
    const char* types[] = {"", "ACTION", "LAUNCH", "RHYTHM", "CONFIG", "KEYEVENT", "APP", "CLASS", "WHEELKEY"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i, VoAction::GetListType(types[i]));
    // Section names must match exactly, in case and in length.
    EXPECT_EQ(-1, VoAction::GetListType("wheelkey"));
    EXPECT_EQ(-1, VoAction::GetListType("RHYTHMKEY"));

    VoAction action;
    // In GetListType's numbering, type 8 is WHEELKEY and 2 is LAUNCH: the gesture Mid runs the
    // LAUNCH entry Editor.
    ActionElement first = {8, "Mid", 2, "Editor"};
    ActionElement second = {8, "Mid", 5, "Copy"};
    // Its type1 of 5 differs from the 8 searched for, so Never is skipped.
    ActionElement other = {5, "Mid", 2, "Never"};
    ASSERT_EQ(1, action.AddActionRecord(0, "", first));
    ASSERT_EQ(1, action.AddActionRecord(0, "", second));
    ASSERT_EQ(1, action.AddActionRecord(0, "", other));
    int32_t ids[16] = {0, kEnd};
    ASSERT_EQ(3, action.SelectGroups(ids));

    int32_t type = -7;
    char name[32] = "junk";
    // Both first and second match; second, written later, supplies 5 and Copy.
    EXPECT_NE(0, action.FindEntry(8, "Mid", &type, name));
    EXPECT_EQ(5, type);
    EXPECT_STREQ("Copy", name);
    // A miss overwrites the earlier output values with 0 and an empty name.
    EXPECT_EQ(0, action.FindEntry(8, "Left", &type, name));
    EXPECT_EQ(0, type);
    EXPECT_STREQ("", name);
}
