// The application with the tray icon and the Windows-key hotkey slots.
#pragma once

#include "host/VoApp.h"
#include "host/VoHotKeys.h"
#include "host/VoTrayIcon.h"

#include <windows.h>

#include <cstdint>

class VoAppStd : public VoApp
{
public:
    VoAppStd() = default;
    ~VoAppStd();

    // Shows the tray icon with the small icon and the tip; 0.
    int CreateTrayIcon(UINT menuId, const char* tip);
    // A separator for command 0, else the item appended at the end.
    int AddMenuItem(const char* text, UINT command);
    int RemoveHotKey(int32_t id);
    int AddHotKey(int32_t id, int32_t key, int32_t modifiers);
    int SetHotKey(int32_t id, int32_t key, int32_t modifiers);
    LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    VoTrayIcon* GetTrayIcon() const { return m_tray; }
    const VoHotKeys& GetHotKeys() const { return m_hotKeys; }

protected:
    VoTrayIcon* m_tray = nullptr;
    VoHotKeys m_hotKeys;
};
