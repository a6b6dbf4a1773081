#pragma once

#include "library/files/VoPathname.h"
#include "library/finders/VoMosCapture.h"
#include "library/windows/VoWndBase.h"

#include <windows.h>

// The window search dialog: the user drags its icon onto a window of any
// program and sees the window's executable path, module name and class
// name; "登録" ends the dialog with the picked window.
class VoSearchDialog : public VoWndBase, public VoMosCapture
{
public:
    // `instance` holds the dialog's strings and the drag cursor.
    VoSearchDialog(HWND owner, UINT notifyMessage, HINSTANCE instance);

    // Runs the modal dialog; the picked window, or 0.
    HWND Run();

    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowPicked();
    void AppendLine(UINT labelId, const char* value);

    HINSTANCE instance_;
    VoPathname path_;
    char className_[260];
    HWND owner_;
    HWND picked_;
    UINT notifyMessage_;
};
