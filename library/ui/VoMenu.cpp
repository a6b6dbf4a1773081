/*
 * Loads a menu resource and greys, enables or tracks one of its sub-menus; only the loaded menu is
 * destroyed, and the sub-menu goes with it.
 */
#include "library/ui/VoMenu.h"

VoMenu::VoMenu(HINSTANCE instance, UINT menuId, int position)
    : menu_(LoadMenuA(instance, MAKEINTRESOURCEA(menuId))), popup_(nullptr)
{
    // If the load fails or there is no sub-menu at that position, popup_ stays null.
    if (menu_) popup_ = GetSubMenu(menu_, position);
}

VoMenu::~VoMenu()
{
    if (menu_) DestroyMenu(menu_);
}

int VoMenu::EnableItem(UINT command, int enable)
{
    if (!popup_) return -1;
    return EnableMenuItem(popup_, command, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

int VoMenu::Track(HWND owner, int x, int y)
{
    if (!popup_) return 0;
    return TrackPopupMenu(popup_, TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
}
