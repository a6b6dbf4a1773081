/*
 * Runs the class-name box modally. Run passes this object through DialogBoxParamA to
 * VoWndBaseProc, which reaches WindowProc, and setup is shared with the name box through
 * InitNameBox.
 */
#include "dialogs/VoClsNameDialog.h"

#include "dialogs/ParleyResource.h"
#include "dialogs/VoNameDialog.h"

VoClsNameDialog::VoClsNameDialog(HWND owner, POINT position, const char* title, uint32_t size,
                                 char* buffer)
    : owner_(owner), position_(position), size_(size), buffer_(buffer), title_(title),
      instance_(nullptr)
{
}

int VoClsNameDialog::Run(HINSTANCE instance)
{
    // Set before DialogBoxParamA, because WM_INITDIALOG arrives during that call and InitNameBox
    // needs the instance.
    instance_ = instance;
    INT_PTR result =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PARLEY_CLSNAME), owner_,
                        reinterpret_cast<DLGPROC>(&VoWndBaseProc),
                        reinterpret_cast<LPARAM>(static_cast<VoWndBase*>(this)));
    return static_cast<int>(result);
}

LRESULT VoClsNameDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        InitNameBox(hwnd, instance_, position_, IDC_PARLEY_CLSNAME_EDIT, title_, size_, buffer_);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            GetDlgItemTextA(hwnd, IDC_PARLEY_CLSNAME_EDIT, buffer_, static_cast<int>(size_));
            EndDialog(hwnd, 1);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            // Cancel empties the buffer, which is how the caller tells it from a confirmed edit,
            // since both buttons return 1.
            buffer_[0] = '\0';
            EndDialog(hwnd, 1);
            return 1;
        }
        break;
    }
    return VoWndBase::WindowProc(hwnd, msg, wParam, lParam);
}
