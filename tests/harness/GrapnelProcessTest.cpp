// The hook library across processes: this test creates the shared block with
// the host's code, installs the hooks as a plug-in does, registers a
// recording window, and watches a probe program's windows with real input or
// posted messages (where Wine routes input differently from Windows).
#include "hook/grapnel.h"
#include "hook/HookCodes.h"
#include "host/SharedMemory.h"
#include "tests/harness/ProbeHarness.h"

#include <gtest/gtest.h>
#include <mmsystem.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using harness::Notification;
using harness::WaitUntil;

namespace {

inline uint32_t Low(HWND w)
{
    return (uint32_t)(uintptr_t)w;
}
inline uint32_t Low(LPARAM l)
{
    return (uint32_t)l;
}

std::vector<unsigned> Codes(const std::vector<Notification>& all,
                            std::initializer_list<unsigned> wanted)
{
    std::vector<unsigned> codes;
    for (const Notification& n : all)
        for (unsigned w : wanted)
            if (n.code == w && !n.threadNotice) codes.push_back(n.code);
    return codes;
}

LRESULT CALLBACK UnseenProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcA(w, m, wp, lp);
}

// A window of this process whose thread retrieves no messages while it
// exists: the cursor over it gives no hook a WM_SETCURSOR, as over a window of
// a process that no hook library of this build is loaded in, and the block's
// hit window and scroll area stay those of the last hooked window.
struct UnseenWindow
{
    UnseenWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = UnseenProc;
        wc.lpszClassName = "VoUnseen";
        RegisterClassA(&wc);
        window =
            CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "VoUnseen", "",
                            WS_POPUP, 700, 450, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOWNA);
    }
    ~UnseenWindow() { DestroyWindow(window); }
    UnseenWindow(const UnseenWindow&) = delete;
    UnseenWindow& operator=(const UnseenWindow&) = delete;
    HWND window;
};

class GrapnelProcess : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_carrier = RegisterWindowMessageA(VO_CARRIER_NAME);
        ASSERT_EQ(1, CreateSharedMemory(s_mapping, nullptr));
        s_block = static_cast<HookStateBlock*>(s_mapping->View());
        // The block may outlive an earlier test program in processes that
        // still hold it (every hooked process maps it, the desktop's shell
        // too), with whatever that program left: start from a fresh block.
        InitSharedMemory(0, nullptr, s_block);
        // The legacy wheel id is what the host stores when the driver runs.
        s_block->legacyWheelMessage = RegisterWindowMessageA(VO_LEGACY_WHEEL_NAME);
        ASSERT_EQ(1, PxDllInit());
        for (int index : {2, 0, 1})
            ASSERT_EQ(1, PxInstallHook(index, 1));
        s_recorder = new harness::NotifyRecorder(s_carrier);
        ASSERT_EQ(0, PxRequestMessage(s_recorder->Window(), 1));
        PxHkEnable(1);
        s_probe = new harness::ProbeProcess;
        ASSERT_TRUE(s_probe->Start("grapnel"));
        s_ready = true;
    }
    static void TearDownTestSuite()
    {
        PxHkEnable(0);
        PxRequestMessage(nullptr, 0);
        for (int index : {1, 0, 2})
            PxInstallHook(index, 0);
        delete s_probe;
        delete s_recorder;
        delete s_mapping;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_ready);
        PxHkEnable(1);
        SendWmINfo(nullptr, 0, 0);
        SetKillButton(0);
        SetScrollWatch(0, nullptr, nullptr, nullptr, nullptr, 0, 0);
    }

    // Notifications from the probe's thread arrive in the order they were
    // posted: once a key-up posted after the event is reported, everything
    // that event caused has arrived. Only the plug-ins' keys are reported;
    // non-convert is one no test presses.
    void Barrier()
    {
        const size_t mark = s_recorder->Mark();
        PostMessageA(s_probe->Child(), WM_KEYUP, VK_NONCONVERT, 0);
        ASSERT_TRUE(s_recorder->WaitForParam(mark, HPM_KEYUP, VK_NONCONVERT));
    }

    // Runs a barrier and answers the cursor position its key message was
    // stamped with.
    POINT BarrierStamp()
    {
        const uint32_t mark = s_probe->Mark();
        Barrier();
        POINT p{-1, -1};
        for (const probe::Event& e : s_probe->Events(mark, s_probe->Child(), WM_KEYUP))
            if (e.wParam == VK_NONCONVERT)
                p = {(short)LOWORD(e.messagePos), (short)HIWORD(e.messagePos)};
        return p;
    }

    // A screen point on `window` that none of its children covers.
    static POINT PointOn(HWND window)
    {
        if (window != s_probe->Top()) return harness::Centre(window);
        RECT r;
        GetWindowRect(window, &r);
        return {r.right - 40, r.bottom - 40};
    }

    // Puts the cursor on `window` and waits until the hooks name it the hit
    // window, as the wheel decision acts only on a wheel turned over it.
    static bool Aim(HWND window)
    {
        return MoveUntil(PointOn(window),
                         [&] { return (uint32_t)s_block->hitWindow == Low(window); });
    }

    // Cursor points a pixel apart are one: SendInput's absolute coordinates
    // may round by a pixel.
    static bool Near(POINT a, POINT b)
    {
        return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
    }

    // Moves the cursor and waits until it is there.
    static bool MoveCursorTo(POINT p)
    {
        harness::MoveCursor(p.x, p.y);
        return WaitUntil(
            [&] {
                POINT c;
                return GetCursorPos(&c) && Near(c, p);
            },
            5000);
    }

    // Moves the cursor to `p` until `arrived` holds. Each round enters the
    // point from beside it: a cursor that already rests there would give no
    // WM_SETCURSOR, and Wine's server can keep a stale cursor after the
    // pointer has come to rest (a program that takes an older pointer event
    // late puts its position back), which only a further move mends.
    template <class Arrived> static bool MoveUntil(POINT p, Arrived arrived)
    {
        for (int round = 0; round < 6; ++round) {
            MoveCursorTo({p.x + 3, p.y + 3});
            harness::MoveCursor(p.x, p.y);
            if (WaitUntil(arrived, 3000)) return true;
        }
        return false;
    }

    // Puts the cursor on `p` and waits until a message posted now is stamped
    // there.
    bool StampCursorAt(POINT p)
    {
        return MoveUntil(p, [&] { return Near(BarrierStamp(), p); });
    }

    // Posts a wheel message turned at `at` (default: on the window, which
    // is first made the hit window) and waits until the probe's window
    // procedure has it, as a wheel message (passed) or as the carrier
    // (swallowed).
    bool PostWheel(HWND window, UINT message, WPARAM wParam, bool* passed,
                   const POINT* at = nullptr, POINT* stamped = nullptr)
    {
        POINT point;
        if (at) {
            point = *at;
        } else {
            if (!Aim(window)) return false;
            point = PointOn(window);
        }
        const uint32_t mark = s_probe->Mark();
        PostMessageA(window, message, wParam, MAKELPARAM(point.x, point.y));
        bool ok = WaitUntil([&] {
            return !s_probe->Events(mark, window, message).empty() ||
                   !s_probe->Events(mark, window, s_carrier).empty();
        });
        auto as = s_probe->Events(mark, window, message);
        auto swallowed = s_probe->Events(mark, window, s_carrier);
        *passed = !as.empty();
        if (stamped) {
            const DWORD pos = !as.empty()          ? as[0].messagePos
                              : !swallowed.empty() ? swallowed[0].messagePos
                                                   : 0;
            *stamped = {(short)LOWORD(pos), (short)HIWORD(pos)};
        }
        return ok;
    }

    static UINT s_carrier;
    static VoFileMapping* s_mapping;
    static HookStateBlock* s_block;
    static harness::NotifyRecorder* s_recorder;
    static harness::ProbeProcess* s_probe;
    static bool s_ready;
};

UINT GrapnelProcess::s_carrier;
VoFileMapping* GrapnelProcess::s_mapping;
HookStateBlock* GrapnelProcess::s_block;
harness::NotifyRecorder* GrapnelProcess::s_recorder;
harness::ProbeProcess* GrapnelProcess::s_probe;
bool GrapnelProcess::s_ready;

} // namespace

TEST_F(GrapnelProcess, WheelOutsideScrollAreasPassesUnreported)
{
    HWND child = s_probe->Child();
    POINT c = harness::Centre(child);
    harness::MoveCursor(c.x, c.y);
    size_t r = s_recorder->Mark();
    uint32_t m = s_probe->Mark();
    harness::Wheel(120);
    ASSERT_TRUE(s_probe->WaitForEvent(m, nullptr, WM_MOUSEWHEEL));
    EXPECT_EQ(120, (short)HIWORD(s_probe->Events(m, nullptr, WM_MOUSEWHEEL)[0].wParam));
    EXPECT_TRUE(s_probe->Events(m, nullptr, s_carrier).empty());
    Barrier();
    EXPECT_TRUE(s_recorder->Matching(r, HPM_WHEEL).empty());

    // A zero delta passes even inside a scroll area.
    SendWmINfo(s_probe->Top(), -1, 0);
    r = s_recorder->Mark();
    bool passed = false;
    ASSERT_TRUE(PostWheel(child, WM_MOUSEWHEEL, MAKEWPARAM(0, 0), &passed));
    EXPECT_TRUE(passed);
    Barrier();
    EXPECT_TRUE(s_recorder->Matching(r, HPM_WHEEL).empty());
}

TEST_F(GrapnelProcess, WheelInScrollAreaIsSwallowedAndReported)
{
    HWND child = s_probe->Child();
    SendWmINfo(s_probe->Top(), -1, 0);
    ASSERT_EQ(1, s_probe->Command(probe::kFocus, 1));
    POINT c = harness::Centre(child);
    harness::MoveCursor(c.x, c.y);
    size_t r = s_recorder->Mark();
    uint32_t m = s_probe->Mark();
    const DWORD before = timeGetTime();
    harness::Wheel(-120);
    ASSERT_TRUE(s_probe->WaitForEvent(m, child, s_carrier));
    EXPECT_EQ(0u, s_probe->Events(m, child, s_carrier)[0].wParam);
    EXPECT_TRUE(s_probe->Events(m, nullptr, WM_MOUSEWHEEL).empty());
    ASSERT_TRUE(s_recorder->WaitFor(r, HPM_TARGET_WHEEL));
    const DWORD after = timeGetTime();
    auto wheel = s_recorder->Matching(r, HPM_WHEEL);
    ASSERT_EQ(1u, wheel.size());
    EXPECT_EQ(0xFF88u, wheel[0].low);
    EXPECT_LE(before, (DWORD)wheel[0].lParam);
    EXPECT_GE(after, (DWORD)wheel[0].lParam);
    auto target = s_recorder->Matching(r, HPM_TARGET_WHEEL);
    EXPECT_EQ(0xFF88u, target[0].low);
    EXPECT_EQ(Low(child), Low(target[0].lParam));

    // A wheel on another window than the wheel target is reported only.
    r = s_recorder->Mark();
    bool passed = true;
    ASSERT_TRUE(PostWheel(s_probe->Other(), WM_MOUSEWHEEL, MAKEWPARAM(0, 240), &passed));
    EXPECT_FALSE(passed);
    Barrier();
    ASSERT_EQ(1u, s_recorder->Matching(r, HPM_WHEEL).size());
    EXPECT_EQ(240u, s_recorder->Matching(r, HPM_WHEEL)[0].low);
    EXPECT_TRUE(s_recorder->Matching(r, HPM_TARGET_WHEEL).empty());
}

TEST_F(GrapnelProcess, WheelOnOrAroundTheWatchedWindowPasses)
{
    HWND top = s_probe->Top(), child = s_probe->Child(), other = s_probe->Other();
    struct Case
    {
        const char* name;
        HWND watched, target;
        bool passes;
    };
    const Case cases[] = {
        {"inside the watched window", top, child, true},
        {"the watched window itself", top, top, true},
        {"an ancestor of the watched window", child, top, true},
        {"an unrelated window", top, other, false},
        {"an unrelated window, child watched", child, other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendWmINfo(c.watched, -1, 1);
        size_t r = s_recorder->Mark();
        bool passed = !c.passes;
        ASSERT_TRUE(PostWheel(c.target, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), &passed));
        EXPECT_EQ(c.passes, passed);
        Barrier();
        EXPECT_EQ(c.passes ? 0u : 1u, s_recorder->Matching(r, HPM_WHEEL).size());
    }
}

TEST_F(GrapnelProcess, RightButtonChordIsReportedAndEndsWithoutAClick)
{
    POINT c = harness::Centre(s_probe->Child());
    harness::MoveCursor(c.x, c.y);
    size_t r = s_recorder->Mark();
    uint32_t m = s_probe->Mark();
    harness::MouseButton(MOUSEEVENTF_RIGHTDOWN);
    ASSERT_TRUE(s_probe->WaitForEvent(m, nullptr, WM_RBUTTONDOWN));
    harness::Wheel(240);
    ASSERT_TRUE(s_probe->WaitForEvent(m, nullptr, s_carrier));
    harness::MouseButton(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(s_recorder->WaitFor(r, HPM_RBUTTONUP));
    const auto all = s_recorder->Since(r);
    EXPECT_EQ((std::vector<unsigned>{HPM_RBUTTONDOWN, HPM_CHORD_START, HPM_WHEEL, HPM_CHORD_END,
                                     HPM_RBUTTONUP}),
              Codes(all, {HPM_RBUTTONDOWN, HPM_CHORD_START, HPM_WHEEL, HPM_CHORD_END,
                          HPM_CHORD_CANCEL, HPM_RBUTTONUP, HPM_CLICK_WND}));
    auto start = s_recorder->Matching(r, HPM_CHORD_START);
    ASSERT_EQ(1u, start.size());
    EXPECT_EQ((unsigned)MK_RBUTTON, start[0].low & MK_RBUTTON);
    EXPECT_EQ(240u, s_recorder->Matching(r, HPM_WHEEL)[0].low);
    EXPECT_TRUE(s_probe->Events(m, nullptr, WM_MOUSEWHEEL).empty());
}

TEST_F(GrapnelProcess, SecondButtonDuringAChordCancelsIt)
{
    // Away from the last click, so that the press is no double click.
    POINT c = harness::Centre(s_probe->Child());
    harness::MoveCursor(c.x + 30, c.y + 30);
    size_t r = s_recorder->Mark();
    uint32_t m = s_probe->Mark();
    auto wheelAndWait = [&](size_t count) {
        harness::Wheel(120);
        return WaitUntil([&] { return s_probe->Events(m, nullptr, s_carrier).size() >= count; });
    };
    harness::MouseButton(MOUSEEVENTF_RIGHTDOWN);
    ASSERT_TRUE(s_probe->WaitForEvent(m, nullptr, WM_RBUTTONDOWN));
    ASSERT_TRUE(wheelAndWait(1));
    harness::MouseButton(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(s_probe->WaitForEvent(m, nullptr, WM_LBUTTONDOWN));
    ASSERT_TRUE(wheelAndWait(2));
    ASSERT_TRUE(wheelAndWait(3));
    harness::MouseButton(MOUSEEVENTF_LEFTUP);
    harness::MouseButton(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(s_recorder->WaitFor(r, HPM_RBUTTONUP));
    auto codes = Codes(s_recorder->Since(r), {HPM_CHORD_START, HPM_CHORD_CANCEL, HPM_WHEEL});
    EXPECT_EQ((std::vector<unsigned>{HPM_CHORD_START, HPM_WHEEL, HPM_CHORD_CANCEL, HPM_WHEEL,
                                     HPM_CHORD_START, HPM_WHEEL}),
              codes);
}

TEST_F(GrapnelProcess, ClickTriosFollowTheDoubleClickLimit)
{
    HWND child = s_probe->Child();
    POINT c = harness::Centre(child);
    harness::MoveCursor(c.x, c.y);
    const DWORD limit = GetDoubleClickTime() * 3 / 2;
    struct Case
    {
        const char* name;
        DWORD downUp, upDown; // released / pressed flags
        DWORD gapMs;          // between the first release and the second press
        unsigned button;
        std::vector<unsigned> want;
    };
    const Case cases[] = {
        {"left, quick",
         MOUSEEVENTF_LEFTDOWN,
         MOUSEEVENTF_LEFTUP,
         100,
         0,
         {HPM_CLICK_WND, HPM_CLICK_HIT, HPM_CLICK_POS, HPM_DBLCLICK_WND, HPM_DBLCLICK_HIT,
          HPM_DBLCLICK_POS}},
        {"left, beyond the limit",
         MOUSEEVENTF_LEFTDOWN,
         MOUSEEVENTF_LEFTUP,
         limit + 700,
         0,
         {HPM_CLICK_WND, HPM_CLICK_HIT, HPM_CLICK_POS, HPM_CLICK_WND, HPM_CLICK_HIT,
          HPM_CLICK_POS}},
        {"right, quick",
         MOUSEEVENTF_RIGHTDOWN,
         MOUSEEVENTF_RIGHTUP,
         100,
         1,
         {HPM_CLICK_WND, HPM_CLICK_HIT, HPM_CLICK_POS, HPM_DBLCLICK_WND, HPM_DBLCLICK_HIT,
          HPM_DBLCLICK_POS, HPM_RBUTTONDBLCLK}},
    };
    const UINT upMessage[2] = {WM_LBUTTONUP, WM_RBUTTONUP};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Well past the limit since this button's previous release.
        Sleep(limit + 300);
        POINT at;
        GetCursorPos(&at);
        size_t r = s_recorder->Mark();
        uint32_t m = s_probe->Mark();
        harness::MouseButton(k.downUp);
        harness::MouseButton(k.upDown);
        ASSERT_TRUE(s_probe->WaitForEvent(m, nullptr, upMessage[k.button]));
        Sleep(k.gapMs);
        harness::MouseButton(k.downUp);
        harness::MouseButton(k.upDown);
        ASSERT_TRUE(WaitUntil(
            [&] { return s_probe->Events(m, nullptr, upMessage[k.button]).size() >= 2; }));
        Barrier();
        std::vector<unsigned> got;
        for (const Notification& n : s_recorder->Since(r))
            if ((n.code >= HPM_CLICK_WND && n.code <= HPM_DBLCLICK_POS) ||
                n.code == HPM_RBUTTONDBLCLK) {
                got.push_back(n.code);
                if (n.code != HPM_RBUTTONDBLCLK) {
                    EXPECT_EQ(k.button, n.low);
                }
                if (n.code == HPM_CLICK_WND || n.code == HPM_DBLCLICK_WND ||
                    n.code == HPM_CLICK_HIT) {
                    EXPECT_EQ(Low(child), Low(n.lParam));
                }
                if (n.code == HPM_CLICK_POS) {
                    EXPECT_EQ((DWORD)MAKELONG(at.x, at.y), (DWORD)n.lParam);
                }
            }
        EXPECT_EQ(k.want, got);
    }
}

TEST_F(GrapnelProcess, KillMaskSwallowsTheMiddleButton)
{
    HWND child = s_probe->Child();
    POINT c = harness::Centre(child);
    harness::MoveCursor(c.x, c.y);
    size_t r = s_recorder->Mark();
    SetKillButton(0x1F);
    ASSERT_TRUE(s_recorder->WaitForParam(r, HPM_KILLBUTTON, 0x1C));
    for (uint32_t mask : {0x1Cu, 0u}) {
        SCOPED_TRACE(mask);
        // Each press at another place: no double click.
        harness::MoveCursor(c.x - 40 + (int)mask, c.y - 30);
        SetKillButton(mask);
        r = s_recorder->Mark();
        uint32_t m = s_probe->Mark();
        harness::MouseButton(MOUSEEVENTF_MIDDLEDOWN);
        harness::MouseButton(MOUSEEVENTF_MIDDLEUP);
        ASSERT_TRUE(s_recorder->WaitFor(r, HPM_MBUTTONUP));
        Barrier();
        EXPECT_EQ(1u, s_recorder->Matching(r, HPM_MBUTTONDOWN).size());
        const bool killed = mask != 0;
        EXPECT_EQ(killed, s_probe->Events(m, child, WM_MBUTTONDOWN).empty());
        EXPECT_EQ(killed ? 2u : 0u, s_probe->Events(m, child, s_carrier).size());
        for (const probe::Event& e : s_probe->Events(m, child, s_carrier))
            EXPECT_EQ(0u, e.wParam);
    }
}

TEST_F(GrapnelProcess, ScrollMessagesOfTheWatchedWindowAreCounted)
{
    HWND child = s_probe->Child(), other = s_probe->Other();
    SetScrollWatch(1, child, child, nullptr, nullptr, 0, 0);
    struct Case
    {
        HWND window;
        UINT message;
        WPARAM code;
        bool counted;
    };
    const Case cases[] = {
        {child, WM_VSCROLL, SB_LINEUP, true},        {child, WM_VSCROLL, SB_LINEDOWN, true},
        {child, WM_VSCROLL, SB_THUMBPOSITION, true}, {child, WM_VSCROLL, SB_ENDSCROLL, true},
        {child, WM_VSCROLL, SB_PAGEUP, false},       {child, WM_VSCROLL, SB_THUMBTRACK, false},
        {child, WM_HSCROLL, SB_LINERIGHT, true},     {child, WM_HSCROLL, SB_PAGERIGHT, false},
        {other, WM_VSCROLL, SB_LINEDOWN, false},
    };
    uint32_t want = 0;
    uint32_t m = s_probe->Mark();
    size_t posted = 0;
    for (bool send : {true, false})
        for (const Case& c : cases) {
            if (send) {
                DWORD_PTR result;
                ASSERT_TRUE(SendMessageTimeoutA(c.window, c.message, c.code, 0, SMTO_ABORTIFHUNG,
                                                20000, &result));
            } else {
                PostMessageA(c.window, c.message, c.code, 0);
                ++posted;
            }
            if (c.counted) want += c.message == WM_VSCROLL ? 0x10000 : 1;
        }
    ASSERT_TRUE(WaitUntil([&] {
        return s_probe->Events(m, nullptr, WM_VSCROLL).size() +
                   s_probe->Events(m, nullptr, WM_HSCROLL).size() >=
               posted * 2;
    }));
    WaitUntil([&] {
        return ((uint32_t)s_block->vScrollCount[0] << 16 | s_block->hScrollCount[0]) == want;
    });
    EXPECT_EQ(want, GetScrollWatch());
    EXPECT_EQ(0u, GetScrollWatch());
}

// The legacy message's lParam is its sender's; the decision takes the point
// where the wheel turned from the cursor position stamped on the message.
// Wine's server stamps posted messages with its own idea of the cursor, which
// lags the pointer until the windows under it have taken their pointer
// events: the window the cursor rests on belongs to a program that retrieves
// its input (a probe of the other bitness, which no hook library of this
// build enters), and each wheel is posted once the stamp has caught up.
TEST_F(GrapnelProcess, LegacyWheelMessageIsHandledAsAWheel)
{
    const std::string otherBin = harness::WindowsPath("VO_OTHER_BIN_DIR");
    if (GetFileAttributesA((otherBin + "\\vo_probe.exe").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the other architecture is not built: " << otherBin;
    harness::ProbeProcess unseen;
    ASSERT_TRUE(unseen.Start("grapnel_unseen", "unseen", otherBin));
    HWND child = s_probe->Child();
    const UINT legacy = s_block->legacyWheelMessage;
    SendWmINfo(s_probe->Top(), -1, 0);
    const POINT onChild = PointOn(child), onUnseen = harness::Centre(unseen.Top());
    struct Case
    {
        const char* name;
        POINT cursor, lParam;
        bool reported;
    };
    const Case cases[] = {
        {"cursor on the hit window, lParam elsewhere", onChild, onUnseen, true},
        {"cursor on an unseen window, lParam on the hit window", onUnseen, onChild, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Aim(child));
        size_t r = 0;
        bool passed = c.reported;
        POINT stamped{};
        for (int attempt = 0; attempt < 5 && !Near(stamped, c.cursor); ++attempt) {
            ASSERT_TRUE(StampCursorAt(c.cursor));
            r = s_recorder->Mark();
            ASSERT_TRUE(PostWheel(child, legacy, 120, &passed, &c.lParam, &stamped));
            Barrier();
        }
        ASSERT_TRUE(Near(stamped, c.cursor));
        EXPECT_EQ(!c.reported, passed);
        auto wheel = s_recorder->Matching(r, HPM_WHEEL);
        ASSERT_EQ(c.reported ? 1u : 0u, wheel.size());
        if (c.reported) {
            EXPECT_EQ(120u, wheel[0].low);
        }
    }
}

// The scroll area and hit window are refreshed only by hooked processes: the
// wheel decision acts on them only for a wheel turned over the hit window or
// inside it, and passes any other wheel on unreported.
TEST_F(GrapnelProcess, WheelActsOnlyOverTheHitWindow)
{
    HWND top = s_probe->Top(), child = s_probe->Child(), other = s_probe->Other();
    UnseenWindow unseen;
    ASSERT_TRUE(IsWindowVisible(unseen.window));
    SendWmINfo(top, -1, 0);
    struct Case
    {
        const char* name;
        HWND hit;
        POINT point;
        bool reported;
    };
    const Case cases[] = {
        {"point over the hit window", child, PointOn(child), true},
        {"point over a child of the hit window", top, PointOn(child), true},
        {"point over the hit window's parent", child, PointOn(top), false},
        {"point over a sibling of the hit window", top, PointOn(other), false},
        {"point over another process's window, area stale", child, harness::Centre(unseen.window),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Aim(c.hit));
        if (c.hit == child && c.point.x == harness::Centre(unseen.window).x) {
            // The cursor rests on the unseen window: nothing refreshes the block.
            ASSERT_TRUE(MoveCursorTo(c.point));
            ASSERT_EQ(Low(child), (uint32_t)s_block->hitWindow);
        }
        size_t r = s_recorder->Mark();
        bool passed = c.reported;
        ASSERT_TRUE(PostWheel(child, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), &passed, &c.point));
        EXPECT_EQ(!c.reported, passed);
        Barrier();
        EXPECT_EQ(c.reported ? 1u : 0u, s_recorder->Matching(r, HPM_WHEEL).size());
        EXPECT_TRUE(s_recorder->Matching(r, HPM_TARGET_WHEEL).empty() || c.reported);
    }
}

TEST_F(GrapnelProcess, PeekedMessageIsReportedOnlyWhenRemoved)
{
    size_t r = s_recorder->Mark();
    ASSERT_EQ(1, s_probe->Command(probe::kPeekKey, VK_ESCAPE));
    Barrier();
    size_t reports = 0;
    for (const Notification& n : s_recorder->Matching(r, HPM_KEYDOWN))
        if (n.lParam == VK_ESCAPE) ++reports;
    EXPECT_EQ(1u, reports);
}

// Every GUI thread pays for each post: typing and moving the mouse post only
// what a plug-in acts on, the switch keys and moves over the scroll target.
TEST_F(GrapnelProcess, OnlyWatchedKeysAndMovesOverTheTargetAreReported)
{
    HWND child = s_probe->Child(), other = s_probe->Other();
    SendWmINfo(child, 0, 0);
    size_t r = s_recorder->Mark();
    const UINT keys[] = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
    for (UINT key : keys) {
        PostMessageA(child, key, 'A', 0);
        PostMessageA(child, key, VK_SHIFT, 0);
    }
    PostMessageA(other, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    PostMessageA(child, WM_MOUSEMOVE, 0, MAKELPARAM(-7, 8));
    Barrier();
    const unsigned codes[] = {HPM_KEYDOWN, HPM_KEYUP, HPM_SYSKEYDOWN, HPM_SYSKEYUP};
    for (unsigned code : codes) {
        SCOPED_TRACE(code);
        std::vector<LPARAM> reported;
        for (const Notification& n : s_recorder->Matching(r, code))
            if (n.lParam != VK_NONCONVERT) reported.push_back(n.lParam);
        EXPECT_EQ(std::vector<LPARAM>{VK_SHIFT}, reported);
    }
    const auto moves = s_recorder->Matching(r, HPM_MOUSEMOVE);
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ((uint32_t)MAKELPARAM(-7, 8), (uint32_t)moves[0].lParam);
}

// Key messages leave before the block is touched unless the hook reads
// the key: the Windows key's state still follows its own messages, and
// letters, characters, timers and Alt leave it alone.
TEST_F(GrapnelProcess, WindowsKeyStateFollowsOnlyItsOwnKeyMessages)
{
    HWND child = s_probe->Child();
    const struct
    {
        UINT message;
        WPARAM key;
        bool released;
    } steps[] = {
        {WM_KEYUP, VK_LWIN, true},    {WM_KEYDOWN, 'A', true},      {WM_CHAR, 'a', true},
        {WM_TIMER, 1, true},          {WM_KEYDOWN, VK_LWIN, false}, {WM_KEYUP, 'A', false},
        {WM_SYSKEYUP, VK_MENU, false}, {WM_KEYUP, VK_LWIN, true},
    };
    int step = 0;
    for (const auto& s : steps) {
        PostMessageA(child, s.message, s.key, 0);
        Barrier();
        EXPECT_EQ(s.released, (s_block->stateBits & HSB_LWIN_UP) != 0) << "step " << step;
        ++step;
    }
}

TEST_F(GrapnelProcess, CursorMovesReportEachWindowOnce)
{
    HWND child = s_probe->Child(), other = s_probe->Other();
    POINT o = harness::Centre(other);
    harness::MoveCursor(o.x, o.y);
    ASSERT_TRUE(WaitUntil([&] { return (uint32_t)s_block->hitWindow == Low(other); }));
    // Moves are reported over the scroll target only.
    SendWmINfo(child, 0, 0);
    size_t r = s_recorder->Mark();
    RECT rc;
    GetWindowRect(child, &rc);
    for (int i = 1; i <= 5; ++i) {
        const size_t moves = s_recorder->Matching(r, HPM_MOUSEMOVE).size();
        harness::MoveCursor(rc.left + 20 * i, rc.top + 15 * i);
        ASSERT_TRUE(
            WaitUntil([&] { return s_recorder->Matching(r, HPM_MOUSEMOVE).size() > moves; }));
    }
    EXPECT_EQ(Low(child), Low(GetHitWnd()));
    harness::MoveCursor(o.x, o.y);
    ASSERT_TRUE(s_recorder->WaitForParam(r, HPM_SETCURSOR, (LPARAM)other));
    // Wine may bounce the cursor back to where it was warped from before it
    // settles, and a report posted before the mark can arrive after it, so
    // the same window may be entered more than once: what must never happen
    // is a report for the window and hit reported just before, unless an activation
    // asked for the next cursor position again.
    size_t childReports = 0, repeats = 0;
    uint32_t previous = 0, previousHit = 0;
    std::string seen;
    for (const Notification& n : s_recorder->Matching(r, HPM_SETCURSOR)) {
        const uint32_t window = Low(n.lParam);
        char one[48];
        std::snprintf(one, sizeof one, " %08x/%u", (unsigned)window, n.low);
        seen += one;
        if (window == previous && n.low == previousHit) ++repeats;
        previous = window;
        previousHit = n.low;
        if (window == Low(child)) {
            ++childReports;
            EXPECT_EQ((unsigned)HTCLIENT, n.low);
        }
    }
    const size_t activations = s_recorder->Matching(r, HPM_ACTIVATE).size();
    EXPECT_GE(childReports, 1u);
    EXPECT_LE(repeats, activations) << activations << " activations; cursor reports (window/hit):"
                                    << seen;
}

TEST_F(GrapnelProcess, ProcessingOffStopsReports)
{
    SendWmINfo(s_probe->Top(), -1, 0);
    ASSERT_TRUE(Aim(s_probe->Child()));
    const POINT at = PointOn(s_probe->Child());
    size_t r = s_recorder->Mark();
    PxHkEnable(0);
    bool passed = false;
    const bool posted =
        PostWheel(s_probe->Child(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), &passed, &at);
    PxHkEnable(1);
    ASSERT_TRUE(posted);
    EXPECT_TRUE(passed);
    Barrier();
    EXPECT_TRUE(s_recorder->Matching(r, HPM_WHEEL).empty());
}

// A second install of an installed entry must not add a hook: one removal
// then leaves no message hook running, and a wheel in the scroll area reaches
// its window untouched.
TEST_F(GrapnelProcess, SecondInstallOfTheSameHookChangesNothing)
{
    HWND child = s_probe->Child();
    SendWmINfo(s_probe->Top(), -1, 0);
    bool passed = true;
    ASSERT_TRUE(PostWheel(child, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), &passed));
    ASSERT_FALSE(passed) << "the hook must act before the removal";
    for (int index : {2, 0, 1})
        ASSERT_EQ(1, PxInstallHook(index, 1));
    ASSERT_EQ(1, PxInstallHook(2, 0));
    passed = false;
    const bool posted = PostWheel(child, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), &passed);
    // Back to the suite's state: fresh tables, the three hooks, the recorder
    // in slot 0.
    for (int index : {1, 0, 2})
        ASSERT_EQ(1, PxInstallHook(index, 0));
    PxFinit(0);
    ASSERT_EQ(1, PxDllInit());
    for (int index : {2, 0, 1})
        ASSERT_EQ(1, PxInstallHook(index, 1));
    ASSERT_EQ(0, PxRequestMessage(s_recorder->Window(), 1));
    ASSERT_TRUE(posted);
    EXPECT_TRUE(passed);
}

TEST_F(GrapnelProcess, ActivationIsReportedAndRepeatsTheNextCursorReport)
{
    HWND top = s_probe->Top(), child = s_probe->Child(), other = s_probe->Other();
    ASSERT_TRUE(Aim(child));
    // Another window first, so that the top window's activation is a change.
    size_t r = s_recorder->Mark();
    ASSERT_EQ(1, s_probe->Command(probe::kFocus, 2));
    ASSERT_TRUE(s_recorder->WaitForParam(r, HPM_ACTIVATE, (LPARAM)other));
    r = s_recorder->Mark();
    ASSERT_EQ(1, s_probe->Command(probe::kFocus, 1));
    // The top of the activated window's parent chain is reported and kept.
    ASSERT_TRUE(s_recorder->WaitForParam(r, HPM_ACTIVATE, (LPARAM)top));
    EXPECT_EQ(Low(top), (uint32_t)s_block->activatedWindow);
    EXPECT_EQ(Low(child), (uint32_t)s_block->focusWindow);
    // The cursor still over the same window and hit-test code is reported
    // again once after an activation.
    const POINT c = PointOn(child);
    harness::MoveCursor(c.x + 7, c.y + 5);
    ASSERT_TRUE(s_recorder->WaitForParam(r, HPM_SETCURSOR, (LPARAM)child));
}

TEST_F(GrapnelProcess, MovedWatchWindowIsReportedAtTheNextCursor)
{
    HWND top = s_probe->Top(), child = s_probe->Child(), other = s_probe->Other();
    RECT home;
    ASSERT_TRUE(GetWindowRect(top, &home));
    SendWmINfo(child, -1, 0);
    for (bool watching : {false, true}) {
        SCOPED_TRACE(watching ? "move watch on" : "move watch off");
        SetScrollWatch(0, nullptr, nullptr, other, top, 0, watching ? 1 : 0);
        size_t r = s_recorder->Mark();
        // A move of the second move-watch window, and back.
        for (int dx : {3, 0})
            ASSERT_TRUE(SetWindowPos(top, nullptr, home.left + dx, home.top, 0, 0,
                                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(Aim(other));
        Barrier();
        size_t moved = 0;
        for (const Notification& n : s_recorder->Matching(r, HPM_TARGET_MOVED)) {
            EXPECT_EQ(Low(child), Low(n.lParam));
            ++moved;
        }
        if (watching) {
            EXPECT_LE(1u, moved);
        } else {
            EXPECT_EQ(0u, moved);
        }
        EXPECT_EQ(0u, s_block->movedWindow);
    }
    SetScrollWatch(0, nullptr, nullptr, nullptr, nullptr, 0, 0);
}

TEST_F(GrapnelProcess, CaptureChangeOfTheWatchedWindowIsReported)
{
    HWND child = s_probe->Child(), other = s_probe->Other();
    SendWmINfo(child, -1, 0);
    DWORD_PTR result;
    for (HWND w : {other, child}) {
        SCOPED_TRACE(w == child ? "watched window" : "another window");
        ASSERT_TRUE(Aim(child));
        size_t r = s_recorder->Mark();
        ASSERT_TRUE(
            SendMessageTimeoutA(w, WM_CAPTURECHANGED, 0, 0, SMTO_ABORTIFHUNG, 20000, &result));
        // The lost capture also asks for the next cursor position again.
        const POINT c = PointOn(child);
        harness::MoveCursor(c.x + 4, c.y + 6);
        Barrier();
        if (w == child) {
            ASSERT_TRUE(s_recorder->WaitForParam(r, HPM_CAPTURE_CHANGED, (LPARAM)child));
            ASSERT_TRUE(s_recorder->WaitForParam(r, HPM_SETCURSOR, (LPARAM)child));
        } else {
            EXPECT_TRUE(s_recorder->Matching(r, HPM_CAPTURE_CHANGED).empty());
        }
    }
}

TEST_F(GrapnelProcess, XButtonsAreReportedAndKilledByTheirOwnBits)
{
    HWND child = s_probe->Child();
    struct Case
    {
        uint32_t mask;
        WORD button;
        unsigned down, up;
        bool killed;
    };
    const Case cases[] = {
        {0x08, XBUTTON1, HPM_X1BUTTONDOWN, HPM_X1BUTTONUP, true},
        {0x08, XBUTTON2, HPM_X2BUTTONDOWN, HPM_X2BUTTONUP, false},
        {0x10, XBUTTON1, HPM_X1BUTTONDOWN, HPM_X1BUTTONUP, false},
        {0x10, XBUTTON2, HPM_X2BUTTONDOWN, HPM_X2BUTTONUP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << ", X" << c.button);
        SetKillButton(c.mask);
        size_t r = s_recorder->Mark();
        uint32_t m = s_probe->Mark();
        PostMessageA(child, WM_XBUTTONDOWN, MAKEWPARAM(0, c.button), MAKELPARAM(30, 40));
        PostMessageA(child, WM_XBUTTONUP, MAKEWPARAM(0, c.button), MAKELPARAM(30, 40));
        ASSERT_TRUE(WaitUntil([&] {
            return s_probe->Events(m, child, WM_XBUTTONDOWN).size() +
                       s_probe->Events(m, child, WM_XBUTTONUP).size() +
                       s_probe->Events(m, child, s_carrier).size() >=
                   2;
        }));
        Barrier();
        for (unsigned code : {c.down, c.up}) {
            auto n = s_recorder->Matching(r, code);
            ASSERT_EQ(1u, n.size()) << code;
            EXPECT_EQ(MAKELPARAM(30, 40), n[0].lParam);
        }
        EXPECT_EQ(c.killed ? 0u : 1u, s_probe->Events(m, child, WM_XBUTTONDOWN).size());
        EXPECT_EQ(c.killed ? 2u : 0u, s_probe->Events(m, child, s_carrier).size());
    }
    EXPECT_EQ(0u, s_block->buttonBits & 0x18);
}

// Non-client buttons are reported as their client forms, with the message's
// own (screen) point, and killed by the same bits.
TEST_F(GrapnelProcess, NonClientButtonsAreHandledAsClientButtons)
{
    HWND top = s_probe->Top();
    SetKillButton(0x14);
    struct Case
    {
        UINT message;
        WPARAM wParam;
        unsigned code;
        bool killed;
    };
    const Case cases[] = {
        {WM_NCLBUTTONDOWN, HTNOWHERE, HPM_LBUTTONDOWN, false},
        {WM_NCLBUTTONUP, HTNOWHERE, HPM_LBUTTONUP, false},
        {WM_NCRBUTTONDOWN, HTNOWHERE, HPM_RBUTTONDOWN, false},
        {WM_NCRBUTTONUP, HTNOWHERE, HPM_RBUTTONUP, false},
        {WM_NCMBUTTONDOWN, HTNOWHERE, HPM_MBUTTONDOWN, true},
        {WM_NCMBUTTONUP, HTNOWHERE, HPM_MBUTTONUP, true},
        {WM_NCXBUTTONDOWN, MAKEWPARAM(HTNOWHERE, XBUTTON2), HPM_X2BUTTONDOWN, true},
        {WM_NCXBUTTONUP, MAKEWPARAM(HTNOWHERE, XBUTTON2), HPM_X2BUTTONUP, true},
        {WM_NCXBUTTONDOWN, MAKEWPARAM(HTNOWHERE, XBUTTON1), HPM_X1BUTTONDOWN, false},
        {WM_NCXBUTTONUP, MAKEWPARAM(HTNOWHERE, XBUTTON1), HPM_X1BUTTONUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message);
        const LPARAM point = MAKELPARAM(250 + c.message, 111);
        size_t r = s_recorder->Mark();
        uint32_t m = s_probe->Mark();
        PostMessageA(top, c.message, c.wParam, point);
        ASSERT_TRUE(WaitUntil([&] {
            return !s_probe->Events(m, top, c.message).empty() ||
                   !s_probe->Events(m, top, s_carrier).empty();
        }));
        Barrier();
        auto n = s_recorder->Matching(r, c.code);
        ASSERT_EQ(1u, n.size());
        EXPECT_EQ(point, n[0].lParam);
        EXPECT_EQ(c.killed, s_probe->Events(m, top, c.message).empty());
    }
    EXPECT_EQ(0u, s_block->buttonBits);
}

TEST_F(GrapnelProcess, IgnoredWindowNeverBecomesTheHitWindow)
{
    HWND child = s_probe->Child(), other = s_probe->Other();
    ASSERT_EQ(1, PxRegDisWnd(other));
    ASSERT_TRUE(Aim(child));
    size_t r = s_recorder->Mark();
    const POINT o = harness::Centre(other);
    // Moves over a window that is not watched are not reported; the block's
    // last move point shows that the probe's hook has taken each one.
    for (int i = 0; i < 3; ++i) {
        POINT c = {o.x + 9 * i, o.y};
        ScreenToClient(other, &c);
        s_block->lastMoveX = INT32_MIN;
        ASSERT_TRUE(MoveUntil({o.x + 9 * i, o.y}, [&] {
            return s_block->lastMoveX == c.x && s_block->lastMoveY == c.y;
        }));
    }
    Barrier();
    for (const Notification& n : s_recorder->Matching(r, HPM_SETCURSOR))
        EXPECT_NE(Low(other), Low(n.lParam));
    EXPECT_EQ(Low(child), (uint32_t)s_block->hitWindow);
    // Once no longer ignored, it is an ordinary window again.
    ASSERT_EQ(1, PxRegDisWnd(nullptr));
    harness::MoveCursor(o.x - 9, o.y);
    EXPECT_TRUE(s_recorder->WaitForParam(r, HPM_SETCURSOR, (LPARAM)other));
}

TEST_F(GrapnelProcess, ScreenSaverCommandIsReported)
{
    HWND other = s_probe->Other();
    size_t r = s_recorder->Mark();
    // Another system command first: only the screen saver's is reported.
    PostMessageA(other, WM_SYSCOMMAND, SC_HOTKEY, 0);
    PostMessageA(other, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    ASSERT_TRUE(s_recorder->WaitFor(r, HPM_SCREENSAVE));
    Barrier();
    auto n = s_recorder->Matching(r, HPM_SCREENSAVE);
    ASSERT_EQ(1u, n.size());
    EXPECT_EQ(Low(other), Low(n[0].lParam));
    EXPECT_EQ(0u, n[0].low);
}

// The block is one for both builds: the other bitness's library reads the
// hit window this build wrote and names a watched window that this build's
// wheel decision then honours.
TEST_F(GrapnelProcess, ProcessesOfBothBitnessesShareOneBlock)
{
    const std::string tool = harness::WindowsPath("VO_OTHER_BIN_DIR") + "\\grapnel_tool.exe";
    if (GetFileAttributesA(tool.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the other architecture is not built: " << tool;
    HWND top = s_probe->Top(), child = s_probe->Child();
    ASSERT_TRUE(Aim(child));
    char watched[32];
    std::snprintf(watched, sizeof watched, "%lx", (unsigned long)Low(top));
    std::string out;
    ASSERT_EQ(0, harness::RunProgram("\"" + tool + "\" exchange " + watched, &out, 60000)) << out;
    EXPECT_EQ(Low(child), (uint32_t)std::strtoul(out.c_str(), nullptr, 16)) << out;
    // Whole 8-byte slots with a zero high half, as every writer leaves them.
    EXPECT_EQ((uint64_t)Low(top), s_block->watchedWindow);
    EXPECT_EQ(-1, s_block->scrollAreaFlag);
    size_t r = s_recorder->Mark();
    bool passed = false;
    ASSERT_TRUE(PostWheel(child, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), &passed));
    EXPECT_TRUE(passed);
    Barrier();
    EXPECT_TRUE(s_recorder->Matching(r, HPM_WHEEL).empty());
}

TEST_F(GrapnelProcess, ImeRequestsAreServedInTheWindowsThread)
{
    HWND child = s_probe->Child(), other = s_probe->Other();
    const DWORD recorderThread = s_recorder->ThreadId();
    ASSERT_EQ(1, SetImeThread(recorderThread));
    DWORD_PTR result;
    auto send = [&](HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        return SendMessageTimeoutA(w, message, wParam, lParam, SMTO_ABORTIFHUNG, 20000, &result);
    };
    // Any window whose context is activated takes the state record (last
    // writer wins), and Wine's own windows may do so at any time: activate
    // the child's until the record names it.
    ImeStatus state = {};
    auto activateChild = [&] {
        return WaitUntil([&] {
            return send(child, WM_IME_SETCONTEXT, 1, ISC_SHOWUIALL) && GetIme(&state) == 1 &&
                   (uint32_t)state.window == Low(child);
        });
    };
    ASSERT_TRUE(activateChild());
    EXPECT_EQ(state.startCount, state.endCount);
    const bool hasContext = state.valid == 1;

    size_t r = s_recorder->Mark();
    ASSERT_TRUE(send(child, WM_IME_STARTCOMPOSITION, 0, 0));
    ASSERT_TRUE(send(child, WM_IME_ENDCOMPOSITION, 0, 0));
    ASSERT_TRUE(s_recorder->WaitForParam(r, HPM_IME_ENDCOMPOSITION, (LPARAM)child));
    EXPECT_TRUE(s_recorder->Matching(r, HPM_IME_ENDCOMPOSITION)[0].threadNotice);
    ImeStatus after = {};
    ASSERT_EQ(1, GetIme(&after));
    // The default IME window may see the messages too: starts and ends
    // stay paired.
    EXPECT_LT(state.startCount, after.startCount);
    EXPECT_EQ(after.startCount - state.startCount, after.endCount - state.endCount);

    struct Case
    {
        const char* name;
        HWND named;          // the request record's window
        const char* carrier; // the carrier the request is sent with
        uint32_t number;
        bool served;
    };
    const char* foreign = sizeof(void*) == 8 ? VO_CARRIER_NAME32 : VO_CARRIER_NAME64;
    const Case cases[] = {
        {"the named window", child, VO_CARRIER_NAME, 501, true},
        {"another window named", other, VO_CARRIER_NAME, 502, false},
        {"the other build's carrier", child, foreign, 503, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImeStatus request = {Low(c.named), IME_CMODE_NATIVE, 0, 1, 1, c.number, 0};
        ASSERT_EQ(1, SetIme(&request));
        r = s_recorder->Mark();
        ASSERT_TRUE(send(child, RegisterWindowMessageA(c.carrier), (WPARAM)HPM_IME_SET << 16,
                         (LPARAM)recorderThread));
        Barrier();
        auto applied = s_recorder->Matching(r, HPM_IME_APPLIED);
        EXPECT_EQ(c.served ? 1u : 0u, applied.size());
        if (c.served) {
            EXPECT_EQ(Low(child), Low(applied[0].lParam));
            EXPECT_TRUE(applied[0].threadNotice);
        }
        // The applied number follows only when a context took the request.
        EXPECT_EQ(c.served && hasContext ? c.number : 0u, s_block->imeRequest.endCount);
    }
    if (hasContext) {
        // Request 10 reads the state back from the window's context.
        ImeStatus request = {Low(child), 0, 0, 0, 0, 504, 0};
        ASSERT_EQ(1, SetIme(&request));
        ASSERT_TRUE(activateChild());
        ASSERT_TRUE(send(child, s_carrier, (WPARAM)HPM_IME_GET << 16, 0));
        ASSERT_EQ(1, GetIme(&state));
        EXPECT_EQ(1u, state.openStatus);
        EXPECT_EQ((uint32_t)IME_CMODE_NATIVE, state.conversion & IME_CMODE_NATIVE);
    }
}

TEST_F(GrapnelProcess, ContextMenuWindowIsKnownWhileAPopupIsOpen)
{
    HWND top = s_probe->Top();
    EXPECT_EQ(nullptr, GetContextMenu());
    PostMessageA(top, probe::kPopup, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return Low(GetContextMenu()) == Low(top); }));
    PostMessageA(top, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitUntil([&] { return GetContextMenu() == nullptr; }));
}

TEST_F(GrapnelProcess, BlockBytesReadFromAThirdProcess)
{
    HWND top = s_probe->Top(), child = s_probe->Child(), other = s_probe->Other();
    ASSERT_EQ(1, SendWmINfo(child, -1, 1));
    SetScrollWatch(5, child, other, top, child, 77, 1);
    SetKillButton(0x1F);
    std::string hex;
    ASSERT_EQ(0,
              harness::RunProgram("\"" + harness::BinPath("grapnel_tool.exe") + "\" dump", &hex));
    ASSERT_GE(hex.size(), 2u * VO_HOOK_BLOCK_SIZE);
    unsigned char bytes[VO_HOOK_BLOCK_SIZE];
    for (int i = 0; i < VO_HOOK_BLOCK_SIZE; ++i)
        bytes[i] = (unsigned char)std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16);
    auto u32 = [&](int offset) {
        return (uint32_t)bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
               (uint32_t)bytes[offset + 3] << 24;
    };
    struct Field
    {
        int offset;
        uint32_t value;
    };
    const Field fields[] = {
        {0x028, Low(child)},
        {0x02C, 0},
        {0x0B4, 0xFFFFFFFF},
        {0x0B8, 1},
        {0x108, Low(child)},
        {0x10C, 0},
        {0x110, Low(other)},
        {0x114, 0},
        {0x118, Low(top)},
        {0x11C, 0},
        {0x120, Low(child)},
        {0x124, 0},
        {0x128, 0},
        {0x12C, 0},
        {0x130, 0},
        {0x134, 5},
        {0x138, 77},
        {0x044, 0x1C},
        {0x05C, GetDoubleClickTime() * 3 / 2},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.value, u32(f.offset)) << "offset " << f.offset;
    EXPECT_EQ((uint32_t)HSB_MOVE_WATCH, u32(0x040) & HSB_MOVE_WATCH);
}

TEST_F(GrapnelProcess, ScrollInformationFallbackMatchesTheWindowsOwnAnswer)
{
    HWND child = s_probe->Child();
    const probe::Shared& own = s_probe->Shared();
    struct Case
    {
        int bar;
        int min, max, page, pos;
    };
    const Case cases[] = {{SB_VERT, own.vMin, own.vMax, own.vPage, own.vPos},
                          {SB_HORZ, own.hMin, own.hMax, own.hPage, own.hPos}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        SCROLLINFO info = {sizeof info, SIF_ALL, -1, -1, 0, -1, -1};
        ASSERT_EQ(1, PxReadScrollInfo(child, c.bar, &info, 5000));
        EXPECT_EQ(c.min, info.nMin);
        EXPECT_EQ(c.max, info.nMax);
        EXPECT_EQ((UINT)c.page, info.nPage);
        EXPECT_EQ(c.pos, info.nPos);
    }
    EXPECT_EQ(123, own.vPos);

    // The request's arguments come from anywhere: a bar that is no standard
    // bar is not answered, and the probe goes on serving.
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "VoScrollInfo_HK96");
    ASSERT_NE(nullptr, mapping);
    const volatile LONG* slots =
        (const volatile LONG*)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(nullptr, slots);
    const LONG sequence = 0x7FFFFFF3; // slot 3; the relay's own numbers are far below
    DWORD_PTR result;
    for (WPARAM bar : {(WPARAM)SB_CTL, (WPARAM)7, (WPARAM)-1})
        ASSERT_TRUE(SendMessageTimeoutA(child, RegisterWindowMessageA("VO_HPM_SCROLLINFO"), bar,
                                        sequence, SMTO_ABORTIFHUNG, 20000, &result));
    EXPECT_NE(sequence, slots[8 + 8 * 3]); // the slot's sequence word
    UnmapViewOfFile((const void*)slots);
    CloseHandle(mapping);
    SCROLLINFO again = {sizeof again, SIF_POS, 0, 0, 0, 0, 0};
    ASSERT_EQ(1, PxReadScrollInfo(child, SB_VERT, &again, 5000));
    EXPECT_EQ(own.vPos, again.nPos);
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, PxReadScrollInfo(child, SB_CTL, &info, 5000));
    EXPECT_EQ(0, PxReadScrollInfo(nullptr, SB_VERT, &info, 5000));
}

// Last: it uses up the notification slots.
TEST_F(GrapnelProcess, ZNotificationSlotsAreSharedAcrossProcesses)
{
    const std::string tool = "\"" + harness::BinPath("grapnel_tool.exe") + "\" register 8";
    // Slot 0 is this test's recorder: another process gets the other seven.
    EXPECT_EQ(7, harness::RunProgram(tool, nullptr));
    EXPECT_EQ(-1, PxRequestMessage(s_recorder->Window(), 1));
    // The recorder still receives notifications.
    size_t r = s_recorder->Mark();
    SetKillButton(0);
    EXPECT_TRUE(s_recorder->WaitFor(r, HPM_KILLBUTTON));
}
