#include "scroll/engine/CScrollSender.h"

#include <gtest/gtest.h>

#include "hook/HookStateBlock.h"
#include "tests/harness/ProbeHarness.h"

namespace {

typedef int(__cdecl* InitFn)(void);
typedef int(__cdecl* InstallFn)(int index, int install);

const int kCallWndProcHook = 0;

// The senders drive windows of other programs. A standard bar of another
// process is read through the hook library's relay, which answers from the
// call-window-procedure hook inside the window's thread; a SCROLLBAR control
// answers SBM_GETSCROLLINFO itself.
class SenderAcrossProcesses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks install only with the shared block in place; nothing
        // else of the block is used here.
        block_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    VO_HOOK_BLOCK_SIZE, VO_HOOK_MAPPING_NAME);
        ASSERT_NE(block_, nullptr);
        grapnel_ = LoadLibraryA(sizeof(void*) == 8 ? "grapnel64.dll" : "grapnel.dll");
        ASSERT_NE(grapnel_, nullptr);
        InitFn init = (InitFn)(void*)GetProcAddress(grapnel_, "PxDllInit");
        install_ = (InstallFn)(void*)GetProcAddress(grapnel_, "PxInstallHook");
        reader_ = (CScrollSender::ForeignScrollInfoReader)(void*)GetProcAddress(grapnel_,
                                                                                "PxReadScrollInfo");
        ASSERT_TRUE(init && install_ && reader_);
        ASSERT_EQ(1, init());
        ASSERT_EQ(1, install_(kCallWndProcHook, 1));
        CScrollSender::SetForeignScrollInfoReader(reader_);
        ASSERT_TRUE(probe_.Start("senders", "scrolling"));
        scrolled_ = FindWindowA("VoProbeScrolled", "senders");
        host_ = FindWindowA("VoProbeBarHost", "senders");
        bar_ = host_ ? GetWindow(host_, GW_CHILD) : nullptr;
        ASSERT_NE(scrolled_, nullptr);
        ASSERT_NE(bar_, nullptr);
    }

    void TearDown() override
    {
        probe_.Stop();
        CScrollSender::SetForeignScrollInfoReader(nullptr);
        if (install_) install_(kCallWndProcHook, 0);
        if (grapnel_) FreeLibrary(grapnel_);
        if (block_) CloseHandle(block_);
    }

    // The bar's position as the probe's own process knows it, or -1.
    int ProbePosition(bool control)
    {
        SCROLLINFO info = {sizeof info, SIF_POS, 0, 0, 0, -1, 0};
        if (control) {
            DWORD_PTR ok = 0;
            if (!SendMessageTimeoutA(bar_, SBM_GETSCROLLINFO, 0, (LPARAM)&info, SMTO_ABORTIFHUNG,
                                     5000, &ok) ||
                !ok)
                return -1;
        } else if (!reader_(scrolled_, SB_VERT, &info, 5000)) {
            return -1;
        }
        return info.nPos;
    }

    // Sent line codes complete through callbacks to this thread: they run
    // only while it takes messages.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }

    HANDLE block_ = nullptr;
    HMODULE grapnel_ = nullptr;
    InstallFn install_ = nullptr;
    CScrollSender::ForeignScrollInfoReader reader_ = nullptr;
    harness::ProbeProcess probe_;
    HWND scrolled_ = nullptr, host_ = nullptr, bar_ = nullptr;
};

TEST_F(SenderAcrossProcesses, PositionAndLineMethodsMoveTheBarsOfAnotherProcess)
{
    // In order, per window: each row starts where the one before left it.
    struct Case
    {
        bool control;
        bool lines;
        int amount;
        int expected;
    };
    const int last = probe::kBarMax - (int)probe::kBarPage + 1;
    const Case cases[] = {
        {false, false, 7, probe::kBarStart + 7},
        {false, true, 3, probe::kBarStart + 10},
        {false, false, -12, probe::kBarStart - 2},
        {false, false, 500, last}, // clamped to the last page
        {false, true, -2, last - 2},
        {true, false, 7, probe::kBarStart + 7},
        {true, true, 3, probe::kBarStart + 10},
        {true, false, -12, probe::kBarStart - 2},
        {true, false, 500, last},
        {true, true, -2, last - 2},
    };
    CScrollSender sender(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.control ? "control" : "standard bar")
                                          << (c.lines ? " lines " : " position ") << c.amount);
        if (c.control)
            ASSERT_EQ(1, sender.Bind(host_, host_, bar_, 0, 1));
        else
            ASSERT_EQ(1, sender.Bind(scrolled_, scrolled_, nullptr, 0, 1));
        const int sent =
            c.lines ? sender.LineScrollV(c.amount, 0) : sender.PositionScrollV(c.amount, 0);
        EXPECT_GT(sent, 0);
        int seen = -1;
        EXPECT_TRUE(harness::WaitUntil([&] {
            Pump();
            seen = ProbePosition(c.control);
            return seen == c.expected && sender.GetInFlight() == 0;
        })) << "position "
            << seen << ", in flight " << sender.GetInFlight();
        SCROLLINFO info = {};
        EXPECT_EQ(c.expected, sender.GetPosition(0, &info));
    }
}

} // namespace
