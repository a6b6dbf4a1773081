// The wheel scrolls windows of another process: the real host and plug-in,
// the keyboard focus on a plain window of one probe process, the cursor over
// a target in another, real input; what the target observes is checked.
#include "tests/e2e/E2eFixture.h"

#include <string>

using namespace e2e;

namespace {

// Wheel towards the user: scrolls down, towards larger positions.
const int kDown = -WHEEL_DELTA;
const int kUp = WHEEL_DELTA;
const int kLinesPerNotch = 3;

// One notch is `lines` lines whatever the pace of the notches: no booster
// extra for notches that follow each other quickly.
void SteadyLines(EntrySettings& s, int lines)
{
    E2eFixture::Booster(s).notchInterval = 0;
    E2eFixture::Booster(s).verticalMin = (uint16_t)lines;
    E2eFixture::Booster(s).verticalMax = 8;
}

// How the notch reaches the engine.
enum class Delivery
{
    // SendInput: Wine delivers the wheel to the window under the cursor.
    RealWheel,
    // As Windows delivers it: to the focus window of the other process.
    ToFocusWindow,
};

std::string Describe(const std::vector<Event>& events)
{
    std::string text;
    char line[96];
    for (const Event& e : events) {
        wsprintfA(line, "[w%u m%x %s wp%x pos%d] ", e.window, e.message, e.sent ? "sent" : "posted",
                  (unsigned)e.wParam, e.position);
        text += line;
    }
    return text;
}

class ScrollE2e : public E2eFixture
{
protected:
    // Focus on the plain window of the focus process, cursor on the target.
    void Arrange(uint32_t target)
    {
        ASSERT_TRUE(StartProbes());
        ASSERT_TRUE(StartHost());
        ASSERT_TRUE(Focus().Focus(kFocus));
        Aim(target);
    }

    void Aim(uint32_t target)
    {
        ASSERT_TRUE(PointAt(Targets().Window(target))) << "the engine did not take " << target;
    }

    void Notch(Delivery how, int delta)
    {
        if (how == Delivery::RealWheel)
            TurnWheel(delta);
        else
            PostWheelToFocus(delta);
    }

    bool WaitPosition(uint32_t window, int expected, DWORD timeoutMs = 20000)
    {
        return WaitUntil([&] { return Targets().Position(window) == expected; }, timeoutMs);
    }

    // The focus window got the carrier in place of each wheel message posted
    // to it, and no wheel message.
    void ExpectFocusWheelsSwallowed(uint32_t focusMark, size_t notches)
    {
        EXPECT_TRUE(WaitUntil([&] {
            return Focus().Events(focusMark, kFocus, Focus().Carrier()).size() >= notches;
        }));
        EXPECT_TRUE(Focus().Events(focusMark, kFocus, WM_MOUSEWHEEL).empty());
    }

    // The messages of `window` since `mark` are `count` scroll codes of
    // `code` and an SB_ENDSCROLL, all sent or all posted.
    void ExpectScrollCodes(uint32_t mark, uint32_t window, unsigned code, size_t count, bool sent)
    {
        const size_t expected = count + 1;
        EXPECT_TRUE(WaitUntil(
            [&] { return Targets().Events(mark, window, WM_VSCROLL).size() >= expected; }));
        const std::vector<Event> events = Targets().Events(mark, window, WM_VSCROLL);
        ASSERT_EQ(expected, events.size()) << Describe(events);
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(i + 1 < expected ? code : (unsigned)SB_ENDSCROLL, events[i].wParam & 0xFFFF)
                << Describe(events);
            EXPECT_EQ(sent ? 1u : 0u, events[i].sent) << Describe(events);
        }
    }
};

class StandardBars : public ScrollE2e, public ::testing::WithParamInterface<Delivery>
{};

} // namespace

// Default method, position sent: the first notch on a new target is the
// probe, one unit that the window follows; every later notch moves the bar by
// the configured lines, as sent SB_THUMBPOSITION + SB_ENDSCROLL. The wheel
// message itself never arrives: its window gets the carrier.
TEST_P(StandardBars, MoveByTheConfiguredLinesAndTheWheelIsSwallowed)
{
    const Delivery how = GetParam();
    EditDefaultEntry([](EntrySettings& s) { SteadyLines(s, kLinesPerNotch); });
    ASSERT_NO_FATAL_FAILURE(Arrange(kScrolled));
    const uint32_t mark = Targets().Mark();
    const uint32_t focusMark = Focus().Mark();

    Notch(how, kDown);
    EXPECT_TRUE(WaitPosition(kScrolled, kStart + 1)) << "the probe moves one unit";
    Notch(how, kDown);
    EXPECT_TRUE(WaitPosition(kScrolled, kStart + 1 + kLinesPerNotch));
    Notch(how, kDown);
    EXPECT_TRUE(WaitPosition(kScrolled, kStart + 1 + 2 * kLinesPerNotch));
    Notch(how, kUp);
    EXPECT_TRUE(WaitPosition(kScrolled, kStart + 1 + kLinesPerNotch));

    EXPECT_TRUE(
        WaitUntil([&] { return Targets().Events(mark, kScrolled, WM_VSCROLL).size() >= 8; }));
    const std::vector<Event> scrolls = Targets().Events(mark, kScrolled, WM_VSCROLL);
    ASSERT_EQ(8u, scrolls.size()) << Describe(scrolls);
    const int positions[] = {kStart + 1, kStart + 4, kStart + 7, kStart + 4};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((unsigned)SB_THUMBPOSITION, scrolls[2 * i].wParam & 0xFFFF);
        EXPECT_EQ(positions[i], (int)(scrolls[2 * i].wParam >> 16));
        EXPECT_EQ((unsigned)SB_ENDSCROLL, scrolls[2 * i + 1].wParam & 0xFFFF);
        EXPECT_EQ(1u, scrolls[2 * i].sent);
    }
    EXPECT_TRUE(Targets().Events(mark, kWindowCount, WM_MOUSEWHEEL).empty());
    if (how == Delivery::RealWheel) {
        // Wine gave the wheel to the window under the cursor: that one got
        // the carrier.
        EXPECT_EQ(4u, Targets().Events(mark, kScrolled, Targets().Carrier()).size());
    } else {
        ExpectFocusWheelsSwallowed(focusMark, 4);
    }
    EXPECT_TRUE(Focus().Events(focusMark, kWindowCount, WM_VSCROLL).empty());
    EXPECT_TRUE(StopHost());
}

INSTANTIATE_TEST_SUITE_P(Deliveries, StandardBars,
                         ::testing::Values(Delivery::RealWheel, Delivery::ToFocusWindow),
                         [](const ::testing::TestParamInfo<Delivery>& info) {
                             return info.param == Delivery::RealWheel ? "WheelUnderCursor"
                                                                      : "WheelToFocusWindow";
                         });

// A multiline EDIT and a LISTBOX of another process: their first visible line
// follows the wheel, moved by scroll messages sent to them.
TEST_F(ScrollE2e, EditAndListBoxFirstVisibleLineMoves)
{
    ASSERT_NO_FATAL_FAILURE(Arrange(kEdit));
    for (uint32_t target : {kEdit, kList}) {
        SCOPED_TRACE(target == kEdit ? "EDIT" : "LISTBOX");
        ASSERT_NO_FATAL_FAILURE(Aim(target));
        const uint32_t mark = Targets().Mark();
        const uint32_t focusMark = Focus().Mark();
        ASSERT_EQ(0, Targets().Position(target));
        int last = 0;
        for (int i = 0; i < 3; ++i) {
            PostWheelToFocus(kDown);
            EXPECT_TRUE(WaitUntil([&] { return Targets().Position(target) > last; }))
                << "notch " << i;
            last = Targets().Position(target);
        }
        PostWheelToFocus(kUp);
        EXPECT_TRUE(WaitUntil([&] { return Targets().Position(target) < last; }));
        EXPECT_GT(Targets().Position(target), 0);
        const std::vector<Event> scrolls = Targets().Events(mark, target, WM_VSCROLL);
        ASSERT_FALSE(scrolls.empty());
        for (const Event& e : scrolls)
            EXPECT_EQ(1u, e.sent) << Describe(scrolls);
        EXPECT_TRUE(Targets().Events(mark, target, WM_MOUSEWHEEL).empty());
        ExpectFocusWheelsSwallowed(focusMark, 4);
    }
    EXPECT_TRUE(StopHost());
}

// A view scrolled by a separate SCROLLBAR control: the control's position and
// the view move together, by the configured lines after the probe.
TEST_F(ScrollE2e, ScrollBarControlAndItsViewMove)
{
    EditDefaultEntry([](EntrySettings& s) { SteadyLines(s, kLinesPerNotch); });
    ASSERT_NO_FATAL_FAILURE(Arrange(kBarView));
    const uint32_t mark = Targets().Mark();
    const int expected[] = {kStart + 1, kStart + 1 + kLinesPerNotch,
                            kStart + 1 + 2 * kLinesPerNotch};
    for (int position : expected) {
        PostWheelToFocus(kDown);
        EXPECT_TRUE(WaitPosition(kBar, position));
        EXPECT_TRUE(WaitPosition(kBarView, position)) << "the view follows its bar";
    }
    const std::vector<Event> scrolls = Targets().Events(mark, kBarHost, WM_VSCROLL);
    ASSERT_FALSE(scrolls.empty());
    for (const Event& e : scrolls)
        EXPECT_EQ((uint64_t)(uintptr_t)Targets().Window(kBar), e.lParam)
            << "the notification names the control";
    EXPECT_TRUE(StopHost());
}

// Window classes listed as scrollable without bars: the browser view gets
// scroll messages, the shell view wheel messages, both sent.
TEST_F(ScrollE2e, ListedClassesGetScrollOrWheelMessages)
{
    // The presets' own methods, with a steady line a notch: a notch the
    // booster took for a fast one would give a second line.
    for (const char* cls : {"Chrome_RenderWidgetHostHWND", "DirectUIHWND"})
        EditClassEntry(cls, [](EntrySettings& s) { SteadyLines(s, 1); });
    ASSERT_NO_FATAL_FAILURE(Arrange(kChrome));
    {
        SCOPED_TRACE("Chrome_RenderWidgetHostHWND");
        const uint32_t mark = Targets().Mark();
        PostWheelToFocus(kDown);
        ExpectScrollCodes(mark, kChrome, SB_LINEDOWN, 1, true);
        EXPECT_TRUE(Targets().Events(mark, kChrome, WM_MOUSEWHEEL).empty());
    }
    ASSERT_NO_FATAL_FAILURE(Aim(kDirectUi));
    {
        SCOPED_TRACE("DirectUIHWND");
        const uint32_t mark = Targets().Mark();
        PostWheelToFocus(kDown);
        EXPECT_TRUE(Targets().WaitForEvent(mark, kDirectUi, WM_MOUSEWHEEL));
        const std::vector<Event> wheels = Targets().Events(mark, kDirectUi, WM_MOUSEWHEEL);
        ASSERT_EQ(1u, wheels.size()) << Describe(wheels);
        EXPECT_EQ(kDown, (short)HIWORD(wheels[0].wParam));
        EXPECT_EQ(1u, wheels[0].sent);
        EXPECT_TRUE(Targets().Events(mark, kDirectUi, WM_VSCROLL).empty());
    }
    EXPECT_TRUE(StopHost());
}

namespace {

struct MethodCase
{
    uint32_t window;
    uint32_t style;
    UINT message; // what the target gets: WM_VSCROLL line codes or WM_MOUSEWHEEL
    bool sent;
};

const MethodCase kMethods[] = {
    {kLineSent, ScrollStyle::LINE, WM_VSCROLL, true},
    {kLinePosted, ScrollStyle::LINE | ScrollStyle::POST_VERTICAL, WM_VSCROLL, false},
    {kMessageSent, ScrollStyle::SCROLL_MESSAGE, WM_VSCROLL, true},
    {kMessagePosted, ScrollStyle::SCROLL_MESSAGE | ScrollStyle::POST_VERTICAL, WM_VSCROLL, false},
    {kWheelSent, ScrollStyle::WHEEL_MESSAGE, WM_MOUSEWHEEL, true},
    {kWheelPosted, ScrollStyle::WHEEL_MESSAGE | ScrollStyle::POST_VERTICAL, WM_MOUSEWHEEL, false},
};

} // namespace

// A class entry selects the method for its windows: line messages, scroll
// messages or wheel messages, sent or posted. Each notch reaches the target
// as exactly the configured number of messages of that kind (a posted-wheel
// target must not get its own wheel messages swallowed and sent round again),
// and a second notch works as the first (the in-flight count came back down).
TEST_F(ScrollE2e, ClassEntrySelectsTheMethodSentOrPosted)
{
    for (const MethodCase& c : kMethods) {
        const uint32_t style = c.style;
        AddClassEntry(kMethodClasses[c.window - kLineSent], [style](EntrySettings& s) {
            SteadyLines(s, kLinesPerNotch);
            SetStyle(s, style);
        });
    }
    ASSERT_NO_FATAL_FAILURE(Arrange(kLineSent));
    for (const MethodCase& c : kMethods) {
        SCOPED_TRACE(kMethodClasses[c.window - kLineSent]);
        ASSERT_NO_FATAL_FAILURE(Aim(c.window));
        const uint32_t focusMark = Focus().Mark();
        for (int notch = 1; notch <= 2; ++notch) {
            SCOPED_TRACE(notch);
            const uint32_t mark = Targets().Mark();
            PostWheelToFocus(kDown);
            EXPECT_TRUE(WaitPosition(c.window, kStart + notch * kLinesPerNotch));
            if (c.message == WM_VSCROLL) {
                ExpectScrollCodes(mark, c.window, SB_LINEDOWN, kLinesPerNotch, c.sent);
                EXPECT_TRUE(Targets().Events(mark, c.window, WM_MOUSEWHEEL).empty());
            } else {
                const std::vector<Event> wheels = Targets().Events(mark, c.window, WM_MOUSEWHEEL);
                ASSERT_EQ((size_t)kLinesPerNotch, wheels.size()) << Describe(wheels);
                const POINT at = CentreOf(Targets().Window(c.window));
                for (const Event& e : wheels) {
                    EXPECT_EQ(kDown, (short)HIWORD(e.wParam));
                    EXPECT_EQ(c.sent ? 1u : 0u, e.sent);
                    EXPECT_EQ((uint64_t)(uint32_t)MAKELPARAM(at.x, at.y), e.lParam & 0xFFFFFFFF)
                        << "the cursor position, in screen coordinates";
                }
                EXPECT_TRUE(Targets().Events(mark, c.window, WM_VSCROLL).empty());
            }
            // Nothing the engine sent or posted was taken for a user's wheel
            // turn and swallowed there.
            EXPECT_TRUE(Targets().Events(mark, c.window, Targets().Carrier()).empty());
        }
        ExpectFocusWheelsSwallowed(focusMark, 2);
    }
    EXPECT_TRUE(StopHost());
}
