// The host's periodic multimedia timer: it holds a raised timer resolution for
// the host's run, measures the real time between ticks and lets it drive
// stopwatches (counting up or down while active) and periodic callbacks.
#pragma once

#include "library/containers/VoLockedList.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

struct StopwatchEntry
{
    uint32_t startTick;  // timeGetTime at the last activation; the master's: the last tick
    uint32_t activeTime; // ms counted while active, reset at each activation
    int32_t value;       // ms counted up, or for a countdown the time still to run
    int32_t countdown;
    int32_t active;
};

using PeriodicCallback = void (*)(uintptr_t userData);

struct PeriodicEntry
{
    uint32_t interval;
    uint32_t accumulated;
    PeriodicCallback callback;
    uintptr_t userData;
    int32_t active;
};

// Flags of the timer.
enum MmTimerFlag : uint32_t
{
    MMTIMER_RUNNING = 0x1,
    MMTIMER_MEASURE = 0x2,
    MMTIMER_STOPWATCHES = 0x4,
    MMTIMER_PERIODIC = 0x8,
};

class VoMmTimer
{
public:
    explicit VoMmTimer(uint32_t periodMs = 10);
    ~VoMmTimer();
    VoMmTimer(const VoMmTimer&) = delete;
    VoMmTimer& operator=(const VoMmTimer&) = delete;

    // Ends the ticks and frees both lists. No tick runs once it returns, and
    // calling it again does nothing.
    void Stop();

    // A new inactive stopwatch; its node, or null.
    LinkNode* AddStopwatch(int32_t countdown, int32_t startValue);
    // The entry's previous active flag; 0 when the node is not in the list.
    int32_t SetStopwatchActive(LinkNode* node, int32_t active);
    // Copies a stopwatch entry as the ticks leave it; 0 when not in the list.
    int ReadStopwatch(LinkNode* node, StopwatchEntry* out);

    // A new active periodic entry, called on the timer's thread (with the
    // timer's locks held: it must not call into the timer) whenever its
    // interval has passed. Its node, or null.
    LinkNode* AddPeriodic(uint32_t intervalMs, PeriodicCallback callback, uintptr_t userData);

    static uint32_t Elapsed(uint32_t now, uint32_t then) { return now - then; }

    uint32_t GetResolution() const { return m_resolution; }
    uint32_t GetFlags() const { return m_flags.load(); }
    uint32_t GetTotal() const { return m_total.load(); }
    LinkNode* GetMaster() const { return m_master; }

private:
    static void CALLBACK OnTick(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void Tick();
    bool Contains(VoLockedList& list, LinkNode* node);

    std::unique_ptr<VoLockedList> m_callbacks;
    std::unique_ptr<VoLockedList> m_stopwatches;
    uint32_t m_resolution = 0;
    UINT m_timerId = 0;
    std::atomic<uint32_t> m_flags{0};
    std::atomic<uint32_t> m_total{0};
    LinkNode* m_master = nullptr;
};
