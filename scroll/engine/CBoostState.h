#pragma once
#include <windows.h>
#include <stdint.h>

#include "scroll/engine/SettingRecords.h"

// Wheel booster and backroll detector. The booster turns each wheel message into a line amount:
// slow notches give one line each, quick ones more the faster and longer the wheel spins, and
// twice that once the wheel has been regripped often enough. The detector recognises a spin of
// half a second to a second followed at once by a quick spin back. Only thread B calls it, in
// the order the hook notifications arrive.
class CBoostState
{
public:
    // The millisecond clock; timeGetTime outside the tests.
    using Clock = DWORD(WINAPI*)();

    explicit CBoostState(Clock clock = nullptr);

    int Load(const WheelBoosterRecord& record);
    // Collects the lines of one wheel message (time in ms, delta) into the write slot.
    void Step(uint32_t time, int16_t delta);
    // Line amount for the scroller; positive scrolls down.
    int32_t TakeLines(int16_t delta);
    // 0 nothing, 1 gesture detected, 2 gesture confirmed while hands-free scrolling runs.
    int DetectBackroll(uint32_t time, int16_t delta, int running);

    uint16_t GetVerticalMin() const { return m_verticalMin; }
    uint16_t GetVerticalMax() const { return m_verticalMax; }
    uint16_t GetHorizontalMin() const { return m_horizontalMin; }
    uint16_t GetHorizontalMax() const { return m_horizontalMax; }

    static const uint32_t BURST = 0x1;
    // The scroller's amounts stay within three digits in either direction.
    static const int32_t kSlotLimit = 999;

private:
    void ResetBurst(int32_t direction);
    int ResetBackroll();
    int CountBackrollNotch(int16_t delta, int16_t direction);

    Clock m_clock;
    uint32_t m_reserved = 0;
    uint16_t m_notchInterval = 100;
    uint16_t m_regripTime = 420;
    uint16_t m_regripCount = 3;
    uint16_t m_verticalMin = 1;
    uint16_t m_verticalMax = 20;
    uint16_t m_horizontalMin = 1;
    uint16_t m_horizontalMax = 20;
    uint16_t m_reservedLimits[4] = {4, 24, 4, 24};
    uint32_t m_state = 0;
    uint32_t m_lastTime = 0;
    int32_t m_remainder = 0;
    uint16_t m_burstNotches = 0;
    uint16_t m_regrips = 0;
    int32_t m_lastDirection = 0;
    int32_t m_slots[2] = {0, 0};
    int32_t m_writeSlot = 0;
    int32_t m_readSlot = 1;
    int32_t m_swapPending = 0;

    uint32_t m_backrollElapsed = 0;
    uint32_t m_backrollLastTime = 0;
    int16_t m_backrollDirection = 0;
    int16_t m_backrollPhase = 0; // 0 idle, 1 first spin, 2 spin back
    uint16_t m_backrollNotches = 0;

    uint16_t m_firstSpinMinNotches = 3;
    uint16_t m_firstSpinMinTime = 500;
    uint16_t m_firstSpinMaxTime = 1000;
    uint16_t m_spinBackMinNotches = 3; // detected above this
    uint16_t m_spinBackMaxTime = 500;
    int32_t m_backrollResult = 0;
};
