/*
 * Drives a property page. Describe fills the sheet's page descriptor with InitialDialogProc and
 * this object. At WM_INITDIALOG that procedure finds the object, records the sheet and attaches
 * the window, then hands the message to WindowProc. WindowProc turns sheet notifications, commands
 * and scroll messages into the virtual hooks. It reports edits to the sheet through SetChanged and
 * SetUnchanged. Typed numbers are cached on EN_CHANGE and committed on EN_KILLFOCUS, or on
 * PSN_KILLACTIVE through CommitFocusedEdit.
 */
#include "library/controls/CProppage.h"

#include <commctrl.h>

// m_className() zero-fills the class buffer.
CProppage::CProppage(void* user, int32_t pageMessage)
    : VoWndBase(0), m_sheet(nullptr), m_pageMessage(pageMessage), m_userValue(user), m_className(),
      m_checkState(0), m_scrollPos(0), m_editValue(0), m_editValid(0), m_changed(0)
{}

CProppage::~CProppage() {}

int CProppage::OnSetActive(HWND, void*)
{
    return 1;
}
int CProppage::OnApply(HWND, void*)
{
    return 1;
}
int CProppage::OnInitDialog(HWND, void*, WPARAM)
{
    return 1;
}
// The default 0 means "not handled", so WindowProc goes on to its own processing of the
// notification.
int CProppage::OnNotify(HWND, void*, WPARAM, NMHDR*)
{
    return 0;
}
int CProppage::OnPageMessage(HWND, void*, uint32_t, uint32_t, LPARAM)
{
    return 1;
}
int CProppage::OnCommand(HWND, void*, int32_t, int32_t)
{
    return 1;
}
int CProppage::OnPushButton(HWND, void*, int32_t)
{
    return 1;
}
int CProppage::OnRadioButton(HWND, void*, int32_t, int32_t)
{
    return 1;
}
int CProppage::OnCheckBox(HWND, void*, int32_t, int32_t)
{
    return 1;
}
int CProppage::OnVScroll(HWND, void*, HWND, int32_t, int32_t)
{
    return 1;
}
int CProppage::OnHScroll(HWND, void*, HWND, int32_t, int32_t)
{
    return 1;
}
int CProppage::OnEditCommit(HWND, void*, HWND, int32_t, uint32_t)
{
    return 1;
}
int CProppage::Reserved()
{
    return 1;
}

INT_PTR CALLBACK CProppage::InitialDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Messages before WM_INITDIALOG, or one without a descriptor, are left to the dialog manager.
    if (msg != WM_INITDIALOG || !lParam) return 0;
    CProppage* self =
        reinterpret_cast<CProppage*>(reinterpret_cast<PROPSHEETPAGEA*>(lParam)->lParam);
    if (!self) return 0;
    self->m_sheet = GetParent(hwnd);
    self->Attach(hwnd);
    return self->WindowProc(hwnd, msg, wParam, lParam);
}

void CProppage::Describe(PROPSHEETPAGEA_V2* page, HINSTANCE instance, int32_t templateId)
{
    // Every field not set below is left zero.
    ZeroMemory(page, sizeof *page);
    // The sheet steps through the descriptors by their size: the array must be of this type.
    page->dwSize = sizeof *page;
    page->dwFlags = PSP_DEFAULT;
    page->hInstance = instance;
    page->pszTemplate = MAKEINTRESOURCEA(templateId);
    page->pfnDlgProc = &CProppage::InitialDialogProc;
    page->lParam = reinterpret_cast<LPARAM>(this);
}

void CProppage::SetChanged(HWND page)
{
    // PSM_CHANGED makes the sheet enable its Apply button for this page; m_changed mirrors that
    // state.
    SendMessageA(GetParent(page), PSM_CHANGED, WPARAM(page), 0);
    m_changed = 1;
}

void CProppage::SetUnchanged(HWND page)
{
    SendMessageA(GetParent(page), PSM_UNCHANGED, WPARAM(page), 0);
    m_changed = 0;
}

static void SetResult(HWND page, LONG_PTR result)
{
    // A dialog procedure hands a notification's result back through DWLP_MSGRESULT, not through
    // its return value.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
}

void CProppage::CommitFocusedEdit(HWND page)
{
    // OK, Enter and a change of page leave the page before the edit with the focus gets
    // EN_KILLFOCUS (if ever): a number typed there would be lost.
    HWND focus = GetFocus();
    // Only an edit that is a direct child of the page is committed.
    if (!focus || GetParent(focus) != page) return;
    char cls[16] = "";
    GetClassNameA(focus, cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") != 0) return;
    if (!SendMessageA(focus, EM_GETMODIFY, 0, 0)) return;
    int id = GetDlgCtrlID(focus);
    BOOL ok = FALSE;
    // The value is read fresh from the text, not from the cached m_editValue. Text that is not an
    // unsigned number leaves the edit's modify flag set and commits nothing.
    UINT value = GetDlgItemInt(page, id, &ok, FALSE);
    if (!ok) return;
    // Once committed, a later loss of focus must not commit the same text again.
    SendMessageA(focus, EM_SETMODIFY, FALSE, 0);
    OnEditCommit(page, m_userValue, focus, id, value);
}

LRESULT CProppage::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A page message number of 0 turns this off. The high word of wParam becomes the code and the
    // low word the second argument.
    if (int32_t(msg) == m_pageMessage && m_pageMessage != 0) {
        OnPageMessage(hwnd, m_userValue, HIWORD(wParam), LOWORD(wParam), lParam);
        return 1;
    }
    switch (msg) {
    case WM_NOTIFY: {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        // A hook that handles the notification stops all of the page's own processing of it.
        if (OnNotify(hwnd, m_userValue, wParam, header)) return 0;
        if (!header) return 0;
        switch (header->code) {
        case PSN_SETACTIVE:
            OnSetActive(hwnd, m_userValue);
            SetResult(hwnd, 0); // 0 accepts the activation
            return 1;
        case PSN_KILLACTIVE:
            CommitFocusedEdit(hwnd);
            SetResult(hwnd, FALSE); // the page may be left
            return 1;
        case PSN_APPLY:
            OnApply(hwnd, m_userValue);
            // The apply always succeeds: the sheet reads PSNRET_NOERROR.
            SetResult(hwnd, PSNRET_NOERROR);
            return 0;
        case PSN_RESET:
            SetResult(hwnd, 0);
            return 0;
        default:
            return 0;
        }
    }
    case WM_INITDIALOG:
        OnInitDialog(hwnd, m_userValue, wParam);
        // The hook runs first, then the Apply state is cleared so setup does not count as a
        // change; returning 1 lets the dialog set the default focus.
        SetUnchanged(hwnd);
        return 1;
    case WM_COMMAND:
        OnCommandMessage(hwnd, wParam, lParam);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        OnScrollMessage(hwnd, msg, lParam);
        return 0;
    default:
        return 0;
    }
}

void CProppage::OnCommandMessage(HWND page, WPARAM wParam, LPARAM lParam)
{
    HWND control = reinterpret_cast<HWND>(lParam);
    // With no control handle (a menu or accelerator), the id comes from the low word of wParam.
    int32_t id = control ? GetDlgCtrlID(control) : LOWORD(wParam);
    int32_t code = HIWORD(wParam);
    if (control && code == EN_KILLFOCUS) {
        // The commit uses the value cached by the last EN_CHANGE, and only when that text parsed
        // as a number.
        if (SendMessageA(control, EM_GETMODIFY, 0, 0) && m_editValid) {
            SendMessageA(control, EM_SETMODIFY, FALSE, 0);
            OnEditCommit(page, m_userValue, control, id, m_editValue);
        }
    }
    if (control && code == EN_CHANGE) {
        BOOL ok = FALSE;
        m_editValue = GetDlgItemInt(page, id, &ok, FALSE);
        m_editValid = ok ? 1 : 0;
        SetChanged(page);
    }
    // With no control the name stays empty, so those commands take the non-button path below.
    m_className[0] = '\0';
    if (control) GetClassNameA(control, m_className, sizeof m_className);
    // Every notification from a non-button, edits and combos included, reaches OnCommand and marks
    // the page changed.
    if (lstrcmpA(m_className, "Button") != 0) {
        OnCommand(page, m_userValue, LOWORD(wParam), code);
        SetChanged(page);
        return;
    }
    // The low four style bits are the button type. BS_AUTOCHECKBOX (3) has bit 1 set and goes to
    // OnCheckBox; BS_AUTORADIOBUTTON (9) goes to OnRadioButton. BS_PUSHBUTTON (0) and
    // BS_DEFPUSHBUTTON (1) are push buttons and do not mark the page changed.
    LONG type = GetWindowLongA(control, GWL_STYLE) & 0x0F;
    if (type & 0x2) {
        m_checkState = int32_t(SendMessageA(control, BM_GETCHECK, 0, 0));
        OnCheckBox(page, m_userValue, id, m_checkState);
        SetChanged(page);
    } else if ((type & 0x9) == 0x9 || (type & 0x4)) {
        m_checkState = int32_t(SendMessageA(control, BM_GETCHECK, 0, 0));
        OnRadioButton(page, m_userValue, id, m_checkState);
        SetChanged(page);
    } else {
        OnPushButton(page, m_userValue, id);
    }
}

void CProppage::OnScrollMessage(HWND page, UINT msg, LPARAM lParam)
{
    HWND control = reinterpret_cast<HWND>(lParam);
    // A null lParam comes from a window's own scroll bar, which is ignored.
    if (!control) return;
    int32_t id = GetDlgCtrlID(control);
    char cls[64] = "";
    GetClassNameA(control, cls, sizeof cls);
    // A trackbar reports its position; any other control is read as an up-down control.
    if (lstrcmpiA(cls, TRACKBAR_CLASSA) == 0) {
        m_scrollPos = int32_t(SendMessageA(control, TBM_GETPOS, 0, 0));
    } else {
        // The position alone: a buddy text that is no number sets an error flag, which
        // must not reach the page as part of the number.
        BOOL error = FALSE;
        m_scrollPos = int32_t(SendMessageA(control, UDM_GETPOS32, 0, LPARAM(&error)));
    }
    if (msg == WM_HSCROLL)
        OnHScroll(page, m_userValue, control, id, m_scrollPos);
    else
        OnVScroll(page, m_userValue, control, id, m_scrollPos);
    SetChanged(page);
}
