// The scroll plug-in's settings sheet from the host's tray menu: the real host and plug-in,
// the sheet driven from this process with messages that cross processes (no pointers).
#include "host/VeltrResource.h"
#include "scroll/resources/GlidexPages.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/harness/ProfileSums.h"

#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

using namespace e2e;

namespace {

const int kDown = -WHEEL_DELTA;
const DWORD kSheetMs = 60000; // the 32-bit host runs emulated

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 20000, &result);
    return LRESULT(result);
}

std::string TitleOf(HWND window)
{
    char text[260] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Visible dialogs of the process; property sheets (with tabs) or the rest.
std::vector<HWND> DialogsOf(DWORD processId, bool sheets)
{
    std::vector<HWND> found;
    for (HWND w = FindWindowA("#32770", nullptr); w;
         w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != processId || !IsWindowVisible(w)) continue;
        const bool sheet = FindWindowExA(w, nullptr, "SysTabControl32", nullptr) != nullptr;
        if (sheet == sheets) found.push_back(w);
    }
    return found;
}

// The records of a saved profile file, read as the plug-in's next start would, from a copy:
// a store saves into the file it loaded when it goes.
struct SavedProfile
{
    struct Copy
    {
        std::string path;
        ~Copy()
        {
            if (!path.empty()) DeleteFileA(path.c_str());
        }
    } copy;
    VoVFile store{int32_t(SETTINGS_VERSION), 0};
    int32_t loaded = 0;

    explicit SavedProfile(const std::string& path)
    {
        char dir[MAX_PATH], file[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        GetTempFileNameA(dir, "vsp", 0, file);
        copy.path = file;
        if (!CopyFileA(path.c_str(), file, FALSE)) return;
        const VFileHeader header = {SETTINGS_VERSION, 0, {'.', 'p', 'r', 'o'}};
        int32_t sizes[16] = {};
        for (int32_t c = 0; c < CATEGORY_COUNT; ++c)
            sizes[c] = int32_t(kSettingRecordSizes[c]);
        loaded = store.Load(file, &header, sizes, harness::StoredProfileSum(Product().application));
    }
};

class SettingsE2e : public E2eFixture
{
protected:
    void TearDown() override
    {
        // A sheet left open holds the host's exit back.
        if (HostRunning())
            for (HWND sheet : DialogsOf(HostProcessId(), true))
                PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        E2eFixture::TearDown();
    }

    // The tray's settings item of the scroll plug-in (the first plug-in).
    HWND OpenSheet()
    {
        PostMessageA(HostWindow(), WM_COMMAND, IDM_VELTR_PLUGIN_FIRST, 0);
        HWND sheet = nullptr;
        WaitUntil(
            [&] {
                std::vector<HWND> sheets = DialogsOf(HostProcessId(), true);
                sheet = sheets.empty() ? nullptr : sheets.front();
                return sheet && TitleOf(sheet).compare(0, 8, "Veltrane") == 0;
            },
            kSheetMs);
        return sheet;
    }
    static HWND Page(HWND sheet) { return HWND(Send(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
    static HWND ShowPage(HWND sheet, int index)
    {
        Send(sheet, PSM_SETCURSEL, WPARAM(index), 0);
        return Page(sheet);
    }
    // Ends the sheet with the button; true once the host serves its loop again, which it does
    // after the settings command (and its save) returned.
    bool CloseSheet(HWND sheet, int button)
    {
        PostMessageA(sheet, PSM_PRESSBUTTON, WPARAM(button), 0);
        return WaitUntil([&] { return !IsWindow(sheet); }, kSheetMs) &&
               HostLoopAnswers(
                   HostWindow(), [&] { return HostRunning(); }, kSheetMs);
    }
};

} // namespace

// The tray's settings item opens the six pages in order with the default class entry chosen;
// the tray's commands are held back while it runs; a change applied to the default class entry
// reaches the engine at once: the next notch on the target under the cursor goes by it.
TEST_F(SettingsE2e, SheetFromTheTrayAppliesToTheTargetAtOnce)
{
    EditDefaultEntry([](EntrySettings& s) {
        Booster(s).notchInterval = 0; // no booster extra for quick notches
        Booster(s).verticalMin = 1;
        Booster(s).verticalMax = 8;
    });
    ASSERT_TRUE(StartProbes());
    ASSERT_TRUE(StartHost());
    ASSERT_TRUE(Focus().Focus(kFocus));
    HWND target = Targets().Window(kScrolled);

    HWND sheet = OpenSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ("Veltrane : default-[default]", TitleOf(sheet));
    HWND tabs = HWND(Send(sheet, PSM_GETTABCONTROL, 0, 0));
    EXPECT_EQ(6, Send(tabs, TCM_GETITEMCOUNT, 0, 0));
    // Each page by a control only it has, in the sheet's order.
    const int marks[6] = {IDC_AC_LIST,  IDC_WB_VMIN,     IDC_SW_STOP_RIGHT,
                          IDC_HF_START, IDC_OP_POSITION, IDC_BM_SHOW};
    for (int i = 5; i >= 0; --i) {
        SCOPED_TRACE(i);
        HWND page = ShowPage(sheet, i);
        EXPECT_EQ(i, Send(tabs, TCM_GETCURSEL, 0, 0));
        EXPECT_TRUE(page && GetDlgItem(page, marks[i]));
    }
    EXPECT_EQ(1, Send(GetDlgItem(Page(sheet), IDC_AC_TABS), TCM_GETCURSEL, 0, 0)) << "Class tab";

    // The settings item and export are not served while the sheet runs.
    PostMessageA(HostWindow(), WM_COMMAND, IDM_VELTR_PLUGIN_FIRST, 0);
    PostMessageA(HostWindow(), WM_COMMAND, IDM_VELTR_EXPORT, 0);
    ASSERT_TRUE(HostLoopAnswers(
        HostWindow(), [&] { return HostRunning(); }, kSheetMs));
    EXPECT_EQ(1u, DialogsOf(HostProcessId(), true).size());
    EXPECT_TRUE(DialogsOf(HostProcessId(), false).empty());

    // The sheet stays clear of the target, and the engine takes the target again.
    RECT t = {}, s = {};
    GetWindowRect(target, &t);
    GetWindowRect(sheet, &s);
    const int x = t.right + 20 + (s.right - s.left) <= GetSystemMetrics(SM_CXSCREEN)
                      ? t.right + 20
                      : t.left - 20 - (s.right - s.left);
    SetWindowPos(sheet, nullptr, x, t.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(PointAt(target));
    PostWheelToFocus(kDown);
    ASSERT_TRUE(WaitUntil([&] { return Targets().Position(kScrolled) == kStart + 1; }))
        << "the first notch on a new target is the probe";
    PostWheelToFocus(kDown);
    ASSERT_TRUE(WaitUntil([&] { return Targets().Position(kScrolled) == kStart + 2; }))
        << "one line a notch before the change";

    HWND booster = ShowPage(sheet, 1);
    ASSERT_TRUE(booster);
    HWND upDown = GetDlgItem(booster, IDC_WB_VMIN_UD);
    Send(upDown, UDM_SETPOS32, 0, 5);
    Send(booster, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), LPARAM(upDown));
    EXPECT_EQ(5u, GetDlgItemInt(booster, IDC_WB_VMIN, nullptr, FALSE));
    // Sent: the page has written the store and told the engine when this returns.
    Send(sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);

    PostWheelToFocus(kDown);
    EXPECT_TRUE(WaitUntil([&] { return Targets().Position(kScrolled) == kStart + 7; }))
        << "five lines a notch after Apply: " << Targets().Position(kScrolled);
    EXPECT_TRUE(CloseSheet(sheet, PSBTN_CANCEL));
    // The applied record is what the file holds.
    SavedProfile saved(ProfilePath());
    ASSERT_EQ(1, saved.loaded);
    WheelBoosterRecord record = {};
    saved.store.CopyEntry(LIST_APPSET + CATEGORY_WHEEL_BOOSTER, 0, &record, sizeof record);
    EXPECT_EQ(5, record.verticalMin);
    EXPECT_TRUE(StopHost());
}

// A profile deleted in the profile dialog is gone when the sheet is cancelled, and stays gone
// after a restart, which finds the file whole (no notice).
TEST_F(SettingsE2e, ProfileDeletedBeforeCancelStaysDeletedAfterRestart)
{
    ASSERT_TRUE(StartHost());
    {
        SavedProfile before(ProfilePath());
        ASSERT_EQ(1, before.loaded);
        ASSERT_EQ(2, before.store.FindIdByName("流し読み", LIST_SETLIST, SETTINGS_OWNER));
    }
    HWND sheet = OpenSheet();
    ASSERT_TRUE(sheet);
    HWND page = ShowPage(sheet, 0);
    ASSERT_TRUE(page);
    // Posted: the button's command runs the modal dialog inside the host.
    PostMessageA(GetDlgItem(page, IDC_AC_CHOOSE), BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            dialog = FindWindowA("#32770", "プロファイルリスト");
            return dialog && IsWindowVisible(dialog);
        },
        kSheetMs));
    HWND combo = GetDlgItem(dialog, IDC_PD_PROFILES);
    const LRESULT count = Send(combo, CB_GETCOUNT, 0, 0);
    ASSERT_EQ(7, count);
    Send(combo, CB_SETCURSEL, 2, 0); // "流し読み", in store order
    HWND remove = GetDlgItem(dialog, IDC_PD_DELETE);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PD_DELETE, BN_CLICKED), LPARAM(remove));
    EXPECT_TRUE(WaitUntil([&] { return Send(combo, CB_GETCOUNT, 0, 0) == count - 1; }));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, kSheetMs));
    ASSERT_TRUE(CloseSheet(sheet, PSBTN_CANCEL));

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "after Cancel" : "after a restart");
        SavedProfile saved(ProfilePath());
        ASSERT_EQ(1, saved.loaded) << "the kept sum matches the file";
        EXPECT_EQ(-1, saved.store.FindIdByName("流し読み", LIST_SETLIST, SETTINGS_OWNER));
        EXPECT_EQ(6, saved.store.GetEntryCount(LIST_SETLIST));
        AppClassEntry reader = {};
        saved.store.CopyEntry(LIST_CLASS, 5, &reader, sizeof reader);
        EXPECT_STREQ("AVL_AVView", reader.text);
        EXPECT_EQ(0, reader.setListId) << "its entry falls back to the default profile";
        if (run == 0) {
            ASSERT_TRUE(StopHost());
            ASSERT_TRUE(StartHost()) << "a restart without a notice box";
        }
    }
    EXPECT_TRUE(StopHost());
}
