/*
 * Turns each hook notification into posted thread messages. Wheel notifications go straight to the
 * engine thread. Cursor and move notifications first ask the deriving finder whether a find or a
 * hit-flag update is due. Button and key edges update a bit word of held inputs, which reaches the
 * scroller only when a bit actually changes. Posts are dropped until SetEngineThread or
 * SetScrollerThread has named a thread and message.
 */
#include "scroll/engine/CHookDispatch.h"

#include "hook/HookCodes.h"
#include "scroll/engine/EngineCodes.h"
#include "scroll/engine/ScrollerCodes.h"

namespace {
struct KeyBit
{
    uint32_t key;
    uint32_t bit;
};
// Buttons take bits 0x1 to 0x10 by index, so these key bits sit above them and the two groups
// never share a bit in m_inputState.
const KeyBit kKeys[] = {
    {VK_SHIFT, 0x100}, {VK_CONTROL, 0x400}, {VK_ESCAPE, 0x10000}, {VK_NONCONVERT, 0x40000}};

// A window handle from another process may be gone by the time its
// notification is read: it is checked where it is used as a window (the
// finder's operations, the find), never to drop a notification that needs
// no window.
HWND WindowOf(LPARAM lParam)
{
    return reinterpret_cast<HWND>(lParam);
}
} // namespace

CHookDispatch::CHookDispatch()
    : m_engineThread(0), m_engineMessage(0), m_scrollerThread(0), m_scrollerMessage(0),
      m_inputState(0)
{}

void CHookDispatch::SetEngineThread(DWORD threadId, UINT message)
{
    m_engineThread = threadId;
    m_engineMessage = message;
}

void CHookDispatch::SetScrollerThread(DWORD threadId, UINT message)
{
    m_scrollerThread = threadId;
    m_scrollerMessage = message;
}

BOOL CHookDispatch::PostEngine(WORD code, WORD low, LPARAM lParam)
{
    // An unset thread or message makes the post a no-op; the code travels in the high word, so the
    // receiver reads it with HIWORD.
    if (!m_engineThread || !m_engineMessage) return FALSE;
    return PostThreadMessageA(m_engineThread, m_engineMessage, MAKEWPARAM(low, code), lParam);
}

BOOL CHookDispatch::PostScroller(WORD code, WORD low, LPARAM lParam)
{
    if (!m_scrollerThread || !m_scrollerMessage) return FALSE;
    return PostThreadMessageA(m_scrollerThread, m_scrollerMessage, MAKEWPARAM(low, code), lParam);
}

int CHookDispatch::SetInputBit(int kind, uint32_t code, int down)
{
    uint32_t bit = 0;
    if (kind) {
        if (code <= 4) bit = 1u << code;
    } else {
        for (const KeyBit& k : kKeys)
            if (k.key == code) bit = k.bit;
    }
    // Codes with no bit, such as a button index above 4 or an unlisted key, leave the word
    // untouched and report no change.
    if (!bit) return 0;
    const uint32_t before = m_inputState;
    m_inputState = down ? before | bit : before & ~bit;
    // Comparing with the old word filters repeats: a second Shift key-down finds 0x100 already set
    // and returns 0, so auto-repeat posts nothing.
    return m_inputState != before;
}

void CHookDispatch::OnButton(int button, int down)
{
    if (SetInputBit(1, uint32_t(button), down)) PostScroller(SCM_BUTTON, down ? 1 : 0, button);
}

void CHookDispatch::OnKey(uint32_t key, int down)
{
    if (SetInputBit(0, key, down)) PostScroller(SCM_KEY, down ? 1 : 0, LPARAM(key));
}

int CHookDispatch::Dispatch(WPARAM wParam, LPARAM lParam)
{
    const WORD low = LOWORD(wParam);
    switch (HPM_CODE(wParam)) {
    case HPM_TARGET_WHEEL:
        // The lines count whether or not the window still lives.
        PostEngine(RCM_WHEEL, low, lParam);
        break;
    case HPM_SETCURSOR:
        if (WindowOf(lParam) && OnSetCursor(WindowOf(lParam), low))
            PostEngine(RCM_FIND_TARGET, low, lParam);
        break;
    case HPM_ACTIVATE:
        PostScroller(SCM_HF_STOP, 0, 0);
        break;
    case HPM_MOUSEMOVE: {
        // The point packs x in the low word and y in the high word; both are read as signed 16-bit
        // values, so positions left of or above the primary screen stay negative. An all-ones
        // packed value is dropped without asking the finder.
        const uint32_t point = static_cast<uint32_t>(lParam);
        if (point != 0xFFFFFFFFu &&
            OnMouseMove(static_cast<int16_t>(point & 0xFFFF), static_cast<int16_t>(point >> 16)))
            PostScroller(SCM_HIT_FLAGS, 0, GetHitFlags());
        break;
    }
    case HPM_KEYDOWN:
        OnKey(static_cast<uint32_t>(lParam), 1);
        break;
    case HPM_KEYUP:
        OnKey(static_cast<uint32_t>(lParam), 0);
        break;
    case HPM_LBUTTONDOWN:
    case HPM_LBUTTONUP:
        OnButton(0, HPM_CODE(wParam) == HPM_LBUTTONDOWN);
        break;
    case HPM_RBUTTONDOWN:
    case HPM_RBUTTONUP:
        OnButton(1, HPM_CODE(wParam) == HPM_RBUTTONDOWN);
        break;
    case HPM_MBUTTONDOWN:
    case HPM_MBUTTONUP:
        OnButton(2, HPM_CODE(wParam) == HPM_MBUTTONDOWN);
        break;
    case HPM_X1BUTTONDOWN:
    case HPM_X1BUTTONUP:
        OnButton(3, HPM_CODE(wParam) == HPM_X1BUTTONDOWN);
        break;
    case HPM_X2BUTTONDOWN:
    case HPM_X2BUTTONUP:
        OnButton(4, HPM_CODE(wParam) == HPM_X2BUTTONDOWN);
        break;
    case HPM_WHEEL:
        PostEngine(RCM_WHEEL_TIME, low, lParam);
        break;
    case HPM_TARGET_MOVED:
        // A target that died while it moved is found again as no target.
        if (HWND again = OnTargetMoved(WindowOf(lParam)))
            PostEngine(RCM_REFIND_TARGET, 0, reinterpret_cast<LPARAM>(again));
        break;
    case HPM_CAPTURE_CHANGED:
        // A window that lost the capture by dying must be forgotten most of all.
        PostScroller(SCM_SET_TARGET, 0, 0);
        PostEngine(RCM_FORGET_TARGET, low, lParam);
        break;
    }
    return 0;
}

int OnHookNotify(void* user, HWND, UINT, WPARAM wParam, LPARAM lParam)
{
    // Notifications arriving with no dispatcher attached are ignored, and the callback always
    // answers 0.
    if (user) static_cast<CHookDispatch*>(user)->Dispatch(wParam, lParam);
    return 0;
}
