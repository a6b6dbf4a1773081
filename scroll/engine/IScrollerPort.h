#pragma once
#include <windows.h>
#include <stdint.h>

// Everything the scroller asks of the outside world per tick: the clock, the
// hook library's scroll watch, the two senders and a few window questions.
// The scroller's own port calls the real functions; tests give their own to
// check the arithmetic exactly.
class IScrollerPort
{
public:
    virtual ~IScrollerPort() {}

    virtual DWORD Now() = 0;
    // Scroll messages the target processed since the last call: vertical in
    // the high word, horizontal in the low word.
    virtual uint32_t GetScrollWatch() = 0;
    virtual void SetScrollWatch(int threadId, HWND vertical, HWND horizontal, HWND move1,
                                HWND move2, int value, int flags) = 0;
    virtual int PostToThread(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual HWND GetProcessTopWindow(HWND window) = 0;
    virtual int IsForeground(HWND window) = 0;
    virtual POINT GetCursor() = 0;

    // The sender of one axis (0 vertical, 1 horizontal).
    virtual int Bind(int axis, HWND top, HWND receiver, HWND bar, int read) = 0;
    virtual int GetPosition(int axis, SCROLLINFO* info) = 0;
    virtual int PositionScroll(int axis, int amount, uint32_t style) = 0;
    virtual int LineScroll(int axis, int amount, uint32_t style) = 0;
    virtual int MessageScroll(int axis, int vertical, int horizontal, uint32_t style) = 0;
    virtual int WheelScroll(int axis, int amount, POINT cursor, uint32_t style) = 0;
};
