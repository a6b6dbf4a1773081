#pragma once

#include <windows.h>

// A menu resource and one of its sub-menus used as a popup menu.
class VoMenu
{
public:
    VoMenu(HINSTANCE instance, UINT menuId, int position);
    ~VoMenu();
    VoMenu(const VoMenu&) = delete;
    VoMenu& operator=(const VoMenu&) = delete;

    // Enables (enable != 0) or greys the popup's item with that command id.
    int EnableItem(UINT command, int enable);
    // Tracks the popup at the screen point with the right button; the chosen
    // command reaches the owner as WM_COMMAND. Returns TrackPopupMenu's result.
    int Track(HWND owner, int x, int y);

    HMENU GetPopup() const { return popup_; }

protected:
    HMENU menu_;
    HMENU popup_;
};
