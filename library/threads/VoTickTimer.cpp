/*
 * Counts elapsed milliseconds between window timer ticks and posts THM_TICK to the bound window
 * once an interval has built up. Bind sets the target, Start arms a system timer with id 1, and
 * the owner calls Tick on each WM_TIMER. Park and Unpark drop and re-arm that timer, and Step is a
 * separate pacer over a caller-kept TickStep.
 */
#include "library/threads/VoTickTimer.h"
#include "library/containers/TickDifference.h"
#include "library/threads/VoThreadMessages.h"

VoTickTimer::VoTickTimer()
    : m_window(nullptr), m_timerId(0), m_lastTick(0), m_interval(0), m_accumulated(0), m_total(0),
      m_messageId(0), m_oneShot(0), m_paused(1), m_period(0), m_parked(0),
      m_clock(&GetTickCount)
{}

VoTickTimer::~VoTickTimer()
{
    Stop();
}

void VoTickTimer::Bind(HWND window, UINT messageId)
{
    m_window = window;
    m_messageId = messageId;
}

UINT_PTR VoTickTimer::Start(uint32_t intervalMs, uint32_t periodMs, int oneShot)
{
    if (!m_window) return 0;
    Stop();
    m_oneShot = oneShot;
    m_accumulated = 0;
    m_interval = intervalMs;
    m_total = 0;
    // Taken at Start so the first Tick counts only the time since the timer was armed.
    m_lastTick = m_clock();
    m_period = periodMs;
    m_timerId = SetTimer(m_window, 1, periodMs, nullptr);
    return m_timerId;
}

void VoTickTimer::Stop()
{
    m_parked = 0;
    if (!m_timerId) return;
    KillTimer(m_window, m_timerId);
    m_timerId = 0;
}

void VoTickTimer::Park()
{
    if (!m_timerId) return;
    KillTimer(m_window, m_timerId);
    m_timerId = 0;
    m_parked = 1;
}

UINT_PTR VoTickTimer::Unpark()
{
    if (!m_parked || !m_window) return m_timerId;
    m_parked = 0;
    m_lastTick = m_clock();
    m_timerId = SetTimer(m_window, 1, m_period, nullptr);
    return m_timerId;
}

uint32_t VoTickTimer::SetTotal(uint32_t total)
{
    m_paused = 1;
    m_total = total;
    m_paused = 0;
    return m_total;
}

int VoTickTimer::Tick()
{
    const uint32_t now = m_clock();
    const uint32_t elapsed = TickDifference(now, m_lastTick);
    m_lastTick = now;
    m_accumulated += elapsed;
    m_total += elapsed;
    if (m_accumulated < m_interval) return 0;
    // A paused timer still spends its interval below, so paused time is dropped rather than
    // reported later.
    if (!m_paused) {
        PostMessageA(m_window, m_messageId, MAKEWPARAM(0, THM_TICK),
                     static_cast<LPARAM>(m_accumulated));
        if (m_oneShot) Stop();
    }
    if (m_interval == 0) {
        // Every tick reports; nothing may carry (interval - 1 would wrap).
        m_accumulated = 0;
        return 1;
    }
    m_accumulated -= m_interval;
    // At most one report per tick: the carry stays below one interval.
    if (m_accumulated >= m_interval) m_accumulated = m_interval - 1;
    return 1;
}

int VoTickTimer::Step(TickStep* s, uint32_t e)
{
    // Caps a long gap: period 10, accumulated 3, e 50 becomes 16, so accumulated reaches 19 and
    // falls to 9, one step short of the next.
    if (e >= 2 * s->period) e = 2 * s->period - s->accumulated - 1;
    s->accumulated += e;
    if (s->accumulated < s->period) return 0;
    s->accumulated -= s->period;
    return 1;
}
