// The windows of another process that the end-to-end tests scroll:
//   e2e_probe.exe <name> focus     a plain window that takes the focus
//   e2e_probe.exe <name> targets   every scroll target of E2eProbeProtocol.h
// Each window logs the scroll, wheel and carrier messages it receives into the
// shared mapping, with whether the message was sent or posted and the
// window's position afterwards; the windows with bars really scroll.
#include "tests/e2e/E2eProbeProtocol.h"

#include <string>

using namespace e2e;

namespace {

// Creates, in its own process, the windows that the end-to-end tests scroll, and records what each
// receives in a named shared mapping. main makes the mapping from the first argument, a
// message-only control window, and either the one focus window or every target. It then publishes
// the process, thread, carrier id and window handles, and sets ready only after a barrier, so a
// reader that sees ready also sees the handles. The window procedures scroll as ordinary windows
// would, then call Log, which appends an Event and raises count after a barrier. The control
// window serves the test's focus, position and reset commands.
Shared* g_shared;
// Indexed by the protocol's window indexes; entries for windows not made in this mode stay null,
// and IndexOf skips them.
HWND g_windows[kWindowCount];
WNDPROC g_editProc, g_listProc;
// Registered id of the carrier message; zero means none was registered, and Logged then ignores
// it.
UINT g_carrier;
// What the bar host's view shows; it follows the SCROLLBAR control's position and is set only by
// BarHostProc and Reset.
int g_viewOffset = kStart; // the bar host's view

// Linear search; -1 for windows outside the table, which Log then drops.
int IndexOf(HWND window)
{
    for (uint32_t i = 0; i < kWindowCount; ++i)
        if (g_windows[i] == window) return (int)i;
    return -1;
}

// Each kind of window reports its own position: the edit's first visible line, the list's top
// index, the tracked view offset for the bar host and view, the control's SB_CTL position, else
// the standard bar picked by horizontal.
int Position(int index, int horizontal)
{
    HWND w = g_windows[index];
    switch (index) {
    case kEdit:
        return (int)SendMessageA(w, EM_GETFIRSTVISIBLELINE, 0, 0);
    case kList:
        return (int)SendMessageA(w, LB_GETTOPINDEX, 0, 0);
    case kBarHost:
    case kBarView:
        return g_viewOffset;
    case kBar:
        return GetScrollPos(w, SB_CTL);
    default:
        return GetScrollPos(w, horizontal ? SB_HORZ : SB_VERT);
    }
}

bool Logged(UINT m)
{
    // The nonzero check keeps an unregistered carrier from matching message 0.
    return m == WM_VSCROLL || m == WM_HSCROLL || m == WM_MOUSEWHEEL || m == WM_MOUSEHWHEEL ||
           (g_carrier && m == g_carrier);
}

// Every window lives on this thread, so count is read and raised without an interlocked call;
// events past kMaxEvents are dropped, and sequence starts at 1.
void Log(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool sent)
{
    const int index = IndexOf(window);
    LONG n = g_shared->count;
    if (index < 0 || (uint32_t)n >= kMaxEvents) return;
    Event& e = g_shared->events[n];
    e.sequence = (uint32_t)n + 1;
    e.window = (uint32_t)index;
    e.message = message;
    e.sent = sent ? 1 : 0;
    e.wParam = (uint64_t)wParam;
    e.lParam = (uint64_t)lParam;
    // Only WM_HSCROLL reads the horizontal bar; WM_MOUSEHWHEEL records the vertical one.
    e.position = Position(index, message == WM_HSCROLL);
    // The event's fields must be visible to the test before the raised count is.
    MemoryBarrier();
    g_shared->count = n + 1;
}

// Moves a bar the way an ordinary scrolling window does.
void ScrollBar(HWND window, int bar, int code, int thumb)
{
    // SIF_ALL is read for nPage; codes not listed, such as SB_ENDSCROLL, leave the bar as it is.
    SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(window, bar, &si)) return;
    int pos = si.nPos;
    switch (code) {
    case SB_LINEDOWN:
        ++pos;
        break;
    case SB_LINEUP:
        --pos;
        break;
    case SB_PAGEDOWN:
        pos += (int)si.nPage;
        break;
    case SB_PAGEUP:
        pos -= (int)si.nPage;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = thumb;
        break;
    default:
        return;
    }
    si.fMask = SIF_POS;
    si.nPos = pos;
    // Example: nPos 5 with page 10 and SB_PAGEDOWN asks for 15, which SetScrollInfo then limits to
    // the range.
    SetScrollInfo(window, bar, &si, TRUE); // clamps to the range
}

void SetBar(HWND window, int bar)
{
    // Range 0 to kRangeMax, page kPage, position kStart: the state every test starts from.
    SCROLLINFO si = {sizeof si, SIF_ALL, 0, kRangeMax, kPage, kStart, 0};
    SetScrollInfo(window, bar, &si, TRUE);
}

void Reset()
{
    // Only windows from kScrolled on are reset; among those, windows without WS_VSCROLL, such as
    // the bar host and view, are left alone.
    for (uint32_t i = kScrolled; i < kWindowCount; ++i) {
        HWND w = g_windows[i];
        if (i == kEdit) {
            // Scrolling back by the whole text brings the edit to its first line.
            SendMessageA(w, EM_LINESCROLL, 0, -kTextLines);
        } else if (i == kList) {
            SendMessageA(w, LB_SETTOPINDEX, 0, 0);
        } else if (i == kBar) {
            SetBar(w, SB_CTL);
            g_viewOffset = kStart;
            // The view repaints from the offset reset just above.
            InvalidateRect(g_windows[kBarView], nullptr, TRUE);
        } else if (GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL) {
            SetBar(w, SB_VERT);
            SetBar(w, SB_HORZ);
        }
    }
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kCmdFocus: {
        if (wParam >= kWindowCount || !g_windows[wParam]) return 0;
        HWND target = g_windows[wParam];
        SetForegroundWindow(GetAncestor(target, GA_ROOT));
        SetFocus(target);
        // Returns whether the focus really landed, so the test can assert it.
        return GetFocus() == target;
    }
    case kCmdPosition:
        // -1 marks an unknown or absent window; lParam nonzero asks for the horizontal position.
        if (wParam >= kWindowCount || !g_windows[wParam]) return -1;
        return Position((int)wParam, lParam != 0);
    case kCmdReset:
        Reset();
        return 1;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Windows with standard bars that scroll on scroll messages and on the wheel,
// one line per notch, as a plain document view does.
LRESULT CALLBACK ScrolledProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Whether the message was sent or posted is recorded so tests can tell how it was delivered.
    const bool sent = InSendMessage() != FALSE;
    switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL:
        ScrollBar(window, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam),
                  (short)HIWORD(wParam));
        Log(window, message, wParam, lParam, sent);
        return 0;
    case WM_MOUSEWHEEL: {
        // Integer division truncates: a delta of 60 scrolls nothing but is still logged, and -240
        // gives two SB_LINEDOWN steps.
        const int notches = (short)HIWORD(wParam) / WHEEL_DELTA;
        for (int i = 0; i < (notches < 0 ? -notches : notches); ++i)
            ScrollBar(window, SB_VERT, notches < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        Log(window, message, wParam, lParam, sent);
        return 0;
    }
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    }
    // Other logged messages, such as WM_MOUSEHWHEEL or the carrier, are recorded without
    // scrolling.
    if (Logged(message)) Log(window, message, wParam, lParam, sent);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The frame of a view and its SCROLLBAR control: the control's notifications
// move both the control and the view.
LRESULT CALLBACK BarHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool sent = InSendMessage() != FALSE;
    if (message == WM_VSCROLL) {
        // Only the control's own notifications move the view; the offset is read back after
        // clamping so the view matches the thumb.
        if ((HWND)lParam == g_windows[kBar]) {
            ScrollBar(g_windows[kBar], SB_CTL, LOWORD(wParam), (short)HIWORD(wParam));
            g_viewOffset = GetScrollPos(g_windows[kBar], SB_CTL);
            InvalidateRect(g_windows[kBarView], nullptr, TRUE);
        }
        Log(window, message, wParam, lParam, sent);
        return 0;
    }
    if (Logged(message)) Log(window, message, wParam, lParam, sent);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK BarViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool sent = InSendMessage() != FALSE;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        char line[32];
        // Ten lines from the offset, so the view visibly follows the bar.
        for (int i = 0; i < 10; ++i) {
            const int n = wsprintfA(line, "line %d", g_viewOffset + i);
            TextOutA(dc, 4, 4 + 16 * i, line, n);
        }
        EndPaint(window, &ps);
        return 0;
    }
    }
    if (Logged(message)) Log(window, message, wParam, lParam, sent);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Windows without bars that only watch what reaches them.
LRESULT CALLBACK WatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Logged(message)) {
        Log(window, message, wParam, lParam, InSendMessage() != FALSE);
        // Scroll and wheel messages stop here; the carrier still goes on to DefWindowProc.
        if (message != g_carrier) return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool sent = InSendMessage() != FALSE;
    // The original procedure runs first, so the logged position is the one after the control
    // scrolled.
    LRESULT result = CallWindowProcA(g_editProc, window, message, wParam, lParam);
    if (Logged(message)) Log(window, message, wParam, lParam, sent);
    return result;
}

LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool sent = InSendMessage() != FALSE;
    // As in EditProc: the list box scrolls first, then the message is logged.
    LRESULT result = CallWindowProcA(g_listProc, window, message, wParam, lParam);
    if (Logged(message)) Log(window, message, wParam, lParam, sent);
    return result;
}

void Register(const char* name, WNDPROC proc)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

HWND Make(uint32_t index, const char* cls, DWORD style, const char* text = nullptr)
{
    // The rect comes from kRects by index; the title defaults to the class name.
    const RECT& r = kRects[index];
    // Popups without a caption: the whole window is client area, so a point
    // inside it is a client hit.
    g_windows[index] = CreateWindowExA(
        0, cls, text ? text : cls, WS_POPUP | WS_VISIBLE | WS_BORDER | style, r.left, r.top,
        r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return g_windows[index];
}

bool MakeTargets()
{
    Register("VoE2eScrolled", ScrolledProc);
    Register("VoE2eBarHost", BarHostProc);
    Register("VoE2eBarView", BarViewProc);
    // Watch-only windows with these class names record what reaches them but never scroll.
    Register("Chrome_RenderWidgetHostHWND", WatchProc);
    Register("DirectUIHWND", WatchProc);
    for (const char* cls : kMethodClasses)
        Register(cls, ScrolledProc);

    if (!Make(kScrolled, "VoE2eScrolled", WS_VSCROLL | WS_HSCROLL)) return false;

    std::string text;
    for (int i = 0; i < kTextLines; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    // The edit gets its text before subclassing, so the setup message is not logged.
    if (!Make(kEdit, "EDIT", WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, text.c_str()))
        return false;
    // The original procedure is kept for EditProc to call on.
    g_editProc = (WNDPROC)SetWindowLongPtrA(g_windows[kEdit], GWLP_WNDPROC, (LONG_PTR)EditProc);

    if (!Make(kList, "LISTBOX", WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY)) return false;
    for (int i = 0; i < kTextLines; ++i)
        SendMessageA(g_windows[kList], LB_ADDSTRING, 0,
                     (LPARAM)("item " + std::to_string(i)).c_str());
    g_listProc = (WNDPROC)SetWindowLongPtrA(g_windows[kList], GWLP_WNDPROC, (LONG_PTR)ListProc);

    HWND host = Make(kBarHost, "VoE2eBarHost", 0);
    if (!host) return false;
    RECT client;
    GetClientRect(host, &client);
    // The control lies outside the view, against its right edge, as a
    // view's own bar does.
    g_windows[kBarView] =
        CreateWindowExA(0, "VoE2eBarView", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right - 20,
                        client.bottom, host, nullptr, GetModuleHandleA(nullptr), nullptr);
    g_windows[kBar] =
        CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, client.right - 20, 0,
                        20, client.bottom, host, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!g_windows[kBarView] || !g_windows[kBar]) return false;

    if (!Make(kChrome, "Chrome_RenderWidgetHostHWND", 0)) return false;
    if (!Make(kDirectUi, "DirectUIHWND", 0)) return false;
    for (uint32_t i = 0; i < kMethodCount; ++i)
        if (!Make(kLineSent + i, kMethodClasses[i], WS_VSCROLL | WS_HSCROLL)) return false;
    // Every target starts at the known positions before ready is published.
    Reset();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Each failure step exits with its own code, 2 to 7, so the test can tell them apart.
    if (argc < 3) return 2;
    char name[128];
    MappingName(name, argv[1]);
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared), name);
    if (!mapping) return 3;
    g_shared = (Shared*)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!g_shared) return 4;
    // The carrier's name depends on this probe's pointer width.
    g_carrier = RegisterWindowMessageA(sizeof(void*) == 8 ? "VO_HPM_REQ64" : "VO_HPM_REQ");

    Register("VoE2eControl", ControlProc);
    HWND control = CreateWindowExA(0, "VoE2eControl", "control", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!control) return 5;
    if (lstrcmpA(argv[2], "focus") == 0) {
        Register("VoE2eFocus", ScrolledProc);
        if (!Make(kFocus, "VoE2eFocus", 0)) return 6;
    } else if (!MakeTargets()) {
        return 7;
    }

    g_shared->processId = GetCurrentProcessId();
    g_shared->threadId = GetCurrentThreadId();
    g_shared->carrier = g_carrier;
    // Handles are stored as 32-bit values in the shared layout.
    g_shared->control = (uint32_t)(uintptr_t)control;
    for (uint32_t i = 0; i < kWindowCount; ++i)
        g_shared->windows[i] = (uint32_t)(uintptr_t)g_windows[i];
    MemoryBarrier();
    // ready is set last; the test waits on it before reading anything else.
    g_shared->ready = 1;

    MSG msg;
    // WM_CLOSE to any of the probe's windows posts the quit that ends this loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    UnmapViewOfFile(g_shared);
    CloseHandle(mapping);
    return 0;
}
