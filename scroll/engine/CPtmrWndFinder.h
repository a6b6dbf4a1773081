#pragma once
#include <windows.h>
#include <stdint.h>

#include "library/containers/VoLock.h"
#include "scroll/engine/CCtrlScrollBar.h"
#include "scroll/engine/CNoScrollBar.h"
#include "scroll/engine/CStdScrollBar.h"
#include "scroll/engine/ScrollHookCalls.h"
#include "scroll/engine/ScrollTarget.h"

class VoVFile;

// Decides what the wheel scrolls in the window under the cursor, keeps that
// target current, computes the part of the window where the wheel scrolls it
// and tells the hook library whether the cursor is in that part.
//
// Finds and forgets run on the engine's event thread; the cursor and
// mouse-move handlers on the notification window's thread. One state lock
// serialises all of them, so the cursor point, the hit flags and the records
// always belong to the same find.
class CPtmrWndFinder : public CStdScrollBar, public CCtrlScrollBar, public CNoScrollBar
{
public:
    enum : int32_t
    {
        kHitInArea = 0x100
    };

    // hooks null: the hook library's own exports.
    explicit CPtmrWndFinder(VoVFile* store, const ScrollHookCalls* hooks = nullptr);
    ~CPtmrWndFinder();

    // The current record when the cursor lies in its scroll area, else null.
    // The record belongs to the finder and lives until the next find or reset,
    // which the notification window's thread may make at any time: only a
    // caller that owns every find and reset may hold it.
    ScrollTarget* FindScrollTarget(HWND window, uint32_t styleBits);
    // The same find, copying the record into `found` before the lock is
    // released; 1 when a target was found, else 0 and a zeroed copy.
    int FindScrollTarget(HWND window, uint32_t styleBits, ScrollTarget* found);
    // Copies the current record; 0 (and a zeroed copy) when there is none.
    int CopyCurrentTarget(ScrollTarget* out);

    int Forget(HWND window);
    HWND OnTargetMoved(HWND window);
    int OnSetCursor(HWND window, int hitTest);
    // Client coordinates of the target, negative while it has the capture
    // and the cursor is left of or above it.
    int OnMouseMove(int x, int y);
    void Reset();

    ScrollTarget* CurrentRecord();
    int UpdateHit(ScrollTarget* record);
    // Tells the hook library again about the current target with the style the
    // target's own settings give: a find runs with the previous window's style,
    // and a posted-wheel target must be told so or it loops on its own wheel.
    int RefreshHit(uint32_t styleBits);
    int32_t GetHitFlags() const { return m_hitFlags; }
    HWND GetCurrentTargetWindow() const { return m_currentTarget; }

    // Where the finder reads the cursor; tests place a cursor of their own
    // instead of moving the shared desktop's.
    typedef BOOL(WINAPI* CursorReader)(LPPOINT point);
    void SetCursorReader(CursorReader reader) { m_readCursor = reader ? reader : GetCursorPos; }

    // Computes the record's scroll area around a cursor point (screen
    // coordinates): the client rectangle, less the tool strips along its edges.
    static void SetScrollArea(POINT cursor, ScrollTarget* record);

private:
    void ClearAllRecords();

    VoLock m_stateLock;
    const ScrollHookCalls* m_hooks;
    CursorReader m_readCursor;

    VoLock m_currentLock;
    VoVFile* m_store;
    HWND m_remembered;
    uint32_t m_style;
    POINT m_cursor;
    POINT m_lastMove;
    HWND m_currentTarget;
    int32_t m_hitFlags;
};
