#include "host/VoMmTimer.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <atomic>

namespace {

// Polls until `done` holds or the bound passes; true when it held.
template <typename F>
bool WaitFor(F done, DWORD boundMs = 20000)
{
    for (DWORD start = GetTickCount(); !done(); Sleep(10))
        if (GetTickCount() - start > boundMs) return false;
    return true;
}

TEST(VoMmTimer, StartsWithMasterStopwatchAndAllFlags)
{
    VoMmTimer timer(10);
    ASSERT_NE(0u, timer.GetResolution());
    ASSERT_NE(nullptr, timer.GetMaster());
    EXPECT_EQ(0xFu, timer.GetFlags());
    StopwatchEntry master;
    ASSERT_EQ(1, timer.ReadStopwatch(timer.GetMaster(), &master));
    EXPECT_EQ(1, master.active);
    EXPECT_EQ(0, master.countdown);
}

TEST(VoMmTimer, TotalAndMasterFollowRealTime)
{
    VoMmTimer timer(10);
    ASSERT_TRUE(WaitFor([&] { return timer.GetTotal() > 0; }));
    StopwatchEntry before;
    ASSERT_EQ(1, timer.ReadStopwatch(timer.GetMaster(), &before));
    uint32_t total0 = timer.GetTotal();
    uint32_t start = timeGetTime();
    // Measuring a second of real time is the point here.
    ASSERT_TRUE(WaitFor([&] { return timeGetTime() - start >= 1000; }));
    StopwatchEntry after;
    ASSERT_EQ(1, timer.ReadStopwatch(timer.GetMaster(), &after));
    uint32_t real = timeGetTime() - start;
    uint32_t counted = timer.GetTotal() - total0;
    // The total lags real time by the tick in progress at each end; a busy
    // machine may hold a tick back a little longer.
    EXPECT_NEAR(static_cast<double>(real), static_cast<double>(counted), 150.0);
    EXPECT_NEAR(static_cast<double>(counted), static_cast<double>(after.value - before.value),
                100.0);
}

TEST(VoMmTimer, CountdownRunsOutAndDeactivatesItself)
{
    VoMmTimer timer(10);
    LinkNode* node = timer.AddStopwatch(1, 50);
    ASSERT_NE(nullptr, node);
    StopwatchEntry entry;
    ASSERT_EQ(1, timer.ReadStopwatch(node, &entry));
    EXPECT_EQ(50, entry.value);
    EXPECT_EQ(0, entry.active);

    EXPECT_EQ(0, timer.SetStopwatchActive(node, 1));
    ASSERT_TRUE(WaitFor([&] {
        timer.ReadStopwatch(node, &entry);
        return entry.active == 0;
    }));
    EXPECT_EQ(0, entry.value);
    // It stopped only once more than its 50 ms had been counted against it.
    EXPECT_GT(entry.activeTime, 50u);
    EXPECT_EQ(0xFu, timer.GetFlags());
}

TEST(VoMmTimer, SetStopwatchActiveReportsThePreviousState)
{
    VoMmTimer timer(10);
    LinkNode* node = timer.AddStopwatch(0, 123);
    ASSERT_NE(nullptr, node);
    StopwatchEntry entry;
    timer.ReadStopwatch(node, &entry);
    EXPECT_EQ(0, entry.value); // a stopwatch that counts up starts at 0

    EXPECT_EQ(0, timer.SetStopwatchActive(node, 1));
    ASSERT_TRUE(WaitFor([&] {
        timer.ReadStopwatch(node, &entry);
        return entry.activeTime > 30;
    }));
    uint32_t counted = entry.activeTime;
    // Activating an active entry keeps its time running.
    EXPECT_EQ(1, timer.SetStopwatchActive(node, 1));
    timer.ReadStopwatch(node, &entry);
    EXPECT_GE(entry.activeTime, counted);

    EXPECT_EQ(1, timer.SetStopwatchActive(node, 0));
    timer.ReadStopwatch(node, &entry);
    int32_t frozen = entry.value;
    uint32_t total = timer.GetTotal();
    ASSERT_TRUE(WaitFor([&] { return timer.GetTotal() - total > 50; }));
    timer.ReadStopwatch(node, &entry);
    EXPECT_EQ(frozen, entry.value);

    // A node from another list: not found, and processing stays on.
    VoMmTimer other(10);
    LinkNode* foreign = other.AddStopwatch(0, 0);
    EXPECT_EQ(0, timer.SetStopwatchActive(foreign, 1));
    EXPECT_EQ(0, timer.ReadStopwatch(foreign, &entry));
    EXPECT_EQ(0xFu, timer.GetFlags());
}

std::atomic<int> g_calls{0};
std::atomic<int> g_inside{0};
std::atomic<int> g_overlap{0};

void CountCall(uintptr_t)
{
    ++g_calls;
}

void SlowCall(uintptr_t)
{
    ++g_inside;
    ++g_calls;
    // Widen the window in which Stop can meet a tick in progress.
    Sleep(5);
    --g_inside;
}

TEST(VoMmTimer, PeriodicEntryIsCalledOncePerInterval)
{
    g_calls = 0;
    VoMmTimer timer(10);
    uint32_t total0 = timer.GetTotal();
    ASSERT_NE(nullptr, timer.AddPeriodic(50, CountCall, 0));
    ASSERT_TRUE(WaitFor([&] { return timer.GetTotal() - total0 >= 1000; }));
    timer.Stop();
    int expected = static_cast<int>((timer.GetTotal() - total0) / 50);
    // Each call needs 50 ms counted; the last partial interval is not called.
    EXPECT_LE(g_calls.load(), expected);
    EXPECT_GE(g_calls.load(), expected - 5);
}

TEST(VoMmTimer, StopWhileTickingLeavesNoTickRunning)
{
    for (int round = 0; round < 20; ++round) {
        g_calls = 0;
        auto* timer = new VoMmTimer(1);
        ASSERT_NE(nullptr, timer->AddPeriodic(0, SlowCall, 0));
        ASSERT_TRUE(WaitFor([] { return g_inside.load() > 0; }));
        timer->Stop();
        // Stop returns only after the tick in progress has ended.
        g_overlap += g_inside.load();
        int calls = g_calls.load();
        EXPECT_EQ(0u, timer->GetFlags() & MMTIMER_RUNNING);
        EXPECT_EQ(nullptr, timer->AddStopwatch(0, 0));
        timer->Stop(); // a second stop changes nothing
        delete timer;
        Sleep(15);
        EXPECT_EQ(calls, g_calls.load()) << "a tick ran after Stop";
    }
    EXPECT_EQ(0, g_overlap.load());
}

} // namespace
