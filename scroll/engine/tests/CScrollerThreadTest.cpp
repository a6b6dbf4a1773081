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

// A window with a scroll-bar control whose thread stops answering once both
// exist, until the test lets it go: a hung target.
class HungBarThread
{
public:
    HungBarThread()
    {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Main, this, 0, nullptr);
        WaitForSingleObject(ready_, 20000);
    }
    ~HungBarThread()
    {
        SetEvent(release_);
        WaitForSingleObject(thread_, 20000);
        CloseHandle(thread_);
        CloseHandle(ready_);
        CloseHandle(release_);
    }
    HWND window = nullptr;
    HWND bar = nullptr;

private:
    static DWORD WINAPI Main(void* p)
    {
        HungBarThread* self = static_cast<HungBarThread*>(p);
        self->window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300,
                                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        self->bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 280, 0,
                                    16, 280, self->window, nullptr, GetModuleHandleA(nullptr),
                                    nullptr);
        SCROLLINFO info = {sizeof info, SIF_ALL, 0, 109, 10, 50, 0};
        SetScrollInfo(self->bar, SB_CTL, &info, FALSE);
        SetEvent(self->ready_);
        WaitForSingleObject(self->release_, INFINITE);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        DestroyWindow(self->window);
        return 0;
    }
    HANDLE ready_;
    HANDLE release_;
    HANDLE thread_;
};

// The scroller's state, read on a thread of its own: false when reading it
// took longer than the bound (a thread held the scroller lock meanwhile).
bool SnapshotWithin(CScroller* scroller, DWORD timeoutMs, CScroller::Snapshot* out)
{
    struct Read
    {
        CScroller* scroller;
        CScroller::Snapshot snapshot;
        static DWORD WINAPI Main(void* p)
        {
            Read* r = static_cast<Read*>(p);
            r->snapshot = r->scroller->GetSnapshot();
            return 0;
        }
    };
    // Left behind when it never returns: the test fails anyway then.
    Read* read = new Read{scroller, {}};
    HANDLE thread = CreateThread(nullptr, 0, &Read::Main, read, 0, nullptr);
    const bool done = thread && WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
    if (thread) CloseHandle(thread);
    if (!done) return false;
    *out = read->snapshot;
    delete read;
    return true;
}

TEST(ScrollerThreads, HungTargetHoldsUpNeitherAnotherTargetNorTheStop)
{
    HungBarThread hung;
    LineWindowThread target;
    ASSERT_TRUE(hung.bar && target.window);
    CScroller* scroller = new CScroller;
    HANDLE threads[2] = {
        OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, scroller->GetMessageThreadId()),
        OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, scroller->GetTickThreadId())};
    ASSERT_TRUE(threads[0] && threads[1]);

    // The hung window's bar is read and scrolled first, every tick.
    ScrollTarget h = {};
    h.window = hung.window;
    h.verticalReceiver = hung.window;
    h.verticalBar = hung.bar;
    h.flags = TARGET_VERTICAL;
    EXPECT_TRUE(scroller->PostStyle(ScrollStyle::LINE));
    EXPECT_TRUE(scroller->PostKey('Q', 0));
    EXPECT_TRUE(scroller->PostTarget(&h));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(scroller->PostWheel(1));
    // A mark behind the wheel turns: once it is seen with no lines pending,
    // a tick has taken them, while the hung window keeps it waiting. The
    // scroller's state stays readable all the while.
    EXPECT_TRUE(scroller->PostHitFlags(0x77));
    const DWORD hungStart = GetTickCount();
    CScroller::Snapshot snap = {};
    bool taken = false;
    while (!taken && GetTickCount() - hungStart < 20000) {
        ASSERT_TRUE(SnapshotWithin(scroller, 2000, &snap)) << "the scroller lock is held";
        taken = snap.target == hung.window && snap.hitFlags == 0x77 && snap.pending[0] == 0;
        if (!taken) Sleep(10);
    }
    ASSERT_TRUE(taken);

    // Another window still gets its lines.
    ScrollTarget t = {};
    t.window = target.window;
    t.verticalReceiver = target.window;
    t.horizontalReceiver = target.window;
    t.flags = TARGET_VERTICAL;
    EXPECT_TRUE(scroller->PostTarget(&t));
    EXPECT_TRUE(scroller->PostWheel(1));
    const DWORD start = GetTickCount();
    while (GetScrollPos(target.window, SB_VERT) < 3 && GetTickCount() - start < 20000)
        Sleep(10);
    EXPECT_EQ(3, GetScrollPos(target.window, SB_VERT));

    // Once more at the hung target, then stop while the tick waits on it:
    // both threads end by themselves, none is terminated.
    EXPECT_TRUE(scroller->PostTarget(&h));
    EXPECT_TRUE(scroller->PostWheel(1));
    const DWORD stopStart = GetTickCount();
    delete scroller;
    EXPECT_LT(GetTickCount() - stopStart, 1500u) << "the stop waited for the hung target";
    for (HANDLE thread : threads) {
        DWORD code = 0;
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0));
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_NE(STILL_ACTIVE, code) << "terminated while still running";
        CloseHandle(thread);
    }
}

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
