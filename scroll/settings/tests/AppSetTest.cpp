/*
 * Tests CAppSet's entry page and its five category pages inside a TestSheet over the fixture's
 * store. The tests click rows, tabs, menu items and buttons by sending the messages a user would
 * make, then pump the sheet so the notifications run. FakeSearch and FakeShorten stand in for the
 * dialogs library; their answers and calls are kept in globals that each fixture resets.
 * EngineThread stands in for the thread that receives the page's posted messages, so the
 * notifications from Apply can be checked in order. Each test checks both the list view and the
 * store's entries and records, which must agree.
 */
#include "scroll/engine/EngineCodes.h"
#include "scroll/settings/CAppSet.h"
#include "scroll/settings/tests/ModalDriver.h"
#include "scroll/settings/tests/SettingsFixture.h"

#include <commctrl.h>
#include <string.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using votest::ModalDriver;
using votest::TitleOf;
using votest::WaitFor;

// What the fake dialogs of the dialogs library answer.
HWND g_picked = nullptr;
// The text FakeShorten writes back as the user's answer.
std::string g_shortened;
// How many times FakeSearch was called.
int g_searches = 0;
// The owner FakeShorten was last called with.
HWND g_shortenOwner = nullptr;

// Returns g_picked as the window the search picked; while it is null the search acts as cancelled.
HWND __cdecl FakeSearch(uint32_t, HWND)
{
    ++g_searches;
    return g_picked;
}

// Copies g_shortened into the caller's buffer, cut to size - 1 characters and terminated, and
// reports success.
int __cdecl FakeShorten(HWND owner, POINT, const char*, uint32_t size, char* buffer)
{
    g_shortenOwner = owner;
    lstrcpynA(buffer, g_shortened.c_str(), int(size));
    return 1;
}

// The engine's thread B as far as the page sees it: a thread with a queue that keeps every
// message of the engine's message id until it is told to stop.
class EngineThread
{
public:
    explicit EngineThread(UINT message) : message_(message)
    {
        // A manual-reset event, signalled once the thread has its queue and its id.
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, ready] {
            MSG msg;
            // PM_NOREMOVE makes the system create this thread's queue; until it exists,
            // PostThreadMessageA to the thread fails.
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
            id_ = GetCurrentThreadId();
            // Set only after id_ is written, so the constructor returns with a usable Id().
            SetEvent(ready);
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                // Messages other than the engine's message id are dropped.
                if (msg.message != message_) continue;
                if (msg.wParam == kStop) break;
                // Stop reads received_ on the test thread, hence the lock.
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(msg.wParam);
            }
        });
        // The wait is bounded; if it times out, Id() stays 0, which the tests assert against.
        WaitForSingleObject(ready, 10000);
        CloseHandle(ready);
    }
    ~EngineThread() { Stop(); }
    DWORD Id() const { return id_; }
    // Everything posted before this call, from this thread, in order.
    std::vector<WPARAM> Stop()
    {
        // joinable guards a second call, so the destructor after an explicit Stop only returns the
        // list.
        if (thread_.joinable()) {
            // Posted after everything the page posted from this thread, so the queue delivers all
            // of those first.
            PostThreadMessageA(id_, message_, kStop, 0);
            thread_.join();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    // The wParam that ends the loop instead of being recorded.
    static constexpr WPARAM kStop = 0xFFFF0000u;
    UINT message_;
    DWORD id_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<WPARAM> received_;
};

class AppSetTest : public votest::SettingsFixture
{
protected:
    // The fakes are free functions that read globals, so each test starts them from the same
    // state.
    AppSetTest()
    {
        g_picked = nullptr;
        g_shortened.clear();
        g_searches = 0;
        g_shortenOwner = nullptr;
    }
    ~AppSetTest() override
    {
        // The pages' windows go before their objects.
        sheet.reset();
        appSet.reset();
    }

    // With threadId and message at 0 the page has no engine to post to. The entry page is sheet
    // page 0 and the categories follow in order, so Select(1) shows the wheel booster page.
    bool OpenPages(uint32_t threadId = 0, uint32_t message = 0)
    {
        HINSTANCE self = GetModuleHandleA(nullptr);
        appSet.reset(new CAppSet(&working, &access, &store, self, threadId, message));
        appSet->SetDialogs(FakeSearch, FakeShorten);
        sheet.reset(new votest::TestSheet);
        sheet->Add(appSet.get(), self, IDD_APP_CLASS);
        const int templates[CATEGORY_COUNT] = {IDD_WHEEL_BOOSTER, IDD_SWITCH, IDD_HANDS_FREE,
                                               IDD_OPTION, IDD_BOOMERANG};
        for (int32_t c = 0; c < CATEGORY_COUNT; ++c)
            sheet->Add(appSet->GetCategoryPage(c), self, templates[c]);
        return sheet->Open();
    }

    HWND List() const { return GetDlgItem(appSet->GetPage(), IDC_AC_LIST); }
    // -1 when no row is selected.
    int SelectedRow() const { return int(ListView_GetNextItem(List(), -1, LVNI_SELECTED)); }
    int Rows() const { return int(ListView_GetItemCount(List())); }
    std::string Cell(int row, int column) const
    {
        char text[260] = "";
        ListView_GetItemText(List(), row, column, text, sizeof text);
        return text;
    }
    void ClickRow(int row)
    {
        // Sets the state directly; the pump lets the page handle the change notifications that
        // follow.
        ListView_SetItemState(List(), row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        sheet->Pump();
    }
    // A click on a tab: the control selects it and tells its page.
    void ClickTab(int index)
    {
        HWND tabs = GetDlgItem(appSet->GetPage(), IDC_AC_TABS);
        // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so the test sends the notification the page
        // would get from a real click.
        TabCtrl_SetCurSel(tabs, index);
        NMHDR header = {tabs, UINT_PTR(IDC_AC_TABS), UINT(TCN_SELCHANGE)};
        SendMessageA(appSet->GetPage(), WM_NOTIFY, IDC_AC_TABS, LPARAM(&header));
        sheet->Pump();
    }
    // A press and release of the left button on the row's label, as the mouse makes them;
    // `twice` adds the second press of a double click.
    void ClickLabel(int row, bool twice)
    {
        // LVM_GETITEMRECT reads from left which part of the item to measure, so LVIR_LABEL goes
        // there before the call.
        RECT label = {LVIR_LABEL, 0, 0, 0};
        SendMessageA(List(), LVM_GETITEMRECT, WPARAM(row), LPARAM(&label));
        // The centre of the label, in the list's client coordinates.
        const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
        SetFocus(List());
        SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(List(), WM_LBUTTONUP, 0, at);
        if (twice) {
            SendMessageA(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            SendMessageA(List(), WM_LBUTTONUP, 0, at);
        }
        sheet->Pump();
    }
    // The label editor once the list shows it; null when none showed within the bound.
    HWND WaitForLabelEditor()
    {
        HWND editor = nullptr;
        // Pumps inside the wait, because the list may only open its editor once messages have run.
        WaitFor([&] {
            sheet->Pump();
            editor = ListView_GetEditControl(List());
            return editor != nullptr;
        });
        return editor;
    }
    // The key name of every application and class entry, by list type and id.
    std::map<std::pair<int32_t, int32_t>, std::string> EntryNames()
    {
        std::map<std::pair<int32_t, int32_t>, std::string> names;
        for (int32_t type : {int32_t(LIST_APP), int32_t(LIST_CLASS)})
            for (int32_t id = 0; id < store.GetIdCounter(type); ++id) {
                AppClassEntry e = {};
                if (store.CopyEntry(type, id, &e, sizeof e) == sizeof e)
                    names[{type, id}] = std::string(e.keyName, strnlen(e.keyName, sizeof e.keyName));
            }
        return names;
    }
    void Menu(int command)
    {
        // Notification code 0, as a menu command carries.
        SendMessageA(appSet->GetPage(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
        sheet->Pump();
    }
    void Apply()
    {
        // Marks the page as changed first, so pressing Apply has an effect.
        PropSheet_Changed(sheet->Sheet(), sheet->Page());
        PropSheet_PressButton(sheet->Sheet(), PSBTN_APPLYNOW);
        sheet->Pump();
    }
    AppClassEntry Entry(int32_t type, int32_t id)
    {
        AppClassEntry e = {};
        store.CopyEntry(type, id, &e, sizeof e);
        return e;
    }
    template <typename R>
    R Record(int32_t category, int32_t id)
    {
        R r = {};
        store.CopyEntry(LIST_APPSET + category, id, &r, sizeof r);
        return r;
    }

    std::unique_ptr<CAppSet> appSet;
};

TEST_F(AppSetTest, ShortenedClassKeepsItsNameAndCancelKeepsTheText)
{
    ASSERT_TRUE(OpenPages());
    // Row 1 on the Class tab is the Edit entry, id 1.
    ClickRow(1);
    ASSERT_EQ(1, appSet->GetSelectedId());
    struct
    {
        const char* answer;
        const char* text;
    } const cases[] = {{"Ed", "Ed"}, {"", "Ed"}, {"\"dit\"", "\"dit\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        g_shortened = c.answer;
        Menu(IDM_AC_SHORTEN);
        // Shortening changes only the text: the key name and the profile link stay, and column 3
        // shows the new text.
        const AppClassEntry e = Entry(LIST_CLASS, 1);
        EXPECT_STREQ(c.text, e.text);
        EXPECT_STREQ("Edit", e.keyName);
        EXPECT_EQ(1, e.setListId);
        EXPECT_EQ(c.text, Cell(1, 3));
    }
    EXPECT_EQ(List(), g_shortenOwner) << "the box belongs to the list";
    // The default class cannot be shortened, and neither can anything on "Appl.".
    ClickRow(0);
    g_shortened = "X";
    Menu(IDM_AC_SHORTEN);
    EXPECT_STREQ("", Entry(LIST_CLASS, 0).text);
    ClickTab(0);
    Menu(IDM_AC_SHORTEN);
    EXPECT_STREQ("", Entry(LIST_APP, 0).text);
}

TEST_F(AppSetTest, ContextMenuFollowsTheSelectedEntry)
{
    ASSERT_TRUE(OpenPages());
    auto enabled = [&](UINT id) {
        // An item counts as enabled when MF_GRAYED is clear.
        return !(GetMenuState(appSet->GetMenu()->GetPopup(), id, MF_BYCOMMAND) & MF_GRAYED);
    };
    struct
    {
        int tab, row;
        bool shorten, remove;
    } const cases[] = {{1, 0, false, false}, {1, 2, true, true}, {0, 0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ClickTab(c.tab);
        ClickRow(c.row);
        // The menu state is refreshed before it is read.
        appSet->EnableMenuItems();
        EXPECT_TRUE(enabled(IDM_AC_RENAME));
        EXPECT_EQ(c.shorten, enabled(IDM_AC_SHORTEN));
        EXPECT_EQ(c.remove, enabled(IDM_AC_DELETE));
    }
}

// Deletion asks first; Cancel is the default answer; id 0 stays; the next row is selected.
TEST_F(AppSetTest, DeletionAsksAndSelectsTheNextRow)
{
    ASSERT_TRUE(OpenPages());
    const int rows = Rows();
    ASSERT_GE(rows, 4);
    struct
    {
        int row;
        int answer;
        int rowsAfter;
        int selectedRow;
        const char* selectedId;
    } const cases[] = {
        {2, IDCANCEL, rows, 2, "2"},        // nothing goes
        {2, IDOK, rows - 1, 2, "3"},        // "DirectUIHWND" goes, the next entry takes its row
        {rows - 2, IDOK, rows - 2, 0, "0"}, // the last row goes: the first is selected
        {0, IDOK, rows - 2, 0, "0"},        // the default entry is never deleted
    };
    // The cases share one list and run in order. With R rows: Cancel keeps R; OK on row 2 leaves
    // R-1, and row 2 then holds id 3; row R-2 is now the last row, so deleting it leaves R-2 with
    // row 0 selected; row 0 is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow(c.row);
        bool asked = false, okAndCancel = false;
        WORD defaultButton = 0;
        {
            // Answers the confirmation box as it appears and records what it showed; a null box
            // means none appeared, and the flags stay false.
            ModalDriver driver(WC_DIALOG, "確認", [&](HWND box) {
                if (!box) return;
                char text[64] = "";
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                asked = TitleOf(box) == "確認" && std::string(text) == "削除します。";
                okAndCancel = GetDlgItem(box, IDOK) && GetDlgItem(box, IDCANCEL);
                // The button styled as the default (Wine's DM_GETDEFID keeps OK).
                for (int id : {IDOK, IDCANCEL})
                    if ((GetWindowLongA(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) ==
                        BS_DEFPUSHBUTTON)
                        defaultButton = WORD(id);
                // Posted rather than sent, so the box's own loop handles the answer.
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(c.answer, BN_CLICKED), 0);
            });
            // The delete click opens the box modally; the driver answers it within this scope.
            sheet->Click(IDC_AC_DELETE);
        }
        EXPECT_TRUE(asked);
        EXPECT_TRUE(okAndCancel);
        EXPECT_EQ(IDCANCEL, defaultButton);
        EXPECT_EQ(c.rowsAfter, Rows());
        // After each answer the store's count must match the list.
        EXPECT_EQ(c.rowsAfter, store.GetEntryCount(LIST_CLASS));
        EXPECT_EQ(c.selectedRow, SelectedRow());
        EXPECT_EQ(c.selectedId, Cell(SelectedRow(), 1));
        EXPECT_EQ(c.selectedId, std::to_string(appSet->GetSelectedId()));
    }
    EXPECT_EQ(0u, Entry(LIST_CLASS, 0).flags & 0xFFFFFFFBu);
    EXPECT_STREQ("default", Entry(LIST_CLASS, 0).keyName);
}

TEST_F(AppSetTest, WindowSearchAddsAnEntryOnceAndSelectsIt)
{
    // A registered class gives the picked window a known class name for the Class tab.
    WNDCLASSA cls = {};
    cls.lpfnWndProc = DefWindowProcA;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "VoAppSetPicked";
    RegisterClassA(&cls);
    HWND picked = CreateWindowA("VoAppSetPicked", "picked", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                                nullptr, nullptr, cls.hInstance, nullptr);
    ASSERT_TRUE(picked);
    // On the Appl. tab the picked window's program is expected to be this test's own path.
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    ASSERT_TRUE(OpenPages());

    // A cancelled search changes nothing.
    const int classes = Rows();
    // g_picked is still null here.
    sheet->Click(IDC_AC_SEARCH);
    EXPECT_EQ(1, g_searches);
    EXPECT_EQ(classes, Rows());
    EXPECT_EQ(0, SelectedRow());

    // On each tab the picked window's class or program: added once, then found and selected.
    g_picked = picked;
    struct
    {
        int tab;
        int32_t type;
        const char* text;
    } const cases[] = {{1, LIST_CLASS, "VoAppSetPicked"}, {0, LIST_APP, program}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClickTab(c.tab);
        const int before = Rows();
        // Two rounds: the first adds the entry, and the second must find and select it without
        // adding another.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            sheet->Click(IDC_AC_SEARCH);
            EXPECT_EQ(before + 1, Rows()) << "the second search finds the same entry";
            EXPECT_EQ(before + 1, store.GetEntryCount(c.type));
            EXPECT_EQ(before, SelectedRow());
            EXPECT_EQ(0, lstrcmpiA(c.text, Cell(before, 3).c_str())) << Cell(before, 3);
            EXPECT_EQ(std::to_string(appSet->GetSelectedId()), Cell(before, 1));
            // The sheet title shows the entry and its profile; a new entry has the default
            // profile.
            EXPECT_EQ("Veltrane : " + Cell(before, 0) + "-[default]", TitleOf(sheet->Sheet()));
        }
    }
    DestroyWindow(picked);
    UnregisterClassA("VoAppSetPicked", cls.hInstance);
}

// Apply writes the working copy into the entry's records and tells thread B, once per
// category, in category order.
TEST_F(AppSetTest, ApplyWritesTheWorkingCopyAndPostsFiveCategoryMessages)
{
    const UINT message = RegisterWindowMessageA("VoAppSetTestEngine");
    EngineThread engine(message);
    ASSERT_NE(0u, engine.Id());
    // The engine must run on another thread, so the posts go through its queue.
    ASSERT_NE(GetCurrentThreadId(), engine.Id());
    ASSERT_TRUE(OpenPages(engine.Id(), message));
    ClickRow(1); // "Edit", profile "軽いアプリ": booster record 2, hands-free record 2
    ASSERT_EQ(2, working.wheelBooster.head.id);
    const WheelBoosterRecord defaultBefore = Record<WheelBoosterRecord>(0, 0);
    working.wheelBooster.verticalMax = 17;
    working.handsFree.fastestInterval = 50;
    working.handsFree.startInterval = 20;
    Apply();
    // Stop returns everything that arrived before it, so all of Apply's posts are present.
    const std::vector<WPARAM> posted = engine.Stop();
    // Values and order are compared exactly, so an extra or missing post fails the test.
    const std::vector<WPARAM> expected = {0x000D0001, 0x000D0002, 0x000D0003, 0x000D0004,
                                          0x000D0005};
    EXPECT_EQ(expected, posted);
    // The edit lands in booster record 2, which belongs to the profile, not in record 0.
    EXPECT_EQ(17, Record<WheelBoosterRecord>(CATEGORY_WHEEL_BOOSTER, 2).verticalMax);
    EXPECT_EQ(defaultBefore.verticalMax, Record<WheelBoosterRecord>(0, 0).verticalMax);
    EXPECT_EQ(50, Record<HandsFreeRecord>(CATEGORY_HANDS_FREE, 2).startInterval)
        << "a start faster than the fastest interval is held to it";
}

// Two entries with the same text: each reads and writes the records of its own profile.
TEST_F(AppSetTest, EntriesSharingATextEachUseTheirOwnProfile)
{
    // Both classes match the same window class text; only their key names differ.
    const int32_t first = store.AddClass("first", SETTINGS_OWNER, "VoTwinText");
    const int32_t second = store.AddClass("second", SETTINGS_OWNER, "VoTwinText");
    ASSERT_GT(second, first);
    store.LinkSetList(1, second, 3); // "スクロール": option record 4
    ASSERT_TRUE(OpenPages());
    // The row is the entry's position in the store's class list.
    const int row = store.GetEntryIndex(LIST_CLASS, second);
    ClickRow(row);
    EXPECT_EQ(second, appSet->GetSelectedId());
    EXPECT_EQ(4, working.option.head.id);
    EXPECT_EQ("Veltrane : second-[スクロール]", TitleOf(sheet->Sheet()));
    const uint32_t before0 = Record<OptionRecord>(CATEGORY_OPTION, 0).style;
    // Flipping one bit makes sure the written style differs from the stored one.
    working.option.style ^= 0x10;
    Apply();
    EXPECT_EQ(working.option.style, Record<OptionRecord>(CATEGORY_OPTION, 4).style);
    // Record 0 must stay untouched by an entry that has its own record.
    EXPECT_EQ(before0, Record<OptionRecord>(CATEGORY_OPTION, 0).style);

    // An entry whose profile is missing reads and writes record 0.
    store.LinkSetList(1, first, 77);
    // Selecting the row again reloads the working copy from the new link.
    ClickRow(store.GetEntryIndex(LIST_CLASS, first));
    EXPECT_EQ(first, appSet->GetSelectedId());
    EXPECT_EQ(0, working.option.head.id);
}

// Each tab keeps its own row across the other tab's use.
TEST_F(AppSetTest, EachTabKeepsItsRow)
{
    // Two extra applications, so the Appl. tab has a row 2.
    store.AddApp("one", SETTINGS_OWNER, "C:\\one.exe");
    store.AddApp("two", SETTINGS_OWNER, "C:\\bin\\two.exe");
    ASSERT_TRUE(OpenPages());
    // Class tab row 3 is chosen; on the Appl. tab the selection starts at row 0, and row 2 is
    // chosen there.
    ClickRow(3);
    ClickTab(0);
    EXPECT_EQ(0, SelectedRow());
    ClickRow(2);
    EXPECT_EQ("C:\\bin\\two.exe", Cell(2, 3));
    struct
    {
        int tab, row;
        const char* name;
    } const cases[] = {{1, 3, "Internet Explorer"}, {0, 2, "two"}, {1, 3, "Internet Explorer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickTab(c.tab);
        EXPECT_EQ(c.tab, appSet->GetTab());
        EXPECT_EQ(c.row, SelectedRow());
        EXPECT_EQ(c.name, Cell(c.row, 0));
        const std::string title = TitleOf(sheet->Sheet());
        // Only the entry part of the title is compared, since the profile after "-[" varies.
        EXPECT_EQ("Veltrane : " + std::string(c.name) + "-[",
                  title.substr(0, title.find("-[") + 2));
    }
}

TEST_F(AppSetTest, CategoryEditWithoutApplyIsDiscardedOnReturn)
{
    ASSERT_TRUE(OpenPages());
    const WheelBoosterRecord stored = Record<WheelBoosterRecord>(CATEGORY_WHEEL_BOOSTER, 0);
    // Sheet page 1 is the wheel booster page.
    sheet->Select(1);
    sheet->Enter(IDC_WB_VMAX, "9", IDC_WB_VMIN);
    ASSERT_EQ(9, working.wheelBooster.verticalMax) << "the page took the edit";
    ASSERT_NE(stored.verticalMax, 9);
    // Returning to the entry page without Apply reloads the working copy from the store, so the
    // edit is lost.
    sheet->Select(0);
    EXPECT_EQ(stored.verticalMax, working.wheelBooster.verticalMax);
    EXPECT_EQ(stored.verticalMax,
              Record<WheelBoosterRecord>(CATEGORY_WHEEL_BOOSTER, 0).verticalMax);
    // The row selected before stays selected.
    EXPECT_EQ(0, SelectedRow());
}

TEST_F(AppSetTest, RenamedEntryKeepsItsText)
{
    ASSERT_TRUE(OpenPages());
    ClickRow(1);
    // Rename from the menu opens the list's label editor at once.
    Menu(IDM_AC_RENAME);
    HWND editor = ListView_GetEditControl(List());
    ASSERT_TRUE(editor);
    SetWindowTextA(editor, "編集欄");
    SendMessageA(List(), LVM_EDITLABELA, WPARAM(-1), 0); // ends the edit, keeping the text
    sheet->Pump();
    // A rename changes only the key name; the text is kept.
    EXPECT_STREQ("編集欄", Entry(LIST_CLASS, 1).keyName);
    EXPECT_STREQ("Edit", Entry(LIST_CLASS, 1).text);
    EXPECT_EQ("Veltrane : 編集欄-[軽いアプリ]", TitleOf(sheet->Sheet()));
}

// A label edit renames the row it began on, however it began: a slow second click on the
// selected row's label (the list opens the editor itself), a double click or the menu's
// rename, on either tab, whatever row an earlier edit began on.
TEST_F(AppSetTest, LabelEditRenamesTheRowItBeganOn)
{
    store.AddApp("one", SETTINGS_OWNER, "C:\\one.exe");
    store.AddApp("two", SETTINGS_OWNER, "C:\\bin\\two.exe");
    ASSERT_TRUE(OpenPages());
    // The three ways a label edit can begin.
    enum Way
    {
        BY_SLOW_CLICK,
        BY_DOUBLE_CLICK,
        BY_MENU
    };
    struct Case
    {
        const char* name;
        int tab;
        Way way;
        int row;
        const char* label;
    } const cases[] = {
        {"slow click on Class", 1, BY_SLOW_CLICK, 2, "slow class"},
        {"menu on Appl.", 0, BY_MENU, 1, "menu app"},
        {"slow click on Appl.", 0, BY_SLOW_CLICK, 2, "slow app"},
        {"slow click on Class after Appl.", 1, BY_SLOW_CLICK, 3, "slow class 2"},
        {"double click on Class", 1, BY_DOUBLE_CLICK, 1, "double class"},
        {"double click on Appl.", 0, BY_DOUBLE_CLICK, 1, "double app"},
        {"menu on Class", 1, BY_MENU, 4, "menu class"},
    };
    // The cases run in order on shared lists and switch tabs and ways, so each edit begins after
    // an earlier one on a different row or tab.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickTab(c.tab);
        ASSERT_GT(Rows(), c.row);
        const int32_t type = c.tab == 0 ? LIST_APP : LIST_CLASS;
        // The id is read from the store at the row's position, so the list rows must follow the
        // store's order.
        const int32_t id = static_cast<const AppClassEntry*>(store.GetEntryAt(type, c.row))->id;
        switch (c.way) {
        case BY_SLOW_CLICK:
            ClickRow(c.row);
            ClickLabel(c.row, false);
            break;
        case BY_DOUBLE_CLICK:
            ClickRow(c.row == 0 ? 1 : 0); // the double click's first press selects the row
            ClickLabel(c.row, true);
            break;
        case BY_MENU:
            ClickRow(c.row);
            Menu(IDM_AC_RENAME);
            break;
        }
        HWND editor = WaitForLabelEditor();
        ASSERT_TRUE(editor);
        // Every other entry's name must stay as it was, so a rename that lands on the wrong row or
        // tab fails.
        auto expected = EntryNames();
        expected[{type, id}] = c.label;
        SetWindowTextA(editor, c.label);
        SendMessageA(List(), LVM_EDITLABELA, WPARAM(-1), 0); // ends the edit, keeping the text
        sheet->Pump();
        EXPECT_EQ(expected, EntryNames());
        // The list row shows the new name as well.
        EXPECT_EQ(c.label, Cell(c.row, 0));
    }
}

} // namespace
