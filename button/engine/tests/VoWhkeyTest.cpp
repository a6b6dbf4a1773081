#include "button/commands/VoLaunch.h"
#include "button/engine/tests/ButtonEngineTestKit.h"
#include "hook/HookCodes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace bt;

namespace {

const uint8_t kTap = KS_PRESS | KS_RELEASE;
const UINT kDoubleClick = 500;
HWND const kTarget = reinterpret_cast<HWND>(0x2000);
HWND const kMenu = reinterpret_cast<HWND>(0x3000);

// The engine on a fake clock, with gestures mapped to one-letter keys.
class WhkeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        W().Reset();
        keys_.reset(new KeyEvent(FakeKeyPort(), nullptr));
        engine_.reset(new VoWhkey(FakeWhkeyPort(), kDoubleClick));
        action_.reset(new VoAction());
        lists_ = {nullptr, keys_.get(), nullptr, action_.get()};
        engine_->SetForeground(kTarget);
        engine_->SetNotify(0xC001, 1);
    }
    void TearDown() override
    {
        engine_.reset();
        keys_.reset();
    }

    // A gesture entry that types the letter.
    void Map(const char* name, int32_t kind, int32_t button, char letter, int32_t pattern = 0)
    {
        engine_->AddWheelRecord(1, name, kind, button, pattern);
        const char key[2] = {letter, 0};
        AddSteps(*keys_, 1, key, {{kTap, static_cast<uint8_t>(letter), 0}});
        AddAction(*action_, 1, name, 5, key);
        if (!marked_) AddMarker(*keys_, 1);
        marked_ = true;
    }
    void Activate()
    {
        Select(*engine_, {1});
        Select(*keys_, {1});
        Select(*action_, {1});
        engine_->GetKillMask(lists_);
    }

    void At(DWORD ms) { W().clock = 1000 + ms; }
    // Runs the engine as thread B would until the fake clock reaches ms.
    void RunUntil(DWORD ms)
    {
        for (int guard = 0; guard < 100000 && W().clock < 1000 + ms; ++guard) {
            const int wait = engine_->Run(lists_);
            W().clock += wait > 0 ? wait : 1;
        }
    }

    // What the hook library reports for one release of button b.
    void Click(int b)
    {
        engine_->NewEvent(GK_CLICK + b, kTarget);
        engine_->SetEventWindow(GK_CLICK + b, W().hit);
        engine_->StartEvent(0, GK_CLICK + b, 0);
    }
    void DoubleClick(int b)
    {
        engine_->EndEvent(GK_CLICK + b);
        engine_->NewEvent(GK_DBLCLICK + b, kTarget);
        engine_->SetEventWindow(GK_DBLCLICK + b, W().hit);
        engine_->StartEvent(1, GK_DBLCLICK + b, 0);
    }
    void Down(uint32_t code) { engine_->OnButton(code, 0, W().hit); }
    void Up(uint32_t code) { engine_->OnButton(code, 0, nullptr); }

    std::string TypedAfter() { return TypedBeforeMarker(*keys_); }

    std::unique_ptr<KeyEvent> keys_;
    std::unique_ptr<VoWhkey> engine_;
    std::unique_ptr<VoAction> action_;
    EngineLists lists_;
    bool marked_ = false;
};

TEST_F(WhkeyTest, MiddleClickWaitsOutTheHookLibrarysDoubleClickLimit)
{
    Map("Mid", GK_CLICK, 2, 'A');
    Map("Mid2", GK_DBLCLICK, 2, 'B');
    Activate();
    EXPECT_GE(engine_->ClickWait(), kDoubleClick * 3 / 2);

    Down(HPM_MBUTTONDOWN);
    At(80);
    Click(2);
    Up(HPM_MBUTTONUP);
    RunUntil(80 + kDoubleClick * 3 / 2 - 10);
    EXPECT_EQ("", Describe(W().Keys()));
    RunUntil(80 + engine_->ClickWait() + 50);
    EXPECT_EQ("A+ A-", Describe(WaitKeys(2)));
}

TEST_F(WhkeyTest, SecondReleaseWithinTheLimitMakesOnlyADoubleClick)
{
    Map("Mid", GK_CLICK, 2, 'A');
    Map("Mid2", GK_DBLCLICK, 2, 'B');
    Activate();
    Down(HPM_MBUTTONDOWN);
    At(50);
    Click(2);
    Up(HPM_MBUTTONUP);
    // The second release 700 ms later is still a double click for the hook
    // library (1.5 times the double-click time).
    RunUntil(600);
    Down(HPM_MBUTTONDOWN);
    At(750);
    DoubleClick(2);
    Up(HPM_MBUTTONUP);
    RunUntil(3000);
    EXPECT_EQ("B+ B-", TypedAfter());
}

TEST_F(WhkeyTest, LongClickIsNoClickAndNeedsTheSameWindow)
{
    Map("Mid", GK_CLICK, 2, 'A');
    Map("Long", GK_LONGCLICK, 2, 'L');
    Activate();
    EXPECT_EQ(3 * kDoubleClick, engine_->LongClickTime());

    Down(HPM_MBUTTONDOWN);
    RunUntil(3 * kDoubleClick + 100);
    Click(2);
    Up(HPM_MBUTTONUP);
    RunUntil(6000);
    EXPECT_EQ("L+ L-", TypedAfter());

    // Released after the cursor moved onto another window: nothing at all.
    W().Reset();
    At(0);
    Down(HPM_MBUTTONDOWN);
    RunUntil(200);
    W().hit = reinterpret_cast<HWND>(0x9999);
    RunUntil(3 * kDoubleClick + 100);
    Click(2);
    Up(HPM_MBUTTONUP);
    RunUntil(6000);
    EXPECT_EQ("", TypedAfter());
}

TEST_F(WhkeyTest, LongPressEndedByAWheelChordGivesNoClick)
{
    Map("Mid", GK_CLICK, 2, 'A');
    Activate();
    Down(HPM_MBUTTONDOWN);
    At(100);
    // A chord ends the long click before its time...
    engine_->OnWheelPattern(HPM_CHORD_START, MK_MBUTTON, reinterpret_cast<LPARAM>(kTarget), W().hit);
    engine_->EndEvent(GK_LONGCLICK + 2);
    engine_->OnWheelPattern(HPM_CHORD_CANCEL, 0, 0);
    RunUntil(3 * kDoubleClick + 200);
    // ...and the release long after is reported as a click.
    Click(2);
    Up(HPM_MBUTTONUP);
    RunUntil(6000);
    EXPECT_EQ("", TypedAfter());
    // The next short click still counts.
    At(7000);
    Down(HPM_MBUTTONDOWN);
    At(7080);
    Click(2);
    Up(HPM_MBUTTONUP);
    RunUntil(9000);
    EXPECT_EQ("A+ A-", TypedAfter());
}

struct WheelCase
{
    const char* what;
    uint16_t flags;
    std::vector<std::pair<int16_t, DWORD>> steps; // delta, time
    int recorded;
    uint32_t pattern;
};

TEST_F(WhkeyTest, WheelPatternsAreRecordedPerChord)
{
    const WheelCase cases[] = {
        {"up, up within 300 ms, pause, up, down", MK_XBUTTON1,
         {{120, 0}, {120, 100}, {120, 500}, {-120, 600}}, 1, 0x30004},
        {"shift and control do not count as buttons", MK_XBUTTON1 | MK_SHIFT | MK_CONTROL,
         {{-120, 0}}, 1, 0x10001},
        {"no steps", MK_XBUTTON1, {}, 1, 0},
        {"two buttons", MK_XBUTTON1 | MK_MBUTTON, {{120, 0}}, 0, 0},
        {"nine steps",
         MK_XBUTTON1,
         {{120, 0}, {-120, 10}, {120, 20}, {-120, 30}, {120, 40}, {-120, 50}, {120, 60}, {-120, 70},
          {120, 80}},
         0, 0},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine_->OnWheelPattern(HPM_CHORD_START, c.flags, reinterpret_cast<LPARAM>(kTarget),
                                W().hit);
        for (const auto& s : c.steps)
            engine_->OnWheelPattern(HPM_WHEEL, static_cast<uint16_t>(s.first), s.second);
        EXPECT_EQ(c.recorded, engine_->OnWheelPattern(HPM_CHORD_END, 0, 0));
        if (c.recorded) {
            EXPECT_EQ(3, engine_->OnWheelPattern(0, 0, 0)); // the chord button: X1
            // The pattern is what a WHEELKEY entry must hold to match it.
            engine_->ClearAll();
            action_->ClearAll();
            keys_->ClearAll();
            marked_ = false;
            W().Reset();
            Map("W", GK_RNDWHEEL, 3, 'W', static_cast<int32_t>(c.pattern));
            Activate();
            RunUntil(500);
            EXPECT_EQ("W+ W-", Describe(WaitKeys(2)));
        }
    }
}

TEST_F(WhkeyTest, MiddleAndSideGesturesPauseBetweenMatchAndAction)
{
    // Without a menu to close the engine still goes through the wait for
    // it: 5 ms after the match, 10 ms before the action, 10 ms after it.
    struct Step
    {
        int wait;
        int32_t state;
    };
    const Step steps[] = {{VoWhkey::kMatchWaitMs, WK_WAIT_MENU_GONE},
                          {VoWhkey::kExecuteWaitMs, WK_EXECUTE},
                          {10, WK_AFTER_EXECUTE},
                          {5, WK_FINISH},
                          {5, WK_NEXT}};
    const struct
    {
        const char* what;
        int button;
    } buttons[] = {{"middle", 2}, {"X1", 3}, {"X2", 4}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.what);
        // A fresh engine for each: one that finished a gesture starts the
        // next from WK_NEXT.
        TearDown();
        SetUp();
        marked_ = false;
        Map("Dbl", GK_DBLCLICK, b.button, 'D');
        Activate();
        DoubleClick(b.button); // ready at once: no click wait
        ASSERT_EQ(WK_MATCH, engine_->State());
        for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            EXPECT_EQ(steps[i].wait, engine_->Run(lists_));
            EXPECT_EQ(steps[i].state, engine_->State());
            W().clock += steps[i].wait;
        }
        RunUntil(W().clock - 1000 + 100);
        EXPECT_EQ(0, engine_->Run(lists_));
        EXPECT_EQ("D+ D-", TypedAfter());
    }
}

TEST_F(WhkeyTest, RightGestureClosesTheMenuBeforeItsKeys)
{
    Map("RDbl", GK_DBLCLICK, 1, 'R');
    Activate();
    DoubleClick(1);
    RunUntil(100);
    ASSERT_EQ(WK_CLOSE_MENU, engine_->State());
    std::vector<Posted> posts = W().Posts();
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(MKM_FIND_MENU, HIWORD(posts.back().wParam));
    EXPECT_EQ("", Describe(W().Keys()));

    engine_->ReportMenu(kMenu, 1);
    RunUntil(300);
    posts = W().Posts();
    bool escape = false;
    for (const Posted& p : posts)
        escape |= !p.toThread && p.window == kMenu && p.message == WM_KEYDOWN && p.wParam == VK_ESCAPE;
    EXPECT_TRUE(escape);
    EXPECT_EQ("", Describe(W().Keys())); // the menu is still there
    engine_->ReportMenu(nullptr, 0);      // gone
    RunUntil(600);
    EXPECT_EQ("R+ R-", Describe(WaitKeys(2)));
}

// The launch's foreground step, which may take seconds: meanwhile the
// notification thread must still reach the engine.
VoWhkey* g_launching = nullptr;
volatile int g_notifiedDuringLaunch = -1;
volatile LONG g_launches = 0;

std::thread g_notifier;

void ForegroundWhileNotifying(HWND)
{
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Joined by the test once Run has returned: a notifier stuck behind a
    // lock that Run holds must not hang the test as well.
    g_notifier = std::thread([done] {
        g_launching->SetForeground(kTarget);
        SetEvent(done);
    });
    g_notifiedDuringLaunch = WaitForSingleObject(done, 2000) == WAIT_OBJECT_0 ? 1 : 0;
}

HINSTANCE WINAPI CountedShell(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)
{
    InterlockedIncrement(&g_launches);
    return reinterpret_cast<HINSTANCE>(33);
}

TEST_F(WhkeyTest, LaunchRunsOutsideTheEventLock)
{
    VoLaunch launch(nullptr);
    launch.Launcher().SetCalls(CountedShell, ForegroundWhileNotifying);
    lists_.launch = &launch;
    g_launching = engine_.get();
    g_notifiedDuringLaunch = -1;
    g_launches = 0;
    engine_->AddWheelRecord(1, "Mid", GK_CLICK, 2, 0);
    launch.AddLaunchRecord(1, "Run", LK_EXEC, "marker.exe", "");
    AddAction(*action_, 1, "Mid", 2, "Run");
    Select(launch, {1});
    Activate();

    Down(HPM_MBUTTONDOWN);
    At(80);
    Click(2);
    Up(HPM_MBUTTONUP);
    RunUntil(3000);
    // The launch runs on the list's own thread: awaited before the notifier
    // it starts is joined.
    const DWORD start = GetTickCount();
    while (g_launches < 1 && GetTickCount() - start < 10000)
        Sleep(10);
    if (g_notifier.joinable()) g_notifier.join();
    EXPECT_EQ(1, g_launches);
    EXPECT_EQ(1, g_notifiedDuringLaunch) << "a notification waited for the launch";
    g_launching = nullptr;
}

TEST_F(WhkeyTest, KillMaskFollowsTheActiveEntries)
{
    EXPECT_EQ(0u, engine_->GetKillMask(lists_)) << "nothing mapped swallows nothing";
    EXPECT_EQ(0, engine_->NewEvent(GK_CLICK + 2, kTarget));

    Map("Mid", GK_CLICK, 2, 'A');
    Activate();
    EXPECT_EQ(0xFFFFFFFCu, engine_->GetKillMask(lists_));

    engine_->AddWheelRecord(1, "", GK_ENABLE, 0x4, 0); // the middle button keeps its function
    Activate();
    EXPECT_EQ(0xFFFFFFF8u, engine_->GetKillMask(lists_));
    EXPECT_EQ(0, engine_->NewEvent(GK_CLICK + 2, kTarget));
    EXPECT_EQ(1, engine_->NewEvent(GK_CLICK + 3, kTarget));
    EXPECT_EQ(1, engine_->NewEvent(GK_CLICK + 1, kTarget));
}

TEST_F(WhkeyTest, StrayNotificationsCannotGrowTheEventList)
{
    Map("Mid", GK_CLICK, 2, 'A');
    Activate();
    for (int i = 0; i < 500; ++i)
        engine_->NewEvent(GK_CLICK + 2, kTarget);
    EXPECT_LE(engine_->PendingEvents(), VoWhkey::kMaxEvents);
    // Never started: they age out, and the engine goes idle.
    RunUntil(20000);
    EXPECT_EQ(0, engine_->PendingEvents());
    EXPECT_EQ(0, engine_->Run(lists_));
    EXPECT_EQ("", TypedAfter());
}

} // namespace
