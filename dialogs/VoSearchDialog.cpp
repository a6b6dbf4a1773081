/*
 * Runs the window search dialog modally through VoWndBaseProc, with this object passed as the
 * creation parameter. WindowProc hands the icon click to Start and a button release to End. The
 * configured notify message with kPickedCode in its high word reaches ShowPicked, but only after
 * IsOwnReport accepts it. ShowPicked refills the text box from GetPicked. OK ends the dialog with
 * picked_ as its result, and Cancel ends it with 0. picked_ is reset at init, so each run starts
 * without a pick.
 */
#include "dialogs/VoSearchDialog.h"

#include "dialogs/ParleyResource.h"

#include <cstring>

VoSearchDialog::VoSearchDialog(HWND owner, UINT notifyMessage, HINSTANCE instance)
    : VoMosCapture(notifyMessage, instance, IDC_PARLEY_DRAG), instance_(instance), className_(),
      owner_(owner), picked_(nullptr), notifyMessage_(notifyMessage)
{
}

HWND VoSearchDialog::Run()
{
    INT_PTR result =
        DialogBoxParamA(instance_, MAKEINTRESOURCEA(IDD_PARLEY_SEARCH), owner_,
                        reinterpret_cast<DLGPROC>(&VoWndBaseProc),
                        reinterpret_cast<LPARAM>(static_cast<VoWndBase*>(this)));
    // DialogBoxParamA's -1 says the dialog could not run: that is no window.
    if (result == -1) return nullptr;
    return reinterpret_cast<HWND>(result);
}

LRESULT VoSearchDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The notify id is a runtime value, so it is tested before the switch; a message failing any
    // part of the test falls through to the switch.
    if (msg == notifyMessage_ && HIWORD(wParam) == kPickedCode && wParam != 0) {
        // Only the report of our own capture picks a window; the same
        // message from anywhere else is answered and ignored.
        if (!IsOwnReport(lParam)) return 1;
        picked_ = reinterpret_cast<HWND>(lParam);
        ShowPicked();
        return 1;
    }
    switch (msg) {
    case WM_INITDIALOG:
        picked_ = nullptr;
        return 1;
    case WM_LBUTTONUP:
        End();
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PARLEY_SEARCH_ICON:
            Start(hwnd);
            return 1;
        case IDOK:
            // With no pick, picked_ is still null, so Run returns null.
            EndDialog(hwnd, reinterpret_cast<INT_PTR>(picked_));
            return 1;
        case IDCANCEL:
            picked_ = nullptr;
            EndDialog(hwnd, 0);
            return 1;
        }
        break;
    }
    return VoWndBase::WindowProc(hwnd, msg, wParam, lParam);
}

void VoSearchDialog::AppendLine(UINT labelId, const char* value)
{
    char label[32] = "";
    LoadStringA(instance_, labelId, label, sizeof(label));
    // Worst case is 31 label bytes, 259 value bytes, 2 for "\r\n" and the terminator: 293 bytes,
    // within these 295.
    char line[32 + MAX_PATH + 3];
    // Every part is bounded: the label by its 32 bytes, the values by MAX_PATH.
    lstrcpynA(line, label, sizeof(label));
    size_t used = strlen(line);
    lstrcpynA(line + used, value, MAX_PATH);
    strcat(line, "\r\n");
    // The text is replaced at the caret. After ShowPicked's clear, each line lands after the
    // previous one: path, module, class.
    SendDlgItemMessageA(m_hwnd, IDC_PARLEY_SEARCH_TEXT, EM_REPLACESEL, FALSE,
                        reinterpret_cast<LPARAM>(line));
}

void VoSearchDialog::ShowPicked()
{
    SendDlgItemMessageA(m_hwnd, IDC_PARLEY_SEARCH_TEXT, EM_SETSEL, 0, -1);
    SendDlgItemMessageA(m_hwnd, IDC_PARLEY_SEARCH_TEXT, WM_CLEAR, 0, 0);
    // Both outputs are emptied first so nothing of an earlier pick can remain.
    className_[0] = '\0';
    path_.m_path[0] = '\0';
    GetPicked(path_.m_path, sizeof(path_.m_path), className_, sizeof(className_));
    // m_fname is read only after Split has run on the freshly filled path.
    path_.Split();
    AppendLine(IDS_PARLEY_PATH, path_.m_path);
    AppendLine(IDS_PARLEY_MODULE, path_.m_fname);
    AppendLine(IDS_PARLEY_CLASS, className_);
}
