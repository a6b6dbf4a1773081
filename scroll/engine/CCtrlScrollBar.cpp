/*
 * Finds windows scrolled through separate scroll-bar controls. After a search of the window, every
 * bar element found feeds one shared record, which takes the window, each bar control and that
 * control's parent as receiver, and gathers the kinds of all bars in its flags.
 */
#include "scroll/engine/CCtrlScrollBar.h"

ScrollTarget* CCtrlScrollBar::Find(HWND window)
{
    ClearRecords();
    if (!Search(window)) return nullptr;
    VoLinkList* bars = GetBarList();
    for (LinkNode* node = bars->GetFirst(); node; node = bars->GetNext(node)) {
        if (bars->GetDataSize(node) < sizeof(BarElement)) break;
        const BarElement* e = static_cast<const BarElement*>(bars->GetData(node));
        bool vertical = (e->kind & kKindVertical) == kKindVertical;
        bool horizontal = (e->kind & kKindHorizontal) == kKindHorizontal;
        if (!vertical && !horizontal) continue;
        ScrollTarget* record = FirstRecord();
        if (!record) record = NewRecord();
        if (!record) return nullptr;
        record->window = window;
        // An element carrying both kind bits fills only the vertical fields.
        if (vertical) {
            record->verticalBar = e->control;
            record->verticalReceiver = GetParent(e->control);
        } else {
            record->horizontalBar = e->control;
            record->horizontalReceiver = GetParent(e->control);
        }
        record->flags |= e->kind;
    }
    return FirstRecord();
}
