#pragma once

#include "library/windows/VoWndBase.h"

#include <windows.h>
#include <cstdint>

// A plain name entry: edits the caller's text in a small box whose caption
// shows the byte limit; only "OK" ends it.
class VoNameDialog : public VoWndBase
{
public:
    // `position` in screen coordinates; `size` counts the terminator.
    VoNameDialog(HWND owner, POINT position, const char* title, uint32_t size, char* buffer);

    // 1 after OK, -1 when the dialog cannot run.
    int Run(HINSTANCE instance);

    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    HWND owner_;
    POINT position_;
    uint32_t size_;
    char* buffer_;
    const char* title_;
    HINSTANCE instance_;
};

// Shared by the name entry and the class-name box: places the box, fills and
// limits the edit, sets the caption (the title, or string 104 without one)
// with its limits and focuses the edit.
void InitNameBox(HWND dialog, HINSTANCE instance, POINT position, int editId, const char* title,
                 uint32_t size, const char* text);
