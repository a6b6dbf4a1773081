// The scroll plug-in's features end to end: the real host and plug-in, the
// keyboard focus on a plain window of one probe process, the cursor over a
// target of another, real input. Booster, hands-free scrolling, the backroll
// gesture, the boomerang and the stop are checked by what the target, the
// desktop and the profile show.
#include "tests/e2e/E2eFixture.h"

#include "hook/HookStateBlock.h"
#include "library/files/VoFile.h"
#include "scroll/engine/CProfileRegistry.h"
#include "tests/harness/ProfileSums.h"

#include <string>
#include <vector>

using namespace e2e;

namespace {

const int kNotch = WHEEL_DELTA;

// The Shift bit of the hook block's modifier bits: a hooked process sets it
// right after it posted the notification of a Shift key going down. The
// test clears it before each press, so that a set bit means this press.
bool ShiftSeen(bool clear = false)
{
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, VO_HOOK_MAPPING_NAME);
    if (!mapping) return false;
    bool seen = false;
    if (HookStateBlock* b = (HookStateBlock*)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
        volatile uint32_t* bits = &b->modifierBits;
        if (clear) *bits &= ~1u;
        seen = (*bits & 1) != 0;
        UnmapViewOfFile(b);
    }
    CloseHandle(mapping);
    return seen;
}

// Several notches in one input batch: the target takes them back to back.
void WheelBurst(int notches, int delta)
{
    std::vector<INPUT> in(notches);
    for (INPUT& i : in) {
        i = INPUT{};
        i.type = INPUT_MOUSE;
        i.mi.dwFlags = MOUSEEVENTF_WHEEL;
        i.mi.mouseData = (DWORD)delta;
    }
    SendInput((UINT)in.size(), in.data(), sizeof(INPUT));
}

// Input is paced by the clock: the booster and the backroll judge by time.
void PaceUntil(DWORD tick)
{
    WaitUntil([tick] { return (LONG)(GetTickCount() - tick) >= 0; }, 5000);
}

class FeatureE2e : public E2eFixture
{
protected:
    void Arrange(uint32_t target)
    {
        ASSERT_TRUE(StartProbes());
        ASSERT_TRUE(StartHost());
        ASSERT_TRUE(Focus().Focus(kFocus));
        ASSERT_TRUE(PointAt(Targets().Window(target))) << "the engine did not take the target";
    }

    int Position() { return Targets().Position(kScrolled); }

    // The position once it has not changed for `quietMs`; -1 when it never
    // came to rest within the bound.
    int Settled(DWORD quietMs = 500, DWORD timeoutMs = 20000)
    {
        int last = Position();
        DWORD since = GetTickCount();
        const bool rested = WaitUntil(
            [&] {
                const int now = Position();
                if (now != last) {
                    last = now;
                    since = GetTickCount();
                }
                return GetTickCount() - since >= quietMs;
            },
            timeoutMs);
        return rested ? last : -1;
    }

    // Times (ms) at which the position took its next `count` changes, each
    // with the change; empty entries when they did not come within the bound.
    struct Step
    {
        DWORD at;
        int by;
    };
    std::vector<Step> NextSteps(int count, DWORD timeoutMs = 15000)
    {
        std::vector<Step> steps;
        int last = Position();
        const DWORD start = GetTickCount();
        WaitUntil(
            [&] {
                const int now = Position();
                if (now != last) {
                    steps.push_back({GetTickCount() - start, now - last});
                    last = now;
                }
                return (int)steps.size() >= count;
            },
            timeoutMs);
        return steps;
    }

    // Shift held while one notch turns: the hands-free start trigger (and
    // the pause, until Shift is let go).
    void StartHandsFree(int delta)
    {
        ShiftSeen(true);
        Key(VK_SHIFT, true);
        ASSERT_TRUE(WaitUntil([] { return ShiftSeen(); })) << "the hooks did not see Shift";
        const uint32_t mark = Targets().Mark();
        TurnWheel(delta);
        // Held as a hand holds it: the notch reaches the scroller through the
        // engine's event thread, the key directly, and a key let go at once
        // would overtake it.
        EXPECT_TRUE(Targets().WaitForEvent(mark, kScrolled, Targets().Carrier()))
            << "the hooks did not take the notch";
        PaceUntil(GetTickCount() + 400);
        Key(VK_SHIFT, false);
    }

    // True when the position did not change for `ms` after it came to rest.
    bool Stays(DWORD ms)
    {
        const int rest = Settled(700);
        if (rest < 0) return false;
        return !WaitUntil([&] { return Position() != rest; }, ms);
    }

    // The backroll gesture over the target; then the next position changes
    // that come without any input.
    std::vector<Step> Backroll()
    {
        // An upward notch, then a rest: the gesture's first spin begins with
        // a change of direction.
        TurnWheel(kNotch);
        if (Settled(1200) < 0) {
            ADD_FAILURE() << "the target did not come to rest";
            return {};
        }
        // Down for 750 ms, then at once five notches back up within 320 ms.
        const DWORD t0 = GetTickCount();
        for (int i = 0; i < 6; ++i) {
            PaceUntil(t0 + 150 * i);
            TurnWheel(-kNotch);
        }
        for (int i = 0; i < 5; ++i) {
            PaceUntil(t0 + 900 + 80 * i);
            TurnWheel(kNotch);
        }
        // The wheel's own lines come to rest within a few ticks; hands-free
        // steps go on by themselves.
        PaceUntil(GetTickCount() + 600);
        return NextSteps(3, 4000);
    }
};

// The popup of the host's process: class "VoPopwndClass".
HWND PopupOf(DWORD processId)
{
    for (HWND w = FindWindowA("VoPopwndClass", nullptr); w;
         w = FindWindowExA(nullptr, w, "VoPopwndClass", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == processId) return w;
    }
    return nullptr;
}

} // namespace

TEST_F(FeatureE2e, BoosterAddsLinesForFastNotches)
{
    // One line per notch without the boost, up to 20 per wheel event.
    EditDefaultEntry([](EntrySettings& s) {
        Booster(s).verticalMin = 1;
        Booster(s).verticalMax = 20;
    });
    ASSERT_NO_FATAL_FAILURE(Arrange(kScrolled));
    // The first lines for a new target only test how its bar follows.
    TurnWheel(-kNotch);
    const int start = Settled();
    ASSERT_GE(start, 0);

    // Slow: a pause above the regrip time before each notch.
    // The booster times a notch when the target's process takes it, so the
    // pause counts from the moment the last one was seen to scroll: a busy
    // machine that delays a notch cannot bring two of them together.
    for (int i = 0; i < 4; ++i) {
        const int before = Position();
        TurnWheel(-kNotch);
        ASSERT_TRUE(WaitUntil([&] { return Position() != before; }));
        PaceUntil(GetTickCount() + 700);
    }
    const int afterSlow = Settled();
    const int slow = afterSlow - start;
    EXPECT_EQ(4, slow) << "one line for each slow notch";

    // Fast: four notches back to back.
    PaceUntil(GetTickCount() + 700);
    WheelBurst(4, -kNotch);
    const int afterFast = Settled();
    ASSERT_GE(afterFast, 0);
    const int fast = afterFast - afterSlow;
    EXPECT_GE(fast, slow + 3) << "slow " << slow << ", fast " << fast;
    EXPECT_TRUE(StopHost());
}

TEST_F(FeatureE2e, HandsFreeStepsAboutEvery300MsUntilAClickOrEscape)
{
    ASSERT_NO_FATAL_FAILURE(Arrange(kScrolled));
    TurnWheel(-kNotch); // the probe of the new target's bar
    ASSERT_GE(Settled(), 0);

    const struct
    {
        const char* name;
        void (*stop)();
    } stoppers[] = {
        {"a click", [] { Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }},
        {"Escape",
         [] {
             Key(VK_ESCAPE, true);
             Key(VK_ESCAPE, false);
         }},
    };
    for (const auto& s : stoppers) {
        SCOPED_TRACE(s.name);
        ASSERT_NO_FATAL_FAILURE(StartHandsFree(-kNotch));
        // Steps of one line downwards at the start interval, 300 ms.
        const std::vector<Step> steps = NextSteps(5);
        ASSERT_EQ(5u, steps.size()) << "hands-free scrolling did not run";
        DWORD total = 0;
        for (size_t i = 1; i < steps.size(); ++i) {
            EXPECT_EQ(1, steps[i].by) << i;
            total += steps[i].at - steps[i - 1].at;
        }
        const DWORD mean = total / (DWORD)(steps.size() - 1);
        EXPECT_GE(mean, 200u);
        EXPECT_LE(mean, 500u);

        s.stop();
        EXPECT_TRUE(Stays(1500)) << "still scrolling after " << s.name;
    }
    EXPECT_TRUE(StopHost());
}

TEST_F(FeatureE2e, BackrollGestureStartsHandsFreeWhenItsSwitchIsInUse)
{
    EditDefaultEntry(
        [](EntrySettings& s) { HandsFree(s).options &= ~HandsFreeOption::NO_BACKROLL; });
    ASSERT_NO_FATAL_FAILURE(Arrange(kScrolled));
    const std::vector<Step> steps = Backroll();
    ASSERT_EQ(3u, steps.size()) << "hands-free scrolling did not start";
    for (const Step& s : steps)
        EXPECT_LT(s.by, 0) << "upwards, the direction of the spin back";
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    EXPECT_TRUE(Stays(1000));
    EXPECT_TRUE(StopHost());
}

TEST_F(FeatureE2e, BackrollGestureDoesNothingWithTheDefaultRecord)
{
    ASSERT_NO_FATAL_FAILURE(Arrange(kScrolled));
    EXPECT_TRUE(Backroll().empty()) << "the gesture started hands-free scrolling";
    EXPECT_TRUE(StopHost());
}

TEST_F(FeatureE2e, BoomerangShowsBelowTheCursorTranslucentAndHidesAfterItsTime)
{
    ASSERT_NO_FATAL_FAILURE(Arrange(kScrolled));
    HWND popup = PopupOf(HostProcessId());
    ASSERT_NE(nullptr, popup);
    HWND front = GetForegroundWindow();
    ASSERT_EQ(Focus().Window(kFocus), front);
    POINT cursor = {};
    GetCursorPos(&cursor);

    // Finding the target shows the popup too; its time must have run out, or
    // the notch below would be measured against that earlier showing.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(popup); }, 20000));
    TurnWheel(-kNotch);
    const DWORD notch = GetTickCount();
    RECT r = {};
    ASSERT_TRUE(WaitUntil([&] {
        GetWindowRect(popup, &r);
        return IsWindowVisible(popup) && r.left == cursor.x && r.top == cursor.y + 32;
    })) << "at "
        << r.left << "," << r.top << " for the cursor at " << cursor.x << "," << cursor.y;
    RECT client = {};
    GetClientRect(popup, &client);
    EXPECT_EQ(85, client.right);
    EXPECT_EQ(85, client.bottom);

    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(popup, nullptr, &alpha, &flags));
    EXPECT_TRUE(flags & LWA_ALPHA);
    EXPECT_EQ(191, alpha) << "opacity 75 %";

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(popup, region));
    const struct
    {
        int x, y;
        bool inside;
    } points[] = {{13, 13, true},  {80, 13, true},  {13, 80, true},
                  {30, 30, false}, {60, 60, false}, {80, 80, false}};
    for (const auto& p : points)
        EXPECT_EQ(p.inside, PtInRegion(region, p.x, p.y) != 0) << p.x << "," << p.y;
    DeleteObject(region);
    EXPECT_EQ(front, GetForegroundWindow());

    // Display time 3000 ms and fade-out 500 ms after the last count.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(popup); }, 20000));
    const DWORD shown = GetTickCount() - notch;
    EXPECT_GE(shown, 3000u);
    EXPECT_LE(shown, 9000u);
    EXPECT_EQ(front, GetForegroundWindow()) << "the popup took the foreground";
    EXPECT_TRUE(StopHost());
}

TEST_F(FeatureE2e, StopRemovesTheHooksKeepsTheProfilesSumAndARestartIsQuiet)
{
    ASSERT_NO_FATAL_FAILURE(Arrange(kScrolled));
    HWND target = Targets().Window(kScrolled);
    uint32_t mark = Targets().Mark();
    int before = Position();
    TurnWheel(-kNotch);
    ASSERT_TRUE(WaitUntil([&] { return Position() != before; }));
    EXPECT_TRUE(Targets().Events(mark, kScrolled, WM_MOUSEWHEEL).empty())
        << "the engine swallows the wheel over a target";

    ASSERT_TRUE(StopHost());
    EXPECT_NE(0u, harness::StoredProfileSum());
    EXPECT_EQ(harness::ProfileFileSum(ProfilePath()), harness::StoredProfileSum())
        << "the profile as saved, with its sum kept";

    // Nothing hooks the wheel any more: the target takes it itself.
    MoveCursor(CentreOf(target).x, CentreOf(target).y);
    mark = Targets().Mark();
    before = Position();
    TurnWheel(-kNotch);
    EXPECT_TRUE(Targets().WaitForEvent(mark, kScrolled, WM_MOUSEWHEEL));
    EXPECT_TRUE(WaitUntil([&] { return Position() == before + 1; }));
    EXPECT_TRUE(Targets().Events(mark, kScrolled, WM_VSCROLL).empty());

    // The next start finds the profile and its sum agreeing: no notice.
    ASSERT_TRUE(StartHost());
    EXPECT_FALSE(CheckNoBoxOrCrash());
    EXPECT_TRUE(StopHost());
    EXPECT_EQ(harness::ProfileFileSum(ProfilePath()), harness::StoredProfileSum());
}
