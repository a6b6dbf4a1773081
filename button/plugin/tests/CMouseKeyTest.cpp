// The main object in process, without a host: what its notification
// window's callback does with carriers that any process may send.
#include "button/plugin/CMouseKey.h"
#include "hook/HookCodes.h"

#include <gtest/gtest.h>

namespace {

struct CarrierCase
{
    const char* what;
    uint32_t code;
    uint32_t low;
    int32_t gestures; // gestures the engine holds afterwards
};

TEST(CMouseKeyCarrier, OnlyKnownCodesWithAButtonIndexBecomeGestures)
{
    // A forged index past the five buttons would land in the next gesture
    // kind: 9 as a click is a right double click.
    const CarrierCase cases[] = {
        {"middle click", HPM_CLICK_WND, 2, 1},
        {"click of button 9", HPM_CLICK_WND, 9, 0},
        {"click of button 5", HPM_CLICK_WND, 5, 0},
        {"right double click", HPM_DBLCLICK_WND, 1, 1},
        {"double click of button 10", HPM_DBLCLICK_WND, 10, 0},
        {"unknown code", 0x1107, 2, 0},
        {"no code", 0, 2, 0},
    };
    HWND window = GetDesktopWindow();
    for (const CarrierCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMouseKey plugin(nullptr);
        const WPARAM wParam = static_cast<WPARAM>(c.code) << 16 | c.low;
        CMouseKey::OnHookMessage(&plugin, nullptr, 0, wParam, reinterpret_cast<LPARAM>(window));
        EXPECT_EQ(c.gestures, plugin.PendingGestures());
    }
}

} // namespace
