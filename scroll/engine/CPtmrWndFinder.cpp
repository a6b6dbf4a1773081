/*
 * Decides which window the wheel scrolls and where. A find tries the standard-bar, control-bar and
 * no-bar searches of the three base classes in turn, remembers the window as m_currentTarget, and
 * computes the record's scroll area: the client rectangle in screen coordinates with edge tool
 * strips trimmed off. UpdateHit then tests the cursor against that area and tells the hook library
 * through sendWmInfo. Every public entry holds m_stateLock for its whole run, and m_currentLock
 * guards the base classes' record lists. The copying overload of FindScrollTarget and several
 * handlers call other locked members, including Reset, while they already hold the state lock.
 */
#include "scroll/engine/CPtmrWndFinder.h"

#include "library/store/VoVFile.h"
#include "scroll/engine/SettingRecords.h"

namespace {

// Strips at least this thick are panes of their own rather than tool bars.
const int kStripLimit = 40;

// Holds a VoLock's short hold for a scope.
class ShortHold
{
public:
    // Locks in the constructor and unlocks in the destructor, so every return path releases the
    // lock.
    explicit ShortHold(VoLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~ShortHold() { m_lock.Unlock(); }
    ShortHold(const ShortHold&) = delete;
    ShortHold& operator=(const ShortHold&) = delete;

private:
    VoLock& m_lock;
};

// Tool bars, status bars and rulers along the edges of the target are not
// part of what the wheel scrolls; a strip through the middle is content.
BOOL CALLBACK TrimProc(HWND child, LPARAM lParam)
{
    // lParam carries the area, in screen coordinates, that each child found may shrink.
    RECT* area = reinterpret_cast<RECT*>(lParam);
    RECT c;
    if (!GetWindowRect(child, &c)) return TRUE;
    const int w = c.right - c.left, h = c.bottom - c.top;
    // Halves are taken from the area as already trimmed, so children seen later are measured
    // against a smaller area.
    const int hw = (area->right - area->left) / 2, hh = (area->bottom - area->top) / 2;
    // Horizontal strip: wider than half the area, at most half its height and thinner than 40.
    // Example: area top 0, bottom 600 (centre 300) and a tool bar whose bottom is 30: top becomes
    // 30.
    if (w > hw && h <= hh && h < kStripLimit) {
        const int y = area->top + hh;
        // A strip that crosses the centre line is content and changes nothing.
        if (c.bottom < y)
            area->top = c.bottom;
        else if (c.top > y)
            area->bottom = c.top;
    } else if (w <= hw && h > hh && w < kStripLimit) {
        const int x = area->left + hw;
        if (c.right < x)
            area->left = c.right;
        else if (c.left > x)
            area->right = c.left;
    }
    // Returning TRUE keeps the enumeration going over every descendant, not only direct children.
    return TRUE;
}

} // namespace

// A null hooks table selects the real exports; the cursor is read with GetCursorPos until a test
// replaces it.
CPtmrWndFinder::CPtmrWndFinder(VoVFile* store, const ScrollHookCalls* hooks)
    : CNoScrollBar(store), m_hooks(hooks ? hooks : RealScrollHookCalls()),
      m_readCursor(GetCursorPos), m_store(store), m_remembered(nullptr),
      m_style(0), m_cursor{0, 0}, m_lastMove{0, 0}, m_currentTarget(nullptr), m_hitFlags(0)
{}

CPtmrWndFinder::~CPtmrWndFinder()
{
    ClearAllRecords();
}

void CPtmrWndFinder::ClearAllRecords()
{
    m_currentLock.Acquire();
    CStdScrollBar::ClearRecords();
    CCtrlScrollBar::ClearRecords();
    CNoScrollBar::ClearRecords();
    m_currentLock.Release();
}

ScrollTarget* CPtmrWndFinder::CurrentRecord()
{
    m_currentLock.Acquire();
    // The first base that holds a record wins, in the same order that a find tries them.
    ScrollTarget* record = CStdScrollBar::FirstRecord();
    if (!record) record = CCtrlScrollBar::FirstRecord();
    if (!record) record = CNoScrollBar::FirstRecord();
    m_currentLock.Release();
    return record;
}

int CPtmrWndFinder::CopyCurrentTarget(ScrollTarget* out)
{
    if (!out) return 0;
    ShortHold hold(m_stateLock);
    // Without a current target, any leftover record is not reported.
    ScrollTarget* record = m_currentTarget ? CurrentRecord() : nullptr;
    if (record)
        *out = *record;
    else
        ZeroMemory(out, sizeof *out);
    return record ? 1 : 0;
}

ScrollTarget* CPtmrWndFinder::FindScrollTarget(HWND window, uint32_t styleBits)
{
    ShortHold hold(m_stateLock);
    m_style = styleBits;
    ScrollTarget* record = nullptr;
    // A window that the store marks with disabled bits is never a target and falls through to
    // Reset.
    if (IsWindow(window) && !(m_store && m_store->GetDisabledBits(window))) {
        // The cursor is read once per find, so the area and the hit test use the same point.
        m_readCursor(&m_cursor);
        // The same window reuses its record instead of searching again.
        if (window == m_currentTarget) record = CurrentRecord();
        if (!record) {
            record = CStdScrollBar::Find(window);
            if (!record) record = CCtrlScrollBar::Find(window);
            if (!record) record = CNoScrollBar::Find(window);
            m_currentTarget = record ? window : nullptr;
        }
    }
    if (!record) {
        // Clears every record, drops the target and sends the hook library a null window.
        Reset();
        return nullptr;
    }
    // Recomputed on every find, reused record included, because the window may have moved or
    // resized.
    SetScrollArea(m_cursor, record);
    // A cursor outside the area returns null but keeps m_currentTarget, so a later mouse move can
    // still register a hit.
    return UpdateHit(record) ? record : nullptr;
}

int CPtmrWndFinder::FindScrollTarget(HWND window, uint32_t styleBits, ScrollTarget* found)
{
    ShortHold hold(m_stateLock);
    // Copied while the state lock is still held, so no other thread's find can change the record
    // during the copy.
    const ScrollTarget* record = FindScrollTarget(window, styleBits);
    if (record)
        *found = *record;
    else
        ZeroMemory(found, sizeof *found);
    return record ? 1 : 0;
}

void CPtmrWndFinder::SetScrollArea(POINT cursor, ScrollTarget* record)
{
    if (!record || !record->window) return;
    RECT area;
    if (!GetClientRect(record->window, &area)) return;
    POINT origin = {0, 0};
    // Example: client 0,0-500,400 with its origin on screen at 100,200 becomes 100,200-600,600.
    ClientToScreen(record->window, &origin);
    OffsetRect(&area, origin.x, origin.y);
    record->cursorX = cursor.x;
    record->cursorY = cursor.y;
    if (PtInRect(&area, cursor)) record->flags |= TARGET_IN_CLIENT;
    // Records flagged direct UI keep the whole client area, with no strips trimmed.
    if (!(record->flags & TARGET_DIRECT_UI))
        EnumChildWindows(record->window, TrimProc, reinterpret_cast<LPARAM>(&area));
    record->areaLeft = area.left;
    record->areaTop = area.top;
    record->areaWidth = area.right - area.left;
    record->areaHeight = area.bottom - area.top;
}

int CPtmrWndFinder::UpdateHit(ScrollTarget* record)
{
    m_currentLock.Acquire();
    int hit = 0;
    if (record) {
        RECT area = {record->areaLeft, record->areaTop, record->areaLeft + record->areaWidth,
                     record->areaTop + record->areaHeight};
        // PtInRect excludes the right and bottom edges, so a point exactly on them is outside.
        hit = PtInRect(&area, m_cursor) ? 1 : 0;
    }
    m_hitFlags = hit ? kHitInArea : 0;
    // The posted-wheel bit goes to the hook library only on a hit.
    const int postedWheel = ScrollStyle::IsPostedWheel(m_style) ? 1 : 0;
    if (hit)
        m_hooks->sendWmInfo(record->window, -1, postedWheel);
    else
        // Outside the area the wheel passes (area flag 0), but the hook
        // library still learns the target: it reports mouse moves over that
        // window only, and one of them may bring the cursor into the area.
        m_hooks->sendWmInfo(record ? record->window : nullptr, 0, 0);
    m_currentLock.Release();
    return hit;
}

int CPtmrWndFinder::RefreshHit(uint32_t styleBits)
{
    ShortHold hold(m_stateLock);
    // The style is replaced before UpdateHit reads it.
    m_style = styleBits;
    ScrollTarget* record = m_currentTarget ? CurrentRecord() : nullptr;
    return record ? UpdateHit(record) : 0;
}

void CPtmrWndFinder::Reset()
{
    ShortHold hold(m_stateLock);
    ClearAllRecords();
    m_currentTarget = nullptr;
    UpdateHit(nullptr);
}

int CPtmrWndFinder::Forget(HWND)
{
    ShortHold hold(m_stateLock);
    ScrollTarget* record = CurrentRecord();
    // The window argument is not used; only a current record that still matches the current target
    // is forgotten.
    if (record && m_currentTarget && record->window == m_currentTarget) {
        record->window = nullptr;
        m_currentTarget = nullptr;
        m_hooks->sendWmInfo(nullptr, 0, 0);
        Reset();
    }
    return 1;
}

HWND CPtmrWndFinder::OnTargetMoved(HWND window)
{
    ShortHold hold(m_stateLock);
    ScrollTarget* record = CurrentRecord();
    // Resets only when window is both the current record's window and the current target; the
    // window returned tells the caller that a reset happened.
    if (!record || !window || record->window != window || window != m_currentTarget) return nullptr;
    Reset();
    return window;
}

int CPtmrWndFinder::OnSetCursor(HWND window, int hitTest)
{
    // The handle comes from a notification that another process may have
    // raised for a window that is gone by now.
    if (!IsWindow(window)) return 0;
    POINT cursor;
    RECT rect;
    if (!m_readCursor(&cursor) || !GetWindowRect(window, &rect) || !PtInRect(&rect, cursor))
        return 0;
    ShortHold hold(m_stateLock);
    // Only a client-area hit replaces the remembered window; the result is 1 once any window has
    // been remembered.
    if (hitTest == HTCLIENT) m_remembered = window;
    return m_remembered ? 1 : 0;
}

int CPtmrWndFinder::OnMouseMove(int x, int y)
{
    ShortHold hold(m_stateLock);
    // The old flags are kept so the return value can report a change.
    const int32_t old = m_hitFlags;
    // Left of or above the target's client area while it has the capture.
    m_lastMove.x = x;
    m_lastMove.y = y;
    ScrollTarget* record = m_currentTarget ? CurrentRecord() : nullptr;
    if (record && record->window && !IsWindow(record->window)) {
        // The target closed under the cursor: nothing is scrolled there any more.
        Reset();
    } else if (record && record->window) {
        POINT point = m_lastMove;
        // Negative client coordinates convert to screen points left of or above the window.
        ClientToScreen(record->window, &point);
        m_cursor = point;
        SetScrollArea(m_cursor, record);
        UpdateHit(record);
    } else {
        UpdateHit(nullptr);
    }
    // Example: a move that brings the cursor into the area turns the flags from 0 to kHitInArea
    // and returns 1.
    return m_hitFlags != old ? 1 : 0;
}
