/*
 * Runs a periodic multimedia timer whose ticks measure the real milliseconds since the previous
 * tick and feed that amount to a list of stopwatches and a list of periodic callbacks, each list
 * guarded by its own lock. The constructor raises the system timer resolution and creates the
 * master stopwatch, whose start tick holds the time of the last tick, before it sets the flags the
 * tick checks. Setters clear the stopwatch flag while they change an entry, and Stop clears the
 * running flag, kills the event and only then frees both lists.
 */
#include "host/VoMmTimer.h"

#include <mmsystem.h>

#include <new>

namespace {

// Both lists carry this tag.
constexpr int32_t kListTag = 5;

} // namespace

VoMmTimer::VoMmTimer(uint32_t periodMs)
    : m_callbacks(new (std::nothrow) VoLockedList(kListTag)),
      m_stopwatches(new (std::nothrow) VoLockedList(kListTag))
{
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR) {
        // The resolution is the device minimum, raised to at least 1 ms and capped at the maximum:
        // a minimum of 0 with a maximum of 1000 gives 1.
        uint32_t resolution = caps.wPeriodMin > 1 ? caps.wPeriodMin : 1;
        if (resolution > caps.wPeriodMax) resolution = caps.wPeriodMax;
        m_resolution = timeBeginPeriod(resolution) == TIMERR_NOERROR ? resolution : 0;
    }
    // A failed resolution leaves no timer event and the flags clear.
    if (!m_resolution || !m_callbacks || !m_stopwatches) return;

    // The master entry is made before the first tick can look at the lists:
    // the running flag stays clear until it exists.
    m_master = AddStopwatch(0, 0);
    // TIME_KILL_SYNCHRONOUS makes timeKillEvent wait for a tick in progress,
    // which Stop relies on before it frees the lists.
    m_timerId = timeSetEvent(periodMs ? periodMs : 10, m_resolution, OnTick,
                             reinterpret_cast<DWORD_PTR>(this),
                             TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    // Without a master entry no flag is set, so every tick returns at once.
    if (m_master) {
        SetStopwatchActive(m_master, 1);
        m_flags.fetch_or(MMTIMER_RUNNING | MMTIMER_MEASURE | MMTIMER_STOPWATCHES |
                         MMTIMER_PERIODIC);
    }
}

VoMmTimer::~VoMmTimer()
{
    Stop();
}

void VoMmTimer::Stop()
{
    // A tick that still arrives finds the running flag clear and does nothing.
    m_flags.fetch_and(~static_cast<uint32_t>(MMTIMER_RUNNING));
    // Kill the event before anything is freed: a tick may be walking the
    // lists at this moment, and timeKillEvent waits for it to return.
    if (m_timerId) timeKillEvent(m_timerId);
    m_timerId = 0;
    if (m_resolution) timeEndPeriod(m_resolution);
    m_resolution = 0;
    // The master node lives in the stopwatch list, so it is dropped before that list goes.
    m_master = nullptr;
    m_stopwatches.reset();
    m_callbacks.reset();
}

bool VoMmTimer::Contains(VoLockedList& list, LinkNode* node)
{
    // A caller's node is found by a linear walk under the list's lock before its data is read, so
    // a node that is not in the list is refused.
    if (!node) return false;
    for (LinkNode* n = list.GetFirst(); n; n = list.GetNext(n))
        if (n == node) return true;
    return false;
}

int32_t VoMmTimer::SetStopwatchActive(LinkNode* node, int32_t active)
{
    if (!m_stopwatches) return 0;
    // No tick processes stopwatches while an entry changes.
    uint32_t remembered =
        m_flags.fetch_and(~static_cast<uint32_t>(MMTIMER_STOPWATCHES)) & MMTIMER_STOPWATCHES;
    VoLock& lock = m_stopwatches->GetLock();
    lock.Acquire();
    int32_t previous = 0;
    if (Contains(*m_stopwatches, node)) {
        auto* entry = static_cast<StopwatchEntry*>(m_stopwatches->GetData(node));
        previous = entry->active;
        entry->active = active;
        // Only a change from inactive to active restarts startTick and zeroes activeTime; value is
        // kept, so a count-up resumes where it stopped.
        if (active && !previous) {
            entry->startTick = timeGetTime();
            entry->activeTime = 0;
        }
    }
    // Only the stopwatch bit taken above is put back; when the caller had already cleared it, as
    // AddStopwatch does, it stays clear.
    m_flags.fetch_or(remembered);
    lock.Release();
    return previous;
}

LinkNode* VoMmTimer::AddStopwatch(int32_t countdown, int32_t startValue)
{
    if (!m_stopwatches) return nullptr;
    VoLock& lock = m_stopwatches->GetLock();
    lock.Acquire();
    uint32_t remembered =
        m_flags.fetch_and(~static_cast<uint32_t>(MMTIMER_STOPWATCHES)) & MMTIMER_STOPWATCHES;
    LinkNode* node = m_stopwatches->Add(sizeof(StopwatchEntry));
    if (!node) {
        m_flags.fetch_or(remembered);
        lock.Release();
        return nullptr;
    }
    // The long hold does not nest: this call's release ends the hold taken
    // above. Stopwatch processing stays off until the entry is complete.
    SetStopwatchActive(node, 0);
    auto* entry = static_cast<StopwatchEntry*>(m_stopwatches->GetData(node));
    entry->countdown = countdown;
    // A count-up always starts at 0; startValue is used only as a countdown's remaining time, so
    // countdown 1 with startValue 500 runs for 500 ms.
    entry->value = countdown ? startValue : 0;
    m_flags.fetch_or(remembered);
    lock.Release();
    return node;
}

int VoMmTimer::ReadStopwatch(LinkNode* node, StopwatchEntry* out)
{
    if (!m_stopwatches) return 0;
    VoLock& lock = m_stopwatches->GetLock();
    lock.Acquire();
    int found = Contains(*m_stopwatches, node) ? 1 : 0;
    // The copy is taken under the lock, so all its fields come from the same tick; out must be
    // valid whenever the node is found.
    if (found) *out = *static_cast<StopwatchEntry*>(m_stopwatches->GetData(node));
    lock.Release();
    return found;
}

LinkNode* VoMmTimer::AddPeriodic(uint32_t intervalMs, PeriodicCallback callback, uintptr_t userData)
{
    if (!m_callbacks || !callback) return nullptr;
    VoLock& lock = m_callbacks->GetLock();
    lock.Acquire();
    LinkNode* node = m_callbacks->Add(sizeof(PeriodicEntry));
    if (node) {
        auto* entry = static_cast<PeriodicEntry*>(m_callbacks->GetData(node));
        entry->interval = intervalMs;
        entry->callback = callback;
        entry->userData = userData;
        entry->active = 1;
    }
    lock.Release();
    return node;
}

void CALLBACK VoMmTimer::OnTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    // user is the object pointer passed to timeSetEvent; this runs on the timer's thread.
    if (user) reinterpret_cast<VoMmTimer*>(user)->Tick();
}

void VoMmTimer::Tick()
{
    if (!(m_flags.load() & MMTIMER_RUNNING)) return;
    VoLockedList* stopwatches = m_stopwatches.get();
    VoLockedList* callbacks = m_callbacks.get();
    if (!stopwatches || !callbacks) return;
    // Always the stopwatch list first, then the callback list.
    stopwatches->GetLock().Acquire();
    callbacks->GetLock().Acquire();
    // Read again once both locks are held, since a setter or Stop may have changed the flags while
    // this tick waited.
    uint32_t flags = m_flags.load();
    if (flags & MMTIMER_RUNNING) {
        uint32_t elapsed = 0;
        if (m_master) {
            uint32_t now = timeGetTime();
            auto* master = static_cast<StopwatchEntry*>(stopwatches->GetData(m_master));
            if (flags & MMTIMER_MEASURE) {
                // Unsigned subtraction survives the wrap of timeGetTime: now 5 after a start tick
                // of 0xFFFFFFFB gives 10.
                elapsed = Elapsed(now, master->startTick);
                m_total.fetch_add(elapsed);
            }
            master->startTick = now;
            if (flags & MMTIMER_STOPWATCHES) {
                for (LinkNode* n = stopwatches->GetFirst(); n; n = stopwatches->GetNext(n)) {
                    auto* entry = static_cast<StopwatchEntry*>(stopwatches->GetData(n));
                    if (!entry->active) continue;
                    entry->activeTime += elapsed;
                    // A countdown at 25 with 10 ms ticks goes to 15, then 5, then -5, which is
                    // clamped to 0 and stops the entry; one landing exactly on 0 stays active
                    // until the next tick.
                    if (entry->countdown) {
                        int64_t left = static_cast<int64_t>(entry->value) - elapsed;
                        if (left < 0) {
                            entry->value = 0;
                            entry->active = 0;
                        } else {
                            entry->value = static_cast<int32_t>(left);
                        }
                    } else {
                        entry->value += static_cast<int32_t>(elapsed);
                    }
                }
            }
        }
        if (flags & MMTIMER_PERIODIC) {
            for (LinkNode* n = callbacks->GetFirst(); n; n = callbacks->GetNext(n)) {
                auto* entry = static_cast<PeriodicEntry*>(callbacks->GetData(n));
                if (!entry->active) continue;
                entry->accumulated += elapsed;
                // With interval 25 and 10 ms ticks, an accumulated 20 plus 10 fires the callback
                // and keeps 5; there is at most one call per tick, however far accumulated exceeds
                // the interval.
                if (entry->accumulated >= entry->interval) {
                    entry->accumulated -= entry->interval;
                    entry->callback(entry->userData);
                }
            }
        }
    }
    callbacks->GetLock().Release();
    stopwatches->GetLock().Release();
}
