#include "button/engine/tests/ButtonEngineTestKit.h"
#include "hook/HookCodes.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace bt;

namespace {

const uint8_t kTap = KS_PRESS | KS_RELEASE;
const uint8_t kHold = KS_PRESS;

// Another program's IME as the hook library would serve it: every request
// is answered with the applied notice, unless told to stay silent.
class FakeIme : public KeyEventIme
{
public:
    std::atomic<int> opens{0}, saves{0}, restores{0};
    bool answer = true;
    DWORD thread = 0;
    UINT message = 0;

    int SetOpen(int open) override
    {
        if (open) ++opens;
        Answer();
        return 1;
    }
    int SetMode(uint32_t) override
    {
        Answer();
        return 1;
    }
    int SaveRestore(int save) override
    {
        if (save == 1) {
            ++saves;
        } else {
            ++restores;
            Answer();
        }
        return 1;
    }

private:
    void Answer()
    {
        if (answer)
            PostThreadMessageA(thread, message, static_cast<WPARAM>(HPM_IME_APPLIED) << 16, 0);
    }
};

class KeyEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        W().Reset();
        engine_.reset(new KeyEvent(FakeKeyPort(), &ime_));
        ime_.thread = engine_->GetThreadId();
        ime_.message = engine_->GetMessageId();
    }
    void TearDown() override { engine_.reset(); }

    // Adds the entry in group 1, makes it active and queues it.
    void Run(std::vector<KeyStep> steps)
    {
        AddSteps(*engine_, 1, "Seq", steps);
        AddMarker(*engine_, 1);
        Select(*engine_, {1});
        ASSERT_GT(engine_->QueueNamed("Seq"), 0);
    }

    FakeIme ime_;
    std::unique_ptr<KeyEvent> engine_;
};

TEST_F(KeyEventTest, HeldKeysAreReleasedInReverseOrderAfterThePiece)
{
    Run({{kHold, VK_CONTROL, 0}, {kHold, VK_SHIFT, 0}, {kTap, 'C', 0}});
    EXPECT_EQ("#17+ #16+ C+ C- #16- #17-", Describe(WaitKeys(6)));
    EXPECT_EQ(0, engine_->HeldCount());
}

TEST_F(KeyEventTest, ReleaseStepLetsGoOnceAndForgetsTheKey)
{
    // "VK_SHIFT+ -VK_SHIFT A": the release step is a key up only, and the
    // end of the piece has nothing left to release.
    Run({{kHold, VK_SHIFT, 0}, {KS_RELEASE, VK_SHIFT, 0}, {kTap, 'A', 0}});
    EXPECT_EQ("#16+ #16- A+ A-", TypedBeforeMarker(*engine_));
}

TEST_F(KeyEventTest, ExtendedBitFollowsTheKeyTable)
{
    Run({{kTap, VK_RIGHT, 0}, {kTap, VK_RWIN, 0}});
    EXPECT_EQ("#39+x #39-x #92+ #92-", Describe(WaitKeys(4)));
}

TEST_F(KeyEventTest, ImeStepBetweenKeysTypesOnlyTheKeys)
{
    // The extended step carries the press bits too; it must never be typed
    // as the key whose code is its index.
    Run({{kTap, 'A', 0}, {KS_EXTENDED | kTap, VKX_IMEON, 0}, {kTap, 'B', 0}});
    EXPECT_EQ("A+ A- B+ B-", Describe(WaitKeys(4)));
    // The saved state comes back once the entry is through.
    const DWORD start = GetTickCount();
    while (ime_.restores == 0 && GetTickCount() - start < 10000)
        Sleep(10);
    EXPECT_EQ(1, ime_.opens.load());
    EXPECT_EQ(1, ime_.saves.load());
    EXPECT_EQ(1, ime_.restores.load());
    EXPECT_EQ("A+ A- B+ B-", TypedBeforeMarker(*engine_));
}

TEST_F(KeyEventTest, SilentImeHoldsTheRestOnlyForABoundedTime)
{
    ime_.answer = false;
    const DWORD start = GetTickCount();
    Run({{KS_EXTENDED, VKX_IMEON, 0}, {kTap, 'B', 0}});
    EXPECT_EQ("B+ B-", Describe(WaitKeys(2, 8000)));
    EXPECT_LT(GetTickCount() - start, 6000u);
}

TEST_F(KeyEventTest, AltF4IsNotTypedIntoAnInvisibleForeground)
{
    W().foregroundVisible = 0;
    Run({{kHold, VK_MENU, 0}, {kTap, VK_F4, 0}, {kTap, 'Z', 0}});
    const std::string typed = TypedBeforeMarker(*engine_);
    EXPECT_EQ(0u, typed.find("#18+ #18- #18+ #18-")) << typed;
    EXPECT_EQ(std::string::npos, typed.find("#115")) << typed;
    EXPECT_EQ(std::string::npos, typed.find("Z")) << typed;
}

TEST_F(KeyEventTest, PauseStepDelaysTheNextKey)
{
    Run({{kTap | KS_NUMBER, 'A', 200}, {kTap, 'B', 0}});
    const DWORD start = GetTickCount();
    WaitKeys(2);
    const DWORD afterA = GetTickCount();
    WaitKeys(4);
    EXPECT_GE(GetTickCount() - start, 190u);
    EXPECT_GE(GetTickCount() - afterA, 100u);
}

// Shift held, A typed, then a pause far longer than any test: what the
// engine does with the rest is up to whatever ends the pause.
std::vector<KeyStep> ShiftHeldThroughALongPause()
{
    return {{kHold, VK_SHIFT, 0}, {kTap | KS_NUMBER, 'A', 40000}, {kTap, 'B', 0}};
}

TEST_F(KeyEventTest, ShutdownDuringAPauseReleasesHeldKeysInReverseOrderAtOnce)
{
    Run({{kHold, VK_CONTROL, 0}, {kHold, VK_SHIFT, 0}, {kTap | KS_NUMBER, 'Q', 40000}, {kTap, 'W', 0}});
    ASSERT_EQ("#17+ #16+ Q+ Q-", Describe(WaitKeys(4)));
    const DWORD start = GetTickCount();
    engine_->Shutdown();
    // Well inside the bounded join: the thread saw its stop, it was not
    // ended from outside.
    EXPECT_LT(GetTickCount() - start, 800u);
    EXPECT_EQ("#17+ #16+ Q+ Q- #16- #17-", Describe(W().Keys()));
    EXPECT_EQ(0, engine_->HeldCount());
}

// The key thread stands inside one key press, as a thread does that the
// system never lets return; it spins rather than waits, so that ending it
// does not end it inside a system call.
std::atomic<int> g_stallKey{0};

void WINAPI StallingKeybd(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra)
{
    if (vk == g_stallKey && !(flags & KEYEVENTF_KEYUP)) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 5000)
            YieldProcessor();
    }
    FakeKeyPort()->keybd(vk, scan, flags, extra);
}

TEST_F(KeyEventTest, KeysHeldByAThreadThatHadToBeEndedAreReleasedByItsOwner)
{
    engine_.reset();
    W().Reset();
    g_stallKey = 'S';
    const KeyEventPort stalling = {StallingKeybd, GetTickCount, FakeKeyPort()->foregroundVisible};
    engine_.reset(new KeyEvent(&stalling, &ime_));
    ime_.thread = engine_->GetThreadId();
    ime_.message = engine_->GetMessageId();
    Run({{kHold, VK_CONTROL, 0}, {kHold, VK_SHIFT, 0}, {kTap, 'S', 0}});
    ASSERT_EQ("#17+ #16+", Describe(WaitKeys(2)));
    engine_->Shutdown();
    g_stallKey = 0;
    EXPECT_EQ("#17+ #16+ #16- #17-", Describe(W().Keys()));
    EXPECT_EQ(0, engine_->HeldCount());
}

TEST_F(KeyEventTest, LongEntriesAreTypedWholeAndAnImeEntryStillRestores)
{
    // More steps than any fixed buffer of a piece would take: every key is
    // typed, and the IME entry's last step still ends it with the restore.
    std::vector<KeyStep> steps = {{KS_EXTENDED, VKX_IMEON, 0}};
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        const uint8_t key = static_cast<uint8_t>('0' + i % 10); // never the marker's key
        steps.push_back({kTap, key, 0});
        expected += std::string(expected.empty() ? "" : " ") + char(key) + "+ " + char(key) + "-";
    }
    Run(steps);
    EXPECT_EQ(expected, TypedBeforeMarker(*engine_));
    const DWORD start = GetTickCount();
    while (ime_.restores == 0 && GetTickCount() - start < 10000)
        Sleep(10);
    EXPECT_EQ(1, ime_.restores.load());
}

TEST_F(KeyEventTest, SuspendedEngineLetsGoDropsItsWorkAndStaysResponsive)
{
    Run(ShiftHeldThroughALongPause());
    ASSERT_EQ("#16+ A+ A-", Describe(WaitKeys(3)));
    // The hand-over to a twin: Shift comes up at once, which a thread
    // stopped from outside could never do.
    ASSERT_EQ(1, engine_->Suspend(1));
    EXPECT_EQ("#16+ A+ A- #16-", Describe(WaitKeys(4, 5000)));
    EXPECT_EQ(0, engine_->QueueNamed("Seq"));
    EXPECT_EQ(0, engine_->HeldCount());
    // Resumed, it types again, and nothing of what it had or was given
    // while suspended.
    ASSERT_EQ(1, engine_->Suspend(0));
    EXPECT_EQ("#16+ A+ A- #16-", TypedBeforeMarker(*engine_));
    const DWORD start = GetTickCount();
    engine_->Shutdown();
    EXPECT_LT(GetTickCount() - start, 800u);
}

TEST_F(KeyEventTest, AbandonEndsTheRunningPieceAndDropsTheQueue)
{
    struct Case
    {
        const char* what;
        std::vector<KeyStep> steps;
        size_t typedFirst;
        const char* typedBeforeMarker;
        int restores;
    };
    const Case cases[] = {
        {"held key in a pause, a second entry queued behind", ShiftHeldThroughALongPause(), 3,
         "#16+ A+ A- #16-", 0},
        // The IME is given back as the entry found it.
        {"IME entry in a pause",
         {{KS_EXTENDED, VKX_IMEON, 0}, {kTap | KS_NUMBER, 'A', 40000}, {kTap, 'B', 0}}, 2, "A+ A-", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Run(c.steps);
        ASSERT_GT(engine_->QueueNamed("Seq"), 0);
        ASSERT_EQ(c.typedFirst, WaitKeys(c.typedFirst).size());
        // What a save of the settings does; the marker is queued under the
        // new settings, so it is typed at once, with nothing old before it.
        engine_->Abandon();
        EXPECT_EQ(c.typedBeforeMarker, TypedBeforeMarker(*engine_, 5000));
        EXPECT_EQ(0, engine_->HeldCount());
        const DWORD start = GetTickCount();
        while (ime_.restores < c.restores && GetTickCount() - start < 5000)
            Sleep(10);
        EXPECT_EQ(c.restores, ime_.restores.load());
        ime_.restores = 0;
    }
}

TEST_F(KeyEventTest, OnlyActiveEntriesAreQueued)
{
    AddSteps(*engine_, 2, "Other", {{kTap, 'A', 0}});
    Select(*engine_, {1});
    EXPECT_EQ(-1, engine_->QueueNamed("Other"));
    EXPECT_EQ(-1, engine_->Queue(nullptr));
}

} // namespace
