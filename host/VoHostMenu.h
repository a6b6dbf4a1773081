// The tray menu: the library's popup-menu holder with the item insertion the
// host needs to grow the menu at run time.
#pragma once

#include "library/ui/VoMenu.h"

#include <windows.h>

class VoHostMenu : public VoMenu
{
public:
    using VoMenu::VoMenu;

    // Inserts a text item before the item with command `before`; appended at
    // the end when no item has that command. 1 on success.
    int InsertItemBefore(const char* text, UINT command, UINT before);
    // Appends a text item at the end.
    int InsertItem(const char* text, UINT command);
    int AppendSeparator();
    int RemoveItem(UINT command);
};
