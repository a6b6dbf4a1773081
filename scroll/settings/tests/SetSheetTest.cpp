/*
 * Runs the whole settings sheet modally on the test thread with CSetSheet::Run, while a
 * ModalDriver on another thread finds the dialog, reads its title, its tab titles and the class
 * page's state, unchecks one list row and presses Cancel. The fixture gives each test a temporary
 * profile file, a fresh VoVFile store and a CProfileRegistry under a test application name; the
 * destructor deletes that application's registry key. After Run returns, the test rereads the file
 * with CSetLoader to check that the save made on close carries the sum the registry kept.
 */
#include "scroll/settings/CSetSheet.h"
#include "scroll/settings/tests/ModalDriver.h"
#include "scroll/settings/tests/SettingsFixture.h"
#include "tests/harness/ProfileSums.h"

#include <commctrl.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using votest::ModalDriver;
using votest::TitleOf;
using votest::WaitFor;

const char kTestApplication[] = "VeltraneSheetTest";

// The tab titles of a sheet of another thread, in order.
std::vector<std::string> TabTitles(HWND sheet)
{
    std::vector<std::string> titles;
    HWND tab = PropSheet_GetTabControl(sheet);
    // This runs on the driver thread. The pointer to text is usable by the sheet's thread because
    // both threads share the process's memory, and each title is cut to 63 characters.
    const int count = int(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[64] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tab, TCM_GETITEMA, WPARAM(i), LPARAM(&item));
        titles.push_back(text);
    }
    return titles;
}

class SetSheetTest : public ::testing::Test
{
protected:
    // The registry is named after kTestApplication, which is the subkey the destructor removes.
    SetSheetTest() : store(SETTINGS_VERSION, 0), registry(kTestApplication) {}
    ~SetSheetTest() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Vorlanthe\\VeltraneSheetTest");
    }

    std::unique_ptr<CSetSheet> NewSheet(uint32_t threadId = 0, uint32_t messageId = 0)
    {
        std::unique_ptr<CSetSheet> sheet(new CSetSheet(GetModuleHandleA(nullptr), nullptr, &store,
                                                       threadId, messageId, &registry));
        sheet->SetNoticeProc(votest::QuietNotice);
        return sheet;
    }

    votest::TempProfile profile;
    VoVFile store;
    CProfileRegistry registry;
};

// The sheet opens on the "Class" tab with its first entry; an unchecked entry is disabled at
// once and stays so after Cancel, because every close saves; the save's sum is kept.
TEST_F(SetSheetTest, RunOpensOnTheDefaultClassAndCancelKeepsWhatChangedAtOnce)
{
    std::unique_ptr<CSetSheet> sheet = NewSheet();
    EXPECT_EQ(nullptr, sheet->IsOpen()) << "no sheet before Run";
    std::atomic<HWND> seen{nullptr};
    std::vector<std::string> tabs;
    std::string title;
    int tab = -1, row = -1;
    uint32_t flagsAtOnce = 0;
    {
        ModalDriver driver(WC_DIALOG, nullptr, [&](HWND window) {
            if (!window) return;
            // The window can become visible before the sheet reports itself as open, so the driver
            // waits up to 5000 for IsOpen.
            WaitFor([&] { return sheet->IsOpen() != nullptr; }, 5000);
            seen = sheet->IsOpen();
            title = TitleOf(window);
            tabs = TabTitles(window);
            HWND page = PropSheet_GetCurrentPageHwnd(window);
            tab = TabCtrl_GetCurSel(GetDlgItem(page, IDC_AC_TABS));
            HWND list = GetDlgItem(page, IDC_AC_LIST);
            row = int(ListView_GetNextItem(list, -1, LVNI_SELECTED));
            // Entry 2's flags are read from the store right after its row is unchecked, before
            // Cancel, to show that the change is written at once.
            ListView_SetCheckState(list, 2, FALSE);
            AppClassEntry e = {};
            store.CopyEntry(LIST_CLASS, 2, &e, sizeof e);
            flagsAtOnce = e.flags;
            PropSheet_PressButton(window, PSBTN_CANCEL);
        });
        // Run returns 1 even though the sheet ended with Cancel.
        EXPECT_EQ(1, sheet->Run(profile.path.c_str(), 0));
    }
    ASSERT_NE(nullptr, seen.load());
    EXPECT_EQ("Veltrane : default-[default]", title);
    const std::vector<std::string> expected = {"アプリ/クラス選択", "ホイールブースター",
                                               "スイッチ",          "手ぶらスクロール",
                                               "オプション",        "ブーメラン"};
    EXPECT_EQ(expected, tabs);
    EXPECT_EQ(1, tab);
    EXPECT_EQ(0, row);
    EXPECT_EQ(uint32_t(ENTRY_FLAG_DISABLED), flagsAtOnce & ENTRY_FLAG_DISABLED);
    EXPECT_EQ(nullptr, sheet->IsOpen()) << "closed sheets are not open";

    // Cancel saved too, and the save's sum is what the next load expects.
    const uint32_t onDisk = harness::ProfileFileSum(profile.path);
    EXPECT_NE(0u, onDisk);
    EXPECT_EQ(onDisk, registry.GetExpectedSum());
    VoVFile reread(SETTINGS_VERSION, 0);
    CSetAccess access(&reread);
    EntrySettings working;
    CSetLoader loader(GetModuleHandleA(nullptr), &reread, &access, &working, nullptr);
    int notices = 0;
    // The notice callback is a capture-free lambda, which can also convert to a plain function
    // pointer, so it reaches the count through this static pointer.
    static int* counter = nullptr;
    counter = &notices;
    loader.SetNoticeProc([](UINT, const char*) { ++*counter; });
    loader.LoadSetFile(profile.path.c_str(), registry.GetExpectedSum());
    EXPECT_EQ(0, notices) << "the file loads with the kept sum";
    AppClassEntry e = {};
    reread.CopyEntry(LIST_CLASS, 2, &e, sizeof e);
    EXPECT_EQ(uint32_t(ENTRY_FLAG_DISABLED), e.flags & ENTRY_FLAG_DISABLED);
    EXPECT_STREQ("DirectUIHWND", e.keyName);
}

} // namespace
