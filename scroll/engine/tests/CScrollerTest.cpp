/*
 * Tests CScroller through FakePort, an IScrollerPort that records every sender call, post and
 * scroll-watch setting, and plays a target whose bars follow position scrolling or not. Control
 * input reaches the scroller through Dispatch with the registered control message, with the code
 * in the high word of wParam. Posts the scroller makes are collected, and DeliverPosts feeds the
 * chosen ones back to emulate the round trip through its own thread. A typical test sets a style,
 * recomputes the switch states with a key, hands over a target, feeds wheel amounts and calls
 * Tick. It then checks the recorded calls and the snapshot. The clock and the watch counts let a
 * test make hands-free steps fall due and lower the in-flight count.
 */
#include "scroll/engine/CScroller.h"
#include "scroll/engine/EngineCodes.h"
#include "scroll/engine/ScrollerCodes.h"
#include "library/threads/VoThreadMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each value names the port method that a recorded Call went through.
enum Op
{
    OP_POSITION,
    OP_LINE,
    OP_MESSAGE,
    OP_WHEEL
};

struct Call
{
    Op op;
    int axis;
    int amount; // MessageScroll: the amount of the sender's own axis
    uint32_t style;
};

// A post with thread 0 is one that DeliverPosts may hand back to the scroller. Probe failures go
// to thread kThreadB.
struct Posted
{
    uint32_t thread;
    WPARAM wParam;
    LPARAM lParam;
};

// Holds the arguments of one SetScrollWatch call, less the first.
struct WatchCall
{
    HWND vertical, horizontal, move1, move2;
    int value, flags;
};

// Records every send, post and watch of the scroller and plays a target
// whose bars follow position scrolling or not, with a settable clock and
// scroll-watch counts.
class FakePort : public IScrollerPort
{
public:
    // This is the fake clock. Hands-free tests advance it to make steps fall due.
    DWORD now = 100000;
    // The tests put the number of processed messages in the high word, as with MAKELONG(0, n).
    uint32_t watchCounts = 0; // handed out once, then 0
    bool followsPosition = true;
    int position[2] = {50, 50};
    // The range 0..109 with page 10 makes the last position 100. nPos is ignored, because
    // GetPosition replaces it with position[axis].
    SCROLLINFO info = {sizeof(SCROLLINFO), SIF_ALL, 0, 109, 10, 0, 0};
    bool readable = true;
    int sentPerCall = -1; // -1: the real senders' counts
    // This handle is never used as a window; the tests only compare it.
    HWND top = reinterpret_cast<HWND>(0x7000);
    int foreground = 1;
    std::vector<Call> calls;
    std::vector<Posted> posts;
    std::vector<WatchCall> watches;
    int binds = 0;
    int topLookups = 0;
    std::vector<HWND> bindTops;

    DWORD Now() override { return now; }
    uint32_t GetScrollWatch() override
    {
        uint32_t c = watchCounts;
        watchCounts = 0;
        return c;
    }
    void SetScrollWatch(int, HWND v, HWND h, HWND m1, HWND m2, int value, int flags) override
    {
        watches.push_back({v, h, m1, m2, value, flags});
    }
    int PostToThread(uint32_t thread, UINT, WPARAM wParam, LPARAM lParam) override
    {
        posts.push_back({thread, wParam, lParam});
        return 1;
    }
    // The comma operator counts every lookup and then returns the current top, so a changed top
    // shows up if a second lookup happens.
    HWND GetProcessTopWindow(HWND) override { return ++topLookups, top; }
    int IsForeground(HWND) override { return foreground; }
    POINT GetCursor() override { return POINT{10, 20}; }
    // Each bind's top window is kept, so tests can check which top each axis was bound with.
    int Bind(int, HWND boundTop, HWND, HWND, int) override
    {
        bindTops.push_back(boundTop);
        return ++binds, 1;
    }
    int GetPosition(int axis, SCROLLINFO* out) override
    {
        // readable false stands for a bar that cannot be read, which the port reports as -1.
        if (!readable) return -1;
        if (out) {
            *out = info;
            out->nPos = position[axis];
        }
        return position[axis];
    }
    int PositionScroll(int axis, int amount, uint32_t style) override
    {
        calls.push_back({OP_POSITION, axis, amount, style});
        // With the default info the last position is 109 - 10 + 1 = 100. A step from 98 by 5 then
        // stops at 100.
        int last = info.nMax - static_cast<int>(info.nPage) + 1;
        int p = position[axis] + amount;
        p = p < info.nMin ? info.nMin : (p > last ? last : p);
        // When there is no room to move it reports 0 messages sent, and leaves the position
        // unchanged whether or not the target follows.
        if (p == position[axis]) return 0;
        // With followsPosition false the call still reports messages sent but the bar stays put,
        // like a target that ignores SB_THUMBPOSITION.
        if (followsPosition) position[axis] = p;
        return sentPerCall >= 0 ? sentPerCall : 2;
    }
    int LineScroll(int axis, int amount, uint32_t style) override
    {
        calls.push_back({OP_LINE, axis, amount, style});
        // By default this reports one message per line plus the end message.
        return sentPerCall >= 0 ? sentPerCall : (amount < 0 ? -amount : amount) + 1;
    }
    int MessageScroll(int axis, int v, int h, uint32_t style) override
    {
        calls.push_back({OP_MESSAGE, axis, axis ? h : v, style});
        // Each sender is bound to one axis, so the amount for the other axis must arrive as 0.
        EXPECT_EQ(0, axis ? v : h) << "a sender got the other axis's amount";
        int n = axis ? h : v;
        return sentPerCall >= 0 ? sentPerCall : (n < 0 ? -n : n) + 1;
    }
    int WheelScroll(int axis, int amount, POINT, uint32_t style) override
    {
        calls.push_back({OP_WHEEL, axis, amount, style});
        // By default this reports one message per notch with no end message.
        return sentPerCall >= 0 ? sentPerCall : (amount < 0 ? -amount : amount);
    }
};

// Dispatch acts only on this registered message. One test dispatches WM_USER to show that other
// messages are ignored.
const UINT kControl = RegisterWindowMessageA(VO_CONTROL_MESSAGE_NAME);
const uint32_t kThreadB = 4242;

class ScrollerTest : public ::testing::Test
{
protected:
    FakePort port;
    // port is declared before scroller, so it is constructed first and outlives it.
    CScroller scroller{&port};
    ScrollTarget target = {};

    void SetUp() override
    {
        scroller.SetThreads(1111, kThreadB);
        target.window = reinterpret_cast<HWND>(0x100);
        target.verticalReceiver = target.window;
        target.horizontalReceiver = target.window;
        // The same window receives both axes, and both axis flags let the scroller drive either
        // bar.
        target.flags = TARGET_VERTICAL | TARGET_HORIZONTAL;
    }

    void Send(WORD code, WORD low, LPARAM lParam)
    {
        scroller.Dispatch(kControl, MAKEWPARAM(low, code), lParam);
    }
    // Hands a target over as the finder does: mailbox, then the posted number.
    void Target(const ScrollTarget* t)
    {
        scroller.PostTarget(t);
        DeliverPosts(SCM_SET_TARGET);
    }
    // Delivers the scroller's posts to itself with the given code.
    void DeliverPosts(WORD code)
    {
        // The posts are swapped out first, so posts the scroller makes while handling a delivered
        // one wait for a later call. Posts with other codes or threads are put back.
        std::vector<Posted> posts;
        posts.swap(port.posts);
        for (const Posted& p : posts)
            if (HIWORD(p.wParam) == code && p.thread == 0)
                scroller.Dispatch(kControl, p.wParam, p.lParam);
            else
                port.posts.push_back(p);
    }
    // Recomputes the switch states with the built-in assignments (slot 7
    // "always": vertical wheel scrolling) by a key nothing is bound to.
    void Arm() { Send(SCM_KEY, 0, 'Q'); }
    // Only RCM_PROBE_FAILED posts to kThreadB are counted, since the scroller posts other codes to
    // itself as well.
    int ProbeFailedPosts()
    {
        int n = 0;
        for (const Posted& p : port.posts)
            if (p.thread == kThreadB && HIWORD(p.wParam) == RCM_PROBE_FAILED) ++n;
        return n;
    }
};

TEST_F(ScrollerTest, ControlMessageCodesSetTheirValues)
{
    struct Case
    {
        WORD code, low;
        LPARAM lParam;
    };
    const Case cases[] = {
        {SCM_LINES, 5, MAKELONG(7, 12)}, // any nonzero low word: horizontal
        {SCM_LINES, 0, MAKELONG(1, 8)},  // vertical
        {SCM_HF_START, 5, 450},          // only 1 is horizontal
        {SCM_HF_START, 1, 600},
        {SCM_HF_SLOWEST, 1, 9000},
        {SCM_HF_FASTEST, 0, 20},
        {SCM_HF_FACTOR, 1, 0}, // below 2 counts as 2
        {SCM_HF_FACTOR, 0, 3},
        {SCM_HF_MAXSTEP, 0, 12},
        {SCM_HF_OPTIONS, 0, 0x5},
        {SCM_HIT_FLAGS, 0, 0x30},
        {SCM_STYLE, 0, 0x412}, // by value, never read through
        {0x7FFF, 0, 99},       // unknown code: ignored
    };
    for (const Case& c : cases)
        Send(c.code, c.low, c.lParam);
    // WM_USER is not the control message, so the style stays 0x412.
    scroller.Dispatch(WM_USER, MAKEWPARAM(0, SCM_STYLE), 0x40); // not the control message

    CScroller::Snapshot s = scroller.GetSnapshot();
    EXPECT_EQ(1, s.multiplier[0]);
    EXPECT_EQ(8, s.cap[0]);
    EXPECT_EQ(7, s.multiplier[1]);
    EXPECT_EQ(12, s.cap[1]);
    EXPECT_EQ(450, s.startInterval[0]);
    EXPECT_EQ(600, s.startInterval[1]);
    EXPECT_EQ(9000, s.slowest[1]);
    EXPECT_EQ(20, s.fastest[0]);
    EXPECT_EQ(2, s.factor[1]);
    EXPECT_EQ(3, s.factor[0]);
    EXPECT_EQ(12, s.maxStep[0]);
    EXPECT_EQ(0x5u, s.options);
    EXPECT_EQ(0x30u, s.hitFlags);
    EXPECT_EQ(0x412u, s.style);
}

TEST_F(ScrollerTest, PostingOperationsPutTheCodeInTheHighWord)
{
    // The two calls become two posts, vertical with low word 0 and horizontal with low word 1.
    // Each carries its multiplier and cap packed into lParam.
    scroller.PostLines(1, 8, 2, 9);
    scroller.PostFactor(1, 6);
    scroller.PostSwitch(8, 7);
    scroller.PostWheel(-3);
    ASSERT_EQ(5u, port.posts.size());
    EXPECT_EQ(MAKEWPARAM(0, SCM_LINES), port.posts[0].wParam);
    EXPECT_EQ(MAKELONG(1, 8), port.posts[0].lParam);
    EXPECT_EQ(MAKEWPARAM(1, SCM_LINES), port.posts[1].wParam);
    EXPECT_EQ(MAKELONG(2, 9), port.posts[1].lParam);
    EXPECT_EQ(MAKEWPARAM(1, SCM_HF_FACTOR), port.posts[2].wParam);
    EXPECT_EQ(MAKELONG(8, 7), port.posts[3].lParam);
    // The wheel amount travels in lParam and must come back negative once read as a signed 32-bit
    // value.
    EXPECT_EQ(-3, static_cast<int32_t>(port.posts[4].lParam));
}

TEST_F(ScrollerTest, TargetArrivesOnlyThroughTheNewestHandOver)
{
    ScrollTarget first = target;
    scroller.PostTarget(&first);
    // Each hand-over posts a new value in lParam. Only the value from the newest hand-over is
    // accepted.
    const LPARAM stale = port.posts.back().lParam;
    ScrollTarget second = target;
    second.window = reinterpret_cast<HWND>(0x200);
    scroller.PostTarget(&second);
    const LPARAM fresh = port.posts.back().lParam;
    first.window = reinterpret_cast<HWND>(0x999); // the finder's record changes afterwards

    // The raw address of a record is not a valid hand-over value, so it is rejected.
    Send(SCM_SET_TARGET, 0, reinterpret_cast<LPARAM>(&first)); // a pointer is never read
    EXPECT_EQ(nullptr, scroller.GetSnapshot().target);
    Send(SCM_SET_TARGET, 0, stale);
    EXPECT_EQ(nullptr, scroller.GetSnapshot().target);
    Send(SCM_SET_TARGET, 0, fresh);
    EXPECT_EQ(second.window, scroller.GetSnapshot().target);
    Send(SCM_SET_TARGET, 0, 0); // the plain "no target" post
    EXPECT_EQ(nullptr, scroller.GetSnapshot().target);
    // A hand-over of nullptr clears the target just as the plain 0 post does.
    Target(&second);
    Target(nullptr);
    EXPECT_EQ(nullptr, scroller.GetSnapshot().target);
}

TEST_F(ScrollerTest, SwitchSlotsChooseTheWheelAxis)
{
    struct Case
    {
        bool control; // Control held: slot 8
        int32_t amount;
        int32_t vertical, horizontal;
    };
    const Case cases[] = {
        {false, 2, 6, 0},    // multiplier 3
        {false, -9, -20, 0}, // capped at 20
        {true, 2, 0, 10},    // horizontal only, multiplier 5
        {true, -1, 0, -5},
    };
    // Before any key has recomputed the switch states, a wheel turn adds nothing to pending.
    Send(SCM_WHEEL, 0, 1);
    EXPECT_EQ(0, scroller.GetSnapshot().pending[0])
        << "no switch state before the first recomputation";
    for (const Case& c : cases) {
        // Any key event recomputes the states. With Control held, slot 8 routes the wheel to the
        // horizontal axis.
        Send(SCM_KEY, c.control ? 1 : 0, VK_CONTROL);
        Send(SCM_WHEEL, 0, c.amount);
        CScroller::Snapshot s = scroller.GetSnapshot();
        EXPECT_EQ(c.vertical, s.pending[0]) << c.amount << " control " << c.control;
        EXPECT_EQ(c.horizontal, s.pending[1]) << c.amount << " control " << c.control;
        // The tick drops the pending lines, so each case starts from 0.
        scroller.Tick(); // no target: drops them
    }
    // Slot 11 and trigger 11 do not exist.
    Send(SCM_SWITCH, 0, MAKELONG(TRIGGER_UNUSED, 11));
    Send(SCM_SWITCH, 0, MAKELONG(11, SLOT_VERTICAL));
    Send(SCM_KEY, 0, VK_CONTROL);
    Send(SCM_WHEEL, 0, 1);
    // Both invalid switch posts were ignored, so after Control is released the built-in vertical
    // multiplier 3 applies to one notch.
    EXPECT_EQ(3, scroller.GetSnapshot().pending[0]);
}

TEST_F(ScrollerTest, MultiplierAndCapBoundTheLines)
{
    // The pair arrives as a profile has it, and a profile can be edited by hand: a turn gives
    // 1 to 20 lines, the multiplier at most the cap, on either axis.
    struct Case
    {
        uint16_t multiplier, cap;
        int32_t amount;
        int32_t lines;
    };
    const Case cases[] = {
        {1, 8, 20, 8}, // the cap bounds a large amount
        {1, 8, -20, -8},
        {3, 20, 2, 6},
        {0, 9, 3, 3},            // no multiplier: one line a notch
        {0, 0, -2, -1},          // nothing at all: one line
        {7, 0, 2, 1},            // no cap: one line
        {65535, 65535, 1, 20},   // far out of range: 20 lines
        {65535, 65535, -3, -20},
        {40, 30, 1, 20},
        {15, 4, 1, 4}, // the multiplier above the cap
    };
    for (WORD axis = 0; axis < 2; ++axis) {
        // Holding Control routes the wheel to axis 1, so each pass tests the pair on the axis that
        // receives the lines.
        Send(SCM_KEY, axis, VK_CONTROL); // held: the turn scrolls horizontally
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "axis " << axis << " multiplier " << c.multiplier
                                            << " cap " << c.cap << " amount " << c.amount);
            Send(SCM_LINES, axis, MAKELONG(c.multiplier, c.cap));
            Send(SCM_WHEEL, 0, c.amount);
            CScroller::Snapshot s = scroller.GetSnapshot();
            EXPECT_EQ(c.lines, s.pending[axis]);
            EXPECT_EQ(0, s.pending[1 - axis]);
            // Whatever pair is sent, the stored multiplier never exceeds the stored cap.
            EXPECT_LE(s.multiplier[axis], s.cap[axis]);
            scroller.Tick(); // no target: drops them
        }
    }
}

TEST_F(ScrollerTest, ProbeOfAFollowingTargetMovesOneUnitAndDropsTheTicksLines)
{
    // Posting asked for: the probe still sends its step, or it would read the
    // position before the step arrived; position scrolling stays sent after it.
    Send(SCM_STYLE, 0, ScrollStyle::INFO_TO_BAR | ScrollStyle::POST_VERTICAL);
    Arm();
    Target(&target);
    // Two notches would make 6 lines. The probe tick instead moves one unit from 50 to 51 and
    // drops the rest.
    Send(SCM_WHEEL, 0, 2);
    scroller.Tick();
    ASSERT_EQ(1u, port.calls.size());
    EXPECT_EQ(OP_POSITION, port.calls[0].op);
    EXPECT_EQ(0, port.calls[0].axis);
    EXPECT_EQ(1, port.calls[0].amount);
    EXPECT_EQ(51, port.position[0]);
    // Bits 0xC are the posting bits, cleared on the probe call.
    EXPECT_EQ(0u, port.calls[0].style & 0xC);
    // After the probe, the stored style keeps INFO_TO_BAR but has lost POST_VERTICAL.
    EXPECT_EQ(ScrollStyle::INFO_TO_BAR, scroller.GetSnapshot().style);
    EXPECT_EQ(0, ProbeFailedPosts());

    Send(SCM_WHEEL, 0, 2);
    scroller.Tick();
    ASSERT_EQ(2u, port.calls.size());
    EXPECT_EQ(OP_POSITION, port.calls[1].op);
    // Once the probe has succeeded, two notches at multiplier 3 go out as one position step of 6,
    // from 51 to 57.
    EXPECT_EQ(6, port.calls[1].amount);
    EXPECT_EQ(57, port.position[0]);
}

TEST_F(ScrollerTest, TargetIgnoringPositionFallsBackToLinesInTheSameTickOnce)
{
    port.followsPosition = false;
    Arm();
    Target(&target);
    for (int tick = 0; tick < 3; ++tick) {
        Send(SCM_WHEEL, 0, 1);
        scroller.Tick();
        // Marking the tick's messages as processed keeps the in-flight count from holding back the
        // next tick.
        port.watchCounts = MAKELONG(0, 6); // the target processed the tick's messages
    }
    EXPECT_EQ(1, ProbeFailedPosts());
    // The failure is reported once, with lParam 0x1 for this vertical probe.
    EXPECT_EQ(0x1, port.posts[0].lParam);
    // The first tick makes both the failed position probe and a line call. The next two ticks use
    // lines only, each with one notch times 3.
    ASSERT_EQ(4u, port.calls.size());
    EXPECT_EQ(OP_POSITION, port.calls[0].op);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(OP_LINE, port.calls[i].op);
        EXPECT_EQ(3, port.calls[i].amount);
    }
    // A new target probes again.
    Target(&target);
    Send(SCM_WHEEL, 0, 1);
    scroller.Tick();
    EXPECT_EQ(OP_POSITION, port.calls[4].op);
    EXPECT_EQ(2, ProbeFailedPosts());
}

TEST_F(ScrollerTest, ProbeAtTheEndOfTheBarNeitherMovesNorFallsBack)
{
    struct Case
    {
        int position, amount, min, max, page;
    };
    const Case cases[] = {
        {0, -1, 0, 109, 10},  // at the top, upwards
        {100, 1, 0, 109, 10}, // at the bottom, downwards
        {10, -1, 10, 50, 0},  // range from 10, no page
        {50, 1, 10, 50, 0},
    };
    for (const Case& c : cases) {
        FakePort p;
        p.followsPosition = false;
        p.position[0] = c.position;
        p.info.nMin = c.min;
        p.info.nMax = c.max;
        p.info.nPage = c.page;
        CScroller s(&p);
        s.SetThreads(0, kThreadB);
        // The key recomputes the switch states, and the hand-over uses the lParam of the newest
        // post.
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_KEY), 'Q');
        s.PostTarget(&target);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_SET_TARGET), p.posts.back().lParam);
        for (int tick = 0; tick < 3; ++tick) {
            s.Dispatch(kControl, MAKEWPARAM(0, SCM_WHEEL), c.amount);
            s.Tick();
        }
        int failed = 0;
        for (const Posted& post : p.posts)
            failed += HIWORD(post.wParam) == RCM_PROBE_FAILED;
        EXPECT_EQ(0, failed) << c.position;
        // A probe with no room to move leaves the axis unprobed and in mode 0, so a later tick may
        // probe again.
        EXPECT_EQ(0, s.GetSnapshot().probeDone[0]) << c.position;
        EXPECT_EQ(0, s.GetSnapshot().mode[0]) << c.position;
        EXPECT_EQ(c.position, p.position[0]);
    }
}

TEST_F(ScrollerTest, BackPressureLimitsWhatATickSends)
{
    struct Case
    {
        uint32_t style;
        int inFlight, pending, sent;
    };
    const Case cases[] = {
        {0x400, 19, 5, 1}, // position: up to 20 in flight
        {0x400, 17, -6, -3}, {0x400, 20, 5, 0},
        {0x400, 0, 19, 19},  {0x410, 3, 3, 0}, // line: none above 2 in flight
        {0x410, 2, 3, 3},    {0x420, 3, 3, 0}, // scroll message likewise
    };
    for (const Case& c : cases) {
        FakePort p;
        p.position[0] = 0;
        // A range up to 1000 keeps the fake's position scrolling from clamping the step.
        p.info.nMax = 1000;
        CScroller s(&p);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_STYLE), c.style);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_KEY), 'Q');
        // Multiplier 1 with cap 20 makes the pending lines equal the wheel amount.
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_LINES), MAKELONG(1, 20));
        s.PostTarget(&target);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_SET_TARGET), p.posts.back().lParam);
        // One tick puts the in-flight count where the case wants it.
        p.sentPerCall = c.inFlight;
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_WHEEL), 1);
        s.Tick();
        ASSERT_EQ(c.inFlight, s.GetSnapshot().inFlight);
        p.sentPerCall = -1;
        p.calls.clear();
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_WHEEL), c.pending);
        s.Tick();
        // Position scrolling sends the remaining room up to 20: 19 in flight allows 1, 17 allows
        // 3, and 20 allows none. Line and message scrolling send all or nothing, allowing none
        // above 2 in flight.
        const int sent = p.calls.empty() ? 0 : p.calls[0].amount;
        EXPECT_EQ(c.sent, sent) << std::hex << c.style << std::dec << " in flight " << c.inFlight;
        // The pending lines are cleared whether or not they were sent.
        EXPECT_EQ(0, s.GetSnapshot().pending[0]);
    }
}

TEST_F(ScrollerTest, OnlyMessagesTheHookCountsStayInFlight)
{
    // Per method: what a tick sent, and what of it waits for the hook library
    // to see it processed. Wheel messages are never counted there.
    struct Case
    {
        uint32_t style;
        int inFlight;
    };
    // Styles 0x410 and 0x420 keep the 3 lines plus the end, which makes 4, in flight. The wheel
    // styles 0x440 and 0x44C leave nothing in flight.
    const Case cases[] = {{0x410, 4}, {0x420, 4}, {0x440, 0}, {0x44C, 0}};
    for (const Case& c : cases) {
        FakePort p;
        CScroller s(&p);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_STYLE), c.style);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_KEY), 'Q');
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_LINES), MAKELONG(1, 20));
        s.PostTarget(&target);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_SET_TARGET), p.posts.back().lParam);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_WHEEL), 3);
        s.Tick();
        ASSERT_EQ(1u, p.calls.size()) << std::hex << c.style;
        EXPECT_EQ(c.inFlight, s.GetSnapshot().inFlight) << std::hex << c.style;
        // With nothing counted in flight the next wheel turn goes out as well.
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_WHEEL), 3);
        s.Tick();
        // When the tick left messages in flight, the second wheel turn is held back and only one
        // call is recorded.
        EXPECT_EQ(c.inFlight ? 1u : 2u, p.calls.size()) << std::hex << c.style;
    }
}

TEST_F(ScrollerTest, LinesAreDroppedNotQueuedWhileTheTargetLags)
{
    Send(SCM_STYLE, 0, 0x410);
    Arm();
    Target(&target);
    // Three messages are in flight, which is above the line limit of 2.
    port.sentPerCall = 3; // three unprocessed messages
    Send(SCM_WHEEL, 0, 1);
    scroller.Tick();
    port.sentPerCall = -1;
    Send(SCM_WHEEL, 0, 5);
    scroller.Tick();
    ASSERT_EQ(1u, port.calls.size()) << "held back while 3 are in flight";
    port.watchCounts = MAKELONG(0, 3); // the target processed them
    scroller.Tick();
    // The 5 notches held back earlier were dropped, not kept for later, so nothing goes out once
    // the target catches up.
    EXPECT_EQ(1u, port.calls.size()) << "the held-back lines must not arrive late";
    Send(SCM_WHEEL, 0, 1);
    scroller.Tick();
    ASSERT_EQ(2u, port.calls.size());
    // Only the newest notch goes out: 1 times the built-in multiplier 3.
    EXPECT_EQ(3, port.calls[1].amount);
}

TEST_F(ScrollerTest, ScrollWatchFollowsTheWindowThatReceivesScrollMessages)
{
    // Scroll messages to the top window: the hook library must count the top
    // window's messages, or the in-flight count never falls and scrolling stops.
    Send(SCM_STYLE, 0, 0x20 | 0x80);
    Arm();
    Target(&target);
    ASSERT_FALSE(port.watches.empty());
    // Both bars are watched at the top window. The target window is watched as the first moved
    // window.
    EXPECT_EQ(port.top, port.watches.back().vertical);
    EXPECT_EQ(port.top, port.watches.back().horizontal);
    EXPECT_EQ(target.window, port.watches.back().move1);
    EXPECT_EQ(0x10001, port.watches.back().value);
    for (int tick = 0; tick < 6; ++tick) {
        Send(SCM_WHEEL, 0, 1);
        scroller.Tick();
        // Reporting the processed messages at the top window lowers the in-flight count, so every
        // one of the six ticks sends.
        port.watchCounts = MAKELONG(0, 4); // what the hook saw at the top window
    }
    EXPECT_EQ(6u, port.calls.size());
    // Back to the receiver once the style no longer names another window.
    Send(SCM_STYLE, 0, 0x10 | 0x80);
    Send(SCM_WHEEL, 0, 1);
    scroller.Tick();
    // With style 0x10 the watch names the target window again.
    EXPECT_EQ(target.window, port.watches.back().vertical);
}

TEST_F(ScrollerTest, TopWindowIsLookedUpOncePerTarget)
{
    // Every tick with lines used to walk the target's ancestry again; the
    // top window of one target is the one found when it came, for the
    // senders' binding and the top-window receiver alike.
    Send(SCM_STYLE, 0, 0x20 | 0x80);
    Arm();
    Target(&target);
    const HWND firstTop = port.top;
    // Any lookup made after the hand-over would return this new handle, which would show up in the
    // checks below.
    port.top = reinterpret_cast<HWND>(0x7100); // a lookup now would see this
    for (int tick = 0; tick < 5; ++tick) {
        Send(SCM_WHEEL, 0, 1);
        scroller.Tick();
        port.watchCounts = MAKELONG(0, 4);
    }
    EXPECT_EQ(1, port.topLookups);
    ASSERT_EQ(2u, port.bindTops.size()) << "one bind per axis";
    EXPECT_EQ(firstTop, port.bindTops[0]);
    EXPECT_EQ(firstTop, port.bindTops[1]);
    EXPECT_EQ(firstTop, port.watches.back().vertical);

    ScrollTarget next = target;
    next.window = reinterpret_cast<HWND>(0x200);
    // A new target triggers exactly one new lookup, and the new top is used for binding and
    // watching.
    Target(&next);
    Send(SCM_WHEEL, 0, 1);
    scroller.Tick();
    EXPECT_EQ(2, port.topLookups);
    EXPECT_EQ(port.top, port.bindTops.back());
    EXPECT_EQ(port.top, port.watches.back().vertical);

    Target(nullptr);
    Send(SCM_WHEEL, 0, 1);
    scroller.Tick();
    // The lookup count stays at 2 because a null target is never looked up.
    EXPECT_EQ(2, port.topLookups) << "no target, no lookup";
}

TEST_F(ScrollerTest, PostedWheelMeansWheelMessagesWithEitherAxisPosted)
{
    struct Case
    {
        uint32_t style;
        bool posted;
    };
    // A style counts as a posted wheel only when the wheel bit 0x40 is combined with 0x4 or 0x8.
    const Case cases[] = {{0x44, true},  {0x48, true},  {0x4C, true},
                          {0x40, false}, {0x0C, false}, {0x24, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.posted, CScroller::IsPostedWheel(c.style)) << std::hex << c.style;
}

TEST_F(ScrollerTest, StyleLimitsStepsAndIntervals)
{
    struct Case
    {
        uint32_t style;
        int mode, maxStepV, maxStepH, fastestV, fastestH;
    };
    // Mode 0 is position, 1 line, 2 scroll message and 3 wheel. A posting bit on an axis lowers
    // that axis's largest step and raises its fastest interval to 50.
    const Case cases[] = {
        {0x400, 0, 16, 16, 10, 10}, {0x404, 0, 8, 16, 50, 10}, {0x410, 1, 6, 6, 10, 10},
        {0x428, 2, 6, 3, 10, 50},   {0x440, 3, 3, 3, 10, 10},  {0x44C, 3, 1, 1, 50, 50},
    };
    for (const Case& c : cases) {
        FakePort p;
        CScroller s(&p);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_STYLE), c.style);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_KEY), 'Q');
        s.PostTarget(&target);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_SET_TARGET), p.posts.back().lParam);
        s.Dispatch(kControl, MAKEWPARAM(0, SCM_WHEEL), 1);
        s.Tick();
        CScroller::Snapshot snap = s.GetSnapshot();
        EXPECT_EQ(c.mode, snap.mode[0]) << std::hex << c.style;
        EXPECT_EQ(c.maxStepV, snap.maxStep[0]) << std::hex << c.style;
        EXPECT_EQ(c.maxStepH, snap.maxStep[1]) << std::hex << c.style;
        EXPECT_EQ(c.fastestV, snap.fastest[0]) << std::hex << c.style;
        EXPECT_EQ(c.fastestH, snap.fastest[1]) << std::hex << c.style;
        ASSERT_FALSE(p.calls.empty());
        EXPECT_EQ(0u, p.calls[0].style & 0x811) << "bits 0x1, 0x10 and 0x800 never reach a sender";
        if (c.mode) {
            // Outside position mode, bit 0x2 also never reaches the sender.
            EXPECT_EQ(0u, p.calls[0].style & 0x2);
        }
    }
}

class HandsFreeTest : public ScrollerTest
{
protected:
    void SetUp() override
    {
        ScrollerTest::SetUp();
        // The record defaults: start 300, factor 4, fastest 50, largest step 8.
        Send(SCM_HF_FASTEST, 0, 50);
        Send(SCM_HF_MAXSTEP, 0, 8);
        Send(SCM_HF_SLOWEST, 0, 10000);
        // Shift is assigned to both the arm and the pause slots, so holding it arms and pauses
        // together.
        Send(SCM_SWITCH, 0, MAKELONG(TRIGGER_SHIFT, SLOT_ARM));
        Send(SCM_SWITCH, 0, MAKELONG(TRIGGER_SHIFT, SLOT_PAUSE));
        Target(&target);
    }
    void Start(int32_t amount)
    {
        // A wheel turn while Shift is held starts hands-free scrolling in the wheel's direction,
        // and releasing Shift lets it run.
        Send(SCM_KEY, 1, VK_SHIFT);
        Send(SCM_WHEEL, 0, amount);
        Send(SCM_KEY, 0, VK_SHIFT);
    }
    // While hands-free is running, a wheel turn only posts an acceleration or deceleration to the
    // scroller itself. The two deliveries carry that post out.
    void Wheel(int32_t amount)
    {
        Send(SCM_WHEEL, 0, amount);
        DeliverPosts(SCM_ACCEL);
        DeliverPosts(SCM_DECEL);
    }
};

TEST_F(HandsFreeTest, WheelAcceleratesDeceleratesAndReverses)
{
    Start(1);
    ASSERT_TRUE(scroller.IsHandsFreeRunning());
    struct Step
    {
        int32_t wheel;
        int interval, lines;
    };
    // Acceleration divides the interval by the factor 4, giving 300 then 75, and then clamps at
    // the fastest 50. After that it doubles the lines up to the largest step 8. Deceleration
    // halves the lines back to 1, then multiplies the interval by 4: 200, 800, 3200. 12800 is
    // clamped to 10000, where the direction reverses.
    const Step steps[] = {
        {0, 300, 1},  {1, 75, 1},    {1, 50, 2},      {1, 50, 4},  {1, 50, 8},
        {1, 50, 8},   {-1, 50, 4},   {-1, 50, 2},     {-1, 50, 1}, {-1, 200, 1},
        {-1, 800, 1}, {-1, 3200, 1}, {-1, 10000, -1}, // slowest reached: reverses
    };
    for (const Step& st : steps) {
        if (st.wheel) Wheel(st.wheel);
        const HandsFreeDisplay* d = scroller.GetHandsFreeDisplay();
        EXPECT_EQ(st.interval, d->verticalInterval) << "after wheel " << st.wheel;
        EXPECT_EQ(st.lines, d->verticalLines) << "after wheel " << st.wheel;
        EXPECT_EQ(0, d->horizontalLines);
    }
}

TEST_F(HandsFreeTest, NoReverseOptionStopsAtTheSlowest)
{
    Send(SCM_HF_OPTIONS, 0, HandsFreeOption::NO_REVERSE_AT_SLOWEST);
    Start(-1);
    // Starting upward, each upward notch decelerates: 1200, 4800, then 10000. The remaining
    // notches neither reverse the direction nor go past the slowest interval.
    for (int i = 0; i < 6; ++i)
        Wheel(1);
    EXPECT_EQ(10000, scroller.GetHandsFreeDisplay()->verticalInterval);
    EXPECT_EQ(-1, scroller.GetHandsFreeDisplay()->verticalLines);
}

TEST_F(HandsFreeTest, StepsFallDueByTheClockAndStopEndsThem)
{
    Send(SCM_STYLE, 0, 0x410);
    Start(1);
    // The first step goes out on the first tick. The next falls due 300 ms later, so the two ticks
    // before it send nothing.
    scroller.Tick(); // first step on the next tick
    port.now += 10;
    scroller.Tick();
    port.now += 289;
    scroller.Tick();
    ASSERT_EQ(1u, port.calls.size());
    port.now += 1;
    // The first step's 2 messages are marked processed, so the line limit does not hold back the
    // second step.
    port.watchCounts = MAKELONG(0, 2);
    scroller.Tick();
    ASSERT_EQ(2u, port.calls.size());
    EXPECT_EQ(1, port.calls[1].amount);
    Send(SCM_HF_STOP, 0, 0);
    EXPECT_FALSE(scroller.IsHandsFreeRunning());
    EXPECT_EQ(0, scroller.GetHandsFreeDisplay()->running);
    port.now += 1000;
    // After SCM_HF_STOP, even a long wait makes no further steps due.
    scroller.Tick();
    EXPECT_EQ(2u, port.calls.size());
}

TEST_F(HandsFreeTest, PauseDropsStepsAndTheWheelSetsTheDirection)
{
    Send(SCM_STYLE, 0, 0x410);
    Send(SCM_KEY, 1, VK_SHIFT); // arms and pauses at once
    Send(SCM_WHEEL, 0, 1);
    ASSERT_TRUE(scroller.IsHandsFreeRunning());
    EXPECT_EQ(1, scroller.GetHandsFreeDisplay()->paused);
    scroller.Tick();
    port.now += 1000;
    scroller.Tick();
    EXPECT_TRUE(port.calls.empty()) << "paused steps are dropped";
    // While paused, the wheel sets the direction without posting a speed change.
    Send(SCM_WHEEL, 0, -2);
    EXPECT_TRUE(port.posts.empty()) << "no speed change while paused";
    EXPECT_EQ(-1, scroller.GetHandsFreeDisplay()->verticalLines);
    Send(SCM_KEY, 0, VK_SHIFT);
    port.now += 300;
    scroller.Tick();
    // Releasing Shift resumes, and 300 ms later one upward step goes out.
    ASSERT_EQ(1u, port.calls.size());
    EXPECT_EQ(-1, port.calls[0].amount);
}

TEST_F(HandsFreeTest, ControlRunsTheHorizontalAxisAndANewTargetKeepsItRunning)
{
    Send(SCM_KEY, 1, VK_CONTROL);
    Start(-1);
    EXPECT_EQ(-1, scroller.GetHandsFreeDisplay()->horizontalLines);
    EXPECT_EQ(0, scroller.GetHandsFreeDisplay()->verticalLines);
    // The horizontal largest step is set to 1, so the accelerations below cannot raise the line
    // count.
    Send(SCM_HF_MAXSTEP, 1, 1);
    // A new target leaves hands-free running at the start interval of 300.
    Target(&target);
    EXPECT_TRUE(scroller.IsHandsFreeRunning());
    EXPECT_EQ(300, scroller.GetHandsFreeDisplay()->horizontalInterval);
    Wheel(-1);
    Wheel(-1);
    Wheel(-1);
    EXPECT_EQ(-1, scroller.GetHandsFreeDisplay()->horizontalLines) << "largest step 1";
}

TEST_F(HandsFreeTest, ActiveOnlyOptionStartsOnlyOnTheForegroundWindow)
{
    Send(SCM_HF_OPTIONS, 0, HandsFreeOption::ACTIVE_ONLY);
    // With ACTIVE_ONLY set and the target not in the foreground, the wheel turn does not start
    // hands-free.
    port.foreground = 0;
    Start(1);
    EXPECT_FALSE(scroller.IsHandsFreeRunning());
    port.foreground = 1;
    Start(1);
    EXPECT_TRUE(scroller.IsHandsFreeRunning());
}

} // namespace
