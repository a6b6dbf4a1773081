/*
 * Binds a VoWndBase object to a window or dialog created elsewhere and routes that window's
 * messages to the object. Attach stores the object in the VO_WNDBASE property and installs
 * VoWndBaseProc as the window or dialog procedure, keeping the replaced procedure in m_oldProc for
 * WindowProc to chain to. VoWndBaseProc finds the object through the property, or binds it from
 * the creation parameter of WM_NCCREATE, WM_CREATE or WM_INITDIALOG. After WindowProc handles
 * WM_DESTROY, Detach restores the old procedure and removes the property, so later messages skip
 * the object.
 */
#include "library/windows/VoWndBase.h"

int32_t VoIsDialogWindow(HWND hwnd)
{
    return GetWindowLongPtrA(hwnd, DWLP_DLGPROC) != 0 ? 1 : 0;
}

VoWndBase::VoWndBase(LONG_PTR user) : m_hwnd(nullptr), m_oldProc(0), m_dialog(0), m_user(user) {}

VoWndBase::~VoWndBase() {}

int VoBindWindowObject(HWND hwnd, void* object, WNDPROC proc, LONG_PTR* oldProc, int32_t* dialog)
{
    *dialog = VoIsDialogWindow(hwnd);
    if (!SetPropA(hwnd, VO_WNDBASE_PROP, static_cast<HANDLE>(object))) return 0;
    const int index = *dialog ? DWLP_DLGPROC : GWLP_WNDPROC;
    const LONG_PTR ours = reinterpret_cast<LONG_PTR>(proc);
    // A dialog created with VoWndBaseProc already has it, so this reports success and *oldProc
    // keeps its earlier value; a repeated Attach does not overwrite the first record.
    if (GetWindowLongPtrA(hwnd, index) == ours) return 1;
    LONG_PTR old = SetWindowLongPtrA(hwnd, index, ours);
    *oldProc = old;
    return old != 0 ? 1 : 0;
}

int VoUnbindWindowObject(HWND* hwnd, LONG_PTR oldProc, int32_t dialog)
{
    if (!IsWindow(*hwnd)) {
        *hwnd = nullptr;
        return 0;
    }
    if (oldProc) SetWindowLongPtrA(*hwnd, dialog ? DWLP_DLGPROC : GWLP_WNDPROC, oldProc);
    RemovePropA(*hwnd, VO_WNDBASE_PROP);
    return 1;
}

int VoWndBase::Attach(HWND hwnd)
{
    if (!IsWindow(hwnd)) return 0;
    m_hwnd = hwnd;
    return VoBindWindowObject(hwnd, this, &VoWndBaseProc, &m_oldProc, &m_dialog);
}

int VoWndBase::Detach()
{
    return VoUnbindWindowObject(&m_hwnd, m_oldProc, m_dialog);
}

LRESULT VoWndBase::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_oldProc)
        return CallWindowProcA(reinterpret_cast<WNDPROC>(m_oldProc), hwnd, msg, wParam, lParam);
    // Zero from a dialog procedure tells the dialog manager to do its default processing.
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
