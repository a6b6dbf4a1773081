/*
 * Accepts a shown window only when its class name from GetUpperClassName is listed in the list
 * store. The window itself receives both directions, and DirectUIHWND classes get an extra flag.
 */
#include "scroll/engine/CNoScrollBar.h"

#include "library/store/VoVFile.h"

ScrollTarget* CNoScrollBar::Find(HWND window)
{
    ScrollTarget* record = NewRecordForShownWindow(window);
    if (!record) return nullptr;
    char name[260];
    GetUpperClassName(window, name, sizeof name);
    // A rejected window leaves the list empty, as Find promises for no target.
    if (!m_listStore || !name[0] || !m_listStore->IsClassListed(name)) {
        ClearRecords();
        return nullptr;
    }
    record->window = window;
    record->verticalReceiver = window;
    record->horizontalReceiver = window;
    record->flags |= TARGET_NO_BAR | TARGET_VERTICAL | TARGET_HORIZONTAL;
    if (VoVFile::MatchName(name, "DirectUIHWND")) record->flags |= TARGET_DIRECT_UI;
    return record;
}
