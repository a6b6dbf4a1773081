#pragma once

#include "library/windows/VoWndBase.h"

#include <windows.h>
#include <cstdint>

// The class-name shortening box: "完了" takes the edited text, "取消" (and
// Escape) leaves an empty text, which the caller reads as cancelled.
class VoClsNameDialog : public VoWndBase
{
public:
    // `position` in screen coordinates; `size` counts the terminator.
    VoClsNameDialog(HWND owner, POINT position, const char* title, uint32_t size, char* buffer);

    // 1 after either button, -1 when the dialog cannot run.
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
