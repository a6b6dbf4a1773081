/*
 * Checks VoIme against a fake hook library, ime_hook_fake.dll. Its FakeImeInspect export reports
 * how often its functions were called and sets whether they throw. Each test loads a fresh copy,
 * so counts start at zero per test but add up across every VoIme bound within one test.
 */
#include "library/ime/VoIme.h"
#include "library/finders/tests/TestProcess.h"

#include <gtest/gtest.h>

namespace {

// Must match, field for field, the record that FakeImeInspect fills.
struct FakeImeLog
{
    int getCalls;
    int setCalls;
    int threadCalls;
    uint32_t thread;
    ImeStatus lastSet;
};
typedef void (*InspectFn)(FakeImeLog*, int);

// One fresh load of the fake hook library per test.
class ImeBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module_ = LoadLibraryA(votest::BinPath("ime_hook_fake.dll").c_str());
        ASSERT_NE(nullptr, module_);
        inspect_ = reinterpret_cast<InspectFn>(
            reinterpret_cast<void*>(GetProcAddress(module_, "FakeImeInspect")));
        ASSERT_NE(nullptr, inspect_);
    }
    void TearDown() override
    {
        if (module_) FreeLibrary(module_);
    }
    // Reads the fake's counters and sets its throw mode for later calls: 1 makes them throw, 0
    // lets them return normally.
    FakeImeLog Log(int throwMode = 0)
    {
        FakeImeLog log;
        inspect_(&log, throwMode);
        return log;
    }

    HMODULE module_ = nullptr;
    InspectFn inspect_ = nullptr;
};

} // namespace

TEST_F(ImeBindingTest, BindingRegistersTheNoticeThreadOnlyWhenAsked)
{
    struct Case
    {
        const char* who;
        DWORD thread;
        int threadCalls;
    } cases[] = {{"key-event engine", 4242, 1}, {"popup without notices", 0, 0}};
    // The counts add up over both cases because both bind the same loaded library. After the
    // second case the count is still 1 and the recorded thread stays 4242.
    int expectedCalls = 0;
    for (const Case& c : cases) {
        VoIme ime;
        EXPECT_EQ(1, ime.Bind(0x1234, module_, c.thread)) << c.who;
        expectedCalls += c.threadCalls;
        FakeImeLog log = Log();
        EXPECT_EQ(expectedCalls, log.threadCalls) << c.who;
        EXPECT_EQ(4242u, log.thread) << c.who;

        // Both kinds of binder read the state through the bound function.
        ImeStatus state = {};
        // The values checked are the ones the fake reports.
        EXPECT_EQ(1, ime.GetIme(&state)) << c.who;
        EXPECT_EQ(0x1234u, state.window);
        EXPECT_EQ(0x19u, state.conversion);
        EXPECT_EQ(1u, state.openStatus);
        EXPECT_EQ(3u, state.startCount);
    }
    VoIme ime;
    ime.Bind(0, module_, 0);
    // In field order: window 0x99, conversion 9, sentence 0, valid 1, open 1, startCount 7,
    // endCount 0.
    ImeStatus request = {0x99, 0x9, 0, 1, 1, 7, 0};
    EXPECT_EQ(1, ime.SetIme(&request));
    EXPECT_EQ(7u, Log().lastSet.startCount);
}

TEST_F(ImeBindingTest, CarrierMessagesFollowTheBuildsBitness)
{
    VoIme ime;
    // A null library still registers both messages.
    ime.Bind(0, nullptr, 1);
#ifdef _WIN64
    EXPECT_EQ(RegisterWindowMessageA("VO_HPM_REQ64"), ime.firstMessage());
    EXPECT_EQ(RegisterWindowMessageA("VO_HPM_REQ"), ime.secondMessage());
#else
    EXPECT_EQ(RegisterWindowMessageA("VO_HPM_REQ"), ime.firstMessage());
    EXPECT_EQ(RegisterWindowMessageA("VO_HPM_NULL"), ime.secondMessage());
#endif
    EXPECT_NE(ime.firstMessage(), ime.secondMessage());
    // Ids from RegisterWindowMessageA lie in 0xC000 to 0xFFFF.
    EXPECT_GE(ime.firstMessage(), 0xC000u);
}

TEST_F(ImeBindingTest, WithoutTheFunctionsNothingIsCalled)
{
    ImeStatus state = {};
    VoIme unbound;
    EXPECT_EQ(0, unbound.GetIme(&state));
    EXPECT_EQ(0, unbound.SetIme(&state));

    VoIme noModule;
    EXPECT_EQ(1, noModule.Bind(0, nullptr, 77));
    EXPECT_FALSE(noModule.bound());
    EXPECT_EQ(0, noModule.GetIme(&state));

    // A library without the exports binds nothing.
    VoIme wrongModule;
    // kernel32 exports none of the names, so every lookup is null.
    EXPECT_EQ(1, wrongModule.Bind(0, GetModuleHandleA("kernel32.dll"), 77));
    EXPECT_EQ(0, wrongModule.GetIme(&state));

    // None of the three objects reached the fake.
    FakeImeLog log = Log();
    EXPECT_EQ(0, log.getCalls);
    EXPECT_EQ(0, log.threadCalls);
}

TEST_F(ImeBindingTest, ExceptionsOfTheHookLibraryReadAsFailure)
{
#ifndef _WIN64
    // 32-bit modules each carry their own static unwinder, which cannot walk
    // into another module's frames.
    GTEST_SKIP() << "exceptions do not cross 32-bit module boundaries";
#endif
    // Throwing is turned on before Bind, so SetImeThread throws as well, yet Bind still returns 1.
    Log(1);
    VoIme ime;
    EXPECT_EQ(1, ime.Bind(0, module_, 4242));
    ImeStatus state = {};
    EXPECT_EQ(0, ime.GetIme(&state));
    EXPECT_EQ(0, ime.SetIme(&state));
    FakeImeLog log = Log(0);
    // Each function was entered once and threw; Log(0) then restores normal returns.
    EXPECT_EQ(1, log.getCalls);
    EXPECT_EQ(1, log.threadCalls);
    EXPECT_EQ(1, ime.GetIme(&state));
}
