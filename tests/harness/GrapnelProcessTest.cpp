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

    // Posts a wheel message and waits until the probe's window procedure has
    // it, as a wheel message (passed) or as the carrier (swallowed).
    bool PostWheel(HWND window, UINT message, WPARAM wParam, bool* passed)
    {
        const uint32_t mark = s_probe->Mark();
        PostMessageA(window, message, wParam, 0);
        bool ok = WaitUntil([&] {
            return !s_probe->Events(mark, window, message).empty() ||
                   !s_probe->Events(mark, window, s_carrier).empty();
        });
        *passed = !s_probe->Events(mark, window, message).empty();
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

TEST_F(GrapnelProcess, LegacyWheelMessageIsHandledAsAWheel)
{
    HWND child = s_probe->Child();
    SendWmINfo(s_probe->Top(), -1, 0);
    size_t r = s_recorder->Mark();
    bool passed = true;
    ASSERT_TRUE(PostWheel(child, s_block->legacyWheelMessage, 120, &passed));
    EXPECT_FALSE(passed);
    ASSERT_TRUE(s_recorder->WaitFor(r, HPM_WHEEL));
    EXPECT_EQ(120u, s_recorder->Matching(r, HPM_WHEEL)[0].low);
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
    size_t childReports = 0;
    for (const Notification& n : s_recorder->Matching(r, HPM_SETCURSOR))
        if (Low(n.lParam) == Low(child)) {
            ++childReports;
            EXPECT_EQ((unsigned)HTCLIENT, n.low);
        }
    EXPECT_EQ(1u, childReports);
}

TEST_F(GrapnelProcess, ProcessingOffStopsReports)
{
    SendWmINfo(s_probe->Top(), -1, 0);
    size_t r = s_recorder->Mark();
    PxHkEnable(0);
    bool passed = false;
    ASSERT_TRUE(PostWheel(s_probe->Child(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), &passed));
    EXPECT_TRUE(passed);
    PxHkEnable(1);
    Barrier();
    EXPECT_TRUE(s_recorder->Matching(r, HPM_WHEEL).empty());
}

TEST_F(GrapnelProcess, SecondInstallOfTheSameHookChangesNothing)
{
    for (int index : {2, 0, 1})
        ASSERT_EQ(1, PxInstallHook(index, 1));
    SendWmINfo(s_probe->Top(), -1, 0);
    size_t r = s_recorder->Mark();
    bool passed = true;
    ASSERT_TRUE(PostWheel(s_probe->Child(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), &passed));
    EXPECT_FALSE(passed);
    Barrier();
    EXPECT_EQ(1u, s_recorder->Matching(r, HPM_WHEEL).size());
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
