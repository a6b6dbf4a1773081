#pragma once
#include <windows.h>

#include "library/containers/VoLinkList.h"
#include "library/containers/VoLock.h"
#include "library/finders/VoFindWindow.h"
#include "scroll/engine/ScrollTarget.h"

// One way of finding what the wheel scrolls in a window. Each finder keeps
// the record of its last find in a list of its own, guarded by its own lock,
// because the records are read on another thread than the one that finds.
class CFindScrollBar : public VoFindWindow
{
public:
    CFindScrollBar();
    virtual ~CFindScrollBar();

    // The finder's record for the window, or null when it is no target of
    // this kind (the list is then empty).
    virtual ScrollTarget* Find(HWND window) = 0;

    // Appends a zero-filled record; null when none can be allocated.
    ScrollTarget* NewRecord();
    ScrollTarget* FirstRecord();
    void ClearRecords();

protected:
    // Empties the list and appends one record for a window that is visible,
    // enabled and accepted by the caller's condition.
    ScrollTarget* NewRecordForShownWindow(HWND window);

    VoLock m_listLock;
    VoLinkList m_records; // ScrollTarget
};
