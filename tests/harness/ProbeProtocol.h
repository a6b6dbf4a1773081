// What the probe program shares with the test that drives it: a named
// mapping ("VoProbe_<name>") with its window handles and a log of the
// messages its windows received, and the commands it takes.
#pragma once

#include <windows.h>

#include <cstdint>

namespace probe {

struct Event
{
    uint32_t sequence; // 1-based position in the log
    uint32_t window;   // low 32 bits of the receiving window
    uint32_t message;
    uint32_t messagePos; // the point of a message the loop dispatched (MSG.pt), else 0
    uint64_t wParam;
    uint64_t lParam;
};

const uint32_t kMaxEvents = 8192;

struct Shared
{
    volatile LONG ready;
    uint32_t top;   // top-level window with a child
    uint32_t child; // scroll bars, double clicks
    uint32_t other; // an unrelated top-level window
    uint32_t carrier;
    uint32_t legacyWheel;
    uint32_t threadId;
    uint32_t processId;
    // The child's scroll bars as GetScrollInfo reports them inside the probe.
    int32_t vMin, vMax, vPage, vPos;
    int32_t hMin, hMax, hPage, hPos;
    volatile LONG count;
    Event events[kMaxEvents];
};

// Commands, sent to the top window.
enum Command : UINT
{
    // Posts WM_KEYDOWN(wParam) to the child and only peeks at it; the loop
    // removes it afterwards. Result 1 when the peek saw it.
    kPeekKey = WM_APP + 1,
    // Brings the window (0 top, 1 child, 2 other) to the foreground and
    // gives it the focus.
    kFocus = WM_APP + 2,
    // Opens a popup menu on the top window (post it: the menu runs modally);
    // the menu closes on WM_CANCELMODE.
    kPopup = WM_APP + 3,
};

// Screen rectangles the probe places its windows at.
const RECT kTopRect = {100, 100, 500, 420};
const RECT kChildRect = {20, 20, 260, 220}; // client coordinates of the top window
const RECT kOtherRect = {620, 100, 920, 400};
// The lone window of a probe started with "unseen".
const RECT kUnseenRect = {700, 450, 900, 550};

// The scrolling windows' bars (both the same): range 0..kBarMax, a page of
// kBarPage, at kBarStart to begin with.
const int kBarMax = 100;
const UINT kBarPage = 10;
const int kBarStart = 20;

inline void MappingName(char* out, size_t size, const char* name)
{
    wsprintfA(out, "VoProbe_%s", name);
    (void)size;
}

} // namespace probe
