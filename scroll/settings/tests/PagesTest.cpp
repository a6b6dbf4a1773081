/*
 * Exercises each category's property page (wheel booster, switch, hands-free, option, boomerang)
 * through SettingsFixture. OpenWith shows a page for a stored record. Alternatively, Take copies a
 * record into working so the test can edit it before Open. Click, Enter and Scroll then act on
 * controls, and each check reads both working and the controls. The tests cover clamping of typed
 * numbers, trackbar presets, enabling of dependent controls, the switch rows' exclusive keys, the
 * option style bits, and the combo that lists the profiles using a record.
 */
#include "scroll/settings/tests/SettingsFixture.h"

#include <commctrl.h>

#include <vector>

namespace {

using votest::SettingsFixture;

// All state and helpers (sheet, working, OpenWith, Take, Open) come from SettingsFixture.
class PagesTest : public SettingsFixture
{};

// --- wheel booster -------------------------------------------------------------------------

TEST_F(PagesTest, BoosterDefaultRecordShowsItsTimingAndLevelOnFirstShowing)
{
    ASSERT_TRUE(OpenWith(CATEGORY_WHEEL_BOOSTER, 0));
    EXPECT_EQ(110u, sheet->Number(IDC_WB_INTERVAL));
    EXPECT_EQ(420u, sheet->Number(IDC_WB_REGRIP));
    EXPECT_EQ(3u, sheet->Number(IDC_WB_COUNT));
    EXPECT_EQ(3, SendMessageA(sheet->Item(IDC_WB_LEVEL), TBM_GETPOS, 0, 0));
    // Detail off: the trackbar steers, the timing edits rest.
    EXPECT_TRUE(sheet->Enabled(IDC_WB_LEVEL));
    EXPECT_FALSE(sheet->Enabled(IDC_WB_INTERVAL));
    // Ticking detail sets the record's detail to 1 and swaps which controls are enabled: the
    // trackbar goes off and the timing edits and up-downs come on.
    sheet->Click(IDC_WB_DETAIL);
    EXPECT_EQ(1u, working.wheelBooster.detail);
    EXPECT_FALSE(sheet->Enabled(IDC_WB_LEVEL));
    EXPECT_TRUE(sheet->Enabled(IDC_WB_INTERVAL));
    EXPECT_TRUE(sheet->Enabled(IDC_WB_REGRIP_UD));
}

TEST_F(PagesTest, BoosterLevelAppliesItsPresetAsItStands)
{
    ASSERT_TRUE(OpenWith(CATEGORY_WHEEL_BOOSTER, 0));
    struct
    {
        int level;
        uint16_t interval, regrip, count;
    } const cases[] = {{0, 30, 330, 4}, {5, 190, 600, 1}, {2, 70, 420, 3}, {9, 190, 600, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // TBM_SETPOS clips to the control's range, so the range is set to 0..9 before each
        // position to let level 9 through.
        SendMessageA(sheet->Item(IDC_WB_LEVEL), TBM_SETRANGE, FALSE, MAKELONG(0, 9));
        SendMessageA(sheet->Item(IDC_WB_LEVEL), TBM_SETPOS, TRUE, c.level);
        sheet->Scroll(IDC_WB_LEVEL, true);
        // From level 0 straight to 5 the rows are not held to each other's limits.
        EXPECT_EQ(c.interval, working.wheelBooster.notchInterval);
        EXPECT_EQ(c.regrip, working.wheelBooster.regripTime);
        EXPECT_EQ(c.count, working.wheelBooster.regripCount);
        EXPECT_EQ(c.interval, sheet->Number(IDC_WB_INTERVAL));
        EXPECT_EQ(c.regrip, sheet->Number(IDC_WB_REGRIP));
        EXPECT_EQ(c.count, sheet->Number(IDC_WB_COUNT));
    }
    // The last case placed the trackbar at 9, yet the record holds 5. Level 9 also produced the
    // same numbers as level 5.
    EXPECT_EQ(5u, working.wheelBooster.level);
}

TEST_F(PagesTest, BoosterNumbersAreHeldToTheirRules)
{
    // Detail is set in working before the page opens, so the timing edits start enabled.
    ASSERT_TRUE(Take(CATEGORY_WHEEL_BOOSTER, 0));
    working.wheelBooster.detail = 1;
    ASSERT_TRUE(Open(CATEGORY_WHEEL_BOOSTER));
    // In order: each step starts where the one before left the record.
    struct
    {
        int id;
        const char* typed;
        uint16_t WheelBoosterRecord::*field;
        uint16_t shown;
    } const steps[] = {
        {IDC_WB_INTERVAL, "250", &WheelBoosterRecord::notchInterval, 200},
        {IDC_WB_INTERVAL, "190", &WheelBoosterRecord::notchInterval, 190},
        {IDC_WB_REGRIP, "310", &WheelBoosterRecord::regripTime, 380},
        {IDC_WB_COUNT, "0", &WheelBoosterRecord::regripCount, 1},
        {IDC_WB_VMIN, "25", &WheelBoosterRecord::verticalMin, 8},
        {IDC_WB_VMAX, "25", &WheelBoosterRecord::verticalMax, 20},
        {IDC_WB_VMIN, "12", &WheelBoosterRecord::verticalMin, 12},
        {IDC_WB_VMAX, "8", &WheelBoosterRecord::verticalMax, 12},
    };
    // Worked through the table: interval 250 is held to 200, and 190 stays. With the interval at
    // 190, a regrip of 310 shows 380. A count of 0 becomes 1. With VMAX below 25, a VMIN of 25 is
    // held to 8. VMAX 25 is held to 20, VMIN 12 stays, and VMAX 8 is then raised to 12 to match
    // VMIN.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        sheet->Enter(s.id, s.typed, IDC_WB_HMAX);
        EXPECT_EQ(s.shown, working.wheelBooster.*s.field);
        EXPECT_EQ(s.shown, sheet->Number(s.id));
    }
}

// --- switch --------------------------------------------------------------------------------

TEST_F(PagesTest, SwitchRowsNeverShareAKey)
{
    // Record 0 starts with Ctrl on the horizontal row, Shift on the start row, and the stop box
    // off with its buttons disabled.
    ASSERT_TRUE(OpenWith(CATEGORY_SWITCH, 0));
    EXPECT_TRUE(sheet->Checked(IDC_SW_H_CTRL));
    EXPECT_TRUE(sheet->Checked(IDC_SW_F_SHIFT));
    EXPECT_FALSE(sheet->Checked(IDC_SW_STOP));
    EXPECT_FALSE(sheet->Enabled(IDC_SW_STOP_RIGHT));

    // When the horizontal row takes Shift, the start row (SLOT_ARM) and the pause both move to
    // Control, so no two rows share Shift.
    sheet->Click(IDC_SW_H_SHIFT);
    const int32_t* slots = working.switches.slotTriggers;
    EXPECT_EQ(TRIGGER_SHIFT, slots[SLOT_HORIZONTAL]);
    EXPECT_EQ(TRIGGER_CONTROL, slots[SLOT_ARM]);
    EXPECT_EQ(TRIGGER_CONTROL, slots[SLOT_PAUSE]);
    EXPECT_TRUE(sheet->Checked(IDC_SW_F_CTRL));
    EXPECT_FALSE(sheet->Checked(IDC_SW_F_SHIFT));

    sheet->Click(IDC_SW_F_SHIFT);
    EXPECT_EQ(TRIGGER_CONTROL, slots[SLOT_HORIZONTAL]);
    EXPECT_EQ(TRIGGER_SHIFT, slots[SLOT_ARM]);
    EXPECT_TRUE(sheet->Checked(IDC_SW_H_CTRL));

    // No start key: the pause takes the key the horizontal row leaves.
    sheet->Click(IDC_SW_F_NONE);
    EXPECT_EQ(TRIGGER_UNUSED, slots[SLOT_ARM]);
    EXPECT_EQ(TRIGGER_SHIFT, slots[SLOT_PAUSE]);
}

// Each time the stop box is ticked, the stop starts on the right button. X2 is not remembered
// across an untick.
TEST_F(PagesTest, SwitchStopBoxStartsWithTheRightButton)
{
    ASSERT_TRUE(OpenWith(CATEGORY_SWITCH, 0));
    const int32_t* slots = working.switches.slotTriggers;
    sheet->Click(IDC_SW_STOP);
    EXPECT_EQ(TRIGGER_RIGHT, slots[SLOT_STOP]);
    EXPECT_TRUE(sheet->Checked(IDC_SW_STOP_RIGHT));
    EXPECT_TRUE(sheet->Enabled(IDC_SW_STOP_X2));
    sheet->Click(IDC_SW_STOP_X2);
    EXPECT_EQ(TRIGGER_X2, slots[SLOT_STOP]);
    sheet->Click(IDC_SW_STOP);
    EXPECT_EQ(TRIGGER_UNUSED, slots[SLOT_STOP]);
    EXPECT_FALSE(sheet->Enabled(IDC_SW_STOP_X2));
    sheet->Click(IDC_SW_STOP);
    EXPECT_EQ(TRIGGER_RIGHT, slots[SLOT_STOP]);
    EXPECT_TRUE(sheet->Checked(IDC_SW_STOP_RIGHT));
    EXPECT_FALSE(sheet->Checked(IDC_SW_STOP_X2));
}

// --- hands-free ----------------------------------------------------------------------------

TEST_F(PagesTest, HandsFreeNumbersAreHeldToTheirLimits)
{
    struct
    {
        int id;
        const char* typed;
        uint16_t HandsFreeRecord::*field;
        uint16_t shown;
    } const cases[] = {
        {IDC_HF_START, "5", &HandsFreeRecord::startInterval, 50},
        {IDC_HF_START, "20000", &HandsFreeRecord::startInterval, 10000},
        {IDC_HF_SLOWEST, "30", &HandsFreeRecord::slowestInterval, 50},
        {IDC_HF_FASTEST, "20000", &HandsFreeRecord::fastestInterval, 10000},
        {IDC_HF_FACTOR, "1", &HandsFreeRecord::factor, 2},
        {IDC_HF_STEP, "0", &HandsFreeRecord::maxStep, 1},
        {IDC_HF_STEP, "40", &HandsFreeRecord::maxStep, 16},
    };
    // Each case reopens record 0, so every limit is tested from the record's defaults rather than
    // from the previous case: start 50..10000, slowest at least 50, fastest at most 10000, factor
    // at least 2, step 1..16.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(OpenWith(CATEGORY_HANDS_FREE, 0));
        sheet->Enter(c.id, c.typed, IDC_HF_OPT_OUTSIDE);
        EXPECT_EQ(c.shown, working.handsFree.*c.field);
        EXPECT_EQ(c.shown, sheet->Number(c.id));
    }
}

TEST_F(PagesTest, HandsFreeStartIsNotHeldWhenALimitChanges)
{
    ASSERT_TRUE(OpenWith(CATEGORY_HANDS_FREE, 0));
    for (int id : {IDC_HF_OPT_OUTSIDE, IDC_HF_OPT_ACTIVE, IDC_HF_OPT_REVERSE})
        EXPECT_FALSE(sheet->Checked(id));
    EXPECT_TRUE(sheet->Checked(IDC_HF_OPT_BACKROLL));
    ASSERT_EQ(300u, working.handsFree.startInterval);
    // The fastest interval goes to 500, above the start of 300, and the start still stays at 300.
    sheet->Enter(IDC_HF_FASTEST, "500", IDC_HF_OPT_OUTSIDE);
    EXPECT_EQ(500u, working.handsFree.fastestInterval);
    EXPECT_EQ(300u, working.handsFree.startInterval);
    EXPECT_EQ(300u, sheet->Number(IDC_HF_START));
    // A check box changes its own bit only.
    uint32_t before = working.handsFree.options;
    sheet->Click(IDC_HF_OPT_ACTIVE);
    EXPECT_EQ(before | HandsFreeOption::ACTIVE_ONLY, working.handsFree.options);
}

// --- option --------------------------------------------------------------------------------

TEST_F(PagesTest, OptionStyleChangesKeepTheOtherBits)
{
    // Record 0 shows SEND, POSITION, SELF and INFO ticked, with TOP disabled.
    ASSERT_TRUE(OpenWith(CATEGORY_OPTION, 0));
    for (int id : {IDC_OP_SEND, IDC_OP_POSITION, IDC_OP_SELF, IDC_OP_INFO})
        EXPECT_TRUE(sheet->Checked(id)) << id;
    EXPECT_FALSE(sheet->Enabled(IDC_OP_TOP));
    EXPECT_TRUE(sheet->Enabled(IDC_OP_INFO));

    struct
    {
        int id;
        uint32_t style;
        bool receivers, info;
    } const steps[] = {
        {IDC_OP_WHEEL, 0x42, true, false},    {IDC_OP_TOP, 0xC2, true, false},
        {IDC_OP_LINE, 0x92, false, false},    {IDC_OP_POST, 0x9E, false, false},
        {IDC_OP_POSITION, 0x8E, false, true}, {IDC_OP_SCROLL, 0xAE, true, false},
        {IDC_OP_SELF, 0x2E, true, false},
    };
    // Each click changes only some bits. WHEEL gives 0x42. TOP adds 0x80 for 0xC2. LINE turns 0x40
    // off and 0x10 on for 0x92. POST adds 0x0C for 0x9E. POSITION clears 0x10 for 0x8E. SCROLL
    // adds 0x20 for 0xAE. SELF clears 0x80 for 0x2E.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.id);
        sheet->Click(s.id);
        EXPECT_EQ(s.style, working.option.style);
        EXPECT_EQ(s.receivers, sheet->Enabled(IDC_OP_PARENT));
        EXPECT_EQ(s.info, sheet->Enabled(IDC_OP_INFO));
    }
}

TEST_F(PagesTest, OptionWithOnePostedAxisShowsNeitherDelivery)
{
    ASSERT_TRUE(Take(CATEGORY_OPTION, 0));
    // Only 0x4 of the two posting bits is set, plus 0x1000, which no control shows. Clicking POST
    // adds 0x8 and leaves 0x1000, giving 0x100C.
    working.option.style = 0x4 | 0x1000;
    ASSERT_TRUE(Open(CATEGORY_OPTION));
    EXPECT_FALSE(sheet->Checked(IDC_OP_SEND));
    EXPECT_FALSE(sheet->Checked(IDC_OP_POST));
    sheet->Click(IDC_OP_POST);
    EXPECT_EQ(0x100Cu, working.option.style) << "bits the page does not show stay";
}

// --- boomerang -----------------------------------------------------------------------------

TEST_F(PagesTest, BoomerangTimesKeepTheirTotal)
{
    // Record 0's total box shows 3. With all three times at 999 the record's total is 2997, while
    // the box shows 2. The clock time is capped at 10000 and the opacity is raised to at least 10.
    ASSERT_TRUE(OpenWith(CATEGORY_BOOMERANG, 0));
    EXPECT_EQ(3u, sheet->Number(IDC_BM_TOTAL));
    for (int id : {IDC_BM_RECOG, IDC_BM_CLOCK, IDC_BM_FADE})
        sheet->Enter(id, "999", IDC_BM_SHOW);
    EXPECT_EQ(2997u, working.boomerang.totalTime);
    EXPECT_EQ(2u, sheet->Number(IDC_BM_TOTAL));
    sheet->Enter(IDC_BM_CLOCK, "20000", IDC_BM_SHOW);
    EXPECT_EQ(10000u, working.boomerang.clockTime);
    sheet->Enter(IDC_BM_OPACITY, "5", IDC_BM_SHOW);
    EXPECT_EQ(10u, working.boomerang.opacity);
    EXPECT_EQ(10u, sheet->Number(IDC_BM_OPACITY));
}

TEST_F(PagesTest, BoomerangAlwaysShownRestsTheTimes)
{
    ASSERT_TRUE(OpenWith(CATEGORY_BOOMERANG, 0));
    // With SHOW and then ALWAYS clicked, the time edits and the total are disabled while the clock
    // up-down stays enabled, and the clock time keeps 2000.
    sheet->Click(IDC_BM_SHOW);
    sheet->Click(IDC_BM_ALWAYS);
    EXPECT_EQ(BoomerangFlag::ALWAYS, working.boomerang.flags & 0x3) << "the two are independent";
    for (int id : {IDC_BM_RECOG, IDC_BM_CLOCK, IDC_BM_FADE, IDC_BM_TOTAL})
        EXPECT_FALSE(sheet->Enabled(id)) << id;
    EXPECT_TRUE(sheet->Enabled(IDC_BM_CLOCK_UD));
    EXPECT_EQ(2000u, working.boomerang.clockTime);
}

TEST_F(PagesTest, UpDownWithAnUnreadableBuddyGivesItsPosition)
{
    ASSERT_TRUE(OpenWith(CATEGORY_BOOMERANG, 0));
    // The edit holds text that is not a number, so the up-down press must store its own position
    // (1000) rather than a parsed value.
    SetWindowTextA(sheet->Item(IDC_BM_RECOG), "x");
    sheet->Scroll(IDC_BM_RECOG_UD, false);
    EXPECT_EQ(1000u, working.boomerang.recognitionTime);
}

// --- profile usage box ---------------------------------------------------------------------

TEST_F(PagesTest, UsageBoxListsTheProfilesOfTheRecord)
{
    // Each row names a record, its users combo, how many profile names the combo lists, and
    // whether it is enabled. In these rows a record with one user or none leaves the combo
    // disabled.
    struct
    {
        int32_t category, id;
        int combo;
        LRESULT names;
        bool enabled;
    } const cases[] = {
        {CATEGORY_WHEEL_BOOSTER, 2, IDC_WB_USERS, 1, false},
        {CATEGORY_OPTION, 4, IDC_OP_USERS, 3, true},
        {CATEGORY_WHEEL_BOOSTER, 0, IDC_WB_USERS, 5, true},
        {CATEGORY_BOOMERANG, 2, IDC_BM_USERS, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        ASSERT_TRUE(OpenWith(c.category, c.id));
        EXPECT_EQ(c.names, SendMessageA(sheet->Item(c.combo), CB_GETCOUNT, 0, 0));
        EXPECT_EQ(c.enabled, sheet->Enabled(c.combo));
    }
    char name[64] = "";
    ASSERT_TRUE(OpenWith(CATEGORY_WHEEL_BOOSTER, 2));
    GetWindowTextA(sheet->Item(IDC_WB_USERS), name, sizeof name);
    EXPECT_STREQ("軽いアプリ", name);
}

// --- real input ----------------------------------------------------------------------------

void Key(WORD vk)
{
    // SendInput feeds the real input queue, so the keys reach whichever window has focus in the
    // foreground. This is why NumberTypedAndEnterIsKept first brings the sheet to the front.
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

TEST_F(PagesTest, NumberTypedAndEnterIsKept)
{
    ASSERT_TRUE(OpenWith(CATEGORY_HANDS_FREE, 0));
    // The foreground request takes effect only as messages are processed, so the wait pumps the
    // sheet's messages until it holds.
    SetForegroundWindow(sheet->Sheet());
    ASSERT_TRUE(votest::WaitFor([&] {
        sheet->Pump();
        return GetForegroundWindow() == sheet->Sheet();
    }));
    HWND edit = sheet->Item(IDC_HF_START);
    SetFocus(edit);
    // Selecting all the text lets the typed digits replace the start value of 300 instead of
    // adding to it.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (WORD vk : {WORD('4'), WORD('5'), WORD('6'), WORD(VK_RETURN)})
        Key(vk);
    // Enter is the sheet's OK: the modeless sheet ends with no page left.
    EXPECT_TRUE(votest::WaitFor([&] {
        sheet->Pump();
        return sheet->Page() == nullptr;
    }));
    EXPECT_EQ(456u, working.handsFree.startInterval);
}

} // namespace
