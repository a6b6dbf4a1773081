// The exports and the host's block creation, in one process: the block is
// created by the host's own code and the library's hooks run on this
// process's threads as they do in every other.
#include "hook/grapnel.h"
#include "hook/HookCodes.h"
#include "host/SharedMemory.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

namespace {

// View of the host-created block, set once by the environment before any test runs; tests write
// its fields directly to stage hook state and read them back to check what the exports stored.
HookStateBlock* g_block;
VoFileMapping* g_mapping;

// Creates the block once for the whole test program through the host's own CreateSharedMemory,
// which the test expects to return 1; TearDown deletes the mapping object after the last test.
class BlockEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(1, CreateSharedMemory(g_mapping, nullptr));
        g_block = static_cast<HookStateBlock*>(g_mapping->View());
    }
    void TearDown() override { delete g_mapping; }
};
// Registering at namespace scope makes gtest run SetUp before the first test; gtest owns the
// environment from here on.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new BlockEnvironment);

// A message-only window on the test thread that takes notifications.
struct NotifyWindow
{
    // The HWND_MESSAGE parent makes it message-only, so posted notifications land in this thread's
    // queue, where TakeNotification can peek for them.
    HWND window =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~NotifyWindow() { DestroyWindow(window); }
};

// Installs the three hooks as a plug-in does, and removes them again so that
// no test sees another's hooks twice.
class HookedBlock : public ::testing::Test
{
protected:
    // PxFinit(0) then PxDllInit gives each test fresh tables; hooks go in as 2, 0, 1 and
    // processing is switched on last. The carrier id is looked up by name so tests can filter the
    // queue for it.
    void SetUp() override
    {
        PxFinit(0);
        ASSERT_EQ(1, PxDllInit());
        for (int index : {2, 0, 1})
            ASSERT_EQ(1, PxInstallHook(index, 1));
        PxHkEnable(1);
        carrier = RegisterWindowMessageA(VO_CARRIER_NAME);
    }
    // Undoes SetUp in reverse: processing off, notification slots emptied, hooks removed as 1, 0,
    // 2.
    void TearDown() override
    {
        PxHkEnable(0);
        PxRequestMessage(nullptr, 0);
        for (int index : {1, 0, 2})
            PxInstallHook(index, 0);
    }
    UINT carrier = 0;
};

// Removes every carrier message for the window in turn and stops at the first whose code matches.
// Carrier messages with other codes taken before it are dropped, not requeued.
bool TakeNotification(HWND window, UINT carrier, unsigned code, LPARAM* lParam)
{
    MSG msg;
    while (PeekMessageA(&msg, window, carrier, carrier, PM_REMOVE))
        if (HPM_CODE(msg.wParam) == code) {
            *lParam = msg.lParam;
            return true;
        }
    return false;
}

UINT g_seenWheel;
// Counts only a wheel message whose wParam and lParam are both 0, so the test can check that the
// driver window gets exactly one during InitSharedMemory.
LRESULT CALLBACK WheelDriverProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_MOUSEWHEEL && wp == 0 && lp == 0) ++g_seenWheel;
    return DefWindowProcA(w, m, wp, lp);
}

// Manual-reset events: `created` says the window exists; `release` lets the thread destroy it and
// end.
struct HungDriver
{
    HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
};

// Creates a window with the legacy wheel driver's class and title on its own thread, then blocks
// without pumping messages, so anything sent to it gets no answer for up to 30 seconds.
DWORD WINAPI HungDriverThread(void* p)
{
    HungDriver* d = static_cast<HungDriver*>(p);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MouseZ";
    RegisterClassA(&wc);
    d->window = CreateWindowA("MouseZ", "Magellan MSWHEEL", 0, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr);
    SetEvent(d->created);
    // Never answers its messages until released.
    WaitForSingleObject(d->release, 30000);
    DestroyWindow(d->window);
    return 0;
}

} // namespace

TEST(InitSharedMemory, FreshBlockHoldsOnlyTheInitialValues)
{
    // With and without the legacy wheel driver's window.
    for (bool driver : {false, true}) {
        SCOPED_TRACE(driver ? "driver window" : "no driver window");
        g_seenWheel = 0;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WheelDriverProc;
        wc.lpszClassName = "MouseZ";
        RegisterClassA(&wc);
        HWND wheel = driver ? CreateWindowA("MouseZ", "Magellan MSWHEEL", 0, 0, 0, 0, 0, nullptr,
                                            nullptr, nullptr, nullptr)
                            : nullptr;
        unsigned char bytes[VO_HOOK_BLOCK_SIZE];
        // 0xA5 in every byte makes any byte InitSharedMemory leaves unwritten fail the final zero
        // comparison.
        std::memset(bytes, 0xA5, sizeof bytes);
        DWORD before = GetTickCount();
        ASSERT_EQ(1, InitSharedMemory(0, nullptr, bytes));
        DWORD after = GetTickCount();
        HookStateBlock block;
        std::memcpy(&block, bytes, sizeof block);

        const UINT t = GetDoubleClickTime();
        for (const ClickTimer& timer : block.clickTimers) {
            // The limit is one and a half double-click times, e.g. 500 gives 750.
            EXPECT_EQ(t + t / 2, timer.limitMs);
            EXPECT_EQ(CLICK_TIMER_WAS_RESET, timer.flags);
            EXPECT_EQ(0u, timer.accumulatedMs);
            EXPECT_EQ(0u, timer.elapsedMs);
            // The start counts as a release longer ago than the limit, so a
            // release at once is a single click.
            EXPECT_LE(DWORD(before - timer.lastTick), timer.limitMs + 1);
            EXPECT_GT(DWORD(after - timer.lastTick), timer.limitMs);
            ClickTimer first = timer;
            EXPECT_GT(GetMilliSec(&first), timer.limitMs);
        }
        EXPECT_EQ(240u, block.value240);
        // The slot holds the tray window handle's low 32 bits, zero-extended to 64.
        EXPECT_EQ((uint64_t)(uint32_t)(uintptr_t)FindWindowA("SHELL_TRAYWND", nullptr),
                  block.taskbarWindow);
        EXPECT_EQ(driver ? RegisterWindowMessageA(VO_LEGACY_WHEEL_NAME) : 0u,
                  block.legacyWheelMessage);
        EXPECT_EQ(driver ? 1u : 0u, g_seenWheel);

        // Everything else is zero.
        std::memset(block.clickTimers, 0, sizeof block.clickTimers);
        block.value240 = 0;
        block.taskbarWindow = 0;
        block.legacyWheelMessage = 0;
        const unsigned char zero[VO_HOOK_BLOCK_SIZE] = {};
        EXPECT_EQ(0, std::memcmp(&block, zero, sizeof zero));
        if (wheel) DestroyWindow(wheel);
    }
}

// The driver window never answers, yet InitSharedMemory must return within 5 seconds and still
// record the registered legacy wheel id.
TEST(InitSharedMemory, HungWheelDriverWindowDoesNotHoldTheHostUp)
{
    HungDriver driver;
    HANDLE thread = CreateThread(nullptr, 0, HungDriverThread, &driver, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(driver.created, 10000));
    ASSERT_NE(nullptr, driver.window);
    unsigned char bytes[VO_HOOK_BLOCK_SIZE];
    const DWORD start = GetTickCount();
    ASSERT_EQ(1, InitSharedMemory(0, nullptr, bytes));
    EXPECT_LT(GetTickCount() - start, 5000u);
    HookStateBlock block;
    std::memcpy(&block, bytes, sizeof block);
    EXPECT_EQ(RegisterWindowMessageA(VO_LEGACY_WHEEL_NAME), block.legacyWheelMessage);
    // Lets the driver thread destroy its window and end before the events and thread handle are
    // closed.
    SetEvent(driver.release);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(driver.created);
    CloseHandle(driver.release);
}

TEST(InitSharedMemory, ExistingBlockKeepsItsContentsButHookTablesStartAfresh)
{
    // With first argument 1 the block's bytes are left untouched, so the 0x5A pattern survives in
    // full.
    PxFinit(1);
    unsigned char bytes[VO_HOOK_BLOCK_SIZE];
    std::memset(bytes, 0x5A, sizeof bytes);
    ASSERT_EQ(1, InitSharedMemory(1, nullptr, bytes));
    for (unsigned char b : bytes)
        ASSERT_EQ(0x5A, b);
    // The initialised flag is cleared: installing needs a PxDllInit first.
    EXPECT_EQ(0, PxInstallHook(2, 1));
}

// A zero-size mapping cannot be created; Create returns null.
TEST(VoFileMapping, CreateRefusesSecondCallsAndEmptySizes)
{
    VoFileMapping empty(0, 0);
    EXPECT_EQ(nullptr, empty.Create("VoTestMappingEmpty", nullptr, nullptr));

    // Static, so the lambdas can stay captureless and convert to the plain callback pointer Create
    // takes.
    static int calls, lastExisted;
    calls = 0;
    auto record = [](int existed, void*, void* view) -> int {
        ++calls;
        lastExisted = existed;
        static_cast<char*>(view)[0] = 'x';
        return 1;
    };
    VoFileMapping first(0, 4096);
    void* view = first.Create("VoTestMappingTwice", record, nullptr);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0, lastExisted);
    // A second Create on the same object is refused: it returns null, keeps the first view and
    // does not run the callback again, so calls stays 1.
    EXPECT_EQ(nullptr, first.Create("VoTestMappingTwice", record, nullptr));
    EXPECT_EQ(view, first.View());
    EXPECT_EQ(1, calls);

    VoFileMapping second(0, 4096);
    // Another object opening the same name gets an existed flag of 1 and sees the 'x' written
    // through the first view.
    char* other = static_cast<char*>(second.Create("VoTestMappingTwice", record, nullptr));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(1, lastExisted);
    EXPECT_EQ('x', other[0]);

    // A callback returning 0 makes Create fail and leaves no view behind.
    VoFileMapping refused(0, 4096);
    EXPECT_EQ(nullptr,
              refused.Create(
                  "VoTestMappingRefused", [](int, void*, void*) -> int { return 0; }, nullptr));
    EXPECT_EQ(nullptr, refused.View());
}

TEST(GetMilliSec, StepsTheClickTimer)
{
    struct Case
    {
        const char* name;
        uint32_t ago, accumulated, limit;
        uint16_t flags;
        uint32_t wantAccumulated;
        uint16_t wantElapsedField, wantFlags;
        bool wantClamp;
    };
    // Traces: 200 is below 750, so it grows by about 100 to 300; 800 is above 750, so it stays and
    // LIMIT_EXCEEDED is set; with a reset request the set and request bits give way to WAS_RESET
    // with zeros stored; 70000 ms returns 0xFFFF yet adds the full unclamped 70000 because 0 is
    // under the limit.
    const Case cases[] = {
        {"adds below the limit", 100, 200, 750, 0, 300, 100, 0, false},
        {"stops growing past the limit", 100, 800, 750, 0, 800, 100, CLICK_TIMER_LIMIT_EXCEEDED,
         false},
        {"reset stores zeros", 100, 800, 750,
         CLICK_TIMER_RESET_REQUEST | CLICK_TIMER_LIMIT_EXCEEDED, 0, 0, CLICK_TIMER_WAS_RESET,
         false},
        {"long pause clamps", 70000, 0, 750, 0, 70000, 0xFFFF, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Field order is lastTick, accumulatedMs, limitMs, elapsedMs, flags; lastTick is backdated
        // by the case's `ago`.
        ClickTimer timer = {GetTickCount() - c.ago, c.accumulated, c.limit, 0, c.flags};
        uint32_t elapsed = GetMilliSec(&timer);
        if (c.wantClamp) {
            EXPECT_EQ(0xFFFFu, elapsed);
            EXPECT_GE(timer.accumulatedMs, c.wantAccumulated);
        } else {
            // The step reports the time since the previous step, reset or not.
            EXPECT_GE(elapsed, c.ago);
            // A second of slack absorbs scheduling delay between setting lastTick and the step.
            EXPECT_LT(elapsed, c.ago + 1000);
            if (c.wantElapsedField)
                EXPECT_EQ(elapsed, timer.elapsedMs);
            else
                EXPECT_EQ(0u, timer.elapsedMs);
            // An exact value is known only when the total stays unchanged or is reset; otherwise
            // it depends on the measured elapsed time.
            if (c.wantAccumulated == c.accumulated || c.wantAccumulated == 0)
                EXPECT_EQ(c.wantAccumulated, timer.accumulatedMs);
            else
                EXPECT_EQ(c.accumulated + elapsed, timer.accumulatedMs);
        }
        EXPECT_EQ(c.wantFlags, timer.flags);
    }
}

TEST_F(HookedBlock, NotificationSlotsAreHandedOutOnce)
{
    NotifyWindow w;
    // Eight slots are handed out in order 0 to 7, even to the same window; the ninth request gets
    // -1.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i, PxRequestMessage(w.window, 1));
    EXPECT_EQ(-1, PxRequestMessage(w.window, 1));
    EXPECT_EQ(-1, PxRequestMessage(nullptr, 0));
    // Emptied slots are not handed out again until the tables start afresh.
    EXPECT_EQ(-1, PxRequestMessage(w.window, 1));
    // Hooks are removed first: a fresh table forgets installed handles.
    for (int index : {1, 0, 2})
        ASSERT_EQ(1, PxInstallHook(index, 0));
    // Only after the tables start afresh is slot 0 handed out again.
    PxFinit(0);
    PxDllInit();
    EXPECT_EQ(0, PxRequestMessage(w.window, 1));
}

TEST_F(HookedBlock, SecondInstallOfAnInstalledHookChangesNothing)
{
    NotifyWindow w;
    ASSERT_EQ(0, PxRequestMessage(w.window, 1));
    // Installing index 2 again reports success; indices 4 and -1 are rejected with 0.
    EXPECT_EQ(1, PxInstallHook(2, 1));
    EXPECT_EQ(0, PxInstallHook(4, 1));
    EXPECT_EQ(0, PxInstallHook(-1, 1));
    // The slots were not emptied: the window still gets notifications.
    SetKillButton(0);
    LPARAM lParam = -1;
    EXPECT_TRUE(TakeNotification(w.window, carrier, HPM_KILLBUTTON, &lParam));
}

TEST_F(HookedBlock, KillButtonIsStoredWithoutProcessingAndNeverKillsLeftOrRight)
{
    NotifyWindow w;
    ASSERT_EQ(0, PxRequestMessage(w.window, 1));
    // Processing is off, yet SetKillButton still stores its mask and posts a notification.
    PxHkEnable(0);
    SetKillButton(0x1F);
    // 0x1F loses its two lowest bits, 0x1 and 0x2, leaving 0x1C; the notification's lParam carries
    // the stored mask.
    EXPECT_EQ(0x1Cu, g_block->killMask);
    LPARAM lParam = 0;
    ASSERT_TRUE(TakeNotification(w.window, carrier, HPM_KILLBUTTON, &lParam));
    EXPECT_EQ(0x1C, lParam);
}

TEST_F(HookedBlock, ScrollWatchCountsInTwoBanks)
{
    HWND target = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_block->vScrollCount[0] = g_block->vScrollCount[1] = 7;
    // SetScrollWatch sets the current bank back to 0, zeroes bank 1's counter and stores the
    // value.
    SetScrollWatch(3, target, target, nullptr, nullptr, 9, 0);
    EXPECT_EQ(0u, g_block->currentBank);
    EXPECT_EQ(0, g_block->vScrollCount[1]);
    EXPECT_EQ(9, g_block->scrollWatchValue);

    struct Case
    {
        UINT message;
        WPARAM code;
        bool counted;
    };
    // Only these vertical codes and SB_LINERIGHT are counted; page and thumb-track codes are
    // ignored.
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEUP, true},        {WM_VSCROLL, SB_LINEDOWN, true},
        {WM_VSCROLL, SB_THUMBPOSITION, true}, {WM_VSCROLL, SB_ENDSCROLL, true},
        {WM_VSCROLL, SB_PAGEDOWN, false},     {WM_VSCROLL, SB_THUMBTRACK, false},
        {WM_HSCROLL, SB_LINERIGHT, true},     {WM_HSCROLL, SB_PAGELEFT, false},
    };
    uint32_t want = 0;
    for (const Case& c : cases) {
        SendMessageA(target, c.message, c.code, 0);
        // Vertical counts read back in the high 16 bits and horizontal in the low: four vertical
        // and one horizontal give 0x40001. The 7 in bank 0 is not in that sum, so that bank
        // started from zero too.
        if (c.counted) want += c.message == WM_VSCROLL ? 0x10000 : 1;
    }
    // Reading returns the current bank and switches to the other one.
    EXPECT_EQ(want, GetScrollWatch());
    EXPECT_EQ(1u, g_block->currentBank);
    // Nothing since: 0, read from the other bank, which flips back.
    EXPECT_EQ(0u, GetScrollWatch());
    EXPECT_EQ(0u, g_block->currentBank);

    // A 16-bit counter wraps; a slot whose high half holds garbage still
    // names the window by its low 32 bits.
    g_block->vScrollCount[0] = 0xFFFF;
    g_block->vScrollWatch |= 0xDEAD000000000000ull;
    SendMessageA(target, WM_VSCROLL, SB_LINEDOWN, 0);
    // 0xFFFF plus one wraps to 0 in the 16-bit counter.
    EXPECT_EQ(0, g_block->vScrollCount[0]);
    SendMessageA(target, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(0x10000u, GetScrollWatch());
    DestroyWindow(target);
}

TEST_F(HookedBlock, ReadingExportsGiveNothingWhileProcessingIsOff)
{
    g_block->hitWindow = 0x1234;
    g_block->contextMenuWindow = 0;
    g_block->popupMenuWindow = 0;
    // With processing on, the stored slot comes back as a handle; with both menu slots zero there
    // is no context menu.
    EXPECT_EQ((HWND)0x1234, GetHitWnd());
    EXPECT_EQ(nullptr, GetContextMenu());
    PxHkEnable(0);
    // Once processing is off, these exports return null or 0 whatever the block holds.
    EXPECT_EQ(nullptr, GetHitWnd());
    ImeStatus status;
    EXPECT_EQ(0, GetIme(&status));
    EXPECT_EQ(0, SendWmINfo(nullptr, 0, 0));
    // The IME thread needs only the mapping.
    g_block->imeThread = 0;
    EXPECT_EQ(1, SetImeThread(4242));
#if defined(_WIN64)
    // Only the 64-bit build stores the thread id; both builds return 1.
    EXPECT_EQ(4242u, g_block->imeThread);
#else
    EXPECT_EQ(0u, g_block->imeThread);
#endif
}

namespace {

struct WheelSeen
{
    int wheels, carriers;
};
WheelSeen g_wheelSeen;
UINT g_wheelCarrier;
LRESULT CALLBACK WheelCountProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_MOUSEWHEEL) ++g_wheelSeen.wheels;
    // A carrier message whose wParam is 0 arriving at the target marks a wheel that was swallowed
    // and reported there.
    if (m == g_wheelCarrier && wp == 0) ++g_wheelSeen.carriers;
    return DefWindowProcA(w, m, wp, lp);
}

} // namespace

// Inside a scroll area the wheel is swallowed and reported; a fault while
// deciding must let it through to the window instead, unreported.
TEST_F(HookedBlock, WheelPassesWhenTheDecisionFaults)
{
    NotifyWindow notify;
    ASSERT_EQ(0, PxRequestMessage(notify.window, 1));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WheelCountProc;
    wc.lpszClassName = "VoWheelCount";
    RegisterClassA(&wc);
    // Visible under the wheel's point and the hit window, as a real target.
    HWND target = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, "VoWheelCount", "",
                                  WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(nullptr, target);
    g_wheelCarrier = carrier;
    // Marks the pointer as inside a scroll area, where a wheel is swallowed.
    ASSERT_EQ(1, SendWmINfo(nullptr, 1, 0));

    for (bool fault : {false, true}) {
        SCOPED_TRACE(fault ? "fault while deciding" : "no fault");
        // Clears chord and button state each round so that only the fault decides the outcome.
        g_block->chordButtons = 0;
        g_block->buttonBits = 0;
        g_block->stateBits &= ~HSB_CHORD_RUNNING;
        // The hit window slot holds the target's low 32 bits, as the block stores handles.
        g_block->hitWindow = (uint32_t)(uintptr_t)target;
        g_wheelSeen = {};
        PxArmWheelFault(fault ? 1 : 0);
        ASSERT_TRUE(
            PostMessageA(target, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(5, 5)));
        MSG msg;
        while (PeekMessageA(&msg, target, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        // Disarms in case the armed fault was not consumed by the wheel.
        PxArmWheelFault(0);
        EXPECT_EQ(fault ? 1 : 0, g_wheelSeen.wheels);
        EXPECT_EQ(fault ? 0 : 1, g_wheelSeen.carriers);
        LPARAM lParam = 0;
        EXPECT_EQ(!fault, TakeNotification(notify.window, carrier, HPM_WHEEL, &lParam));
    }
    // Clears the scroll-area flag so that later tests do not have wheels swallowed.
    SendWmINfo(nullptr, 0, 0);
    DestroyWindow(target);
}
