#include "scroll/engine/CPtmrWndFinder.h"

#include <gtest/gtest.h>

#include "library/store/VoVFile.h"
#include "tests/harness/ProbeHarness.h"

namespace {

int g_infoCount;
HWND g_lastWatched;
POINT g_probeCursor;

int __cdecl CountInfo(HWND watched, int, int)
{
    ++g_infoCount;
    g_lastWatched = watched;
    return 1;
}
void __cdecl IgnoreWatch(int, HWND, HWND, HWND, HWND, int, int) {}
BOOL WINAPI ReadProbeCursor(LPPOINT point)
{
    *point = g_probeCursor;
    return TRUE;
}
const ScrollHookCalls kCountingHooks = {CountInfo, IgnoreWatch};

// The wheel mostly scrolls windows of other programs: the finder reads their
// styles, classes and descendants across the process boundary.
TEST(FinderAcrossProcesses, FindsTargetsInAnotherProcess)
{
    harness::ProbeProcess probe;
    ASSERT_TRUE(probe.Start("finder"));
    VoVFile store(0x01091002, 0);
    store.AddClass("DEFAULT", "", "DEFAULT");
    store.AddClass("VoProbeTop", "", "VoProbeTop");
    CPtmrWndFinder finder(&store, &kCountingHooks);
    finder.SetCursorReader(ReadProbeCursor);

    HWND child = probe.Child();
    g_probeCursor = {30, 30};
    ClientToScreen(child, &g_probeCursor);
    ScrollTarget* t = finder.FindScrollTarget(child, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->window, child);
    EXPECT_EQ(t->verticalReceiver, child);
    EXPECT_EQ(t->horizontalReceiver, child);
    EXPECT_EQ(t->flags, UINT_PTR(0x3) | TARGET_IN_CLIENT);
    EXPECT_EQ(g_lastWatched, child);

    // The probe's top window shows no bars but its class is listed; the child
    // inside it is neither a strip nor along an edge, so the area is the client.
    HWND top = probe.Top();
    g_probeCursor = {5, 5};
    ClientToScreen(top, &g_probeCursor);
    t = finder.FindScrollTarget(top, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->window, top);
    EXPECT_EQ(t->flags, UINT_PTR(0x10000003) | TARGET_IN_CLIENT);
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(t->areaWidth, client.right);
    EXPECT_EQ(t->areaHeight, client.bottom);

    // Once the probe is gone its windows are no target.
    probe.Stop();
    ASSERT_TRUE(harness::WaitUntil([&] { return !IsWindow(top); }));
    g_infoCount = 0;
    EXPECT_EQ(finder.OnMouseMove(10, 10), 1);
    EXPECT_EQ(finder.GetCurrentTargetWindow(), nullptr);
    EXPECT_EQ(finder.FindScrollTarget(top, 0), nullptr);
    EXPECT_EQ(g_lastWatched, nullptr);
    EXPECT_GE(g_infoCount, 1);
}

} // namespace
