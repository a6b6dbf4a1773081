#include "scroll/engine/CScrollSender.h"
#include "scroll/engine/SettingRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window of this thread with a standard vertical bar; sent messages reach
// it at once. It moves its bar to every SB_THUMBPOSITION and records those
// and the line codes.
struct RangeWindow
{
    static std::vector<WPARAM>& Log()
    {
        static std::vector<WPARAM> log;
        return log;
    }
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_VSCROLL) return DefWindowProcA(window, message, wParam, lParam);
        Log().push_back(wParam);
        if (LOWORD(wParam) == SB_THUMBPOSITION)
            SetScrollPos(window, SB_VERT, static_cast<short>(HIWORD(wParam)), FALSE);
        return 0;
    }
    RangeWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SenderRangeTarget";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0,
                                 200, 200, nullptr, nullptr, wc.hInstance, nullptr);
        Log().clear();
    }
    ~RangeWindow() { DestroyWindow(window); }
    void Set(int min, int max, int page, int position)
    {
        SCROLLINFO info = {sizeof info,
                           SIF_ALL | SIF_DISABLENOSCROLL,
                           min,
                           max,
                           static_cast<UINT>(page),
                           position,
                           0};
        SetScrollInfo(window, SB_VERT, &info, FALSE);
    }
    HWND window = nullptr;
};

// The last position is maximum - (page - 1), and never below the minimum:
// ranges that start above 0 and bars without a page clamp there too.
TEST(SenderRange, PositionAndLineScrollingStayInsideTheRange)
{
    struct Case
    {
        int min, max, page, position, amount;
        bool line;
        int sent;   // messages the call reports
        int landed; // bar position afterwards
    };
    const Case cases[] = {
        {0, 109, 10, 98, 5, false, 2, 100}, {0, 109, 10, 100, 5, false, 0, 100},
        {10, 50, 0, 48, 5, false, 2, 50},   {10, 50, 0, 12, -5, false, 2, 10},
        {10, 50, 0, 10, -1, false, 0, 10},  {10, 50, 1, 49, 3, false, 2, 50},
        {10, 50, 0, 10, -2, true, 0, 10}, // line up at the minimum
        {10, 50, 0, 50, 2, true, 0, 50},  // line down at the last position
        {10, 50, 0, 41, 2, true, 3, 41},  // inside: codes, the bar is the window's business
        {0, 109, 10, 100, 1, true, 0, 100},
    };
    for (const Case& c : cases) {
        RangeWindow w;
        w.Set(c.min, c.max, c.page, c.position);
        CScrollSender sender(0);
        sender.Bind(w.window, w.window, nullptr, 0, 1);
        const int sent =
            c.line ? sender.LineScrollV(c.amount, 0) : sender.PositionScrollV(c.amount, 0);
        EXPECT_EQ(c.sent, sent) << "range " << c.min << ".." << c.max << " page " << c.page
                                << " at " << c.position << " by " << c.amount;
        EXPECT_EQ(c.landed, GetScrollPos(w.window, SB_VERT))
            << "range " << c.min << ".." << c.max << " page " << c.page << " at " << c.position;
        // Completions of the line codes carry the sender's address: deliver them now.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
}

} // namespace
