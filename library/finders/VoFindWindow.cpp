/*
 * Answers questions about windows by walking the GetParent chain. It tests foreground membership
 * and reads upper-cased class names. It also climbs the chain, stopping at a process boundary, at
 * a frame-styled ancestor, or at the top. When given no buffer, GetUpperClassName uses the
 * object's own, so each such call overwrites the previous result.
 */
#include "library/finders/VoFindWindow.h"

VoFindWindow::VoFindWindow()
{
    buffer_[0] = '\0';
}

int VoFindWindow::IsForeground(HWND window)
{
    HWND foreground = GetForegroundWindow();
    if (!foreground) return 0;
    // The loop ends when GetParent returns null, so a window without a foreground ancestor returns
    // 0.
    for (HWND w = window; w; w = GetParent(w)) {
        if (w == foreground) return 1;
    }
    return 0;
}

char* VoFindWindow::GetUpperClassName(HWND window, char* buffer, int size)
{
    if (!buffer) {
        buffer = buffer_;
        size = sizeof(buffer_);
    }
    if (size <= 0) return buffer;
    // One byte is held back for the terminator written below; a size of 1 yields an empty string.
    int length = size > 1 ? GetClassNameA(window, buffer, size - 1) : 0;
    if (length < 0) length = 0;
    buffer[length] = '\0';
    if (length > 0) CharUpperBuffA(buffer, static_cast<DWORD>(length));
    return buffer;
}

HWND VoFindWindow::GetProcessTopWindow(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HWND current = window;
    for (HWND parent = GetParent(current); parent; parent = GetParent(current)) {
        DWORD parentProcess = 0;
        GetWindowThreadProcessId(parent, &parentProcess);
        // An unreadable process on either side counts as the same process.
        if (process && parentProcess && parentProcess != process) break;
        current = parent;
    }
    return current;
}

HWND VoFindWindow::GetFrameWindow(HWND window)
{
    const LONG_PTR overlapped = WS_OVERLAPPEDWINDOW;           // 0x00CF0000
    const LONG_PTR popup = static_cast<DWORD>(WS_POPUPWINDOW); // 0x80880000
    HWND current = window;
    for (HWND parent = GetParent(current); parent; parent = GetParent(current)) {
        // The style and both masks are kept as zero-extended 32-bit values, so they compare the
        // same way on 32- and 64-bit builds.
        LONG_PTR style = static_cast<DWORD>(GetWindowLongPtrA(parent, GWL_STYLE));
        // Every bit of a mask must be set, so a window with only WS_CAPTION, for example, does not
        // count as a frame.
        if ((style & overlapped) == overlapped || (style & popup) == popup) return parent;
        current = parent;
    }
    return current;
}

HWND VoFindWindow::GetRootWindow(HWND window)
{
    HWND current = window;
    for (HWND parent = GetParent(current); parent; parent = GetParent(current))
        current = parent;
    return current;
}
