/*
 * Tests CHookMess, the window that turns hook notifications into posts to an engine thread and a
 * scroller thread, with FakeDispatch giving fixed finder answers. Both threads are the test
 * thread, each with its own registered message. Take drains this thread's queue, sorts each post
 * into engine or scroller by its message, and splits wParam into a code from the high word and a
 * low word. Notify sends one carrier message synchronously, so the posts it causes are queued
 * before Take runs. A closed gate drops everything until SetGate(1). The last tests check that a
 * probe process can find and post to the window, and that the window's thread ends both on
 * WM_CLOSE and on delete.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <string>
#include <vector>

#include "hook/HookCodes.h"
#include "library/threads/VoThreadMessages.h"
#include "library/windows/CHookMess.h"
#include "scroll/engine/CHookDispatch.h"
#include "scroll/engine/EngineCodes.h"
#include "scroll/engine/ScrollerCodes.h"
#include "scroll/engine/tests/windows/ProbeProcess.h"

namespace {

// The finder's answers, fixed: a cursor is worth a find for every hit-test
// code but 0, a mouse move at x 7 changes the hit flags, and the target is
// the one window the test names.
class FakeDispatch : public CHookDispatch
{
public:
    // The one window OnTargetMoved accepts; when it is null, every moved window is answered with
    // null.
    HWND target = nullptr;
    int moves = 0;
    POINT lastMove = {0, 0};

protected:
    // As the finder does, the cursor's window is looked at as a window here.
    int OnSetCursor(HWND window, UINT hit) override { return hit != 0 && IsWindow(window); }
    // Records the point so MouseMoveCoordinatesKeepTheirSign can check the sign; only x 7 reports
    // a change in the hit flags.
    int OnMouseMove(int x, int y) override
    {
        ++moves;
        lastMove = {x, y};
        return x == 7;
    }
    // Arrives as the lParam of SCM_HIT_FLAGS when a move reports a change.
    uint32_t GetHitFlags() const override { return 0x55; }
    HWND OnTargetMoved(HWND window) override { return window == target ? window : nullptr; }
};

enum Port
{
    kEngine,
    kScroller
};

// One post as Take reads it: code comes from wParam's high word and low from its low word.
struct Post
{
    Port port;
    WORD code;
    WORD low;
    LPARAM lParam;
    bool operator==(const Post& o) const
    {
        return port == o.port && code == o.code && low == o.low && lParam == o.lParam;
    }
};

// gtest calls this to print a Post in failure messages.
void PrintTo(const Post& p, std::ostream* os)
{
    char text[96];
    snprintf(text, sizeof(text), "{%s %04X low %u lParam %llX}",
             p.port == kEngine ? "engine" : "scroller", p.code, p.low,
             static_cast<unsigned long long>(p.lParam));
    *os << text;
}

class HookWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MSG msg;
        // A thread has no message queue until it calls a message function; peeking first creates
        // one, so posts to this thread made before the first Take are kept.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        engineMessage = RegisterWindowMessageA("glidex_test_engine");
        scrollerMessage = RegisterWindowMessageA("glidex_test_scroller");
        // Both ports are this thread and are told apart only by their message numbers.
        dispatch.SetEngineThread(GetCurrentThreadId(), engineMessage);
        dispatch.SetScrollerThread(GetCurrentThreadId(), scrollerMessage);
        carrier = RegisterWindowMessageA(VO_CARRIER_NAME);
        live = CreateWindowExA(0, "STATIC", "live", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               nullptr);
        // A window created and destroyed at once gives a handle that IsWindow rejects, used for
        // the dead-window cases.
        HWND gone = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    nullptr, nullptr);
        DestroyWindow(gone);
        dead = gone;
        window = new CHookMess(&OnHookNotify, &dispatch, GetModuleHandleA(nullptr),
                               GLIDEX_HOOK_CLASS, GLIDEX_HOOK_TITLE);
        hwnd = window->WaitForWindow();
    }
    void TearDown() override
    {
        delete window;
        DestroyWindow(live);
    }

    // Every post that reached this thread so far, in order.
    std::vector<Post> Take()
    {
        std::vector<Post> out;
        MSG msg;
        // An hwnd of -1 makes PeekMessage take only messages posted to the thread itself, so
        // messages for windows such as live stay queued. Thread posts other than the two port
        // messages are removed and dropped.
        while (PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) {
            if (msg.message == engineMessage || msg.message == scrollerMessage)
                out.push_back({msg.message == engineMessage ? kEngine : kScroller,
                               HIWORD(msg.wParam), LOWORD(msg.wParam), msg.lParam});
        }
        return out;
    }

    // One notification through the window's thread; the posts it makes are
    // queued here before the call returns.
    std::vector<Post> Notify(WORD code, WORD low, LPARAM lParam)
    {
        // SendMessage to another thread's window returns only after that thread has handled it.
        // MAKEWPARAM puts code in the high word, where the window and Take look for it.
        SendMessageA(hwnd, carrier, MAKEWPARAM(low, code), lParam);
        return Take();
    }

    FakeDispatch dispatch;
    CHookMess* window = nullptr;
    HWND hwnd = nullptr;
    HWND live = nullptr;
    HWND dead = nullptr;
    UINT carrier = 0;
    UINT engineMessage = 0;
    UINT scrollerMessage = 0;
};

TEST_F(HookWindowTest, NotificationsBecomeTheEngineAndScrollerMessages)
{
    ASSERT_NE(nullptr, hwnd);
    // Without an open gate every case would post nothing, as ClosedGateDropsNotifications shows.
    window->SetGate(1);
    const LPARAM w = reinterpret_cast<LPARAM>(live);
    const LPARAM d = reinterpret_cast<LPARAM>(dead);
    dispatch.target = live;
    struct Case
    {
        const char* name;
        WORD code;
        WORD low;
        LPARAM lParam;
        std::vector<Post> posts;
    } cases[] = {
        {"wheel on a target", HPM_TARGET_WHEEL, 120, w, {{kEngine, RCM_WHEEL, 120, w}}},
        // Its lines still count: the wheel needs no window.
        {"wheel on a dead window", HPM_TARGET_WHEEL, 120, d, {{kEngine, RCM_WHEEL, 120, d}}},
        {"cursor worth a find", HPM_SETCURSOR, HTCLIENT, w, {{kEngine, RCM_FIND_TARGET, 1, w}}},
        {"cursor not worth a find", HPM_SETCURSOR, 0, w, {}},
        {"cursor on a dead window", HPM_SETCURSOR, HTCLIENT, d, {}},
        {"activation stops hands-free", HPM_ACTIVATE, 0, 0, {{kScroller, SCM_HF_STOP, 0, 0}}},
        {"move changing the hit flags",
         HPM_MOUSEMOVE,
         0,
         MAKELONG(7, 9),
         {{kScroller, SCM_HIT_FLAGS, 0, 0x55}}},
        {"move keeping the hit flags", HPM_MOUSEMOVE, 0, MAKELONG(8, 9), {}},
        {"move without a point", HPM_MOUSEMOVE, 0, LPARAM(0xFFFFFFFFu), {}},
        {"shift down", HPM_KEYDOWN, 0, VK_SHIFT, {{kScroller, SCM_KEY, 1, VK_SHIFT}}},
        {"shift down again", HPM_KEYDOWN, 0, VK_SHIFT, {}},
        {"shift up", HPM_KEYUP, 0, VK_SHIFT, {{kScroller, SCM_KEY, 0, VK_SHIFT}}},
        {"a key not watched", HPM_KEYDOWN, 0, 'A', {}},
        {"non-convert down", HPM_KEYDOWN, 0, VK_NONCONVERT, {{kScroller, SCM_KEY, 1, 29}}},
        {"left down", HPM_LBUTTONDOWN, 0, 0, {{kScroller, SCM_BUTTON, 1, 0}}},
        {"left down again", HPM_LBUTTONDOWN, 0, 0, {}},
        {"left up", HPM_LBUTTONUP, 0, 0, {{kScroller, SCM_BUTTON, 0, 0}}},
        {"left up again", HPM_LBUTTONUP, 0, 0, {}},
        {"right down", HPM_RBUTTONDOWN, 0, 0, {{kScroller, SCM_BUTTON, 1, 1}}},
        {"middle down", HPM_MBUTTONDOWN, 0, 0, {{kScroller, SCM_BUTTON, 1, 2}}},
        {"x1 down", HPM_X1BUTTONDOWN, 0, 0, {{kScroller, SCM_BUTTON, 1, 3}}},
        {"x2 down", HPM_X2BUTTONDOWN, 0, 0, {{kScroller, SCM_BUTTON, 1, 4}}},
        {"x2 up", HPM_X2BUTTONUP, 0, 0, {{kScroller, SCM_BUTTON, 0, 4}}},
        {"wheel time", HPM_WHEEL, 0xFF88, 123456, {{kEngine, RCM_WHEEL_TIME, 0xFF88, 123456}}},
        {"target moved", HPM_TARGET_MOVED, 0, w, {{kEngine, RCM_REFIND_TARGET, 0, w}}},
        {"dead window moved", HPM_TARGET_MOVED, 0, d, {}},
        {"capture changed",
         HPM_CAPTURE_CHANGED,
         0,
         w,
         {{kScroller, SCM_SET_TARGET, 0, 0}, {kEngine, RCM_FORGET_TARGET, 0, w}}},
        // The scroller and the finder must forget a target that died.
        {"capture of a dead window",
         HPM_CAPTURE_CHANGED,
         0,
         d,
         {{kScroller, SCM_SET_TARGET, 0, 0}, {kEngine, RCM_FORGET_TARGET, 0, d}}},
        {"code 0", 0, 5, w, {}},
        {"double click", HPM_LBUTTONDBLCLK, 0, 0, {}},
        {"system key", HPM_SYSKEYDOWN, 0, VK_SHIFT, {}},
        {"outside the range", HPM_CLICK_WND, 0, w, {}},
    };
    // Cases run in order and share held-input state. "Shift down again" and "left down again" post
    // nothing only because an earlier case already holds that key or button, so reordering the
    // table changes the expected posts. Non-convert posts 29, the value of VK_NONCONVERT. By the
    // end, left and X2 have been released again.
    for (const Case& c : cases)
        EXPECT_EQ(c.posts, Notify(c.code, c.low, c.lParam)) << c.name;
    // Non-convert, right, middle and X1 are still held.
    EXPECT_EQ(0x40000u | 0x8u | 0x4u | 0x2u, dispatch.GetInputState());

    // With no target, OnTargetMoved answers null and a moved notification posts nothing, even for
    // a live window.
    dispatch.target = nullptr;
    EXPECT_TRUE(Notify(HPM_TARGET_MOVED, 0, w).empty()) << "not the current target";
}

TEST_F(HookWindowTest, MouseMoveCoordinatesKeepTheirSign)
{
    // Left of and above the target's client area while it holds the capture
    // the hook reports negative client coordinates; masked to 16 unsigned
    // bits they would name a point 65,000 pixels away.
    ASSERT_NE(nullptr, hwnd);
    window->SetGate(1);
    const struct
    {
        int16_t x, y;
    } cases[] = {{-5, 120}, {40, -3}, {-32768, -1}, {32767, 0}};
    for (const auto& c : cases) {
        // Casting through DWORD keeps the packed value to 32 bits. For (40, -3) the LPARAM stays
        // 0xFFFD0028 rather than sign-extending into the upper half of a 64-bit LPARAM.
        Notify(HPM_MOUSEMOVE, 0, static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(c.x, c.y))));
        EXPECT_EQ(c.x, dispatch.lastMove.x);
        EXPECT_EQ(c.y, dispatch.lastMove.y);
    }
}

TEST_F(HookWindowTest, ClosedGateDropsNotifications)
{
    ASSERT_NE(nullptr, hwnd);
    // The gate starts closed: there are no posts, and the left button leaves the held-input state
    // at 0.
    EXPECT_TRUE(Notify(HPM_ACTIVATE, 0, 0).empty());
    EXPECT_TRUE(Notify(HPM_LBUTTONDOWN, 0, 0).empty());
    EXPECT_EQ(0u, dispatch.GetInputState());
    window->SetGate(1);
    EXPECT_EQ(1u, Notify(HPM_ACTIVATE, 0, 0).size());
}

TEST_F(HookWindowTest, OtherProcessFindsTheWindowAndItsPostsArrive)
{
    ASSERT_NE(nullptr, hwnd);
    window->SetGate(1);
    const std::string where = std::string(GLIDEX_HOOK_CLASS) + " " + GLIDEX_HOOK_TITLE;
    // The probe's exit code is the low 32 bits of what FindWindowA found, so hwnd is masked the
    // same way before the comparison.
    EXPECT_EQ(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(hwnd) & 0xFFFFFFFFu),
              RunProbe("find " + where));

    char args[512];
    // Two downs and an up, code 0, a wheel on a dead window, then a marker.
    snprintf(args, sizeof(args), "post %s %x:0 %x:0 %x:0 5:%llx %x:%llx %x:%x", where.c_str(),
             HPM_LBUTTONDOWN << 16, HPM_LBUTTONDOWN << 16, HPM_LBUTTONUP << 16,
             static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(live)),
             (HPM_TARGET_WHEEL << 16) | 120,
             static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(dead)),
             (HPM_WHEEL << 16) | 7, 0xC0DE);
    // Exit code 1 means the probe found the window and every one of its posts succeeded.
    ASSERT_EQ(1u, RunProbe(args));
    std::vector<Post> got;
    const Post marker = {kEngine, RCM_WHEEL_TIME, 7, 0xC0DE};
    // Posts from another process arrive asynchronously, so results are collected until the marker,
    // the last post sent, comes through.
    ASSERT_TRUE(WaitFor([&] {
        for (const Post& p : Take())
            got.push_back(p);
        return !got.empty() && got.back() == marker;
    }));
    // The repeated left down posts nothing, and neither does code 0, but the wheel on a dead
    // window still reaches the engine.
    const std::vector<Post> expected = {{kScroller, SCM_BUTTON, 1, 0},
                                        {kScroller, SCM_BUTTON, 0, 0},
                                        {kEngine, RCM_WHEEL, 120, reinterpret_cast<LPARAM>(dead)},
                                        marker};
    EXPECT_EQ(expected, got);
}

TEST_F(HookWindowTest, ThreadEndsWhenTheWindowCloses)
{
    ASSERT_NE(nullptr, hwnd);
    HANDLE thread = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), window->GetThread()->GetHandle(),
                                GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0));
    // What the engine's stop does.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    // The thread ends by itself once its window is closed; WaitForWindow then finds no window
    // within 100 ms.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(nullptr, window->WaitForWindow(100));
    CloseHandle(thread);
    // The owner's release after the thread ended by itself must not hang or fail.
    const DWORD start = GetTickCount();
    delete window;
    window = nullptr;
    EXPECT_LT(GetTickCount() - start, 3000u);
}

TEST_F(HookWindowTest, ReleaseJoinsARunningThread)
{
    ASSERT_NE(nullptr, hwnd);
    window->SetGate(1);
    HANDLE thread = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), window->GetThread()->GetHandle(),
                                GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0));
    // Deleting while the window is live and the gate is open must close the window and wait for
    // its thread, so a zero-timeout wait already finds the thread ended.
    delete window;
    window = nullptr;
    // Joined: by the time the object is gone its thread is too.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0));
    EXPECT_FALSE(IsWindow(hwnd));
    CloseHandle(thread);
}

} // namespace
