#include "scroll/engine/CScroller.h"

#include <gtest/gtest.h>

namespace {

// A scrollable window on a thread of its own that follows line codes.
class LineWindowThread
{
public:
    LineWindowThread()
    {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Main, this, 0, &threadId_);
        WaitForSingleObject(ready_, 20000);
    }
    ~LineWindowThread()
    {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, 20000);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    HWND window = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_VSCROLL) return DefWindowProcA(w, message, wParam, lParam);
        const int position = GetScrollPos(w, SB_VERT);
        if (LOWORD(wParam) == SB_LINEDOWN) SetScrollPos(w, SB_VERT, position + 1, FALSE);
        if (LOWORD(wParam) == SB_LINEUP) SetScrollPos(w, SB_VERT, position - 1, FALSE);
        return 0;
    }
    static DWORD WINAPI Main(void* p)
    {
        LineWindowThread* self = static_cast<LineWindowThread*>(p);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ScrollerThreadTarget";
        RegisterClassA(&wc);
        self->window = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0,
                                       0, 300, 300, nullptr, nullptr, wc.hInstance, nullptr);
        SCROLLINFO info = {sizeof info, SIF_ALL, 0, 109, 10, 0, 0};
        SetScrollInfo(self->window, SB_VERT, &info, FALSE);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        SetEvent(self->ready_);
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        DestroyWindow(self->window);
        return 0;
    }
    HANDLE ready_;
    HANDLE thread_;
    DWORD threadId_ = 0;
};

TEST(ScrollerThreads, PostedWheelScrollsARealWindowAndTheThreadsEndOnStop)
{
    LineWindowThread target;
    ASSERT_NE(nullptr, target.window);
    CScroller* scroller = new CScroller;
    HANDLE messageThread = OpenThread(SYNCHRONIZE, FALSE, scroller->GetMessageThreadId());
    HANDLE tickThread = OpenThread(SYNCHRONIZE, FALSE, scroller->GetTickThreadId());
    ASSERT_NE(nullptr, messageThread);
    ASSERT_NE(nullptr, tickThread);

    ScrollTarget t = {};
    t.window = target.window;
    t.verticalReceiver = target.window;
    t.horizontalReceiver = target.window;
    t.flags = TARGET_VERTICAL;
    EXPECT_TRUE(scroller->PostStyle(ScrollStyle::LINE));
    EXPECT_TRUE(scroller->PostKey('Q', 0)); // switch states from the built-in slots
    EXPECT_TRUE(scroller->PostTarget(&t));
    EXPECT_TRUE(scroller->PostWheel(1));

    const DWORD start = GetTickCount();
    while (GetScrollPos(target.window, SB_VERT) < 3 && GetTickCount() - start < 20000)
        Sleep(10);
    EXPECT_EQ(3, GetScrollPos(target.window, SB_VERT)) << "one turn: three lines";

    delete scroller;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(messageThread, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(tickThread, 0));
    CloseHandle(messageThread);
    CloseHandle(tickThread);
}

} // namespace
