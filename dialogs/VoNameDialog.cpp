/*
 * Shows the name box modally. InitNameBox, shared with the class-name box, moves the dialog to the
 * given screen point, limits and fills the edit, and captions it with the title and byte limits.
 * WindowProc copies the edit back into the caller's buffer on OK.
 */
#include "dialogs/VoNameDialog.h"

#include "dialogs/DialogText.h"
#include "dialogs/ParleyResource.h"

void InitNameBox(HWND dialog, HINSTANCE instance, POINT position, int editId, const char* title,
                 uint32_t size, const char* text)
{
    RECT rect = {};
    GetWindowRect(dialog, &rect);
    MoveWindow(dialog, position.x, position.y, rect.right - rect.left, rect.bottom - rect.top,
               FALSE);
    // size counts the terminator, so the edit takes at most size - 1 bytes; OpenNameBox turns away
    // a size of 0 before this.
    SendDlgItemMessageA(dialog, editId, EM_LIMITTEXT, size - 1, 0);
    SetDlgItemTextA(dialog, editId, text);
    SendDlgItemMessageA(dialog, editId, EM_SETSEL, 0, -1);

    char fallback[256] = "";
    // A null title takes the library's own title string, loaded from the instance that Run saved.
    if (!title) {
        LoadStringA(instance, IDS_PARLEY_NAME_TITLE, fallback, sizeof(fallback));
        title = fallback;
    }
    char caption[256];
    FormatLimitCaption(caption, sizeof(caption), title, size);
    SetWindowTextA(dialog, caption);
    SetFocus(GetDlgItem(dialog, editId));
}

VoNameDialog::VoNameDialog(HWND owner, POINT position, const char* title, uint32_t size,
                           char* buffer)
    : owner_(owner), position_(position), size_(size), buffer_(buffer), title_(title),
      instance_(nullptr)
{
}

int VoNameDialog::Run(HINSTANCE instance)
{
    // Set before DialogBoxParamA, since WM_INITDIALOG arrives during that call and needs the
    // instance for the fallback title.
    instance_ = instance;
    INT_PTR result =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PARLEY_NAME), owner_,
                        reinterpret_cast<DLGPROC>(&VoWndBaseProc),
                        reinterpret_cast<LPARAM>(static_cast<VoWndBase*>(this)));
    return static_cast<int>(result);
}

LRESULT VoNameDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        InitNameBox(hwnd, instance_, position_, IDC_PARLEY_NAME_EDIT, title_, size_, buffer_);
        // The focus is set: the dialog manager must not move it.
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Writes at most size_ bytes including the terminator, which matches the edit limit.
            GetDlgItemTextA(hwnd, IDC_PARLEY_NAME_EDIT, buffer_, static_cast<int>(size_));
            EndDialog(hwnd, 1);
            return 1;
        }
        // No cancel: Escape and everything else leave the box open.
        return 1;
    }
    return VoWndBase::WindowProc(hwnd, msg, wParam, lParam);
}
