#include <gtest/gtest.h>

#include "scroll/engine/CBoostState.h"
#include "scroll/engine/SettingDefaults.h"

#include <vector>

namespace {

DWORD g_now;
DWORD WINAPI TestClock()
{
    return g_now;
}

WheelBoosterRecord Record(uint16_t notchInterval, uint16_t regripTime, uint16_t regripCount)
{
    WheelBoosterRecord r = {};
    WriteWheelBoosterDefaults(&r);
    r.notchInterval = notchInterval;
    r.regripTime = regripTime;
    r.regripCount = regripCount;
    return r;
}

// One wheel message as thread B sees it: the timing step, then (unless take is false) the
// line amount of the same message.
struct Wheel
{
    uint32_t time;
    int16_t delta;
    int32_t lines; // expected TakeLines result
    bool take;
};

class BoostTest : public ::testing::Test
{
protected:
    CBoostState boost{TestClock};

    void SetUp() override
    {
        g_now = 5000;
        boost = CBoostState(TestClock);
        boost.Load(Record(110, 420, 3));
    }

    std::vector<int32_t> Run(const std::vector<Wheel>& wheels)
    {
        std::vector<int32_t> got;
        for (const Wheel& w : wheels) {
            boost.Step(w.time, w.delta);
            if (w.take) got.push_back(boost.TakeLines(w.delta));
        }
        return got;
    }

    static std::vector<int32_t> Expected(const std::vector<Wheel>& wheels)
    {
        std::vector<int32_t> want;
        for (const Wheel& w : wheels)
            if (w.take) want.push_back(w.lines);
        return want;
    }
};

} // namespace

TEST_F(BoostTest, NotchSequencesGiveTheirLines)
{
    struct Case
    {
        const char* name;
        std::vector<Wheel> wheels;
    } cases[] = {
        // Notches 30 ms apart: 1 + trunc(0.8 x burst notches) lines each after the first.
        {"30 ms apart",
         {{1000, 120, -1, true},
          {1030, 120, -2, true},
          {1060, 120, -3, true},
          {1090, 120, -4, true}}},
        // A pause above the regrip time starts counting anew; no boost for that notch.
        {"500 ms apart",
         {{1000, 120, -1, true},
          {1500, 120, -1, true},
          {2000, 120, -1, true},
          {2500, 120, -1, true},
          {2530, 120, -2, true}}},
        // Gaps between the notch interval and the regrip time end a burst without a reset;
        // the third burst reaches the regrip count and doubles the boost (2 x 0.8 x 6 = 9.6).
        {"regrips double the boost",
         {{1000, 120, -1, true},
          {1030, 120, -2, true},
          {1230, 120, -1, true},
          {1260, 120, -4, true},
          {1460, 120, -1, true},
          {1490, 120, -10, true}}},
        // Downwards the same amounts scroll the other way.
        {"downwards",
         {{1000, 120, -1, true},
          {1100, -120, 1, true},
          {1130, -120, 2, true},
          {1160, -120, 3, true}}},
        // Half notches: the first collects nothing and still moves one line, the second
        // completes the notch.
        {"half notches", {{1000, 120, -1, true}, {1030, 60, -1, true}, {1060, 60, -2, true}}},
        // One message of three notches right after a reversal: no boost, three lines.
        {"several notches in one message",
         {{1000, 120, -1, true}, {1500, 360, -3, true}, {1530, 120, -4, true}}},
        // A reversal drops what was collected but not yet taken and moves one line.
        {"reversal clears the slots",
         {{1000, 120, -1, true},
          {1030, 120, 0, false},
          {1060, -120, 1, true},
          {1090, -120, 2, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(Expected(c.wheels), Run(c.wheels));
    }
}

TEST_F(BoostTest, ZeroDeltaWithNoLinesMovesNothing)
{
    boost.Step(900, -120);
    EXPECT_EQ(1, boost.TakeLines(-120));
    boost.Step(1000, 0);
    EXPECT_EQ(0, boost.TakeLines(0));
}

TEST_F(BoostTest, LinesOfOneMessageStayWithin999BothWays)
{
    // 273 notches per message at the same instant, with a regrip count of 1 (factor 2 at once).
    boost.Load(Record(200, 999, 1));
    struct Wheel wheels[] = {
        {1000, 32760, -1, true}, {1000, 32760, -999, true}, {1000, 32760, -999, true},
        {2000, -32760, 1, true}, {2000, -32760, 999, true}, {2000, -32760, 999, true},
    };
    for (const Wheel& w : wheels) {
        SCOPED_TRACE(w.delta);
        boost.Step(w.time, w.delta);
        EXPECT_EQ(w.lines, boost.TakeLines(w.delta));
    }
}

TEST_F(BoostTest, LoadTakesTheTimingFromTheRecord)
{
    // A notch interval of 200 and a 30 ms gap: 1 + trunc(1.7 x 2) = 4 lines.
    boost.Load(Record(200, 420, 3));
    std::vector<Wheel> wheels = {{1000, 120, -1, true}, {1030, 120, -4, true}};
    EXPECT_EQ(Expected(wheels), Run(wheels));
    WheelBoosterRecord r = Record(200, 420, 3);
    r.verticalMin = 2;
    r.verticalMax = 17;
    r.horizontalMin = 4;
    r.horizontalMax = 19;
    boost.Load(r);
    EXPECT_EQ(2, boost.GetVerticalMin());
    EXPECT_EQ(17, boost.GetVerticalMax());
    EXPECT_EQ(4, boost.GetHorizontalMin());
    EXPECT_EQ(19, boost.GetHorizontalMax());
}

TEST_F(BoostTest, ZeroRegripCountCountsAsOne)
{
    // Taken as a count of 1: the boost is doubled from the first burst on.
    boost.Load(Record(110, 420, 0));
    std::vector<Wheel> wheels = {
        {1000, 120, -1, true}, {1030, 120, -4, true}, {1230, 120, -1, true}, {1260, 120, -7, true}};
    EXPECT_EQ(Expected(wheels), Run(wheels));
}

namespace {

struct Roll
{
    uint32_t time;
    int16_t delta;
    int running;
    int result;
};

std::vector<Roll> Notches(uint32_t from, uint32_t step, int count, int16_t delta, int result = 0)
{
    std::vector<Roll> rolls;
    for (int i = 0; i < count; ++i)
        rolls.push_back({from + step * i, delta, 0, result});
    return rolls;
}

std::vector<Roll> operator+(std::vector<Roll> a, const std::vector<Roll>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(BoostTest, BackrollPhases)
{
    struct Case
    {
        const char* name;
        std::vector<Roll> rolls;
    } cases[] = {
        {"detected at the fifth notch back, confirmed while running",
         Notches(1000, 200, 4, -120) + Notches(1700, 100, 4, 120) +
             std::vector<Roll>{{2100, 120, 0, 1}, {2150, 120, 1, 2}}},
        {"first spin of exactly 1000 ms and 3 notches qualifies",
         Notches(1000, 300, 3, -120) + Notches(2000, 100, 4, 120) +
             std::vector<Roll>{{2400, 120, 0, 1}}},
        {"first spin shorter than 500 ms",
         Notches(1000, 100, 4, -120) + Notches(1400, 100, 8, 120)},
        {"first spin longer than 1000 ms",
         Notches(1000, 400, 3, -120) + Notches(2100, 100, 1, -120) + Notches(2200, 100, 8, 120)},
        {"first spin of two notches", Notches(1000, 600, 2, -120) + Notches(1700, 50, 8, 120)},
        {"spin back slower than 500 ms", Notches(1000, 200, 4, -120) + Notches(1700, 200, 8, 120)},
        {"hands-free already running", Notches(1000, 200, 4, -120) + Notches(1700, 100, 4, 120) +
                                           std::vector<Roll>{{2100, 120, 1, 0}, {2150, 120, 1, 0}}},
        {"a zero delta resets", Notches(1000, 200, 4, -120) + Notches(1700, 100, 2, 120) +
                                    std::vector<Roll>{{1900, 0, 0, 0}} + Notches(1950, 50, 8, 120)},
        {"reversal during the spin back starts over",
         Notches(1000, 200, 4, -120) + Notches(1700, 100, 3, 120) + Notches(2000, 100, 8, -120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int step = 0;
        for (const Roll& r : c.rolls) {
            SCOPED_TRACE(step++);
            EXPECT_EQ(r.result, boost.DetectBackroll(r.time, r.delta, r.running));
        }
    }
}

TEST_F(BoostTest, LoadClearsTheBackrollPhase)
{
    for (const Roll& r : Notches(1000, 200, 4, -120))
        boost.DetectBackroll(r.time, r.delta, 0);
    boost.Load(Record(110, 420, 3));
    // The reversal now begins a first spin instead of the spin back.
    for (const Roll& r : Notches(1700, 50, 8, 120))
        EXPECT_EQ(0, boost.DetectBackroll(r.time, r.delta, 0));
}
