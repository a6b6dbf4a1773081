#include "library/windows/VoWndBase.h"

int32_t VoIsDialogWindow(HWND hwnd)
{
    return GetWindowLongPtrA(hwnd, DWLP_DLGPROC) != 0 ? 1 : 0;
}

VoWndBase::VoWndBase(LONG_PTR user) : m_hwnd(nullptr), m_oldProc(0), m_dialog(0), m_user(user) {}

VoWndBase::~VoWndBase() {}

int VoWndBase::Attach(HWND hwnd)
{
    if (!IsWindow(hwnd)) return 0;
    m_hwnd = hwnd;
    m_dialog = VoIsDialogWindow(hwnd);
    if (!SetPropA(hwnd, VO_WNDBASE_PROP, static_cast<HANDLE>(this))) return 0;
    const int index = m_dialog ? DWLP_DLGPROC : GWLP_WNDPROC;
    const LONG_PTR ours = reinterpret_cast<LONG_PTR>(&VoWndBaseProc);
    if (GetWindowLongPtrA(hwnd, index) == ours) return 1;
    LONG_PTR old = SetWindowLongPtrA(hwnd, index, ours);
    m_oldProc = old;
    return old != 0 ? 1 : 0;
}

int VoWndBase::Detach()
{
    if (!IsWindow(m_hwnd)) {
        m_hwnd = nullptr;
        return 0;
    }
    if (m_oldProc) SetWindowLongPtrA(m_hwnd, m_dialog ? DWLP_DLGPROC : GWLP_WNDPROC, m_oldProc);
    RemovePropA(m_hwnd, VO_WNDBASE_PROP);
    return 1;
}

LRESULT VoWndBase::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_oldProc)
        return CallWindowProcA(reinterpret_cast<WNDPROC>(m_oldProc), hwnd, msg, wParam, lParam);
    if (m_dialog) return 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK VoWndBaseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    VoWndBase* self = static_cast<VoWndBase*>(GetPropA(hwnd, VO_WNDBASE_PROP));
    if (!self) {
        if (msg == WM_NCCREATE || msg == WM_CREATE)
            self =
                static_cast<VoWndBase*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        else if (msg == WM_INITDIALOG)
            self = reinterpret_cast<VoWndBase*>(lParam);
        if (self && !self->Attach(hwnd)) self = nullptr;
    }
    if (!self) return VoIsDialogWindow(hwnd) ? 0 : DefWindowProcA(hwnd, msg, wParam, lParam);
    LRESULT result = self->WindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_DESTROY) self->Detach();
    return result;
}
