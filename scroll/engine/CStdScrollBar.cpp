/*
 * Recognizes a window that scrolls through its own standard bars by reading its WS_VSCROLL and
 * WS_HSCROLL style bits.
 */
#include "scroll/engine/CStdScrollBar.h"

ScrollTarget* CStdScrollBar::Find(HWND window)
{
    ScrollTarget* record = NewRecordForShownWindow(window);
    if (!record) return nullptr;
    LONG style = GetWindowLongA(window, GWL_STYLE);
    UINT_PTR flags = 0;
    if (style & WS_VSCROLL) flags |= TARGET_VERTICAL;
    if (style & WS_HSCROLL) flags |= TARGET_HORIZONTAL;
    // With neither bit set, the record just made is dropped again and no target is reported.
    if (!flags) {
        ClearRecords();
        return nullptr;
    }
    record->window = window;
    record->verticalReceiver = window;
    record->horizontalReceiver = window;
    record->flags |= flags;
    return record;
}
