/*
 * Tests windows that run on their own threads: VoMessWnd tool windows that other processes look
 * up, and the layered VoPopwnd popup with its placement, fade timer and foreground behaviour.
 * Cross-thread state is polled with WaitUntil up to kBoundMs. A SendMessageA of WM_NULL waits
 * until the window thread takes the message, so any handling that thread had in progress is
 * finished. A probe process started with CreateProcessA answers FindWindowA from outside and holds
 * the foreground. The Popup fixture shares one TestPop across its tests in order, and the last of
 * those tests closes it.
 */
#include "library/threads/VoThreadMessages.h"
#include "library/windows/VoMessWnd.h"
#include "library/windows/VoPopwnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

const DWORD kBoundMs = 20000; // 32-bit runs emulated: generous, free when met early

bool WaitUntil(const std::function<bool()>& cond, DWORD boundMs = kBoundMs)
{
    // The elapsed time uses unsigned subtraction, so it stays correct when GetTickCount wraps;
    // polling every 5 ms keeps the wait short when the condition is met early.
    DWORD start = GetTickCount();
    while (!cond()) {
        if (GetTickCount() - start > boundMs) return false;
        Sleep(5);
    }
    return true;
}

bool ThreadEnded(VoThread* t)
{
    return WaitForSingleObject(t->GetHandle(), kBoundMs) == WAIT_OBJECT_0;
}

std::string ProbePath()
{
    const char* bin = getenv("VO_BIN_DIR");
    std::string path = std::string("Z:") + (bin ? bin : ".") + "/windows_probe.exe";
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Starts the probe; returns its process handle (or null).
HANDLE StartProbe(const std::string& args)
{
    // The path is quoted so spaces survive; CreateProcessA takes the command line as a writable
    // LPSTR, hence &cmd[0].
    std::string cmd = "\"" + ProbePath() + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    // Only the process handle is needed for waiting and for the exit code, so the thread handle is
    // closed at once.
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

DWORD RunProbe(const std::string& args)
{
    HANDLE p = StartProbe(args);
    if (!p) return 0xFFFFFFFF;
    // 0xFFFFFFFF is returned when the probe did not start or did not exit within kBoundMs.
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(p, kBoundMs) == WAIT_OBJECT_0) GetExitCodeProcess(p, &code);
    CloseHandle(p);
    return code;
}

const WORD kShowCode = 0x70; // a derived popup's own control code: show and restart

class TestPop : public VoPopwnd
{
public:
    std::mutex lock;
    std::vector<int> alphas; // distinct readbacks, one per timer tick
    int ticks = 0;
    // OnPlace returns this value; the placement test sets it to 0 to see the position without
    // clamping.
    int clamp = 1;
    DWORD createThread = 0;

    TestPop() : VoPopwnd(nullptr, GetModuleHandleA(nullptr)) {}
    // The popup thread calls these overrides, so it is closed before TestPop's members go away.
    ~TestPop() override { Close(); }

    int OnCreate(HWND) override
    {
        createThread = GetCurrentThreadId();
        return 1;
    }
    int OnPlace(PlaceRect* r) override
    {
        // The client size is fixed at 120 by 40, and every placement expectation below is built on
        // it.
        r->width = 120;
        r->height = 40;
        return clamp;
    }
    int OnTimer(int) override
    {
        BYTE alpha = 0;
        DWORD flags = 0;
        GetLayeredWindowAttributes(m_hwnd, nullptr, &alpha, &flags);
        std::lock_guard<std::mutex> g(lock);
        ++ticks;
        // Only changes are kept, so a popup held at one alpha adds one entry however many ticks
        // pass.
        if (alphas.empty() || alphas.back() != alpha) alphas.push_back(alpha);
        return 0;
    }
    int OnControl(WPARAM wParam, LPARAM) override
    {
        // Any other code returns 0 and leaves the recorded alphas alone.
        if (HIWORD(wParam) != kShowCode) return 0;
        {
            std::lock_guard<std::mutex> g(lock);
            alphas.clear();
            ticks = 0;
        }
        Show(1); // starts the system timer: the window thread's job
        return 1;
    }
    // kShowCode goes in the high word of wParam, which OnControl checks; the post makes Show run
    // on the window thread.
    void PostShow() { PostMessageA(m_hwnd, m_thread->GetMessageId(), MAKEWPARAM(0, kShowCode), 0); }
    std::vector<int> Alphas()
    {
        std::lock_guard<std::mutex> g(lock);
        return alphas;
    }
    int Ticks()
    {
        std::lock_guard<std::mutex> g(lock);
        return ticks;
    }
};

int AlphaOf(int percent)
{
    // Converts a percentage to an alpha byte: 100 gives 255, 50 gives 12750/100 = 127, and 5 gives
    // 1275/100 = 12.
    return (percent & 0xFF) * 255 / 100;
}

class TestMess : public VoMessWnd
{
public:
    DWORD createThread = 0;
    TestMess(const char* cls, const char* title)
        : VoMessWnd(nullptr, GetModuleHandleA(nullptr), cls, title)
    {}
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_CREATE) createThread = GetCurrentThreadId();
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
};

} // namespace

TEST(MessWnd, ToolWindowOnItsOwnThreadFoundByOtherProcesses)
{
    // The class name depends on pointer size, so 32-bit and 64-bit builds each look up their own
    // window.
    const char* cls = sizeof(void*) == 8 ? "VoHkwnd64_class" : "VoHkwnd32_class";
    TestMess mess(cls, "glidex");
    ASSERT_EQ(1, mess.RunThread(1));
    HWND w = mess.GetHwnd();
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(mess.GetThread()->GetThreadId(), GetWindowThreadProcessId(w, nullptr));
    EXPECT_NE(GetCurrentThreadId(), mess.createThread);
    EXPECT_EQ(mess.GetThread()->GetThreadId(), mess.createThread);
    EXPECT_TRUE(IsWindowVisible(w));
    // Top-level rather than message-only, because FindWindowA in the probe does not see
    // message-only windows.
    EXPECT_EQ(GetDesktopWindow(), GetAncestor(w, GA_PARENT)); // top-level, not message-only
    EXPECT_TRUE(GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(0, r.right - r.left);
    EXPECT_EQ(0, r.bottom - r.top);

    DWORD found = RunProbe(std::string("find ") + cls + " glidex");
    // The probe's exit code holds only the low 32 bits of the handle, so only those are compared.
    EXPECT_EQ(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(w) & 0xFFFFFFFFu), found);

    // Closing the window ends its thread.
    PostMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(ThreadEnded(mess.GetThread()));
    EXPECT_FALSE(IsWindow(w));
    // With the window gone, FindWindowA in the probe returns null and its exit code is 0.
    EXPECT_EQ(0u, RunProbe(std::string("find ") + cls + " glidex"));
}

TEST(MessWnd, DestroyingTheObjectWithItsWindowOpenEndsTheThread)
{
    HANDLE thread = nullptr;
    HWND w = nullptr;
    {
        TestMess mess("VoTestMessLeft", "left open");
        ASSERT_EQ(1, mess.RunThread(1));
        w = mess.GetHwnd();
        // Duplicated with SYNCHRONIZE so the thread can still be waited on after the object and
        // its own handle are gone.
        DuplicateHandle(GetCurrentProcess(), mess.GetThread()->GetHandle(), GetCurrentProcess(),
                        &thread, SYNCHRONIZE, FALSE, 0);
    }
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kBoundMs));
    EXPECT_FALSE(IsWindow(w));
    CloseHandle(thread);
}

TEST(MessWnd, SecondWindowOfOneClassGetsNoWindowAndItsThreadEnds)
{
    TestMess first("VoTestMessTwice", "one"), second("VoTestMessTwice", "two");
    ASSERT_EQ(1, first.RunThread(1));
    ASSERT_EQ(1, second.RunThread(1));
    EXPECT_NE(nullptr, first.GetHwnd());
    // The second RunThread still returns 1, but no window is created for the class already in use,
    // and that thread ends by itself.
    EXPECT_EQ(nullptr, second.GetHwnd());
    EXPECT_TRUE(ThreadEnded(second.GetThread()));
    SendMessageA(first.GetHwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(ThreadEnded(first.GetThread()));
}

// One popup per process: its class serves one window per module, and the
// class outlives the window. The tests below share it in order.
class Popup : public ::testing::Test
{
protected:
    static TestPop* pop;
    static void SetUpTestSuite()
    {
        pop = new TestPop();
        pop->RunThread(1);
    }
    static void TearDownTestSuite()
    {
        delete pop;
        pop = nullptr;
    }
    void SetUp() override
    {
        // Every test needs the shared window; if RunThread failed in SetUpTestSuite, each test
        // fails here instead of crashing.
        ASSERT_NE(nullptr, pop->GetHwnd());
        pop->SetHidden(1);
    }
    static bool CursorAt(int x, int y)
    {
        SetCursorPos(x, y);
        // SetCursorPos can take effect late, so this waits until the position reads back.
        return WaitUntil([&] {
            POINT p;
            GetCursorPos(&p);
            return p.x == x && p.y == y;
        });
    }
};
TestPop* Popup::pop = nullptr;

TEST_F(Popup, RunsOnItsOwnThread)
{
    HWND w = pop->GetHwnd();
    EXPECT_EQ(pop->GetThread()->GetThreadId(), GetWindowThreadProcessId(w, nullptr));
    EXPECT_EQ(pop->GetThread()->GetThreadId(), pop->createThread);
    EXPECT_NE(GetCurrentThreadId(), pop->createThread);
    EXPECT_TRUE(GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(Popup, FirstShowingPlacesAndSizesTheWindow)
{
    ASSERT_TRUE(CursorAt(300, 200));
    pop->SetPositionMode(VoPopwnd::kBelowCursor);
    pop->SetDisplayTime(0xFFFFFFFFu);
    pop->PostShow();
    HWND w = pop->GetHwnd();
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }));
    // IsWindowVisible can turn true partway through showing; the sent WM_NULL returns only after
    // the window thread has finished.
    SendMessageA(w, WM_NULL, 0, 0); // the window thread has finished showing it
    RECT wr, cr;
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    EXPECT_EQ(120, cr.right);
    EXPECT_EQ(40, cr.bottom);
    // At cursor (300,200) the popup's left edge is the cursor x, 300, and its top is 32 below the
    // cursor, 232.
    EXPECT_EQ(300, wr.left);
    EXPECT_EQ(232, wr.top);
    EXPECT_TRUE(GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Popup, FadeStepsDownToZeroAndHides)
{
    HWND w = pop->GetHwnd();
    // Below the cursor, never under it: touching the popup hides it at once.
    ASSERT_TRUE(CursorAt(300, 200));
    pop->SetPositionMode(VoPopwnd::kBelowCursor);
    pop->SetDisplayTime(100);
    pop->SetFadeTime(500);
    // Opacities below 10 used to have no step and never ended.
    for (int opacity : {100, 5}) {
        pop->SetOpacity(opacity);
        pop->PostShow();
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(w) != FALSE; })) << opacity;
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(w) && !pop->IsFading(); }))
            << opacity << " visible " << IsWindowVisible(w) << " fading " << pop->IsFading()
            << " ticks " << pop->Ticks() << " alphas " << pop->Alphas().size() << " paused "
            << pop->GetTimer()->IsPaused() << " acc " << pop->GetTimer()->GetAccumulated();
        std::vector<int> expect;
        // Opacity 100 fades in steps of 10, giving alphas 255, 229, 204, 178, 153, 127, 102, 76,
        // 51, 25, then 0. Opacity 5 has a step of 1, giving 12, 10, 7, 5, 2, then 0.
        int step = opacity / 10 > 0 ? opacity / 10 : 1;
        for (int p = opacity; p > 0; p -= step)
            expect.push_back(AlphaOf(p));
        expect.push_back(0);
        EXPECT_EQ(expect, pop->Alphas()) << opacity;
        BYTE alpha = 1;
        GetLayeredWindowAttributes(w, nullptr, &alpha, nullptr);
        EXPECT_EQ(0, alpha);
        EXPECT_EQ(0u, pop->GetTimer()->GetTimerId()) << "timer left running";
    }
}

TEST_F(Popup, EndlessDisplayTimeNeverFades)
{
    HWND w = pop->GetHwnd();
    ASSERT_TRUE(CursorAt(300, 200));
    pop->SetPositionMode(VoPopwnd::kBelowCursor);
    pop->SetOpacity(100);
    pop->SetDisplayTime(0xFFFFFFFFu);
    pop->PostShow();
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }));
    // Far past the 100 ms display time plus eleven fade steps of the case above.
    ASSERT_TRUE(WaitUntil([&] { return pop->Ticks() >= 30; }));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_FALSE(pop->IsFading());
    // With no fade, the only alpha read back in any tick is full opacity, 255.
    EXPECT_EQ(std::vector<int>{255}, pop->Alphas());
    EXPECT_EQ(1, pop->StepFade(1));
    EXPECT_FALSE(pop->IsFading());
}

TEST_F(Popup, HiddenPopupStopsItsTimerUntilItShowsAgain)
{
    HWND w = pop->GetHwnd();
    ASSERT_TRUE(CursorAt(300, 200));
    pop->SetPositionMode(VoPopwnd::kBelowCursor);
    pop->SetDisplayTime(0xFFFFFFFFu);
    pop->PostShow();
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }));
    ASSERT_TRUE(WaitUntil([&] { return pop->Ticks() >= 3; }));

    // Hidden from another thread, as the engine does when its target goes:
    // the next tick ends the system timer, so the window thread sleeps.
    pop->SetVisible(0);
    // Parked is reached on the window thread's next tick after SetVisible(0), so this test has to
    // poll for it.
    ASSERT_TRUE(WaitUntil([&] { return pop->GetTimer()->IsParked() != 0; }))
        << "timer " << pop->GetTimer()->GetTimerId() << " ticks " << pop->Ticks();
    // The sent message lets the window thread finish the tick that parked the timer before its id
    // is read.
    SendMessageA(w, WM_NULL, 0, 0);
    EXPECT_EQ(0u, pop->GetTimer()->GetTimerId());
    const int parkedAt = pop->Ticks();

    // Shown again the same way, it times again.
    pop->SetVisible(1);
    // Three ticks past the parked count show the timer was restarted by SetVisible(1) from this
    // thread.
    ASSERT_TRUE(WaitUntil([&] { return pop->Ticks() >= parkedAt + 3; }));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(0, pop->GetTimer()->IsParked());
    EXPECT_NE(0u, pop->GetTimer()->GetTimerId());
}

TEST_F(Popup, PlacementFollowsTheModeAndStaysOnScreen)
{
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    struct Case
    {
        // Worked values with the 120 by 40 client size: mode 1 centres the popup at ((sw-120)/2,
        // (sh-40)/2); mode 4 at (600,500) puts it at (600,532). Near the bottom-right corner,
        // clamp 1 pulls it to (sw-120-ex, sh-40-ey), while clamp 0 leaves it at (sw-10, sh+22),
        // partly off screen.
        int mode, cx, cy, clamp, x, y;
    } cases[] = {
        {1, 600, 500, 1, (sw - 120) / 2, (sh - 40) / 2},
        {2, 600, 500, 1, 600 - 160, 500 - 80},
        {4, 600, 500, 1, 600, 532},
        {5, 600, 500, 1, 600 - 128, 500 - 72},
        {4, sw - 10, sh - 10, 1, sw - 120 - ex, sh - 40 - ey},
        {4, sw - 10, sh - 10, 0, sw - 10, sh + 22},
        {5, 10, 10, 1, 0, 0},
        {3, 100, 100, 1, 0, 0}, // no mode: the place stays as it was
    };
    HWND w = pop->GetHwnd();
    pop->UpdatePosition(); // the size comes from the first placement
    for (const Case& c : cases) {
        ASSERT_TRUE(CursorAt(c.cx, c.cy));
        pop->SetPositionMode(c.mode);
        pop->clamp = c.clamp;
        pop->UpdatePosition();
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(c.x, r.left) << "mode " << c.mode << " at " << c.cx;
        EXPECT_EQ(c.y, r.top) << "mode " << c.mode << " at " << c.cy;
    }
    // Later tests share the popup, so clamping is turned back on.
    pop->clamp = 1;
}

TEST_F(Popup, NeverTakesTheForegroundFromAnotherProcess)
{
    HANDLE probe = StartProbe("front VoForegroundProbe");
    ASSERT_NE(nullptr, probe);
    HWND front = nullptr;
    // The probe must own the foreground before the popup shows, or the check below would prove
    // nothing.
    ASSERT_TRUE(WaitUntil([&] {
        front = FindWindowA("VoProbeFront", "VoForegroundProbe");
        return front && GetForegroundWindow() == front;
    }));
    ASSERT_TRUE(CursorAt(400, 300));
    pop->SetPositionMode(VoPopwnd::kBelowCursor);
    pop->SetDisplayTime(0xFFFFFFFFu);
    pop->PostShow();
    HWND w = pop->GetHwnd();
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }));
    // Let the window thread finish the showing before looking.
    SendMessageA(w, WM_NULL, 0, 0);
    // Showing the popup must not change the foreground window, which still belongs to the probe.
    EXPECT_EQ(front, GetForegroundWindow());
    PostMessageA(front, WM_CLOSE, 0, 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe, kBoundMs));
    CloseHandle(probe);
}

TEST_F(Popup, SecondPopupInTheModuleGetsNoWindow)
{
    TestPop second;
    // RunThread still returns 1, but the module's popup class already serves the shared window, so
    // this one gets no window and its thread ends.
    EXPECT_EQ(1, second.RunThread(1));
    EXPECT_EQ(nullptr, second.GetHwnd());
    EXPECT_TRUE(ThreadEnded(second.GetThread()));
}

TEST_F(Popup, ClosingEndsTheWindowThread)
{
    HWND w = pop->GetHwnd();
    // This closes the shared popup, so this test must stay last in the fixture; TearDownTestSuite
    // then only deletes the object.
    EXPECT_EQ(0, pop->Close());
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(ThreadEnded(pop->GetThread()));
}

TEST(PopupBeforeResume, DestroyingANeverResumedPopupReturns)
{
    DWORD start = GetTickCount();
    {
        TestPop idle;
    }
    // The destructor's Close must not wait for a thread that never ran; 2000 ms bounds how long it
    // may take.
    EXPECT_LT(GetTickCount() - start, 2000u);
}
