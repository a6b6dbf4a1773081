#pragma once
#include <windows.h>
#include <stdint.h>

#include "library/windows/PlaceRect.h"
#include "library/windows/WindowCreateInfo.h"
#include "library/windows/VoWndBase.h"

// A window with its own registered class, created and run by the object.
// Bound through the "VO_WNDBASE" property from WM_NCCREATE to WM_DESTROY.
class VoBaseWindow
{
public:
    VoBaseWindow(VoBaseWindow* owner, HINSTANCE instance);
    virtual LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // Neither destroys nor detaches the window.
    virtual ~VoBaseWindow();
    VoBaseWindow(const VoBaseWindow&) = delete;
    VoBaseWindow& operator=(const VoBaseWindow&) = delete;

    int Create(const WindowCreateInfo* info);
    int Attach(HWND hwnd);
    int Detach();
    static int PlaceWindow(HWND hwnd, const PlaceRect* rect, DWORD styleAdd, DWORD styleRemove,
                           DWORD exAdd, DWORD exRemove);
    int RunMessageLoop();
    HWND GetHwnd() const { return m_hwnd; }
    HINSTANCE GetInstance() const { return m_instance; }

    static const char* const kDefaultClass;

protected:
    // Set by windows that own their thread: the thread's message loop ends
    // when the window is destroyed.
    void QuitOnDestroy() { m_quitOnDestroy = 1; }

    VoBaseWindow* m_owner;
    void* m_createParam;
    HINSTANCE m_instance;
    HWND m_hwnd;
    char m_title[256];
    char m_className[64];
    PlaceRect m_rect;
    LONG_PTR m_oldProc;
    int32_t m_dialog;
    int32_t m_quitOnDestroy;

    friend LRESULT CALLBACK VoBaseWindowProc(HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK VoBaseWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
