#include "hook/HookGuard.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

class GuardEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { VoGuardAttach(); }
    void TearDown() override { VoGuardDetach(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new GuardEnvironment);

struct Probe
{
    DWORD raise; // exception to raise, 0 for none
    int reached; // set after the raise returns
};

int __cdecl RaiseInside(void* p)
{
    Probe* probe = static_cast<Probe*>(p);
    if (probe->raise) RaiseException(probe->raise, 0, 0, nullptr);
    probe->reached = 1;
    return 42;
}

int __cdecl NestedFault(void* p)
{
    Probe inner = {0xC0000006, 0};
    int innerResult = VoGuardedCall(RaiseInside, &inner, -7);
    *static_cast<int*>(p) = innerResult;
    return 5;
}

LONG g_otherSeen;
LONG CALLBACK ContinueOther(EXCEPTION_POINTERS* info)
{
    if (info->ExceptionRecord->ExceptionCode != 0xE0001234) return EXCEPTION_CONTINUE_SEARCH;
    ++g_otherSeen;
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

TEST(HookGuard, InPageErrorGivesTheFaultResultAndStopsTheFunction)
{
    Probe probe = {0xC0000006, 0};
    EXPECT_EQ(-1, VoGuardedCall(RaiseInside, &probe, -1));
    EXPECT_EQ(0, probe.reached);
    // The guard is left cleanly: the next call runs normally.
    Probe clean = {0, 0};
    EXPECT_EQ(42, VoGuardedCall(RaiseInside, &clean, -1));
    EXPECT_EQ(1, clean.reached);
}

TEST(HookGuard, InnerGuardCatchesAndOuterCallCompletes)
{
    int inner = 0;
    EXPECT_EQ(5, VoGuardedCall(NestedFault, &inner, -1));
    EXPECT_EQ(-7, inner);
    Probe probe = {0xC0000006, 0};
    EXPECT_EQ(-3, VoGuardedCall(RaiseInside, &probe, -3));
}

TEST(HookGuard, OtherExceptionsAreNotTaken)
{
    PVOID handler = AddVectoredExceptionHandler(0, ContinueOther);
    ASSERT_NE(nullptr, handler);
    g_otherSeen = 0;
    Probe probe = {0xE0001234, 0};
    // Continued by the test's handler: the function runs on and returns its value.
    EXPECT_EQ(42, VoGuardedCall(RaiseInside, &probe, -1));
    EXPECT_EQ(1, probe.reached);
    EXPECT_EQ(1, g_otherSeen);
    RemoveVectoredExceptionHandler(handler);
}
