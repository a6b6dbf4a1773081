#pragma once
#include <windows.h>
#include <stdint.h>

// What the wheel scrolls in one window: the window itself (standard bars or a
// class listed as scrollable without bars) or the scroll-bar controls beside
// it, with the part of the window where the wheel scrolls it. The finder owns
// these records; the scroller copies one.
struct ScrollTarget
{
    HWND window;             // the window under the cursor; null marks a forgotten record
    HWND verticalBar;        // scroll-bar control, null for standard bars and no-bar targets
    HWND verticalReceiver;   // receives the vertical scroll messages
    HWND horizontalBar;      // as above, horizontal
    HWND horizontalReceiver; // as above, horizontal
    UINT_PTR flags;          // ScrollTargetFlag bits
    int32_t areaLeft;        // scroll area, screen coordinates
    int32_t areaTop;
    int32_t areaWidth;
    int32_t areaHeight;
    int32_t cursorX; // cursor point at the last area computation, screen coordinates
    int32_t cursorY;
};

enum ScrollTargetFlag : UINT_PTR
{
    TARGET_VERTICAL = 0x1,
    TARGET_HORIZONTAL = 0x2,
    // The axis is scrolled through a scroll-bar control.
    TARGET_CONTROL = 0x4,
    // The cursor lay inside the client rectangle at an area computation;
    // sticks for the life of the record.
    TARGET_IN_CLIENT = 0x20,
    // "DirectUIHWND" draws its own child-less content: its area is never trimmed.
    TARGET_DIRECT_UI = 0x20000,
    // A window class listed as scrollable without bars.
    TARGET_NO_BAR = 0x10000000,
};
