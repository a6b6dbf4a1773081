/*
 * Tests CScrollSender against real windows that live on a second thread, so a sent scroll message
 * completes only when that thread handles it and the completion then reaches this thread's queue.
 * Each test binds the sender to some of the target's windows, calls one scroll method, and then
 * uses Received or WaitFor to pump this thread until the target has logged enough messages. It
 * then checks each message's window, code, lParam, and whether it came through SendMessage or the
 * queue. The gate and its semaphore let a test hold the target back, so that the sender's
 * in-flight and busy accounting can be stepped one completion at a time.
 */
#include "scroll/engine/CScrollSender.h"
#include "scroll/engine/SettingRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One entry per scroll or wheel message the target's window procedure saw. The entries are
// appended on the target thread and copied out under the lock.
struct Recorded
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent; // arrived through SendMessage*, not from the queue
};

// A scroll target on a thread of its own, so that sent messages complete only
// when that thread gets to them. It records every scroll and wheel message and
// moves its standard bars on SB_THUMBPOSITION; the control moves only when it
// is told its position itself. While gated, each recorded message waits for
// one permit before it completes.
class TargetThread
{
public:
    // The semaphore starts at 0, so while gated no message completes until a test releases
    // permits. The ready event is manual-reset and is set only once Main has created all four
    // windows and the thread's queue exists.
    TargetThread()
    {
        InitializeCriticalSection(&lock_);
        permits_ = CreateSemaphoreA(nullptr, 0, 100000, nullptr);
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Main, this, 0, &threadId_);
        // After this wait the public window handles have been written by the target thread. The
        // tests read them without further locking.
        WaitForSingleObject(ready_, 20000);
    }
    ~TargetThread()
    {
        // The gate is opened first so that a message blocked on a permit can finish. Otherwise the
        // thread could not reach the WM_QUIT below until each blocked message had timed out after
        // 20 s.
        Gate(false);
        // WM_QUIT makes GetMessageA in Main return 0, so Main destroys the top window on its own
        // thread and exits.
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, 20000);
        CloseHandle(thread_);
        CloseHandle(ready_);
        CloseHandle(permits_);
        DeleteCriticalSection(&lock_);
    }

    HWND top = nullptr;
    HWND parent = nullptr;   // holds the receiver and the control
    HWND receiver = nullptr; // WS_VSCROLL | WS_HSCROLL
    HWND control = nullptr;  // vertical SCROLLBAR beside the receiver

    // Turning the gate off also releases 50000 permits, so messages already waiting, and any still
    // queued, complete without further Release calls.
    void Gate(bool on)
    {
        InterlockedExchange(&gated_, on ? 1 : 0);
        if (!on) ReleaseSemaphore(permits_, 50000, nullptr);
    }
    // Each permit lets exactly one gated message return. Release(1) therefore lowers the sender's
    // in-flight count by one.
    void Release(int n) { ReleaseSemaphore(permits_, n, nullptr); }

    // A copy is returned because the target thread keeps appending while the test inspects the
    // result.
    std::vector<Recorded> Log()
    {
        EnterCriticalSection(&lock_);
        std::vector<Recorded> copy = log_;
        LeaveCriticalSection(&lock_);
        return copy;
    }
    size_t Count() { return Log().size(); }
    void ClearLog()
    {
        EnterCriticalSection(&lock_);
        log_.clear();
        LeaveCriticalSection(&lock_);
    }

    // Both bars: range 0..109, page 10, so positions run 0..100.
    void SetPositions(int position)
    {
        // The same info goes to both standard bars and to the control, so vertical, horizontal and
        // control cases start from one position.
        SCROLLINFO info = {sizeof info, SIF_ALL, 0, 109, 10, position, 0};
        SetScrollInfo(receiver, SB_VERT, &info, FALSE);
        SetScrollInfo(receiver, SB_HORZ, &info, FALSE);
        SetScrollInfo(control, SB_CTL, &info, FALSE);
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Only scroll and wheel messages are recorded and possibly gated; everything else,
        // including creation messages, takes the default path.
        if (message != WM_VSCROLL && message != WM_HSCROLL && message != WM_MOUSEWHEEL)
            return DefWindowProcA(window, message, wParam, lParam);
        // Every window of this class has the top window as its root, and the top window's extra
        // bytes hold the TargetThread pointer, so parent and receiver find the same object. The
        // SCROLLBAR control has its own class and never reaches this procedure.
        TargetThread* self =
            reinterpret_cast<TargetThread*>(GetWindowLongPtrA(GetAncestor(window, GA_ROOT), 0));
        // A nonzero lParam names a scroll bar control, so only standard bars move here. The
        // control keeps its position unless the sender sets it, which is why the position test
        // expects 98 for a control left alone.
        if (message != WM_MOUSEWHEEL && LOWORD(wParam) == SB_THUMBPOSITION && !lParam)
            SetScrollPos(window, message == WM_VSCROLL ? SB_VERT : SB_HORZ, HIWORD(wParam), FALSE);
        EnterCriticalSection(&self->lock_);
        // InSendMessage is nonzero only while handling a message sent from another thread, so
        // posted messages are recorded with sent false.
        self->log_.push_back({window, message, wParam, lParam, InSendMessage() != FALSE});
        LeaveCriticalSection(&self->lock_);
        // The message is logged before waiting, so Count already includes it while its completion
        // is still held back. A compare-exchange of 0 with 0 serves as an atomic read of the flag.
        if (InterlockedCompareExchange(&self->gated_, 0, 0))
            WaitForSingleObject(self->permits_, 20000);
        return 0;
    }

    // The windows are created here so that their messages are dispatched on this thread and not on
    // the test thread.
    static DWORD WINAPI Main(void* p)
    {
        TargetThread* self = static_cast<TargetThread*>(p);
        HINSTANCE instance = GetModuleHandleA(nullptr);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        // This room holds the TargetThread pointer read back in Proc.
        wc.cbWndExtra = sizeof(void*);
        wc.hInstance = instance;
        wc.lpszClassName = "SenderTestTarget";
        RegisterClassA(&wc);
        // Never shown: unmapping a top-level window is slow under Wine.
        self->top = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                    nullptr, nullptr, instance, nullptr);
        // The pointer is stored before the message loop starts, so no scroll message can reach
        // Proc before it is available.
        SetWindowLongPtrA(self->top, 0, reinterpret_cast<LONG_PTR>(self));
        self->parent = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 300,
                                       200, self->top, nullptr, instance, nullptr);
        self->receiver = CreateWindowExA(0, wc.lpszClassName, "",
                                         WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 280,
                                         200, self->parent, nullptr, instance, nullptr);
        // The control is a system scroll bar placed right of the 280-pixel-wide receiver, with the
        // parent pane as its owner.
        self->control = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 280,
                                        0, 16, 200, self->parent, nullptr, instance, nullptr);
        MSG msg;
        // Peeking forces the thread's message queue to exist before ready is signalled. Without
        // this, the destructor's PostThreadMessageA could fail and the thread would never quit.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        SetEvent(self->ready_);
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        // DestroyWindow has to run on the thread that created the window, so the top window and
        // its children are destroyed here.
        DestroyWindow(self->top);
        return 0;
    }

    CRITICAL_SECTION lock_;
    HANDLE permits_;
    HANDLE ready_;
    HANDLE thread_;
    DWORD threadId_ = 0;
    volatile LONG gated_ = 0;
    std::vector<Recorded> log_;
};

// Pumps this thread's queue, which delivers the completion callbacks, until
// the condition holds or 20 s have passed.
template <class Condition>
bool WaitFor(Condition condition)
{
    // The unsigned subtraction of tick counts stays correct across a GetTickCount wrap-around.
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        if (condition()) return true;
        if (GetTickCount() - start > 20000) return false;
        // With no handles, this sleeps for up to 10 ms or until input arrives in this thread's
        // queue, so the loop does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

using namespace ScrollStyle;

class SenderTest : public ::testing::Test
{
protected:
    // vertical_ is declared after target_, so it is destroyed first, while the target thread and
    // its windows still exist.
    void TearDown() override
    {
        // Every completion must reach the sender before it is destroyed: the
        // callback carries its address.
        target_.Gate(false);
        DWORD_PTR ignored;
        // Messages sent from this thread to the target are handled in order, so when this WM_NULL
        // returns, every earlier scroll message has been processed and its completion has been
        // queued here. The loop below then delivers those completions.
        SendMessageTimeoutA(target_.receiver, WM_NULL, 0, 0, 0, 20000, &ignored);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }

    // Waits for n recorded messages and returns them.
    std::vector<Recorded> Received(size_t n)
    {
        // The whole log is returned even if it holds more than n entries; callers assert on the
        // size.
        EXPECT_TRUE(WaitFor([&] { return target_.Count() >= n; }));
        return target_.Log();
    }

    TargetThread target_;
    CScrollSender vertical_{0};
};

TEST_F(SenderTest, PositionScrollingClampsToTheLimitAndSendsThumbThenEnd)
{
    struct Case
    {
        const char* name;
        bool control;
        uint32_t style;
        // A control that is never given its position stays at 98, so the second call finds it
        // short of the limit and sends the same two messages again.
        int again; // the same call once more
    } cases[] = {
        {"standard bar, sent", false, 0, 0},
        {"control left alone, sent", true, 0, 2},
        {"control, sent, position set first", true, INFO_TO_BAR, 0},
        {"control, posted, position set first", true, POST_VERTICAL | INFO_TO_BAR, 0},
        {"standard bar, posted", false, POST_HORIZONTAL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target_.ClearLog();
        // From 98, a step of 5 reaches 103, which is clamped to the last position 100. The test
        // therefore expects SB_THUMBPOSITION with 100.
        target_.SetPositions(98);
        HWND owner = c.control ? target_.parent : target_.receiver;
        HWND control = c.control ? target_.control : nullptr;
        // The second handle given to Bind is the window that must receive WM_VSCROLL: the receiver
        // for its own bar, or the parent pane for the control.
        vertical_.Bind(target_.top, owner, control, 0, 1);

        EXPECT_EQ(vertical_.PositionScrollV(5, c.style), 2);
        if (c.control) {
            EXPECT_EQ(GetScrollPos(control, SB_CTL), c.style & INFO_TO_BAR ? 100 : 98);
        }
        std::vector<Recorded> log = Received(2);
        ASSERT_EQ(log.size(), 2u);
        for (const Recorded& r : log) {
            EXPECT_EQ(r.window, owner);
            EXPECT_EQ(r.message, UINT(WM_VSCROLL));
            // For a control the lParam carries its handle; for a standard bar it is null, which
            // also keeps Proc from moving the control.
            EXPECT_EQ(r.lParam, reinterpret_cast<LPARAM>(control));
            EXPECT_EQ(r.sent, !(c.style & (POST_VERTICAL | POST_HORIZONTAL)));
        }
        EXPECT_EQ(log[0].wParam, MAKEWPARAM(SB_THUMBPOSITION, 100));
        EXPECT_EQ(log[1].wParam, WPARAM(SB_ENDSCROLL));

        // Once the bar stands at the limit nothing more is sent.
        EXPECT_EQ(vertical_.PositionScrollV(5, c.style), c.again);
        // The case waits for every message, including the repeat, so that nothing from this case
        // lands in the next case's log after ClearLog.
        Received(2 + c.again);
    }
}

TEST_F(SenderTest, LineScrollingStopsAtTheEndsAndAlwaysAddressesTheBarOwner)
{
    struct Case
    {
        int position;
        int amount;
        uint32_t style;
        int result;
        WPARAM code;
    } cases[] = {
        {0, -3, 0, 0, 0},
        {100, 3, 0, 0, 0},
        {50, 3, RECEIVER_PARENT, 4, SB_LINEDOWN},
        {50, 3, RECEIVER_TOP, 4, SB_LINEDOWN},
        {50, -2, POST_VERTICAL | RECEIVER_PARENT, 3, SB_LINEUP},
        {0, 2, 0, 3, SB_LINEDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "position " << c.position << " amount " << c.amount
                                          << " style " << c.style);
        target_.ClearLog();
        target_.SetPositions(c.position);
        vertical_.Bind(target_.top, target_.receiver, nullptr, 0, 1);

        EXPECT_EQ(vertical_.LineScrollV(c.amount, c.style), c.result);
        // When nothing was sent there is nothing to wait for, and Received would only time out.
        if (!c.result) continue;
        std::vector<Recorded> log = Received(c.result);
        ASSERT_EQ(log.size(), size_t(c.result));
        for (size_t i = 0; i < log.size(); ++i) {
            // The RECEIVER_PARENT and RECEIVER_TOP bits do not redirect line scrolling: every code
            // goes to the bar's owner.
            EXPECT_EQ(log[i].window, target_.receiver);
            EXPECT_EQ(log[i].message, UINT(WM_VSCROLL));
            EXPECT_EQ(log[i].sent, !(c.style & (POST_VERTICAL | POST_HORIZONTAL)));
            // Every message but the last carries the direction code, and the last is always
            // SB_ENDSCROLL.
            EXPECT_EQ(log[i].wParam, i + 1 < log.size() ? c.code : WPARAM(SB_ENDSCROLL));
        }
    }
}

TEST_F(SenderTest, ScrollMessagesGoToTheWindowTheReceiverBitsChoose)
{
    struct Case
    {
        uint32_t bits;
        HWND TargetThread::*window;
    } cases[] = {
        {0, &TargetThread::receiver},
        {RECEIVER_TOP, &TargetThread::top},
        {RECEIVER_PARENT, &TargetThread::parent},
        {RECEIVER_TOP | RECEIVER_PARENT, &TargetThread::receiver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        target_.ClearLog();
        vertical_.Bind(target_.top, target_.receiver, nullptr, 0, 1);

        EXPECT_EQ(vertical_.MessageScroll(2, 0, c.bits), 0); // method not chosen
        // Amount 2 gives two codes plus the end message, which makes 3.
        EXPECT_EQ(vertical_.MessageScroll(2, 0, SCROLL_MESSAGE | c.bits), 3);
        std::vector<Recorded> log = Received(3);
        ASSERT_EQ(log.size(), 3u);
        for (const Recorded& r : log) {
            EXPECT_EQ(r.window, target_.*c.window);
            EXPECT_EQ(r.message, UINT(WM_VSCROLL));
        }
    }
}

TEST_F(SenderTest, WheelMessagesCarryTheDeltaAndTheCursor)
{
    struct Case
    {
        int amount;
        uint32_t style;
        int result;
        short delta;
    } cases[] = {
        {3, WHEEL_MESSAGE | POST_VERTICAL, 3, -120},
        {-3, WHEEL_MESSAGE | POST_HORIZONTAL, 3, 120},
        {2, WHEEL_MESSAGE, 2, -120},
        {2, 0, 0, 0},
    };
    const POINT cursor = {321, 123};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "amount " << c.amount << " style " << c.style);
        target_.ClearLog();
        vertical_.Bind(target_.top, target_.receiver, nullptr, 0, 1);

        EXPECT_EQ(vertical_.WheelScroll(c.amount, cursor, c.style), c.result);
        if (!c.result) continue;
        std::vector<Recorded> log = Received(c.result);
        ASSERT_EQ(log.size(), size_t(c.result));
        for (const Recorded& r : log) {
            EXPECT_EQ(r.window, target_.receiver);
            EXPECT_EQ(r.message, UINT(WM_MOUSEWHEEL));
            // The key-state word of the wheel message is always 0.
            EXPECT_EQ(LOWORD(r.wParam), 0);
            EXPECT_EQ(short(HIWORD(r.wParam)), c.delta);
            EXPECT_EQ(r.lParam, MAKELPARAM(321, 123));
            EXPECT_EQ(r.sent, !(c.style & (POST_VERTICAL | POST_HORIZONTAL)));
        }
    }
}

TEST_F(SenderTest, SentMessagesHoldBackWhileTheTargetIsSlow)
{
    // Position 50 leaves room for 50 lines down, so every line call below still has somewhere to
    // go.
    target_.SetPositions(50);
    vertical_.Bind(target_.top, target_.receiver, nullptr, 0, 1);
    target_.Gate(true);
    auto completeTo = [&](int inFlight) {
        return WaitFor([&] { return vertical_.GetInFlight() == inFlight; });
    };

    // With the gate on nothing completes, so all 19 stay in flight. One permit later 18 remain,
    // which counts as slow.
    EXPECT_EQ(vertical_.LineScrollV(30, 0), 19); // 18 codes at most, and the end
    target_.Release(1);
    ASSERT_TRUE(completeTo(18));
    EXPECT_EQ(vertical_.GetBusyBits(), CScrollSender::kBusySlow);
    // 18 in flight plus 2 sent, minus the 1 released, gives 19. The next round gives 20, which
    // sets the full bit as well.
    EXPECT_EQ(vertical_.LineScrollV(30, 0), 2); // slow: one code and the end
    target_.Release(1);
    ASSERT_TRUE(completeTo(19));
    EXPECT_EQ(vertical_.GetBusyBits(), CScrollSender::kBusySlow);
    EXPECT_EQ(vertical_.LineScrollV(30, 0), 2);
    target_.Release(1);
    ASSERT_TRUE(completeTo(20));
    EXPECT_EQ(vertical_.GetBusyBits(), CScrollSender::kBusySlow | CScrollSender::kBusyFull);
    // While full, neither line nor wheel scrolling sends anything.
    EXPECT_EQ(vertical_.LineScrollV(30, 0), 0);
    EXPECT_EQ(vertical_.WheelScroll(3, POINT{0, 0}, WHEEL_MESSAGE), 0);

    // Releasing 11 of 20 leaves 9, still full. Full clears only at 8 or fewer, and slow stays set
    // after that.
    target_.Release(11);
    ASSERT_TRUE(completeTo(9));
    EXPECT_EQ(vertical_.LineScrollV(30, 0), 0); // full until 8 or fewer are left
    target_.Release(1);
    ASSERT_TRUE(completeTo(8));
    EXPECT_EQ(vertical_.GetBusyBits(), CScrollSender::kBusySlow);
    EXPECT_EQ(vertical_.LineScrollV(30, 0), 2);

    target_.Gate(false);
    ASSERT_TRUE(completeTo(0));
    EXPECT_EQ(vertical_.GetBusyBits(), 0u);
    // With everything completed and the busy bits clear, a call again sends its 18 codes and the
    // end.
    EXPECT_EQ(vertical_.LineScrollV(30, 0), 19);
}

TEST_F(SenderTest, BindingWithoutReadLeavesOnlyMessageAndWheelScrolling)
{
    target_.SetPositions(50);
    // The last Bind argument 0 binds without reading the bar. The position reads -1, and both
    // position and line scrolling send nothing.
    vertical_.Bind(target_.top, target_.receiver, nullptr, 0, 0);
    SCROLLINFO info = {};
    EXPECT_EQ(vertical_.GetPosition(0, &info), -1);
    EXPECT_EQ(vertical_.PositionScrollV(3, 0), 0);
    EXPECT_EQ(vertical_.LineScrollV(3, POST_VERTICAL), 0);
    EXPECT_EQ(vertical_.MessageScroll(1, 0, SCROLL_MESSAGE | POST_VERTICAL), 2);
    EXPECT_EQ(vertical_.WheelScroll(1, POINT{0, 0}, WHEEL_MESSAGE | POST_VERTICAL), 1);

    vertical_.Bind(target_.top, target_.receiver, nullptr, 0, 1);
    EXPECT_EQ(vertical_.GetPosition(0, &info), 50);
    EXPECT_EQ(info.nMax, 109);
    EXPECT_EQ(info.nPage, 10u);

    // With no windows bound, even message and wheel scrolling send nothing.
    vertical_.Bind(nullptr, nullptr, nullptr, 0, 1);
    EXPECT_EQ(vertical_.GetPosition(0, &info), -1);
    EXPECT_EQ(vertical_.MessageScroll(1, 0, SCROLL_MESSAGE), 0);
    EXPECT_EQ(vertical_.WheelScroll(1, POINT{0, 0}, WHEEL_MESSAGE), 0);
}

} // namespace

namespace {

// These three record the foreign reader's last call, so the test can tell whether and how it was
// asked.
int g_foreignCalls;
HWND g_foreignWindow;
int g_foreignBar;

// The fake reports range 0..59 with page 10, so its last position is 59 - 10 + 1 = 50. From 42, a
// step of 20 therefore clamps to 50.
int __cdecl FakeForeignReader(HWND window, int bar, SCROLLINFO* info, unsigned)
{
    ++g_foreignCalls;
    g_foreignWindow = window;
    g_foreignBar = bar;
    info->nMin = 0;
    info->nMax = 59;
    info->nPage = 10;
    info->nPos = 42;
    return 1;
}

TEST_F(SenderTest, StandardBarThatCannotBeReadDirectlyIsReadThroughTheForeignReader)
{
    // The parent pane has no scroll bars, so GetScrollInfo fails on it just as
    // it fails under Wine on another process's window.
    struct ReaderInstalled
    {
        // The reader is a static setting shared by all senders. The destructor removes it even
        // when an assertion ends the test early.
        ReaderInstalled() { CScrollSender::SetForeignScrollInfoReader(FakeForeignReader); }
        ~ReaderInstalled() { CScrollSender::SetForeignScrollInfoReader(nullptr); }
    } installed;
    g_foreignCalls = 0;
    SCROLLINFO info = {};
    vertical_.Bind(target_.top, target_.parent, nullptr, 0, 1);
    EXPECT_EQ(vertical_.GetPosition(0, &info), 42);
    EXPECT_EQ(g_foreignWindow, target_.parent);
    EXPECT_EQ(g_foreignBar, SB_VERT);
    EXPECT_EQ(vertical_.PositionScrollV(20, POST_VERTICAL), 2);
    EXPECT_EQ(Received(2)[0].wParam, MAKEWPARAM(SB_THUMBPOSITION, 50));

    // Readable bars and bindings made without a read never ask it.
    target_.SetPositions(7);
    // The count is taken here so that the binds below can be checked for making no further reader
    // calls.
    const int calls = g_foreignCalls;
    vertical_.Bind(target_.top, target_.receiver, nullptr, 0, 1);
    EXPECT_EQ(vertical_.GetPosition(0, &info), 7);
    // With a control bound, the control's own bar is read. SetPositions put it at 7 as well.
    vertical_.Bind(target_.top, target_.parent, target_.control, 0, 1);
    EXPECT_EQ(vertical_.GetPosition(0, &info), 7);
    vertical_.Bind(target_.top, target_.parent, nullptr, 0, 0);
    EXPECT_EQ(vertical_.GetPosition(0, &info), -1);
    EXPECT_EQ(g_foreignCalls, calls);
}

} // namespace
