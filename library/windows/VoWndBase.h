#pragma once
#include <windows.h>
#include <stdint.h>

// The window property through which the procedures find their object.
#define VO_WNDBASE_PROP "VO_WNDBASE"

// An object bound to a window or dialog that something else creates; the
// window's messages arrive at WindowProc until WM_DESTROY.
class VoWndBase
{
public:
    explicit VoWndBase(LONG_PTR user = 0);
    virtual LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Does not detach: the object outlives its window.
    virtual ~VoWndBase();
    VoWndBase(const VoWndBase&) = delete;
    VoWndBase& operator=(const VoWndBase&) = delete;

    int Attach(HWND hwnd);
    int Detach();
    HWND GetHwnd() const { return m_hwnd; }
    LONG_PTR GetOldProc() const { return m_oldProc; }
    int32_t IsDialog() const { return m_dialog; }

protected:
    HWND m_hwnd;
    LONG_PTR m_oldProc;
    int32_t m_dialog;
    LONG_PTR m_user;
};

// Window procedure, and dialog procedure with the object as init value.
LRESULT CALLBACK VoWndBaseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Whether a window is a dialog: it has a dialog procedure. The whole pointer
// counts; a 64-bit procedure address may have zero low 32 bits.
int32_t VoIsDialogWindow(HWND hwnd);

// Binds an object to an existing window or dialog: the property
// VO_WNDBASE names the object and the window or dialog procedure becomes
// `proc`; the procedure it replaced goes to *oldProc. Shared by the two
// window object classes, which differ only in their procedure.
int VoBindWindowObject(HWND hwnd, void* object, WNDPROC proc, LONG_PTR* oldProc, int32_t* dialog);
// Gives the window its original procedure back and removes the property.
int VoUnbindWindowObject(HWND* hwnd, LONG_PTR oldProc, int32_t dialog);
