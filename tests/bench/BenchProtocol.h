// What the benchmark's target program shares with the driver: a named
// mapping with its windows and a log of the scroll and wheel messages its
// windows processed, each with the QueryPerformanceCounter value taken when
// the window procedure saw it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace bench {

const char kMappingName[] = "VoBenchTarget";

// The target's windows, side by side so the cursor picks one deliberately.
// Each class gets its own entry in the seeded profile (see scroll_bench.cpp).
enum Window : uint32_t
{
    kDefaultWindow = 0,  // no entry: the profile's default records
    kPositionWindow = 1, // booster off, default (position) method
    kLineWindow = 2,     // booster off, line method
    kWheelWindow = 3,    // booster off, wheel messages sent
    kWindowCount = 4,
};

const char* const kClassNames[kWindowCount] = {"VoBenchDefault", "VoBenchPosition", "VoBenchLine",
                                               "VoBenchWheel"};
const RECT kWindowRects[kWindowCount] = {
    {60, 80, 420, 400}, {460, 80, 820, 400}, {860, 80, 1220, 400}, {60, 440, 420, 760}};

// Scroll range of every window: large enough that no measured run reaches the
// end (SB_THUMBPOSITION carries 16 bits of position).
const int kBarMax = 60000;
const UINT kBarPage = 10;

struct Event
{
    int64_t stamp;   // QueryPerformanceCounter when the window procedure ran
    uint32_t window; // Window index
    uint32_t message;
    int32_t code;     // low word of wParam (WM_VSCROLL) or the wheel delta
    int32_t position; // the bar's position after the message
};

// Logged by a thread hook of the target when its thread takes a wheel
// message from its queue, before any window procedure or the product's hook
// has seen it: where the input path ends and the scroll path begins.
const uint32_t kWheelArrived = WM_APP + 100;

const uint32_t kMaxEvents = 1u << 19;

struct Shared
{
    volatile LONG ready;
    uint32_t processId;
    uint64_t windows[kWindowCount];
    volatile LONG count; // events written; may exceed kMaxEvents, the rest is lost
    Event events[kMaxEvents];
};

// Commands, sent to a window of the target.
enum Command : UINT
{
    kSetPosition = WM_APP + 1, // lParam: new position; result 1
    kGetPosition = WM_APP + 2, // result: the position
    kForeground = WM_APP + 3,  // brings the window to the foreground
    kClearLog = WM_APP + 4,    // count = 0
    kPing = WM_APP + 5,        // logged on arrival: one cross-process hop
};

// The hops of one wheel turn, stamped by the benchmark's own hooks
// (vo_hop_trace.dll), installed for the breakdown only: the moment each of
// the host's threads takes the turn's message from its queue, and the moment
// the target's thread is asked for its bar by the scroller's sender (the
// position method reads the bar before it sends; under Wine that read is a
// message to the target's thread). The product itself logs nothing.
const char kHopMappingName[] = "VoBenchHops";

enum Hop : uint32_t
{
    kHopNotifyWindow = 0, // the notification window took the hook's wheel notification
    kHopEngine = 1,       // the engine's event thread took the wheel
    kHopScroller = 2,     // the scroller's message thread took the lines
    kHopReadBar = 3,      // the target's thread was asked for its bar
    kHopCount = 4,
};

const uint32_t kMaxHops = 1u << 14;

struct HopStamp
{
    int64_t stamp; // QueryPerformanceCounter
    uint32_t hop;
    uint32_t thread;
};

struct HopLog
{
    uint32_t hostProcessId;   // stamps are taken in these two processes only
    uint32_t targetProcessId;
    volatile LONG count;    // stamps written; may exceed kMaxHops, the rest is lost
    HopStamp stamps[kMaxHops];
};

} // namespace bench
