// The host's icon in the notification area and its menu. A right-button
// release on the icon opens the menu at the cursor; the chosen command goes
// to the owner window as WM_COMMAND.
#pragma once

#include "host/VoHostMenu.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <memory>

class VoTrayIcon
{
public:
    VoTrayIcon(HINSTANCE instance, HWND owner, UINT iconId, UINT menuId, int subMenuPosition);
    ~VoTrayIcon();
    VoTrayIcon(const VoTrayIcon&) = delete;
    VoTrayIcon& operator=(const VoTrayIcon&) = delete;

    // Shows the icon with the tip (at most 63 characters kept) and remembers
    // both for Restore. 0 when a message id could not be registered.
    int Add(HICON icon, const char* tip, int32_t value);
    // Adds the icon again with the remembered arguments (the shell restarted).
    int Restore();
    int Remove();
    // Removes the icon and frees the menu.
    void Destroy();

    // The tray callback: 1 for a mouse move on the icon, 2 for a left-button
    // release; a right-button release opens the menu. 0 otherwise.
    int OnNotify(UINT message, WPARAM wParam, LPARAM lParam);
    // Tracks the menu at the cursor for the owner window.
    int ShowMenu();

    int AddItem(const char* text, UINT command);
    int InsertItemOrSeparator(const char* text, UINT command, UINT before);

    UINT GetCallbackId() const { return m_callbackId; }
    UINT GetTaskbarCreatedId() const { return m_taskbarCreatedId; }
    VoHostMenu* GetMenu() const { return m_menu.get(); }
    HMENU GetPopup() const { return m_menu ? m_menu->GetPopup() : nullptr; }
    const char* GetTip() const { return m_tip; }

private:
    std::unique_ptr<VoHostMenu> m_menu;
    HINSTANCE m_instance;
    HWND m_owner;
    NOTIFYICONDATAA m_data;
    UINT m_iconId;
    HMENU m_popup = nullptr;
    UINT m_callbackId;
    UINT m_taskbarCreatedId;
    HICON m_icon = nullptr;
    int32_t m_value = 0;
    char m_tip[64] = "";
};
