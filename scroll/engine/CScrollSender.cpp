/*
 * Turns scroll amounts into messages for the window bound by Bind: thumb positions, line codes, or
 * wheel messages. Bind stores the top, receiver and control windows, resets the in-flight
 * accounting and, when asked, reads the bar's SCROLLINFO; the position and line paths read that
 * information again before each scroll. Sent codes and wheels go through SendMessageCallbackA, and
 * each completion calls OnSendDone, which counts m_inFlight down under m_lock and sets or clears
 * the slow and full busy bits that throttle the next send. Posted messages bypass this accounting
 * entirely.
 */
#include "scroll/engine/CScrollSender.h"

#include <string.h>

#include "scroll/engine/SettingRecords.h"

namespace {

// A sent call never floods the target: at most this many codes at once.
const int kMaxSent = 18;
// Back pressure on the in-flight count, see OnSendDone.
const int kSlowAbove = 12;
// Hysteresis: the full bit is set at 20 in flight and cleared at 8 or fewer; the slow bit is set
// above 12 and cleared at 5 or fewer.
const int kFullAt = 20;
const int kFullClearAt = 8;
const int kSlowClearAt = 5;
// A hung target must not stall the scroller's tick thread for long.
const UINT kSendTimeoutMs = 500;
// The foreign reader is used only when m_info's size equals this, which holds only after a Bind
// that read.
const UINT kSizeofScrollInfo = sizeof(SCROLLINFO); // 28
const UINT kInfoMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
const int kWheelDelta = 120;

UINT ScrollMessage(int bar, int vertical)
{
    // A control's own bar carries no direction, so the vertical flag picks the message; any other
    // bar gives 0, and callers then send nothing.
    switch (bar) {
    case SB_HORZ:
        return WM_HSCROLL;
    case SB_VERT:
        return WM_VSCROLL;
    case SB_CTL:
        return vertical ? WM_VSCROLL : WM_HSCROLL;
    default:
        return 0;
    }
}

// The last position a bar can take: a page shows page - 1 positions beyond
// it; a page of 0 (no page set) leaves the maximum itself. Never below the
// minimum, so ranges that do not start at 0 clamp right too.
int LastPosition(const SCROLLINFO& info)
{
    const int page = static_cast<int>(info.nPage);
    // Example: nMin 0, nMax 100, nPage 10 gives 91; with nMin 95 the result is raised to 95.
    const int last = info.nMax - (page > 1 ? page - 1 : 0);
    return last < info.nMin ? info.nMin : last;
}

bool Posted(uint32_t style)
{
    // Either post bit switches both axes to posted delivery.
    return (style & (ScrollStyle::POST_VERTICAL | ScrollStyle::POST_HORIZONTAL)) != 0;
}

class Hold
{
public:
    explicit Hold(CRITICAL_SECTION* lock) : m_lock(lock) { EnterCriticalSection(m_lock); }
    ~Hold() { LeaveCriticalSection(m_lock); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

} // namespace

// Static, so one reader serves every sender.
CScrollSender::ForeignScrollInfoReader CScrollSender::s_foreignReader = nullptr;

void CScrollSender::SetForeignScrollInfoReader(ForeignScrollInfoReader reader)
{
    s_foreignReader = reader;
}

CScrollSender::CScrollSender(int32_t axis)
    : m_top(nullptr), m_receiver(nullptr), m_control(nullptr), m_info(), m_axis(axis),
      m_inFlight(0), m_reserved(0), m_busy(0)
{
    InitializeCriticalSection(&m_lock);
    // With null windows and no read, the counters and m_info start zeroed.
    Bind(nullptr, nullptr, nullptr, axis, 0);
}

CScrollSender::~CScrollSender()
{
    DeleteCriticalSection(&m_lock);
}

int CScrollSender::BarOf(int32_t axis) const
{
    // A bound control always uses SB_CTL, whichever axis is asked for.
    if (m_control) return SB_CTL;
    return axis == 0 ? SB_VERT : SB_HORZ;
}

// Fills m_info; its size and mask are whatever the binding left, so a binding
// made without a read keeps failing here.
int CScrollSender::ReadInfo(int bar)
{
    HWND window = m_control ? m_control : m_receiver;
    if (!window) return 0;
    if (bar == SB_CTL && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        // A control's scroll information is asked of the control itself: a
        // target that stops answering must not keep the scroller waiting.
        DWORD_PTR ok = 0;
        // Succeeds only when the send completes within the timeout and the control's own reply is
        // nonzero.
        return SendMessageTimeoutA(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&m_info),
                                   SMTO_ABORTIFHUNG, kSendTimeoutMs, &ok) &&
                       ok
                   ? 1
                   : 0;
    }
    if (GetScrollInfo(window, bar, &m_info)) return 1;
    // The fallback serves only window bars, and only when m_info was prepared by a reading Bind.
    if (bar != SB_CTL && s_foreignReader && m_info.cbSize == kSizeofScrollInfo)
        return s_foreignReader(window, bar, &m_info, kSendTimeoutMs) ? 1 : 0;
    return 0;
}

int CScrollSender::Bind(HWND top, HWND receiver, HWND control, int32_t axis, int read)
{
    m_top = top;
    m_receiver = receiver;
    m_control = control;
    {
        // The counters are reset under the same lock that OnSendDone takes.
        Hold hold(&m_lock);
        m_inFlight = 0;
        m_reserved = 0;
        m_busy = 0;
    }
    if (!read) {
        memset(&m_info, 0, sizeof m_info);
        return 0;
    }
    m_info.cbSize = kSizeofScrollInfo;
    m_info.fMask = kInfoMask;
    return ReadInfo(BarOf(axis));
}

int CScrollSender::GetPosition(int32_t axis, SCROLLINFO* info)
{
    // -1 marks failure, since 0 is a valid position.
    if (!m_control && !m_receiver) return -1;
    if (!ReadInfo(BarOf(axis))) return -1;
    if (info) memcpy(info, &m_info, kSizeofScrollInfo);
    return m_info.nPos;
}

HWND CScrollSender::GetReceiver(uint32_t style) const
{
    HWND chosen;
    // With both receiver bits set, the default case applies and the receiver itself is chosen.
    switch (style & (ScrollStyle::RECEIVER_TOP | ScrollStyle::RECEIVER_PARENT)) {
    case ScrollStyle::RECEIVER_TOP:
        chosen = m_top;
        break;
    case ScrollStyle::RECEIVER_PARENT:
        chosen = m_receiver ? GetParent(m_receiver) : nullptr;
        break;
    default:
        chosen = m_receiver;
        break;
    }
    // A missing top window or parent falls back to the receiver.
    return chosen ? chosen : m_receiver;
}

int CScrollSender::PositionScrollV(int amount, uint32_t style)
{
    return ScrollToPosition(BarOf(0), amount, 1, style);
}

int CScrollSender::PositionScrollH(int amount, uint32_t style)
{
    return ScrollToPosition(BarOf(1), amount, 0, style);
}

int CScrollSender::LineScrollV(int amount, uint32_t style)
{
    return ScrollLines(BarOf(0), amount, 1, style);
}

int CScrollSender::LineScrollH(int amount, uint32_t style)
{
    return ScrollLines(BarOf(1), amount, 0, style);
}

int CScrollSender::MessageScroll(int vertical, int horizontal, uint32_t style)
{
    return (style & ScrollStyle::SCROLL_MESSAGE) ? ScrollBoth(vertical, horizontal, style) : 0;
}

int CScrollSender::WheelScroll(int amount, POINT cursor, uint32_t style)
{
    return (style & ScrollStyle::WHEEL_MESSAGE) ? Wheel(amount, cursor, style) : 0;
}

int CScrollSender::ScrollToPosition(int bar, int amount, int vertical, uint32_t style)
{
    if (!m_control && !m_receiver) return 0;
    if (!ReadInfo(bar)) return 0;

    const int limit = LastPosition(m_info);
    // Example: nPos 40, amount 70, limit 91 gives 91.
    int position = m_info.nPos + amount;
    if (position > limit) position = limit;
    if (position < m_info.nMin) position = m_info.nMin;
    // Nothing is sent when the position would not change or there is no receiver.
    if (position == m_info.nPos || !m_receiver) return 0;

    const UINT message = ScrollMessage(bar, vertical);
    DWORD_PTR ignored = 0;
    // The control's own thumb is moved and redrawn before the receiver is told.
    if (bar == SB_CTL && (style & ScrollStyle::INFO_TO_BAR))
        SendMessageTimeoutA(m_control, SBM_SETPOS, position, TRUE, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                            &ignored);

    const LPARAM control = reinterpret_cast<LPARAM>(m_control);
    const WPARAM codes[] = {MAKEWPARAM(SB_THUMBPOSITION, position), SB_ENDSCROLL};
    int done = 0;
    for (WPARAM code : codes) {
        // Each post counts as delivered; a failed or timed-out send stops the loop, and the count
        // sent so far is returned.
        if (Posted(style)) {
            PostMessageA(m_receiver, message, code, control);
        } else if (!SendMessageTimeoutA(m_receiver, message, code, control, SMTO_ABORTIFHUNG,
                                        kSendTimeoutMs, &ignored)) {
            break;
        }
        ++done;
    }
    return done;
}

int CScrollSender::ScrollLines(int bar, int amount, int vertical, uint32_t style)
{
    // Line messages go to the window that owns the bar, whatever the
    // receiver bits ask for other methods.
    style &= ~(ScrollStyle::RECEIVER_TOP | ScrollStyle::RECEIVER_PARENT);
    if (!m_control && !m_receiver) return 0;
    if (!ReadInfo(bar)) return 0;

    const int limit = LastPosition(m_info);
    // No codes are sent toward an edge the bar already sits at.
    if (amount == 0 || (amount < 0 && m_info.nPos <= m_info.nMin) ||
        (amount > 0 && m_info.nPos >= limit))
        return 0;
    return SendScrollCode(bar, amount, vertical, style);
}

int CScrollSender::ScrollBoth(int vertical, int horizontal, uint32_t style)
{
    if (!m_receiver) return 0;
    // Uses window bars, not the control; an axis with amount 0 sends nothing, because its count is
    // 0.
    return SendScrollCode(SB_VERT, vertical, 0, style) +
           SendScrollCode(SB_HORZ, horizontal, 0, style);
}

int CScrollSender::SendScrollCode(int bar, int amount, int vertical, uint32_t style)
{
    const UINT message = ScrollMessage(bar, vertical);
    if (!message) return 0;
    const int code = amount > 0 ? SB_LINEDOWN : SB_LINEUP;
    const int n = amount < 0 ? -amount : amount;
    return Posted(style) ? PostCodes(message, code, n, style) : SendCodes(message, code, n, style);
}

int CScrollSender::SendCodes(UINT message, int code, int n, uint32_t style)
{
    Hold hold(&m_lock);
    if (n > kMaxSent) n = kMaxSent;
    // While the full bit is set, nothing is sent until completions bring the in-flight count down
    // to 8.
    if ((m_busy & kBusyFull) && m_inFlight > kFullClearAt) n = 0;
    if (n <= 0) return 0;
    // While slow, one code per call, plus the closing SB_ENDSCROLL.
    if (m_busy & kBusySlow) n = 1;

    // A null window would turn the messages into thread messages of our own.
    HWND receiver = GetReceiver(style);
    if (!receiver) return 0;
    const LPARAM control = reinterpret_cast<LPARAM>(m_control);
    const ULONG_PTR self = reinterpret_cast<ULONG_PTR>(this);
    for (int i = 0; i < n; ++i) {
        SendMessageCallbackA(receiver, message, code, control, OnSendDone, self);
        ++m_inFlight;
    }
    SendMessageCallbackA(receiver, message, SB_ENDSCROLL, control, OnSendDone, self);
    ++m_inFlight;
    // Counts the closing SB_ENDSCROLL: an amount of -3 sends three SB_LINEUP codes and one
    // SB_ENDSCROLL and returns 4.
    return n + 1;
}

int CScrollSender::PostCodes(UINT message, int code, int n, uint32_t style)
{
    HWND receiver = GetReceiver(style);
    // Posts are neither capped nor counted in flight.
    if (n <= 0 || !receiver) return 0;
    const LPARAM control = reinterpret_cast<LPARAM>(m_control);
    for (int i = 0; i < n; ++i)
        PostMessageA(receiver, message, code, control);
    PostMessageA(receiver, message, SB_ENDSCROLL, control);
    return n + 1;
}

int CScrollSender::Wheel(int amount, POINT cursor, uint32_t style)
{
    if (!m_top) return 0;
    const int n = amount < 0 ? -amount : amount;
    // A positive amount scrolls down, so it gets a negative delta: an amount of 2 gives two
    // messages of -120 each.
    const int delta = amount > 0 ? -kWheelDelta : kWheelDelta;
    if (!Posted(style)) return SendWheels(n, delta, cursor, style);

    HWND receiver = GetReceiver(style);
    if (!receiver) return 0;
    // The delta goes in the high word with no key state; the cursor is packed into 16-bit halves.
    const WPARAM wParam = MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta)));
    const LPARAM lParam = MAKELPARAM(cursor.x, cursor.y);
    for (int i = 0; i < n; ++i)
        PostMessageA(receiver, WM_MOUSEWHEEL, wParam, lParam);
    // Wheel posts carry no closing code, so the count equals n.
    return n;
}

int CScrollSender::SendWheels(int n, int delta, POINT cursor, uint32_t style)
{
    Hold hold(&m_lock);
    if (n > kMaxSent) n = kMaxSent;
    if ((m_busy & kBusyFull) && m_inFlight > kFullClearAt) return 0;
    if (n <= 0) return 0;
    if (m_busy & kBusySlow) n = 1;

    HWND receiver = GetReceiver(style);
    if (!receiver) return 0;
    const WPARAM wParam = MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta)));
    const LPARAM lParam = MAKELPARAM(cursor.x, cursor.y);
    const ULONG_PTR self = reinterpret_cast<ULONG_PTR>(this);
    for (int i = 0; i < n; ++i) {
        SendMessageCallbackA(receiver, WM_MOUSEWHEEL, wParam, lParam, OnSendDone, self);
        ++m_inFlight;
    }
    return n;
}

void CALLBACK CScrollSender::OnSendDone(HWND, UINT, ULONG_PTR data, LRESULT)
{
    // dwData carries the sender, so the sender must still exist when its pending callbacks arrive.
    CScrollSender* self = reinterpret_cast<CScrollSender*>(data);
    Hold hold(&self->m_lock);
    // Example: with 21 in flight, a completion leaves 20 and sets both the slow and full bits; at
    // 8 the full bit clears, and the slow bit stays until 5.
    const int16_t count = --self->m_inFlight;
    if (count > kSlowAbove) {
        self->m_busy |= kBusySlow;
        if (count >= kFullAt) self->m_busy |= kBusyFull;
    } else if (count <= kFullClearAt) {
        self->m_busy &= ~kBusyFull;
        if (count <= kSlowClearAt) self->m_busy &= ~kBusySlow;
    }
}

int16_t CScrollSender::GetInFlight()
{
    // Read under the lock, so the value is never taken halfway through a callback's update.
    Hold hold(&m_lock);
    return m_inFlight;
}

uint32_t CScrollSender::GetBusyBits()
{
    Hold hold(&m_lock);
    return m_busy;
}
