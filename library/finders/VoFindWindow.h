#pragma once

#include <windows.h>

// Questions about windows of any process: foreground membership, upper-cased
// class names and the climbs to the process's top window, the frame and the root.
class VoFindWindow
{
public:
    VoFindWindow();
    VoFindWindow(const VoFindWindow&) = delete;
    VoFindWindow& operator=(const VoFindWindow&) = delete;

    // 1 when the window or one of its GetParent ancestors is the foreground window.
    int IsForeground(HWND window);
    // The class name, upper-cased, in the caller's buffer or, when buffer is
    // null, in the object's own buffer. Returns the buffer used.
    char* GetUpperClassName(HWND window, char* buffer, int size);
    // Climbs GetParent while the parent belongs to the same process.
    HWND GetProcessTopWindow(HWND window);
    // The first ancestor styled as an overlapped or popup frame; the root
    // when none is; the window itself when it has no parent.
    HWND GetFrameWindow(HWND window);
    // The last window of the GetParent chain.
    HWND GetRootWindow(HWND window);

protected:
    char buffer_[260];
};
