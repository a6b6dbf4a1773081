// The hook procedures. Each leaves for an uninteresting message after a few
// comparisons and the chain call; only messages the hooks act on enter the
// in-page-error guard and touch the block.
#include "hook/HookSection.h"
#include "hook/HookCodes.h"
#include "hook/HookGuard.h"
#include "hook/grapnel.h"

#include <imm.h>
#include <mmsystem.h>

namespace {

// Owner and parent chains cannot loop, but a window that is destroyed while
// we walk could make GetParent return stale data; bound the walk anyway.
const int kMaxChain = 256;

inline LPARAM SlotParam(HandleSlot slot)
{
    return (LPARAM)(uintptr_t)(uint32_t)slot;
}

inline bool Active(HookStateBlock*& block)
{
    if (!g_section.enabled) return false;
    block = GetBlock();
    return block != nullptr;
}

void SwallowMessage(MSG* msg)
{
    msg->message = g_section.notify.carrierId;
    msg->wParam = 0;
    msg->lParam = 0;
}

HWND RootWindow(HWND window)
{
    for (int i = 0; i < kMaxChain; ++i) {
        HWND parent = GetParent(window);
        if (!parent) break;
        window = parent;
    }
    return window;
}

// True when `inner` is `outer` or lies below it in the GetParent chain.
bool IsSelfOrBelow(HWND inner, HWND outer)
{
    for (int i = 0; inner && i < kMaxChain; ++i) {
        if ((uint32_t)(uintptr_t)inner == (uint32_t)(uintptr_t)outer) return true;
        inner = GetParent(inner);
    }
    return false;
}

struct WheelArgs
{
    HWND window;
    int delta;
    POINT point; // screen point of the wheel
};

#ifdef GRAPNEL_TEST_SEAMS
// Armed only by an in-process test of the test build: makes the next wheel
// decision fault as a failing view of the block would. Process-local on
// purpose, never shared.
volatile LONG g_wheelFault;
#endif

int __cdecl WheelDecisionBody(void* p)
{
    WheelArgs* args = (WheelArgs*)p;
    HookStateBlock* block;
    if (!Active(block)) return 3;
#ifdef GRAPNEL_TEST_SEAMS
    if (g_wheelFault && InterlockedExchange(&g_wheelFault, 0))
        RaiseException(0xC0000006, 0, 0, nullptr);
#endif
    if (args->delta == 0 || block->scrollAreaFlag == 0) return 1;
    // The scroll area and the hit window are refreshed only by cursor reports
    // of hooked processes. Over a window that no hook library of this build
    // sees (a process of the other bitness, an elevated one) they are stale:
    // the wheel then belongs to that window, passed on as without us.
    HWND under = WindowFromPoint(args->point);
    if (!under || !IsSelfOrBelow(under, FromSlot(block->hitWindow))) return 1;
    if (block->passToWatched) {
        HWND watched = FromSlot(block->watchedWindow);
        if (watched &&
            (IsSelfOrBelow(args->window, watched) || IsSelfOrBelow(watched, args->window)))
            return 1;
    }
    return 2;
}

// A fault while deciding lets the wheel through: losing the user's wheel turn
// is worse than an unreported one.
int WheelDecision(HWND window, int delta, POINT point)
{
    WheelArgs args = {window, delta, point};
    return VoGuardedCall(WheelDecisionBody, &args, 1);
}

void RefreshModifiers(HookStateBlock* block)
{
    BYTE keys[256];
    if (!GetKeyboardState(keys)) return;
    uint32_t bits = block->modifierBits & ~0xFu;
    if (keys[VK_SHIFT] & 0x80) bits |= 1;
    if (keys[VK_CONTROL] & 0x80) bits |= 2;
    if (keys[VK_MENU] & 0x80) bits |= 4;
    if (GetAsyncKeyState(VK_LWIN) < 0) bits |= 8;
    block->modifierBits = bits;
}

void SetKeyStateFromFlags(HookStateBlock* block, unsigned flags)
{
    uint32_t mods = block->modifierBits & ~3u;
    if (flags & MK_SHIFT) mods |= 1;
    if (flags & MK_CONTROL) mods |= 2;
    block->modifierBits = mods;
    uint32_t buttons = block->buttonBits & ~0x1Fu;
    if (flags & MK_LBUTTON) buttons |= 0x01;
    if (flags & MK_RBUTTON) buttons |= 0x02;
    if (flags & MK_MBUTTON) buttons |= 0x04;
    if (flags & MK_XBUTTON1) buttons |= 0x08;
    if (flags & MK_XBUTTON2) buttons |= 0x10;
    block->buttonBits = buttons;
}

void ReadImeState(HookStateBlock* block, HWND window)
{
    if (!SameWindow(block->imeState.window, window)) return;
    HIMC context = ImmGetContext(window);
    if (!context) {
        block->imeState.valid = 0;
        return;
    }
    DWORD conversion = 0, sentence = 0;
    BOOL open = ImmGetOpenStatus(context);
    ImmGetConversionStatus(context, &conversion, &sentence);
    ImmReleaseContext(window, context);
    block->imeState.openStatus = open ? 1 : 0;
    block->imeState.conversion = conversion;
    block->imeState.sentence = sentence;
    block->imeState.valid = 1;
}

// Read once through volatile words: the compiler may not go back to the
// shared record for a field after the check.
ImeStatus SnapshotImeRequest(const HookStateBlock* block)
{
    ImeStatus copy;
    const volatile uint32_t* from = (const volatile uint32_t*)&block->imeRequest;
    uint32_t* to = (uint32_t*)&copy;
    for (unsigned i = 0; i < sizeof copy / 4; ++i)
        to[i] = from[i];
    return copy;
}

// `r` is the caller's copy of the request record, already checked to name
// `window`; only the applied number is written back to the block.
int ApplyImeRequest(HookStateBlock* block, const ImeStatus& r, HWND window)
{
    if (!r.valid) return 1;
    HIMC context = ImmGetContext(window);
    if (!context) return 0;
    block->imeRequest.endCount = r.startCount;
    ImmSetConversionStatus(context, r.conversion, r.sentence);
    ImmSetOpenStatus(context, r.openStatus ? TRUE : FALSE);
    ImmReleaseContext(window, context);
    return 1;
}

void CountScroll(HookStateBlock* block, bool vertical, HWND window, unsigned code)
{
    HandleSlot watch = vertical ? block->vScrollWatch : block->hScrollWatch;
    if (!watch || !SameWindow(watch, window)) return;
    // Page steps and thumb tracking are not what the scroller sends one by one.
    if (code != SB_LINEUP && code != SB_LINEDOWN && code != SB_THUMBPOSITION &&
        code != SB_ENDSCROLL)
        return;
    unsigned bank = block->currentBank & 1;
    if (vertical)
        block->vScrollCount[bank] = (uint16_t)(block->vScrollCount[bank] + 1);
    else
        block->hScrollCount[bank] = (uint16_t)(block->hScrollCount[bank] + 1);
}

void PostTrio(unsigned firstCode, unsigned button, HWND window, HookStateBlock* block, POINT pt)
{
    PostNotify(firstCode, button, (LPARAM)window);
    PostNotify(firstCode + 1, button, SlotParam(block->hitWindow));
    PostNotify(firstCode + 2, button, (LPARAM)(DWORD)MAKELONG(pt.x, pt.y));
}

void OnButtonUp(HookStateBlock* block, unsigned button, HWND window, POINT pt)
{
    if (button >= 5) return;
    if (block->chordNotches != 0) {
        PostNotify(block->buttonBits == block->chordButtons ? HPM_CHORD_END : HPM_CHORD_CANCEL, 0,
                   (LPARAM)window);
        block->stateBits &= ~HSB_CHORD_RUNNING;
        block->chordNotches = 0;
        block->chordButtons = 0;
        return;
    }
    ClickTimer* timer = &block->clickTimers[button];
    timer->flags |= CLICK_TIMER_RESET_REQUEST;
    uint32_t elapsed = StepClickTimer(timer);
    if (elapsed > timer->limitMs)
        PostTrio(HPM_CLICK_WND, button, window, block, pt);
    else if (button != 1)
        // The right button's second click is reported at its double-click message.
        PostTrio(HPM_DBLCLICK_WND, button, window, block, pt);
}

inline unsigned Notches(int delta)
{
    int n = delta / 120;
    return (unsigned)(n < 0 ? -n : n);
}

// `point` is where the wheel turned, in screen coordinates.
void OnWheel(HookStateBlock* block, MSG* msg, uint32_t normalised, POINT point)
{
    unsigned flags = normalised & 0xFFFF;
    int delta = (int16_t)(normalised >> 16);
    HWND window = msg->hwnd;
    SetKeyStateFromFlags(block, flags);
    if (block->chordButtons == 0 && block->buttonBits == 0) {
        int r = WheelDecision(window, delta, point);
        if (r & 2) PostNotify(HPM_WHEEL, (unsigned)delta, (LPARAM)timeGetTime());
        if (block->stateBits & HSB_TAKE_WHEEL_TARGET) {
            block->stateBits &= ~HSB_TAKE_WHEEL_TARGET;
            block->wheelTarget = ToSlot(window);
        }
        if ((r & 2) && SameWindow(block->wheelTarget, window))
            PostNotify(HPM_TARGET_WHEEL, (unsigned)delta, (LPARAM)window);
        if (!(r & 1)) SwallowMessage(msg);
        return;
    }
    if (!(block->stateBits & HSB_CHORD_RUNNING)) {
        block->stateBits |= HSB_CHORD_RUNNING;
        block->chordButtons = block->buttonBits;
        block->chordNotches += Notches(delta);
        PostNotify(HPM_CHORD_START, flags, (LPARAM)window);
    } else {
        if (block->chordButtons != block->buttonBits) {
            PostNotify(HPM_CHORD_CANCEL, 0, (LPARAM)window);
            block->chordButtons = block->buttonBits;
            block->chordNotches = 0;
            block->stateBits &= ~HSB_CHORD_RUNNING;
        }
        block->chordNotches += Notches(delta);
    }
    PostNotify(HPM_WHEEL, (unsigned)delta, (LPARAM)timeGetTime());
    SwallowMessage(msg);
}

// The keys a plug-in acts on: the scroll engine's switch keys (Shift,
// Control, Escape, non-convert). Typing anything else posts nothing.
inline bool WatchedKey(WPARAM key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_ESCAPE || key == VK_NONCONVERT;
}

inline void KillIf(HookStateBlock* block, unsigned bit, MSG* msg)
{
    if (block->killMask & (1u << bit)) SwallowMessage(msg);
}

struct GetMsgCall
{
    unsigned removal;
    MSG* msg;
};

int __cdecl OnGetMessage(void* p)
{
    GetMsgCall* call = (GetMsgCall*)p;
    MSG* msg = call->msg;
    HookStateBlock* block = GetBlock();
    if (!block) return 0;
    UINT message = msg->message;
    if (message >= 0xC000) {
        // Swallowed messages and requests are never looked at again.
        if (message == g_section.notify.carrierId) return 0;
        uint32_t legacy = block->legacyWheelMessage;
        // The legacy message's lParam is whatever its sender put there; the
        // cursor position the system stamped on the message when it was
        // posted is where the wheel turned.
        if (legacy && message == legacy) OnWheel(block, msg, (uint32_t)msg->wParam << 16, msg->pt);
        return 0;
    }
    // Non-client button messages are handled like their client forms.
    if (message - WM_NCLBUTTONDOWN <= WM_NCXBUTTONDBLCLK - WM_NCLBUTTONDOWN)
        message += WM_LBUTTONDOWN - WM_NCLBUTTONDOWN;
    const unsigned removal = call->removal;
    const LPARAM lParam = msg->lParam;
    HWND window = msg->hwnd;
    const unsigned xButton = HIWORD(msg->wParam);
    switch (message) {
    case WM_LBUTTONDOWN:
        block->buttonBits |= 0x01;
        block->chordNotches = 0;
        PostNotify(HPM_LBUTTONDOWN, removal, lParam);
        break;
    case WM_LBUTTONUP:
        OnButtonUp(block, 0, window, msg->pt);
        block->buttonBits &= ~0x01u;
        block->chordNotches = 0;
        PostNotify(HPM_LBUTTONUP, removal, lParam);
        break;
    case WM_LBUTTONDBLCLK:
        PostNotify(HPM_LBUTTONDBLCLK, removal, lParam);
        break;
    case WM_RBUTTONDOWN:
        block->buttonBits |= 0x02;
        block->chordNotches = 0;
        PostNotify(HPM_RBUTTONDOWN, removal, lParam);
        break;
    case WM_RBUTTONUP:
        OnButtonUp(block, 1, window, msg->pt);
        block->buttonBits &= ~0x02u;
        block->chordNotches = 0;
        PostNotify(HPM_RBUTTONUP, removal, lParam);
        break;
    case WM_RBUTTONDBLCLK:
        PostTrio(HPM_DBLCLICK_WND, 1, window, block, msg->pt);
        PostNotify(HPM_RBUTTONDBLCLK, removal, lParam);
        break;
    case WM_MBUTTONDOWN:
        block->buttonBits |= 0x04;
        block->chordNotches = 0;
        PostNotify(HPM_MBUTTONDOWN, removal, lParam);
        KillIf(block, 2, msg);
        break;
    case WM_MBUTTONUP:
        OnButtonUp(block, 2, window, msg->pt);
        block->buttonBits &= ~0x04u;
        block->chordNotches = 0;
        PostNotify(HPM_MBUTTONUP, removal, lParam);
        KillIf(block, 2, msg);
        break;
    case WM_MBUTTONDBLCLK:
        PostNotify(HPM_MBUTTONDBLCLK, removal, lParam);
        KillIf(block, 2, msg);
        break;
    case WM_XBUTTONDOWN:
        block->chordNotches = 0;
        if (xButton == XBUTTON1) {
            block->buttonBits |= 0x08;
            PostNotify(HPM_X1BUTTONDOWN, removal, lParam);
            KillIf(block, 3, msg);
        } else if (xButton == XBUTTON2) {
            block->buttonBits |= 0x10;
            PostNotify(HPM_X2BUTTONDOWN, removal, lParam);
            KillIf(block, 4, msg);
        }
        break;
    case WM_XBUTTONUP:
        OnButtonUp(block, xButton == XBUTTON1 ? 3 : 4, window, msg->pt);
        block->chordNotches = 0;
        if (xButton == XBUTTON1) {
            block->buttonBits &= ~0x08u;
            PostNotify(HPM_X1BUTTONUP, removal, lParam);
            KillIf(block, 3, msg);
        } else if (xButton == XBUTTON2) {
            block->buttonBits &= ~0x10u;
            PostNotify(HPM_X2BUTTONUP, removal, lParam);
            KillIf(block, 4, msg);
        }
        break;
    case WM_XBUTTONDBLCLK:
        if (xButton == XBUTTON1) {
            PostNotify(HPM_X1BUTTONDBLCLK, removal, lParam);
            KillIf(block, 3, msg);
        } else if (xButton == XBUTTON2) {
            PostNotify(HPM_X2BUTTONDBLCLK, removal, lParam);
            KillIf(block, 4, msg);
        }
        break;
    case WM_MOUSEWHEEL:
        OnWheel(block, msg, (uint32_t)msg->wParam,
                POINT{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)});
        break;
    case WM_MOUSEMOVE:
        block->lastMoveX = (int16_t)LOWORD(lParam);
        block->lastMoveY = (int16_t)HIWORD(lParam);
        // A move reaches the plug-ins only over the scroll target, whose
        // client coordinates it carries; over any other window it would
        // cost every GUI thread a post per move for nothing.
        if (block->watchedWindow && SameWindow(block->watchedWindow, window))
            PostNotify(HPM_MOUSEMOVE, 0, lParam);
        break;
    case WM_KEYDOWN:
        if (WatchedKey(msg->wParam)) PostNotify(HPM_KEYDOWN, 0, (LPARAM)msg->wParam);
        if (msg->wParam == VK_LWIN) block->stateBits &= ~HSB_LWIN_UP;
        if (msg->wParam == VK_SHIFT || msg->wParam == VK_CONTROL || msg->wParam == VK_LWIN)
            RefreshModifiers(block);
        break;
    case WM_KEYUP:
        if (WatchedKey(msg->wParam)) PostNotify(HPM_KEYUP, 0, (LPARAM)msg->wParam);
        if (msg->wParam == VK_LWIN) block->stateBits |= HSB_LWIN_UP;
        if (msg->wParam == VK_SHIFT || msg->wParam == VK_CONTROL || msg->wParam == VK_LWIN)
            RefreshModifiers(block);
        break;
    case WM_SYSKEYDOWN:
        if (WatchedKey(msg->wParam)) PostNotify(HPM_SYSKEYDOWN, 0, (LPARAM)msg->wParam);
        if (msg->wParam == VK_MENU) RefreshModifiers(block);
        break;
    case WM_SYSKEYUP:
        if (WatchedKey(msg->wParam)) PostNotify(HPM_SYSKEYUP, 0, (LPARAM)msg->wParam);
        if (msg->wParam == VK_MENU) RefreshModifiers(block);
        break;
    case WM_COMMAND:
        if (block->taskbarWindow && SameWindow(block->taskbarWindow, window) &&
            (block->stateBits & HSB_TASKBAR_ACTIVE) && HIWORD(msg->wParam) == 0 && lParam == 0)
            block->stateBits |= HSB_TASKBAR_COMMAND;
        break;
    case WM_SYSCOMMAND:
        if (msg->wParam == SC_SCREENSAVE) PostNotify(HPM_SCREENSAVE, 0, (LPARAM)window);
        break;
    case WM_VSCROLL:
        CountScroll(block, true, window, LOWORD(msg->wParam));
        break;
    case WM_HSCROLL:
        CountScroll(block, false, window, LOWORD(msg->wParam));
        break;
    default:
        break;
    }
    return 0;
}

// Of WM_KEYDOWN to WM_VSCROLL, the messages OnGetMessage acts on: the four
// key messages, the two commands and the two scroll messages. Characters,
// timers and dialog starts in between leave at once.
const uint32_t kKeyRangeActed = (1u << (WM_KEYDOWN - WM_KEYDOWN)) | (1u << (WM_KEYUP - WM_KEYDOWN)) |
                                (1u << (WM_SYSKEYDOWN - WM_KEYDOWN)) |
                                (1u << (WM_SYSKEYUP - WM_KEYDOWN)) |
                                (1u << (WM_COMMAND - WM_KEYDOWN)) |
                                (1u << (WM_SYSCOMMAND - WM_KEYDOWN)) |
                                (1u << (WM_HSCROLL - WM_KEYDOWN)) | (1u << (WM_VSCROLL - WM_KEYDOWN));

// The keys OnGetMessage reads: the watched ones and those whose state it
// keeps (the Windows key, Alt). Typing anything else touches nothing.
inline bool KeyActedOn(WPARAM key)
{
    return WatchedKey(key) || key == VK_LWIN || key == VK_MENU;
}

// Messages GetMessageHook may act on, decided without touching the block.
inline bool GetMessageCandidate(const MSG* msg)
{
    const UINT m = msg->message;
    if (m - WM_MOUSEFIRST <= WM_XBUTTONDBLCLK - WM_MOUSEFIRST ||
        m - WM_NCLBUTTONDOWN <= WM_NCXBUTTONDBLCLK - WM_NCLBUTTONDOWN)
        return true;
    if (m - WM_KEYDOWN <= WM_VSCROLL - WM_KEYDOWN) {
        if (!((kKeyRangeActed >> (m - WM_KEYDOWN)) & 1)) return false;
        return m - WM_KEYDOWN > WM_SYSKEYUP - WM_KEYDOWN || KeyActedOn(msg->wParam);
    }
    // Of the registered messages only the legacy wheel is read; the carrier
    // (a swallowed message) never is.
    return m >= 0xC000 && m != g_section.notify.carrierId;
}

struct SentCall
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

int __cdecl OnCallWndProc(void* p)
{
    SentCall* call = (SentCall*)p;
    HookStateBlock* block = GetBlock();
    if (!block) return 0;
    HWND window = call->window;
    switch (call->message) {
    case WM_INITMENUPOPUP:
        if (HIWORD(call->lParam) == 0 && !SameWindow(block->popupMenuWindow, window))
            block->popupMenuWindow = ToSlot(window);
        break;
    case WM_CONTEXTMENU:
        block->contextMenuWindow = ToSlot(window);
        block->popupMenuWindow = 0;
        break;
    case WM_SETCURSOR: {
        HWND cursorWindow = (HWND)call->wParam;
        uint32_t hit = LOWORD(call->lParam);
        HandleSlot ignored = g_section.notify.ignoredWindow;
        if (ignored && SameWindow(ignored, cursorWindow)) break;
        if (SameWindow(block->hitWindow, cursorWindow) && block->hitTestCode == hit &&
            !(block->stateBits & (HSB_REPORT_NEXT_CURSOR | HSB_CAPTURE_LOST))) {
            block->hitWindow = ToSlot(cursorWindow);
            block->hitTestCode = hit;
            break;
        }
        block->stateBits &= ~(HSB_REPORT_NEXT_CURSOR | HSB_CAPTURE_LOST);
        PostNotify(HPM_SETCURSOR, hit, (LPARAM)cursorWindow);
        block->hitWindow = ToSlot(cursorWindow);
        block->hitTestCode = hit;
        break;
    }
    case WM_MENUSELECT:
        if (HIWORD(call->wParam) == 0xFFFF && call->lParam == 0) block->popupMenuWindow = 0;
        break;
    case WM_ENTERIDLE:
        if (call->wParam == MSGF_MENU && !SameWindow(block->popupMenuWindow, window))
            block->popupMenuWindow = ToSlot(window);
        break;
    case WM_ENTERMENULOOP:
        if (call->wParam && !SameWindow(block->popupMenuWindow, window))
            block->popupMenuWindow = ToSlot(window);
        break;
    case WM_EXITMENULOOP:
        if (call->wParam == 1) block->popupMenuWindow = 0;
        break;
    default:
        if (call->message == g_section.notify.carrierId) {
            unsigned code = HIWORD(call->wParam);
            if (code != HPM_IME_GET && code != HPM_IME_SET) break;
            // Other processes rewrite the request record at any time: one
            // copy is checked and acted on, so the window served and the
            // modes set are those of one request. Only the window that the
            // record names is served.
            ImeStatus request = SnapshotImeRequest(block);
            if (!SameWindow(request.window, window)) break;
            if (code == HPM_IME_GET) {
                ReadImeState(block, window);
            } else {
                ApplyImeRequest(block, request, window);
                // The lParam is only ever used as a thread id.
                DWORD thread = (DWORD)call->lParam;
                if (thread)
                    PostThreadMessageA(thread, g_section.notify.carrierId,
                                       (WPARAM)(HPM_IME_APPLIED << 16), (LPARAM)window);
            }
        }
        break;
    }
    return 0;
}

inline bool CallWndProcCandidate(UINT m)
{
    // Of the registered messages only the carrier brings requests here.
    return m == WM_SETCURSOR || m == WM_CONTEXTMENU || m == WM_INITMENUPOPUP ||
           m == WM_MENUSELECT || m == WM_ENTERIDLE || m == WM_ENTERMENULOOP ||
           m == WM_EXITMENULOOP || (m >= 0xC000 && m == g_section.notify.carrierId);
}

int __cdecl OnCallWndRet(void* p)
{
    SentCall* call = (SentCall*)p;
    HookStateBlock* block = GetBlock();
    if (!block) return 0;
    HWND window = call->window;
    switch (call->message) {
    case WM_ACTIVATE: {
        block->stateBits |= HSB_TAKE_WHEEL_TARGET;
        HWND root = RootWindow(window);
        unsigned state = LOWORD(call->wParam);
        if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
            block->stateBits |= HSB_REPORT_NEXT_CURSOR;
            block->activatedWindow = ToSlot(root);
            if (block->taskbarWindow && SameWindow(block->taskbarWindow, root))
                block->stateBits |= HSB_TASKBAR_ACTIVE;
            PostNotify(HPM_ACTIVATE, 0, (LPARAM)root);
        } else if (block->taskbarWindow &&
                   (uint32_t)block->activatedWindow == (uint32_t)block->taskbarWindow) {
            block->stateBits &= ~(HSB_TASKBAR_ACTIVE | HSB_TASKBAR_COMMAND);
        }
        break;
    }
    case WM_SETFOCUS:
        block->focusWindow = ToSlot(window);
        block->stateBits |= HSB_TAKE_WHEEL_TARGET;
        break;
    case WM_SETCURSOR:
        if (block->movedWindow) {
            block->movedWindow = 0;
            PostNotify(HPM_TARGET_MOVED, 0, SlotParam(block->watchedWindow));
        }
        break;
    case WM_WINDOWPOSCHANGING:
        if (block->stateBits & HSB_MOVE_WATCH) {
            if ((block->moveWatch1 && SameWindow(block->moveWatch1, window)) ||
                (block->moveWatch2 && SameWindow(block->moveWatch2, window)))
                block->movedWindow = block->watchedWindow;
        } else {
            block->movedWindow = 0;
        }
        break;
    case WM_CONTEXTMENU:
        block->contextMenuWindow = 0;
        block->popupMenuWindow = 0;
        break;
    case WM_IME_STARTCOMPOSITION:
        block->imeState.startCount++;
        break;
    case WM_IME_ENDCOMPOSITION: {
        block->imeState.endCount++;
        DWORD thread = block->imeThread ? block->imeThread : g_section.notify.imeThread;
        if (thread)
            PostThreadMessageA(thread, g_section.notify.carrierId,
                               (WPARAM)(HPM_IME_ENDCOMPOSITION << 16), (LPARAM)window);
        break;
    }
    case WM_VSCROLL:
        CountScroll(block, true, window, LOWORD(call->wParam));
        break;
    case WM_HSCROLL:
        CountScroll(block, false, window, LOWORD(call->wParam));
        break;
    case WM_CAPTURECHANGED:
        if (block->watchedWindow && SameWindow(block->watchedWindow, window)) {
            block->stateBits |= HSB_CAPTURE_LOST;
            PostNotify(HPM_CAPTURE_CHANGED, 0, (LPARAM)window);
        }
        break;
    case WM_IME_SETCONTEXT:
        if (call->wParam == 1) {
            block->imeState.window = ToSlot(window);
            block->imeState.startCount = block->imeState.endCount;
            ReadImeState(block, window);
        }
        break;
    case WM_IME_NOTIFY:
        if (call->wParam == IMN_SETCONVERSIONMODE || call->wParam == IMN_SETSENTENCEMODE ||
            call->wParam == IMN_SETOPENSTATUS || call->wParam == IMN_SETCOMPOSITIONWINDOW)
            ReadImeState(block, window);
        break;
    default:
        break;
    }
    return 0;
}

inline bool CallWndRetCandidate(UINT m)
{
    switch (m) {
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_SETCURSOR:
    case WM_WINDOWPOSCHANGING:
    case WM_CONTEXTMENU:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_CAPTURECHANGED:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
        return true;
    default:
        return false;
    }
}

} // namespace

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* msg = (MSG*)lParam;
    if (g_section.enabled && code == HC_ACTION && msg && msg->hwnd && (wParam & PM_REMOVE) &&
        GetMessageCandidate(msg) && GetBlock()) {
        GetMsgCall call = {(unsigned)(wParam & 0xFFFF), msg};
        VoGuardedCall(OnGetMessage, &call, 0);
    }
    return CallNextHookEx(g_section.hooks[HOOK_INDEX_GETMESSAGE].handle, code, wParam, lParam);
}

LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam)
{
    CWPSTRUCT* cwp = (CWPSTRUCT*)lParam;
    if (code == HC_ACTION && cwp && cwp->hwnd && cwp->message >= 0xC000 &&
        cwp->message == ScrollInfoMessage())
        AnswerScrollInfo(cwp->hwnd, cwp->wParam, cwp->lParam);
    else if (g_section.enabled && code == HC_ACTION && cwp && cwp->hwnd &&
             CallWndProcCandidate(cwp->message) && GetBlock()) {
        SentCall call = {cwp->hwnd, cwp->message, cwp->wParam, cwp->lParam};
        VoGuardedCall(OnCallWndProc, &call, 0);
    }
    return CallNextHookEx(g_section.hooks[HOOK_INDEX_CALLWNDPROC].handle, code, wParam, lParam);
}

LRESULT CALLBACK CallWndRetProcHook(int code, WPARAM wParam, LPARAM lParam)
{
    CWPRETSTRUCT* ret = (CWPRETSTRUCT*)lParam;
    if (g_section.enabled && code == HC_ACTION && ret && ret->hwnd &&
        CallWndRetCandidate(ret->message) && GetBlock()) {
        SentCall call = {ret->hwnd, ret->message, ret->wParam, ret->lParam};
        VoGuardedCall(OnCallWndRet, &call, 0);
    }
    return CallNextHookEx(g_section.hooks[HOOK_INDEX_CALLWNDPROCRET].handle, code, wParam, lParam);
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(g_section.hooks[HOOK_INDEX_KEYBOARD].handle, code, wParam, lParam);
}

#ifdef GRAPNEL_TEST_SEAMS
void PXAPI PxArmWheelFault(int armed)
{
    InterlockedExchange(&g_wheelFault, armed ? 1 : 0);
}
#endif
