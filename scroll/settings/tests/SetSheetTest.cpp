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
    SetSheetTest() : store(SETTINGS_VERSION, 0), registry(kTestApplication) {}
    ~SetSheetTest() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Vorlanthe\\VeltraneSheetTest"); }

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

TEST_F(SetSheetTest, RunShowsTheSheetOpenUntilCancelAndKeepsTheSumOfItsSave)
{
    std::unique_ptr<CSetSheet> sheet = NewSheet();
    EXPECT_EQ(nullptr, sheet->IsOpen()) << "no sheet before Run";
    std::atomic<HWND> seen{nullptr};
    std::vector<std::string> tabs;
    std::string title;
    {
        ModalDriver driver(WC_DIALOG, nullptr, [&](HWND window) {
            if (!window) return;
            WaitFor([&] { return sheet->IsOpen() != nullptr; }, 5000);
            seen = sheet->IsOpen();
            title = TitleOf(window);
            tabs = TabTitles(window);
            PropSheet_PressButton(window, PSBTN_CANCEL);
        });
        EXPECT_EQ(1, sheet->Run(profile.path.c_str(), 0));
    }
    ASSERT_NE(nullptr, seen.load());
    EXPECT_EQ(0u, title.find("Veltrane")) << title;
    EXPECT_LE(5u, tabs.size());
    EXPECT_EQ("ホイールブースター", tabs.at(tabs.size() - 5));
    EXPECT_EQ("ブーメラン", tabs.back());
    EXPECT_EQ(nullptr, sheet->IsOpen()) << "closed sheets are not open";
    // Cancel saved too, and the save's sum is what the next load expects.
    const uint32_t onDisk = harness::ProfileFileSum(profile.path);
    EXPECT_NE(0u, onDisk);
    EXPECT_EQ(onDisk, registry.GetExpectedSum());
}

} // namespace
