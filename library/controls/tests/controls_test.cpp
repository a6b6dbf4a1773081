/*
 * Tests host a TestPage, built from dialog template 200 of the test executable, in a modeless
 * TestSheet on the test thread. They drive it with messages, focus changes and key input, and
 * check what the page's overrides recorded in their vectors. The tests use ids 100 and 101 as
 * edits, 102 as a push button, 103 as a check box, 104 as a trackbar and 105 as a list view. The
 * modal VoPropSheet test needs a second thread to press OK, and the VoText tests check copies and
 * cuts on Shift-JIS bytes.
 */
#include "library/controls/CProppage.h"
#include "library/controls/VoCombo.h"
#include "library/controls/VoListview.h"
#include "library/controls/VoPropSheet.h"
#include "library/controls/VoText.h"
#include "library/finders/tests/TestProcess.h"
#include "library/controls/tests/TestSheet.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Commit
{
    int id;
    uint32_t value;
};

class TestList : public VoListview
{
public:
    int generation = 0;
    std::vector<std::pair<int, int>> checks;
    std::vector<int> renamed;
    int GetItemText(void*, int32_t value, int32_t sub, char* text, int32_t size) override
    {
        // The text encodes the row value, the column and the generation, so a refresh can be seen;
        // for example, value 1, column 1 and generation 5 give "r1c1g5".
        wsprintfA(text, "r%dc%dg%d", value, sub, generation);
        (void)size;
        return 1;
    }
    int OnCheckChanged(void*, int32_t item, int32_t checked) override
    {
        checks.push_back({item, checked});
        return 1;
    }
    int OnLabelEdited(void*, int32_t row) override
    {
        renamed.push_back(row);
        return 1;
    }
};

class TestPage : public CProppage
{
public:
    TestPage() : CProppage(nullptr, 0) {}
    std::vector<Commit> commits;
    std::vector<std::pair<int, int>> checkBoxes;
    std::vector<int> pushes;
    std::vector<int> hscroll;
    int applies = 0;
    TestList list;

    int OnEditCommit(HWND, void*, HWND, int32_t id, uint32_t value) override
    {
        commits.push_back({id, value});
        return 1;
    }
    int OnCheckBox(HWND, void*, int32_t id, int32_t state) override
    {
        checkBoxes.push_back({id, state});
        return 1;
    }
    int OnPushButton(HWND, void*, int32_t id) override
    {
        pushes.push_back(id);
        return 1;
    }
    int OnHScroll(HWND, void*, HWND, int32_t, int32_t position) override
    {
        hscroll.push_back(position);
        return 1;
    }
    int OnApply(HWND, void*) override
    {
        ++applies;
        return 0; // a refusal that the sheet must not see
    }
    int OnNotify(HWND page, void* user, WPARAM wParam, NMHDR* header) override
    {
        // Only notifications from the list view with id 105 reach the VoListview; all others
        // return 0.
        if (header->idFrom != 105) return 0;
        return list.HandleNotify(page, user, wParam, header);
    }
};

class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sheet.Add(&page, GetModuleHandleA(nullptr), 200);
        ASSERT_TRUE(sheet.Open());
        ASSERT_FALSE(sheet.ApplyEnabled()) << "a fresh page is unchanged";
    }
    std::string CellText(int row, int sub)
    {
        char text[260] = "";
        LVITEMA item = {};
        item.iSubItem = sub;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        // Asking for the text of a callback cell makes the list send LVN_GETDISPINFOA, so this
        // reads what GetItemText writes at this moment.
        SendMessageA(sheet.Item(105), LVM_GETITEMTEXTA, WPARAM(row), LPARAM(&item));
        return text;
    }
    TestPage page;
    votest::TestSheet sheet;
};

TEST_F(ControlsTest, TypedNumberIsCommittedOnceWhenTheFocusLeaves)
{
    sheet.Type(100, "123");
    EXPECT_TRUE(page.commits.empty()) << "nothing reaches the page while typing";
    // The test expects the commit only once the focus moves to another control.
    sheet.Focus(101);
    ASSERT_EQ(1u, page.commits.size());
    EXPECT_EQ(100, page.commits[0].id);
    EXPECT_EQ(123u, page.commits[0].value);
    EXPECT_TRUE(sheet.ApplyEnabled());

    sheet.Type(101, "abc");
    sheet.Focus(100);
    EXPECT_EQ(1u, page.commits.size()) << "a text that is no number is never committed";
}

TEST_F(ControlsTest, FocusMovingThroughAnEditEnablesApplyButCommitsNothing)
{
    sheet.Focus(100);
    sheet.Focus(101);
    sheet.Focus(100);
    EXPECT_TRUE(page.commits.empty());
    EXPECT_TRUE(sheet.ApplyEnabled());
}

TEST_F(ControlsTest, PushButtonLeavesApplyDisabled)
{
    // Command delivers BN_CLICKED without moving the focus, so no edit loses focus along the way.
    sheet.Command(102, BN_CLICKED);
    ASSERT_EQ(1u, page.pushes.size());
    EXPECT_EQ(102, page.pushes[0]);
    EXPECT_FALSE(sheet.ApplyEnabled());
}

TEST_F(ControlsTest, CheckBoxAndTrackbarReportTheirStateAndEnableApply)
{
    // Command does not toggle the box, so the checked state is set first, and the page is expected
    // to report that state.
    SendMessageA(sheet.Item(103), BM_SETCHECK, BST_CHECKED, 0);
    sheet.Command(103, BN_CLICKED);
    ASSERT_EQ(1u, page.checkBoxes.size());
    EXPECT_EQ(103, page.checkBoxes[0].first);
    EXPECT_EQ(BST_CHECKED, page.checkBoxes[0].second);
    EXPECT_TRUE(sheet.ApplyEnabled());

    // With the range 0 to 9 and position 7, the scroll message at the current position must report
    // 7.
    SendMessageA(sheet.Item(104), TBM_SETRANGE, FALSE, MAKELONG(0, 9));
    SendMessageA(sheet.Item(104), TBM_SETPOS, TRUE, 7);
    sheet.Scroll(104, true);
    ASSERT_EQ(1u, page.hscroll.size());
    EXPECT_EQ(7, page.hscroll[0]);
}

TEST_F(ControlsTest, OkClosesTheSheetEvenWhenApplyRefuses)
{
    // OnApply returns 0, yet the sheet is expected to close, and the page is applied exactly once.
    EXPECT_TRUE(sheet.PressOk());
    EXPECT_EQ(1, page.applies);
}

TEST_F(ControlsTest, EnterKeepsTheNumberTypedIntoTheFocusedEdit)
{
    // The focus stays in the edit, so only OK can bring the typed 77 to the page.
    sheet.Type(100, "77");
    EXPECT_TRUE(sheet.PressOk());
    ASSERT_EQ(1u, page.commits.size()) << "the number typed last reaches the page before OK";
    EXPECT_EQ(77u, page.commits[0].value);
}

TEST_F(ControlsTest, ListViewCellsAreAskedForAndRenamedWithinBounds)
{
    const int32_t widths[] = {80, 80};
    const char* const titles[] = {"名前", "値"};
    TestList& list = page.list;
    // There are 2 columns and 3 rows; GetItemData is not overridden, so the row values are 0, 1
    // and 2.
    ASSERT_EQ(1, list.Setup(sheet.Item(105), 2, widths, titles, 3));
    EXPECT_EQ("r1c1g0", CellText(1, 1));
    list.generation = 5;
    list.UpdateRow(1);
    EXPECT_EQ("r1c1g5", CellText(1, 1));

    // A label edit keeps at most 30 characters.
    list.EditLabel(0);
    // Pumping lets the list create its editor before the test looks for it.
    sheet.Pump();
    HWND editor = reinterpret_cast<HWND>(SendMessageA(list.GetControl(), LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(nullptr, editor);
    SetWindowTextA(editor, std::string(40, 'x').c_str());
    // Moving the focus away ends the edit with text, which runs the LVN_ENDLABELEDITA path and
    // cuts the 40 bytes to 30.
    sheet.Focus(100);
    ASSERT_EQ(std::vector<int>{0}, list.renamed);
    char label[32];
    list.GetEditedLabel(label);
    EXPECT_EQ(std::string(30, 'x'), label);
    EXPECT_EQ(std::string(30, 'x'), CellText(0, 0));

    // An edit cancelled with Escape ends without text and renames nothing, whatever the
    // editor holds at that moment.
    list.EditLabel(2);
    sheet.Pump();
    editor = reinterpret_cast<HWND>(SendMessageA(list.GetControl(), LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(nullptr, editor);
    SetWindowTextA(editor, "changed");
    // A hand-built end notification with null text, the form the list uses for a cancelled edit.
    NMLVDISPINFOA cancel = {};
    cancel.hdr.hwndFrom = list.GetControl();
    cancel.hdr.idFrom = 105;
    cancel.hdr.code = LVN_ENDLABELEDITA;
    cancel.item.iItem = 2;
    cancel.item.pszText = nullptr;
    // Sent to the page, so it passes through TestPage::OnNotify and its id check like a real one.
    SendMessageA(sheet.Page(), WM_NOTIFY, 105, LPARAM(&cancel));
    EXPECT_EQ(std::vector<int>{0}, list.renamed);
    // Row 2 still asks GetItemText, and generation 5 is still in force.
    EXPECT_EQ("r2c0g5", CellText(2, 0));
    // Escape then closes the real editor, which is still open.
    SendMessageA(editor, WM_KEYDOWN, VK_ESCAPE, 0);
    sheet.Pump();

    // Check changes are reported only while the owner asks for them.
    list.SetCheck(1, 1);
    sheet.Pump();
    EXPECT_TRUE(list.checks.empty());
    list.SetNotify(1);
    list.SetCheck(2, 1);
    list.SetCheck(2, 0);
    sheet.Pump();
    std::vector<std::pair<int, int>> expected = {{2, 1}, {2, 0}};
    EXPECT_EQ(expected, list.checks);
}

TEST(PropSheetTest, RunsModallyUntilOk)
{
    TestPage first, second;
    PROPSHEETPAGEA_V2 pages[2];
    first.Describe(&pages[0], GetModuleHandleA(nullptr), 200);
    second.Describe(&pages[1], GetModuleHandleA(nullptr), 200);
    LRESULT tabs = 0;
    // Run blocks this thread until the sheet closes, so a second thread finds the sheet by its
    // caption, counts its tabs and posts OK.
    std::thread user([&tabs] {
        HWND sheet = nullptr;
        if (votest::WaitFor([&] { return (sheet = FindWindowA("#32770", "実行")) != nullptr; })) {
            tabs = SendMessageA(PropSheet_GetTabControl(sheet), TCM_GETITEMCOUNT, 0, 0);
            PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        }
    });
    VoPropSheet runner(GetModuleHandleA(nullptr), nullptr);
    INT_PTR result = runner.Run(pages, 2, "実行");
    user.join();
    EXPECT_GT(result, 0);
    EXPECT_EQ(2u, runner.GetHeader().nPages);
    EXPECT_EQ(2, tabs) << "every descriptor became a page";
    EXPECT_EQ(1, first.applies);
}

TEST(VoTextTest, CopiesWithinBoundsAndWholeCharacters)
{
    // Shift-JIS: "あ" is 0x82 0xA0. An unterminated field is read only within its size.
    const char field[4] = {'a', '\x82', '\xA0', 'b'};
    char out[8];
    // All 4 bytes are copied even though the field has no terminator, because srcSize bounds the
    // read.
    EXPECT_EQ(4u, VoCopyText(out, sizeof out, field, sizeof field));
    EXPECT_EQ(std::string("a\x82\xA0"
                          "b"),
              out);
    // With dstSize 3 the limit is 2, and at n = 1 the lead byte 0x82 would need byte 2, so the
    // copy stops at 1.
    EXPECT_EQ(1u, VoCopyText(out, 3, field, sizeof field)) << "half a character is dropped";
    EXPECT_EQ(std::string("a"), out);
    char text[] = "\x82\xA0\x82\xA0";
    EXPECT_EQ(2u, VoCutText(text, 3));
}

} // namespace
