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

TEST_F(KeyEventTest, OnlyActiveEntriesAreQueued)
{
    AddSteps(*engine_, 2, "Other", {{kTap, 'A', 0}});
    Select(*engine_, {1});
    EXPECT_EQ(-1, engine_->QueueNamed("Other"));
    EXPECT_EQ(-1, engine_->Queue(nullptr));
}

} // namespace
