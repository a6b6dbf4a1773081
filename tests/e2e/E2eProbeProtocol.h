// What e2e_probe.exe shares with the test that drives it: a named mapping
// ("VoE2eProbe_<name>") with its window handles and a log of the scroll and
// wheel messages its windows received, and the commands its control window
// takes. One probe plays one role: the plain focus window, or the targets.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace e2e {

// The probe's windows, by index. The focus role makes kFocus only; the
// targets role makes everything else.
enum ProbeWindow : uint32_t
{
    kFocus,    // plain window that takes the keyboard focus
    kScrolled, // standard vertical and horizontal bars, scrolls on WM_VSCROLL/WM_HSCROLL
    kEdit,     // multiline EDIT with many lines
    kList,     // LISTBOX with many lines
    kBarHost,  // frame whose SCROLLBAR child scrolls its view child
    kBar,      // that control, along the view's right edge
    kBarView,  // the view (what the cursor points at)
    kChrome,   // class "Chrome_RenderWidgetHostHWND", logs only
    kDirectUi, // class "DirectUIHWND", logs only
    kLineSent, // classes the tests give entries that select one scroll method
    kLinePosted,
    kMessageSent,
    kMessagePosted,
    kWheelSent,
    kWheelPosted,
    kWindowCount
};

// Window classes of the method windows, in ProbeWindow order from kLineSent.
// Each has standard bars that really scroll, so every method can move it.
const char* const kMethodClasses[] = {"VoE2eLineSent",      "VoE2eLinePosted", "VoE2eMessageSent",
                                      "VoE2eMessagePosted", "VoE2eWheelSent",  "VoE2eWheelPosted"};
const uint32_t kMethodCount = 6;

struct Event
{
    uint32_t sequence; // 1-based position in the log
    uint32_t window;   // ProbeWindow index
    uint32_t message;
    uint32_t sent; // 1 when the message came by SendMessage from another thread
    uint64_t wParam;
    uint64_t lParam;
    int32_t position; // the window's vertical position after handling it
    int32_t reserved;
};

const uint32_t kMaxEvents = 16384;

struct Shared
{
    volatile LONG ready;
    uint32_t processId;
    uint32_t threadId;
    uint32_t carrier; // the hook library's carrier message of this bitness
    uint32_t control; // message-only window that takes the commands below
    uint32_t windows[kWindowCount];
    volatile LONG count;
    // The log starts at the same offset in both bitnesses: a 32-bit test
    // reads a 64-bit probe's log too.
    uint32_t reserved;
    Event events[kMaxEvents];
};
static_assert(sizeof(Event) == 40, "one layout for both bitnesses");
static_assert(offsetof(Shared, events) == 88, "one layout for both bitnesses");

// Commands, sent to the control window.
enum Command : UINT
{
    // Brings window wParam's root to the foreground and gives the window the
    // focus; 1 when it has it.
    kCmdFocus = WM_APP + 1,
    // Vertical (lParam 0) or horizontal (1) position of window wParam as the
    // probe itself reads it (standard bars cannot be read from outside under
    // Wine); for kBarHost and kBarView the view's offset, for kBar the
    // control's position.
    kCmdPosition = WM_APP + 2,
    // Every window back to its start position.
    kCmdReset = WM_APP + 3,
};

// Screen rectangles of the windows (0 size: a child placed by its parent).
const RECT kRects[kWindowCount] = {{20, 20, 220, 140},     // focus
                                   {260, 20, 560, 220},    // scrolled
                                   {600, 20, 900, 220},    // edit
                                   {940, 20, 1240, 220},   // list
                                   {20, 260, 320, 460},    // bar host
                                   {0, 0, 0, 0},           // its bar
                                   {0, 0, 0, 0},           // its view
                                   {360, 260, 610, 460},   // chrome
                                   {650, 260, 900, 460},   // direct UI
                                   {20, 500, 320, 700},    // line sent
                                   {360, 500, 660, 700},   // line posted
                                   {700, 500, 1000, 700},  // message sent
                                   {20, 740, 320, 940},    // message posted
                                   {360, 740, 660, 940},   // wheel sent
                                   {700, 740, 1000, 940}}; // wheel posted

// Every bar of the probe: range 0..kRangeMax with a page of kPage, at
// kStart to begin with, so both directions have room.
const int kRangeMax = 200;
const UINT kPage = 20;
const int kStart = 50;
// Lines of the EDIT and the LISTBOX; both start at their first line.
const int kTextLines = 200;

inline void MappingName(char* out, const char* name)
{
    wsprintfA(out, "VoE2eProbe_%s", name);
}

} // namespace e2e
