#include "host/VoHostMenu.h"

#include <cstring>

int VoHostMenu::InsertItemBefore(const char* text, UINT command, UINT before)
{
    if (!popup_ || !text) return 0;
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_TYPE;
    info.fType = MFT_STRING;
    info.wID = command;
    info.dwTypeData = const_cast<char*>(text);
    info.cch = static_cast<UINT>(strlen(text));
    // InsertMenuItem by command fails when no item carries it; the item then
    // goes to the end.
    if (InsertMenuItemA(popup_, before, FALSE, &info)) return 1;
    return InsertMenuItemA(popup_, GetMenuItemCount(popup_), TRUE, &info) ? 1 : 0;
}

int VoHostMenu::InsertItem(const char* text, UINT command)
{
    // The new command does not exist yet, so this appends.
    return InsertItemBefore(text, command, command);
}

int VoHostMenu::AppendSeparator()
{
    if (!popup_) return 0;
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    info.fType = MFT_SEPARATOR;
    return InsertMenuItemA(popup_, GetMenuItemCount(popup_), TRUE, &info) ? 1 : 0;
}

int VoHostMenu::RemoveItem(UINT command)
{
    if (!popup_) return 0;
    return RemoveMenu(popup_, command, MF_BYCOMMAND) ? 1 : 0;
}
