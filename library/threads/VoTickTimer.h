#pragma once
#include <windows.h>
#include <stdint.h>

// A pacing record that users of VoTickTimer::Step keep themselves.
struct TickStep
{
    int32_t unused;
    uint32_t accumulated;
    uint32_t period;
    int32_t enabled; // set and cleared by the owner; Step does not read it
    int32_t reserved;
};

// A window timer that posts the control message (THM_TICK) to its window when
// an interval has elapsed. Used only on the thread that owns the window.
class VoTickTimer
{
public:
    typedef DWORD(WINAPI* Clock)();

    VoTickTimer();
    ~VoTickTimer();
    VoTickTimer(const VoTickTimer&) = delete;
    VoTickTimer& operator=(const VoTickTimer&) = delete;

    void Bind(HWND window, UINT messageId);
    UINT_PTR Start(uint32_t intervalMs, uint32_t periodMs, int oneShot);
    void Stop();
    // Park ends the system timer but keeps the count, for a window that has
    // nothing to time for a while; Unpark starts it again with the period
    // of the last Start, not counting the parked time. Both on the window's
    // thread; Start and Stop end a parked state.
    void Park();
    UINT_PTR Unpark();
    int IsParked() const { return m_parked; }
    void SetPaused(int paused) { m_paused = paused; }
    uint32_t SetTotal(uint32_t total);
    int Tick();
    static int Step(TickStep* step, uint32_t elapsedMs);

    int IsPaused() const { return m_paused; }
    UINT_PTR GetTimerId() const { return m_timerId; }
    uint32_t GetAccumulated() const { return m_accumulated; }
    uint32_t GetTotal() const { return m_total; }
    uint32_t GetInterval() const { return m_interval; }

    // Tests replace the millisecond clock to drive exact arithmetic.
    void SetClock(Clock clock) { m_clock = clock ? clock : &GetTickCount; }

private:
    HWND m_window;
    UINT_PTR m_timerId;
    uint32_t m_lastTick;
    uint32_t m_interval;
    uint32_t m_accumulated;
    uint32_t m_total;
    UINT m_messageId;
    int32_t m_oneShot;
    int32_t m_paused;
    uint32_t m_period;
    int32_t m_parked;
    Clock m_clock;
};
