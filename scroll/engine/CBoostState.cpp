/*
 * Tracks the state of a mouse-wheel boost. Step turns each wheel delta into whole notches and adds
 * them to the write slot, along with a boost that grows when notches come faster than
 * notchInterval, and more once regrips reach regripCount. TakeLines reads from the other slot:
 * when a swap is pending, it clears the slot read last time and swaps the two, so Step keeps
 * filling a fresh slot. The lines it returns have the opposite sign. Load copies limits from a
 * WheelBoosterRecord and sets fixed backroll thresholds, which DetectBackroll uses to spot a spin,
 * a reversal and a quick spin back.
 */
#include "scroll/engine/CBoostState.h"

#include <mmsystem.h>

namespace {

int Sign(int32_t v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

CBoostState::CBoostState(Clock clock) : m_clock(clock ? clock : timeGetTime)
{
    m_lastTime = m_clock();
}

int CBoostState::Load(const WheelBoosterRecord& record)
{
    m_notchInterval = record.notchInterval;
    m_regripTime = record.regripTime;
    m_regripCount = record.regripCount;
    m_verticalMin = record.verticalMin;
    m_verticalMax = record.verticalMax;
    m_horizontalMin = record.horizontalMin;
    m_horizontalMax = record.horizontalMax;
    m_firstSpinMinNotches = 3;
    m_firstSpinMinTime = 500;
    m_firstSpinMaxTime = 1000;
    m_spinBackMinNotches = 3;
    m_spinBackMaxTime = 500;
    m_backrollElapsed = 0;
    m_backrollLastTime = 0;
    m_backrollDirection = 0;
    m_backrollPhase = 0;
    m_backrollNotches = 0;
    return 1;
}

void CBoostState::ResetBurst(int32_t direction)
{
    m_state = 0;
    m_remainder = 0;
    m_burstNotches = 0;
    m_regrips = 0;
    m_lastTime = m_clock();
    m_lastDirection = direction;
}

void CBoostState::Step(uint32_t time, int16_t delta)
{
    uint32_t elapsed = time - m_lastTime;
    // Zero is read as one, so the division by m_regripCount below always has a nonzero divisor.
    if (m_regripCount == 0) m_regripCount = 1;

    int32_t notches = 0;
    // The remainder carries partial notches between calls: with WHEEL_DELTA at 120, deltas of 60
    // and 60 give 0 notches and then 1, and a delta of -250 gives -2 with -10 kept.
    m_remainder += delta;
    if (m_remainder != 0) {
        notches = m_remainder / WHEEL_DELTA;
        m_remainder -= notches * WHEEL_DELTA;
        m_slots[m_writeSlot] += notches;
    }

    int32_t direction = Sign(delta);
    if (direction != m_lastDirection) {
        // A reversal drops whatever was collected for the other direction.
        ResetBurst(direction);
        // A fresh burst counts as exactly one interval: BURST is set, since the test below is
        // strict, but quick is 0, so this notch gets no boost.
        elapsed = m_notchInterval;
        m_slots[0] = 0;
        m_slots[1] = 0;
    } else if (elapsed > m_regripTime) {
        ResetBurst(direction);
        elapsed = m_notchInterval;
    }

    m_burstNotches = uint16_t(m_burstNotches + (notches < 0 ? -notches : notches));

    if (elapsed > m_notchInterval) {
        m_state &= ~BURST;
    } else {
        if (!(m_state & BURST)) {
            uint16_t regrips = uint16_t(m_regrips + 1);
            // A new burst raises m_regrips, capped at m_regripCount, so the integer factor below
            // is 1 until the cap is reached and 2 after.
            m_regrips = regrips < m_regripCount ? regrips : m_regripCount;
        }
        m_state |= BURST;
    }

    // quick is how far ahead of the interval the notch came. With an interval of 100 ms, 40 ms
    // elapsed, a factor of 2 and 5 burst notches, boost = 2*60/100*5 = 6, added once per notch.
    uint32_t quick = m_notchInterval - (elapsed < m_notchInterval ? elapsed : m_notchInterval);
    double factor = double(m_regrips / m_regripCount + 1);
    int32_t boost = int32_t(factor * quick / 100.0 * m_burstNotches);
    int64_t slot = int64_t(m_slots[m_writeSlot]) + int64_t(boost) * notches;
    // The sum is done in 64 bits and clamped to plus or minus kSlotLimit, so the int32_t slot
    // cannot overflow.
    if (slot > kSlotLimit) slot = kSlotLimit;
    if (slot < -kSlotLimit) slot = -kSlotLimit;
    m_slots[m_writeSlot] = int32_t(slot);

    m_lastTime = time;
    m_lastDirection = direction;
}

int32_t CBoostState::TakeLines(int16_t delta)
{
    if (m_swapPending) {
        m_slots[m_readSlot] = 0;
        int32_t read = m_readSlot;
        m_readSlot = m_writeSlot;
        m_writeSlot = read;
        m_swapPending = 0;
    }
    int32_t lines = m_slots[m_readSlot];
    m_swapPending = 1;
    // Notches count positive for the wheel turned away from the user, which scrolls up.
    if (lines != 0) return -lines;
    // With nothing collected, a nonzero delta still gives one line, opposite in sign to the delta.
    return delta < 0 ? 1 : delta > 0 ? -1 : 0;
}

int CBoostState::ResetBackroll()
{
    m_backrollElapsed = 0;
    m_backrollPhase = 0;
    m_backrollNotches = 0;
    m_backrollResult = 0;
    return 0;
}

int CBoostState::CountBackrollNotch(int16_t delta, int16_t direction)
{
    int notches = delta / WHEEL_DELTA;
    m_backrollNotches = uint16_t(m_backrollNotches + (notches < 0 ? -notches : notches));
    m_backrollDirection = direction;
    m_backrollResult = 0;
    return 0;
}

int CBoostState::DetectBackroll(uint32_t time, int16_t delta, int running)
{
    // A detection reported as 1 turns into 2 on the next call made while running, and
    // DetectBackroll goes on returning 2 until a reset.
    if (running && m_backrollResult == 1) {
        m_backrollResult = 2;
        return 2;
    }
    m_backrollElapsed += time - m_backrollLastTime;
    m_backrollLastTime = time;
    int16_t direction = int16_t(Sign(delta));
    uint32_t spinTime = m_backrollElapsed;
    uint32_t spinNotches = m_backrollNotches;

    // A zero delta cancels any gesture in progress.
    if (direction == 0) return ResetBackroll();

    bool phaseBegins = false;
    if (direction != m_backrollDirection) {
        m_backrollElapsed = 0;
        m_backrollNotches = 0;
        // Each reversal moves the phase on, 0 to 1 to 2 and back to 0, and restarts the time and
        // notch counts.
        m_backrollPhase = int16_t((m_backrollPhase + 1) % 3);
        phaseBegins = true;
    }

    switch (m_backrollPhase) {
    case 1:
        if (phaseBegins) spinTime = 0;
        if (spinTime > m_firstSpinMaxTime) return ResetBackroll();
        return CountBackrollNotch(delta, direction);
    case 2:
        if (phaseBegins) {
            // The first spin ended with this reversal: it must have been long enough, short
            // enough and more than a flick.
            if (spinTime < m_firstSpinMinTime || spinTime > m_firstSpinMaxTime ||
                spinNotches < m_firstSpinMinNotches)
                return ResetBackroll();
            spinTime = 0;
            spinNotches = 0;
        }
        // The spin back counts as a backroll once it has more than m_spinBackMinNotches notches
        // within m_spinBackMaxTime; the notch count is the one recorded before this delta.
        if (spinNotches > m_spinBackMinNotches && spinTime <= m_spinBackMaxTime && !running) {
            m_backrollResult = 1;
            return 1;
        }
        if (spinTime > m_spinBackMaxTime && spinNotches < m_spinBackMinNotches)
            return ResetBackroll();
        return CountBackrollNotch(delta, direction);
    default:
        return CountBackrollNotch(delta, direction);
    }
}
