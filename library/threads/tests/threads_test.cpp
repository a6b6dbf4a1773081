#include "library/threads/VoEventThread.h"
#include "library/threads/VoThread.h"
#include "library/threads/VoThreadMessages.h"
#include "library/threads/VoTickTimer.h"
#include "library/threads/VoWorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

const DWORD kBoundMs = 15000; // 32-bit runs emulated: generous, free when met early

bool WaitUntil(const std::function<bool()>& cond, DWORD boundMs = kBoundMs)
{
    DWORD start = GetTickCount();
    while (!cond()) {
        if (GetTickCount() - start > boundMs) return false;
        Sleep(2);
    }
    return true;
}

bool ThreadEnded(const VoThread& t)
{
    return WaitForSingleObject(t.GetHandle(), kBoundMs) == WAIT_OBJECT_0;
}

struct Call
{
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records every callback; `stopOn` makes the callback end the loop.
struct Recorder
{
    std::mutex lock;
    std::vector<Call> calls;
    uint32_t stopOnMessage = 0xFFFFFFFF;
    WPARAM stopOnWParam = 0;

    static int Callback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam)
    {
        Recorder* r = static_cast<Recorder*>(user);
        std::lock_guard<std::mutex> g(r->lock);
        r->calls.push_back({message, wParam, lParam});
        return message == r->stopOnMessage && wParam == r->stopOnWParam;
    }
    std::vector<Call> Snapshot()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    size_t Count(uint32_t message, WPARAM wParam)
    {
        size_t n = 0;
        for (const Call& c : Snapshot())
            n += c.message == message && c.wParam == wParam;
        return n;
    }
};

const UINT kProbe = WM_APP + 7;

// Kernel plus user time a thread has used, in 100 ns units.
ULONGLONG CpuTime(HANDLE thread)
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(thread, &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& f) {
        return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    return ticks(kernel) + ticks(user);
}

UINT ControlMessage()
{
    return RegisterWindowMessageA(sizeof(void*) == 8 ? "VO_HPM_REQ64" : "VO_HPM_REQ");
}

unsigned __stdcall ReturnAtOnce(void*)
{
    return 5;
}

unsigned __stdcall MarkRan(void* ran)
{
    *static_cast<std::atomic<bool>*>(ran) = true;
    return 5;
}

} // namespace

TEST(Thread, RegistersTheControlMessageOfItsBitness)
{
    VoThread t("a name that is much longer than thirty-one characters");
    EXPECT_NE(0u, t.GetMessageId());
    EXPECT_EQ(ControlMessage(), t.GetMessageId());
}

TEST(Thread, StopOnANeverResumedThreadEndsItUnrunAndForgetsTheHandle)
{
    // Not killed: the thread ends by itself without entering its procedure.
    std::atomic<bool> ran{false};
    VoThread t("idle");
    ASSERT_NE(nullptr, t.Start(&MarkRan, &ran, 1));
    EXPECT_EQ(1, t.IsSuspended());
    HANDLE watch = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), t.GetHandle(), GetCurrentProcess(), &watch,
                                0, FALSE, DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(1, t.Stop(0));
    EXPECT_EQ(nullptr, t.GetHandle());
    EXPECT_EQ(0, t.Stop(200)); // nothing left to close
    DWORD code = STILL_ACTIVE;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watch, 0));
    GetExitCodeThread(watch, &code);
    EXPECT_EQ(0u, code) << "terminated, not ended";
    EXPECT_FALSE(ran);
    CloseHandle(watch);
}

TEST(Thread, StopOfAThreadThatEndedReportsSuccess)
{
    VoThread t("quick");
    ASSERT_NE(nullptr, t.Start(&ReturnAtOnce, nullptr, 1));
    EXPECT_EQ(1, t.SetSuspended(0));
    ASSERT_TRUE(ThreadEnded(t));
    EXPECT_EQ(1, t.Stop(1000));
    EXPECT_EQ(nullptr, t.GetHandle());
}

TEST(EventThread, PostsRightAfterResumeAreNeverLost)
{
    // A thread resumed and posted to at once must already have its queue.
    for (int i = 0; i < 10; ++i) {
        Recorder rec;
        VoEventThread t(&Recorder::Callback, &rec, "fresh");
        ASSERT_EQ(1, t.SetSuspended(0));
        ASSERT_TRUE(PostThreadMessageA(t.GetThreadId(), kProbe, i, 0)) << GetLastError();
        EXPECT_TRUE(WaitUntil([&] { return rec.Count(kProbe, i) == 1; })) << i;
    }
}

TEST(EventThread, ReportsOneSignalledHandleExactlyOnce)
{
    Recorder rec;
    VoEventThread t(&Recorder::Callback, &rec, "events");
    HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    t.AddHandle(ev);
    ASSERT_EQ(2u, t.GetHandleCount());
    t.SetSuspended(0);
    const UINT control = t.GetMessageId();
    SetEvent(ev);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(control, 0x00090002) >= 1; }));
    // Everything before this marker has been handled once it arrives.
    PostThreadMessageA(t.GetThreadId(), kProbe, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(kProbe, 0) == 1; }));
    std::vector<Call> calls = rec.Snapshot();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(control, calls[0].message);
    EXPECT_EQ(static_cast<WPARAM>(MAKEWPARAM(2, THM_HANDLE)), calls[0].wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(ev), calls[0].lParam);
    t.RemoveHandle(ev);
    CloseHandle(ev);
}

// A callback that posts its own next message, the way a chain of engine
// ticks does, keeps the queue from ever emptying.
struct Chain
{
    std::atomic<bool> running{true};
    std::atomic<int> links{0};
    std::atomic<int> linksAtReport{-1};
    std::atomic<LPARAM> reported{0};
    uint32_t control = 0;

    static int Callback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam)
    {
        Chain* c = static_cast<Chain*>(user);
        if (message == kProbe) {
            ++c->links;
            if (c->running) {
                Sleep(1);
                PostThreadMessageA(GetCurrentThreadId(), kProbe, 0, 0);
            }
        } else if (message == c->control && HIWORD(wParam) == THM_HANDLE) {
            c->linksAtReport = c->links.load();
            c->reported = lParam;
        }
        return 0;
    }
};

TEST(EventThread, SignalledHandleIsServedWhileTheQueueNeverEmpties)
{
    Chain chain;
    VoEventThread t(&Chain::Callback, &chain, "chain");
    chain.control = t.GetMessageId();
    HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    t.AddHandle(ev);
    t.SetSuspended(0);
    PostThreadMessageA(t.GetThreadId(), kProbe, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return chain.links >= 5; }));
    SetEvent(ev);
    EXPECT_TRUE(WaitUntil([&] { return chain.reported != 0; }, 3000))
        << "still unreported after " << chain.links << " links";
    EXPECT_EQ(reinterpret_cast<LPARAM>(ev), chain.reported.load());
    // Served during the chain, not after it.
    EXPECT_TRUE(WaitUntil([&] { return chain.links > chain.linksAtReport + 5; }));
    chain.running = false;
    t.RemoveHandle(ev);
    CloseHandle(ev);
}

TEST(EventThread, StopDeliversEveryQueuedMessageFirst)
{
    Recorder rec;
    VoEventThread t(&Recorder::Callback, &rec, "drain");
    t.SetSuspended(0);
    t.SetSuspended(1);
    t.SetSuspended(1); // suspends once: one resume below is enough
    const UINT control = t.GetMessageId();
    for (int i = 0; i < 3; ++i)
        PostThreadMessageA(t.GetThreadId(), kProbe, i, 0);
    PostThreadMessageA(t.GetThreadId(), control, MAKEWPARAM(0, THM_STOP), 0);
    t.SetSuspended(0);
    ASSERT_TRUE(ThreadEnded(t));
    std::vector<Call> calls = rec.Snapshot();
    ASSERT_EQ(4u, calls.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<WPARAM>(i), calls[i].wParam);
    EXPECT_EQ(control, calls[3].message);
    EXPECT_EQ(0, t.IsRunning());
}

TEST(EventThread, LoopEndsOnStopEventOrNonzeroCallback)
{
    {
        Recorder rec;
        VoEventThread t(&Recorder::Callback, &rec, "stop event");
        t.SetSuspended(0);
        SetEvent(t.GetStopEvent());
        ASSERT_TRUE(ThreadEnded(t));
        EXPECT_TRUE(rec.Snapshot().empty());
    }
    {
        Recorder rec;
        VoEventThread t(&Recorder::Callback, &rec, "callback ends");
        HANDLE ev = CreateEventA(nullptr, TRUE, TRUE, nullptr); // stays signalled
        t.AddHandle(ev);
        rec.stopOnMessage = t.GetMessageId();
        rec.stopOnWParam = MAKEWPARAM(2, THM_HANDLE);
        t.SetSuspended(0);
        ASSERT_TRUE(ThreadEnded(t));
        EXPECT_EQ(1u, rec.Snapshot().size());
        t.RemoveHandle(ev);
        CloseHandle(ev);
    }
}

TEST(EventThread, HandleSetKeepsFourAndClosesGapsOnRemove)
{
    Recorder rec;
    VoEventThread t(&Recorder::Callback, &rec, "set");
    HANDLE h[4];
    for (HANDLE& e : h)
        e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    for (HANDLE e : h)
        EXPECT_EQ(1, t.AddHandle(e));
    EXPECT_EQ(4u, t.GetHandleCount()); // the fourth owner handle did not fit
    EXPECT_EQ(1, t.AddHandle(nullptr));
    t.RemoveHandle(h[0]);
    EXPECT_EQ(3u, t.GetHandleCount());
    t.SetSuspended(0);
    // h[2] moved from slot 3 to slot 2; the set holds no empty slot, so the
    // wait neither fails nor reports the old slot.
    SetEvent(h[2]);
    const UINT control = t.GetMessageId();
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(control, MAKEWPARAM(3, THM_HANDLE)) == 1; }));
    PostThreadMessageA(t.GetThreadId(), kProbe, 1, 0);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(kProbe, 1) == 1; }));
    EXPECT_EQ(2u, rec.Snapshot().size());
    t.RemoveHandle(h[1]);
    t.RemoveHandle(h[2]);
    for (HANDLE e : h)
        CloseHandle(e);
}

TEST(EventThread, StaysServingWhenAHandleInTheSetGoesBad)
{
    Recorder rec;
    VoEventThread t(&Recorder::Callback, &rec, "bad handle");
    // Stands for a handle its owner closed before removing it. A really closed
    // handle's value may be reused by another object at once; this one never
    // names anything, so every wait on the full set fails.
    HANDLE bad = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7FFFFFF0));
    t.AddHandle(bad);
    t.SetSuspended(0);
    for (int i = 0; i < 3; ++i) {
        PostThreadMessageA(t.GetThreadId(), kProbe, i, 0);
        ASSERT_TRUE(WaitUntil([&] { return rec.Count(kProbe, i) == 1; })) << i;
    }
    // Idle with the bad handle still in the set: the thread must block, not
    // retry a wait that fails at once. Measured over a fixed window.
    const ULONGLONG before = CpuTime(t.GetHandle());
    Sleep(300);
    EXPECT_LT(CpuTime(t.GetHandle()) - before, 300000u) << "100 ns units of CPU while idle";
    t.RemoveHandle(bad);
    EXPECT_EQ(1, t.Stop(kBoundMs));
}

TEST(EventThread, RemovedStopEventLeavesStopToTheMessage)
{
    Recorder rec;
    VoEventThread t(&Recorder::Callback, &rec, "no stop event");
    t.SetSuspended(0);
    // Once the probe is answered the loop runs (a thread that starts without
    // its stop event ends at once).
    PostThreadMessageA(t.GetThreadId(), kProbe, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(kProbe, 0) == 1; }));
    t.RemoveHandle(t.GetStopEvent());
    EXPECT_EQ(0u, t.GetHandleCount());
    EXPECT_EQ(1, t.Stop(kBoundMs));
    std::vector<Call> calls = rec.Snapshot();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(static_cast<WPARAM>(MAKEWPARAM(0, THM_STOP)), calls[1].wParam);
}

// The owner changes the set while the thread sits in its wait: the change
// takes effect at once, with no message needed to wake the thread.
TEST(EventThread, ChangesToTheSetReachAWaitingThreadAtOnce)
{
    Recorder rec;
    VoEventThread t(&Recorder::Callback, &rec, "live set");
    t.SetSuspended(0);
    const UINT control = t.GetMessageId();
    PostThreadMessageA(t.GetThreadId(), kProbe, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(kProbe, 0) == 1; }));

    HANDLE added = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    t.AddHandle(added);
    SetEvent(added);
    EXPECT_TRUE(WaitUntil([&] { return rec.Count(control, MAKEWPARAM(2, THM_HANDLE)) == 1; }))
        << "an added handle is served without a message";

    // Once RemoveHandle returns the thread no longer waits on the handle: a
    // signal then stays unconsumed and unreported, and the caller may close it.
    t.RemoveHandle(added);
    SetEvent(added);
    PostThreadMessageA(t.GetThreadId(), kProbe, 1, 0);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(kProbe, 1) == 1; }));
    EXPECT_EQ(1u, rec.Count(control, MAKEWPARAM(2, THM_HANDLE)));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(added, 0)) << "the removed handle was waited on";
    CloseHandle(added);

    // Removing and adding from the thread's own callback, as a watcher that
    // re-arms itself does, neither blocks nor loses the new handle.
    struct Rearm
    {
        Recorder rec;
        VoEventThread* thread = nullptr;
        HANDLE from = nullptr, to = nullptr;
        static int Callback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam)
        {
            Rearm* self = static_cast<Rearm*>(user);
            if (message == kProbe && wParam == 7) {
                self->thread->RemoveHandle(self->from);
                self->thread->AddHandle(self->to);
            }
            return Recorder::Callback(&self->rec, message, wParam, lParam);
        }
    } rearm;
    rearm.from = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    rearm.to = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    VoEventThread own(&Rearm::Callback, &rearm, "own set");
    rearm.thread = &own;
    own.AddHandle(rearm.from);
    own.SetSuspended(0);
    PostThreadMessageA(own.GetThreadId(), kProbe, 7, 0);
    ASSERT_TRUE(WaitUntil([&] { return rearm.rec.Count(kProbe, 7) == 1; }));
    SetEvent(rearm.to);
    ASSERT_TRUE(WaitUntil(
        [&] { return rearm.rec.Count(own.GetMessageId(), MAKEWPARAM(2, THM_HANDLE)) == 1; }));
    EXPECT_EQ(reinterpret_cast<LPARAM>(rearm.to), rearm.rec.Snapshot().back().lParam);
    EXPECT_EQ(2u, own.GetHandleCount());
    own.RemoveHandle(rearm.to);
    CloseHandle(rearm.from);
    CloseHandle(rearm.to);
}

namespace {

LRESULT CALLBACK PlainWindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(wnd, message, wParam, lParam);
}

// Builds a thread object on a thread that owns a visible window waiting for
// its paint and a posted message, then deletes it there.
template <typename Make> bool DeleteBesideAnUnpaintedWindow(Make make, bool* drained)
{
    struct Job
    {
        Make make;
        bool drained;
        static DWORD WINAPI Run(void* p)
        {
            Job* job = static_cast<Job*>(p);
            WNDCLASSA wc = {};
            wc.lpfnWndProc = &PlainWindowProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "VoThreadsTestUnpainted";
            RegisterClassA(&wc);
            const int x = GetSystemMetrics(SM_CXSCREEN) - 40;
            HWND wnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, "",
                                       WS_POPUP, x, 0, 30, 30, nullptr, nullptr, wc.hInstance,
                                       nullptr);
            ShowWindow(wnd, SW_SHOWNA);
            InvalidateRect(wnd, nullptr, TRUE);
            {
                auto thread = job->make();
                thread->SetSuspended(0);
                PostThreadMessageA(GetCurrentThreadId(), kProbe, 0, 0);
            }
            MSG msg;
            job->drained = !PeekMessageA(&msg, nullptr, kProbe, kProbe, PM_REMOVE);
            DestroyWindow(wnd);
            return 0;
        }
    } job{make, false};
    HANDLE worker = CreateThread(nullptr, 0, &Job::Run, &job, 0, nullptr);
    const bool ended = WaitForSingleObject(worker, kBoundMs) == WAIT_OBJECT_0;
    if (!ended) TerminateThread(worker, 1);
    CloseHandle(worker);
    *drained = job.drained;
    return ended;
}

} // namespace

TEST(ThreadDestructors, ReturnWhileTheDeletingThreadHasAWindowToPaint)
{
    Recorder rec;
    bool drained = false;
    EXPECT_TRUE(DeleteBesideAnUnpaintedWindow(
        [&] { return std::make_unique<VoEventThread>(&Recorder::Callback, &rec, "event"); },
        &drained))
        << "VoEventThread";
    EXPECT_TRUE(drained) << "VoEventThread leaves a posted message";
    EXPECT_TRUE(DeleteBesideAnUnpaintedWindow(
        [&] { return std::make_unique<VoWorkerThread>(&Recorder::Callback, &rec, 10); }, &drained))
        << "VoWorkerThread";
    EXPECT_TRUE(drained) << "VoWorkerThread leaves a posted message";
}

TEST(WorkerThread, TakesOneMessagePerPassAndCallsAfterEach)
{
    Recorder rec;
    VoWorkerThread w(&Recorder::Callback, &rec, 10);
    w.SetSuspended(0);
    const UINT control = w.GetMessageId();
    for (int i = 0; i < 3; ++i)
        PostThreadMessageA(w.GetThreadId(), kProbe, i, 0);
    PostThreadMessageA(w.GetThreadId(), control, MAKEWPARAM(0, THM_STOP), 0);
    ASSERT_TRUE(ThreadEnded(w));
    std::vector<Call> calls = rec.Snapshot();
    std::vector<uint32_t> messages;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].message == 0) continue;
        messages.push_back(calls[i].message);
        // Each message is followed by the interval call of the same pass.
        ASSERT_LT(i + 1, calls.size());
        EXPECT_EQ(0u, calls[i + 1].message);
    }
    EXPECT_EQ((std::vector<uint32_t>{kProbe, kProbe, kProbe, control}), messages);
    EXPECT_EQ(0u, calls.back().message);
}

// An owner with nothing to do sets the worker idle from its callback: the
// interval calls stop until a wake or a message, which run the callback at
// once, and the loop still ends on its stop message.
TEST(WorkerThread, IdleWaitsForAWakeOrAMessageInsteadOfTheInterval)
{
    struct Idler
    {
        VoWorkerThread* worker = nullptr;
        std::atomic<int> calls{0};
        static int Callback(void* user, uint32_t message, WPARAM, LPARAM)
        {
            Idler* self = static_cast<Idler*>(user);
            if (message == 0) {
                ++self->calls;
                self->worker->SetIdle(1);
            }
            return 0;
        }
    } idler;
    VoWorkerThread w(&Idler::Callback, &idler, 10);
    idler.worker = &w;
    w.SetSuspended(0);
    ASSERT_TRUE(WaitUntil([&] { return w.IsIdle() && idler.calls >= 1; }));
    // Idle through ten intervals and more: a polling loop would have called
    // back about 30 times.
    const int settled = idler.calls;
    Sleep(300);
    EXPECT_LE(idler.calls - settled, 1);

    const int beforeWake = idler.calls;
    w.Wake();
    EXPECT_TRUE(WaitUntil([&] { return idler.calls > beforeWake; }));
    ASSERT_TRUE(WaitUntil([&] { return w.IsIdle(); }));
    const int beforeMessage = idler.calls;
    PostThreadMessageA(w.GetThreadId(), kProbe, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return idler.calls > beforeMessage; }));

    PostThreadMessageA(w.GetThreadId(), w.GetMessageId(), MAKEWPARAM(0, THM_STOP), 0);
    EXPECT_TRUE(ThreadEnded(w));
}

// Work handed to a worker that is between two passes (not idle) is done at
// once, not after the rest of a long interval.
TEST(WorkerThread, WakeCutsTheIntervalShort)
{
    struct Counter
    {
        std::atomic<int> calls{0};
        static int Callback(void* user, uint32_t message, WPARAM, LPARAM)
        {
            if (message == 0) ++static_cast<Counter*>(user)->calls;
            return 0;
        }
    } counter;
    // Far longer than any bound below: only a wake can bring the next pass.
    VoWorkerThread w(&Counter::Callback, &counter, 60000);
    w.SetSuspended(0);
    ASSERT_TRUE(WaitUntil([&] { return counter.calls >= 1; }));
    Sleep(50);
    const int before = counter.calls;
    EXPECT_FALSE(w.IsIdle());
    w.Wake();
    EXPECT_TRUE(WaitUntil([&] { return counter.calls > before; }, 20000));

    PostThreadMessageA(w.GetThreadId(), w.GetMessageId(), MAKEWPARAM(0, THM_STOP), 0);
    w.Wake();
    EXPECT_TRUE(ThreadEnded(w));
}

namespace {
DWORD g_now;
DWORD WINAPI FakeClock()
{
    return g_now;
}

struct TimerFixture : ::testing::Test
{
    HWND wnd = nullptr;
    UINT control = ControlMessage();
    VoTickTimer timer;
    void SetUp() override
    {
        wnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                              nullptr);
        ASSERT_NE(nullptr, wnd);
        timer.SetClock(&FakeClock);
        timer.Bind(wnd, control);
    }
    void TearDown() override
    {
        timer.Stop();
        DestroyWindow(wnd);
    }
    // The THM_TICK reports waiting in the queue, as their lParam values.
    std::vector<LPARAM> Reports()
    {
        std::vector<LPARAM> out;
        MSG msg;
        while (PeekMessageA(&msg, wnd, control, control, PM_REMOVE)) {
            EXPECT_EQ(static_cast<WPARAM>(MAKEWPARAM(0, THM_TICK)), msg.wParam);
            out.push_back(msg.lParam);
        }
        return out;
    }
};
} // namespace

TEST_F(TimerFixture, TickCarriesBelowOneIntervalAndReportsOncePerTick)
{
    struct Step
    {
        DWORD advance;
        int paused;
        int result;
        uint32_t accumulated;
        std::vector<LPARAM> reports;
    } steps[] = {
        {30, 0, 0, 30, {}},     {70, 0, 1, 0, {100}},
        {300, 0, 1, 99, {300}}, // three intervals: one report, carry interval - 1
        {1, 0, 1, 0, {100}},    {150, 1, 1, 50, {}}, // paused: no report, interval still consumed
        {60, 0, 1, 10, {110}},
    };
    g_now = 0xFFFFFFF0; // the clock wraps inside the sequence
    ASSERT_NE(0u, timer.Start(100, USER_TIMER_MAXIMUM, 0));
    timer.SetPaused(0);
    uint32_t total = 0;
    for (const Step& s : steps) {
        g_now += s.advance;
        total += s.advance;
        timer.SetPaused(s.paused);
        EXPECT_EQ(s.result, timer.Tick()) << s.advance;
        EXPECT_EQ(s.accumulated, timer.GetAccumulated()) << s.advance;
        EXPECT_EQ(s.reports, Reports()) << s.advance;
    }
    EXPECT_EQ(total, timer.GetTotal());
}

TEST_F(TimerFixture, ParkedTimeIsNotCountedAndUnparkKeepsTheCount)
{
    g_now = 1000;
    ASSERT_NE(0u, timer.Start(100, USER_TIMER_MAXIMUM, 0));
    timer.SetPaused(0);
    g_now += 30;
    timer.Tick();
    timer.Park();
    EXPECT_EQ(0u, timer.GetTimerId());
    EXPECT_EQ(1, timer.IsParked());
    g_now += 5000; // hidden for five seconds
    ASSERT_NE(0u, timer.Unpark());
    EXPECT_EQ(0, timer.IsParked());
    g_now += 20;
    EXPECT_EQ(0, timer.Tick());
    EXPECT_EQ(50u, timer.GetAccumulated());
    EXPECT_EQ(50u, timer.GetTotal());
    // Stop ends a parked state too: nothing to unpark afterwards.
    timer.Park();
    timer.Stop();
    EXPECT_EQ(0u, timer.Unpark());
}

TEST_F(TimerFixture, ZeroIntervalReportsEveryTickWithoutWrapping)
{
    g_now = 1000;
    ASSERT_NE(0u, timer.Start(0, USER_TIMER_MAXIMUM, 0));
    timer.SetPaused(0);
    for (DWORD advance : {5u, 0u, 7u}) {
        g_now += advance;
        EXPECT_EQ(1, timer.Tick());
        EXPECT_EQ(0u, timer.GetAccumulated());
        EXPECT_EQ((std::vector<LPARAM>{static_cast<LPARAM>(advance)}), Reports());
    }
}

TEST_F(TimerFixture, OneShotStopsAndEndlessIntervalNeverReports)
{
    g_now = 0;
    ASSERT_NE(0u, timer.Start(50, USER_TIMER_MAXIMUM, 1));
    timer.SetTotal(0); // unpauses
    EXPECT_EQ(0, timer.IsPaused());
    g_now = 60;
    EXPECT_EQ(1, timer.Tick());
    EXPECT_EQ(0u, timer.GetTimerId());
    EXPECT_EQ((std::vector<LPARAM>{60}), Reports());

    ASSERT_NE(0u, timer.Start(0xFFFFFFFFu, USER_TIMER_MAXIMUM, 0));
    timer.SetPaused(0);
    for (int i = 0; i < 3; ++i) {
        g_now += 0x40000000u;
        EXPECT_EQ(0, timer.Tick());
    }
    EXPECT_TRUE(Reports().empty());
}

TEST(TickTimer, StartNeedsAWindow)
{
    VoTickTimer timer;
    EXPECT_EQ(0u, timer.Start(100, 50, 0));
    EXPECT_EQ(1, timer.IsPaused());
}

TEST(TickTimer, StepPacesByPeriod)
{
    struct Case
    {
        uint32_t period, accumulated, elapsed;
        int result;
        uint32_t after;
    } cases[] = {
        {50, 0, 50, 1, 0}, {50, 0, 49, 0, 49}, {50, 10, 500, 1, 49},
        {50, 49, 1, 1, 0}, {5, 0, 50, 1, 4},
    };
    for (const Case& c : cases) {
        TickStep s = {0, c.accumulated, c.period, 1, 0};
        EXPECT_EQ(c.result, VoTickTimer::Step(&s, c.elapsed)) << c.period << "/" << c.elapsed;
        EXPECT_EQ(c.after, s.accumulated) << c.period << "/" << c.elapsed;
    }
    TickStep zero = {0, 0, 0, 1, 0};
    for (uint32_t e : {0u, 30u, 0xFFFFFFFFu})
        EXPECT_EQ(1, VoTickTimer::Step(&zero, e)) << e;
}
