#include "host/VoAppStd.h"

#include <new>

VoAppStd::~VoAppStd()
{
    m_hotKeys.RemoveAll();
}

int VoAppStd::CreateTrayIcon(UINT menuId, const char* tip)
{
    m_tray = new (std::nothrow) VoTrayIcon(m_instance, m_mainWindow, 2, menuId, 0);
    if (m_tray) m_tray->Add(GetSmallIcon(), tip, 0);
    return 0;
}

int VoAppStd::AddMenuItem(const char* text, UINT command)
{
    return m_tray ? m_tray->AddItem(text, command) : 0;
}

int VoAppStd::RemoveHotKey(int32_t id)
{
    m_hotKeys.SetWindow(m_mainWindow);
    return m_hotKeys.RemoveHotKey(id);
}

int VoAppStd::AddHotKey(int32_t id, int32_t key, int32_t modifiers)
{
    m_hotKeys.SetWindow(m_mainWindow);
    return m_hotKeys.AddHotKey(id, key, modifiers);
}

int VoAppStd::SetHotKey(int32_t id, int32_t key, int32_t modifiers)
{
    m_hotKeys.SetWindow(m_mainWindow);
    return m_hotKeys.SetHotKey(id, key, modifiers);
}

LRESULT VoAppStd::DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_tray && message != 0) {
        if (message == m_tray->GetTaskbarCreatedId()) {
            m_tray->Restore();
            return 0;
        }
        if (message == m_tray->GetCallbackId()) {
            m_tray->OnNotify(message, wParam, lParam);
            return 0;
        }
    }
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        if (m_tray) m_tray->Remove();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
