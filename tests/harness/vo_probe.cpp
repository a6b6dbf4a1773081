// A small GUI program that the cross-process tests watch: a top-level window
// with a child and an unrelated top-level window, each logging what reaches
// its window procedure into a shared mapping.
//   vo_probe.exe <name> [scrolling | unseen]
// With "scrolling" it also shows two windows that really scroll on WM_VSCROLL,
// found by class and the probe's name as title: "VoProbeScrolled" with a
// standard vertical bar, and "VoProbeBarHost" whose only child is a vertical
// SCROLLBAR control (kBarMax, kBarPage, kBarStart in ProbeProtocol.h).
#include "tests/harness/ProbeProtocol.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The mapped view the test reads. Log appends events to it, and main fills in the handles, bar
// values and ready flag.
probe::Shared* g_shared;
HWND g_top, g_child, g_other;
// The point of the message the loop dispatches now, as the hooks saw it.
DWORD g_loopPos;
// Registered in main. Until then they are 0, so Logged guards each one with a non-zero test.
UINT g_carrier, g_carrierOther, g_legacy;

// Writes the event in the slot at count, then publishes the new count only after a barrier, so a
// reader never sees a count that covers an unfinished entry. Once 8192 events are in, further ones
// are dropped silently.
void Log(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LONG n = g_shared->count;
    if ((uint32_t)n >= probe::kMaxEvents) return;
    probe::Event& e = g_shared->events[n];
    e.sequence = (uint32_t)n + 1;
    e.window = (uint32_t)(uintptr_t)window;
    e.message = message;
    e.messagePos = g_loopPos;
    e.wParam = (uint64_t)wParam;
    e.lParam = (uint64_t)lParam;
    MemoryBarrier();
    g_shared->count = n + 1;
}

// The first range holds only WM_MOUSEWHEEL. The button ranges take in the client and non-client
// down, up and double-click messages.
bool Logged(UINT m)
{
    return (m >= WM_MOUSEWHEEL && m <= WM_MOUSEWHEEL) ||
           (m >= WM_LBUTTONDOWN && m <= WM_XBUTTONDBLCLK) ||
           (m >= WM_NCLBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK) || m == WM_VSCROLL ||
           m == WM_HSCROLL || m == WM_KEYDOWN || m == WM_KEYUP || (g_carrier && m == g_carrier) ||
           (g_carrierOther && m == g_carrierOther) || (g_legacy && m == g_legacy) ||
           m == WM_IME_STARTCOMPOSITION || m == WM_IME_ENDCOMPOSITION;
}

// Shared by all three window classes, so it logs before handling anything.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Logged(message)) Log(window, message, wParam, lParam);
    switch (message) {
    // Both peeks leave the message queued. The result is 1 only if the second peek still finds it.
    // The loop later removes it, and it is logged as a WM_KEYDOWN of the child.
    case probe::kPeekKey: {
        PostMessageA(g_child, WM_KEYDOWN, wParam, 0);
        MSG msg;
        BOOL seen = PeekMessageA(&msg, g_child, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
        seen = seen && PeekMessageA(&msg, g_child, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
        return seen ? 1 : 0;
    }
    // wParam 1 picks the child, 2 the other window, and any other value the top window. The
    // foreground goes to the child's root window.
    case probe::kFocus: {
        HWND target = wParam == 1 ? g_child : wParam == 2 ? g_other : g_top;
        SetForegroundWindow(GetAncestor(target, GA_ROOT));
        SetFocus(target);
        return GetFocus() == target;
    }
    // TrackPopupMenu returns only once the menu has closed.
    case probe::kPopup: {
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 1, "one");
        AppendMenuA(menu, MF_STRING, 2, "two");
        SetForegroundWindow(g_top);
        TrackPopupMenu(menu, TPM_LEFTALIGN, 150, 150, 0, g_top, nullptr);
        DestroyMenu(menu);
        return 0;
    }
    // Closing any of the windows ends the loop and so the whole program.
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    // These are logged but otherwise ignored, so the child's bars keep the values published in the
    // mapping.
    case WM_VSCROLL:
    case WM_HSCROLL:
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Moves a bar the way an ordinary scrolling window does on WM_VSCROLL.
void ScrollBar(HWND window, int bar, WPARAM wParam)
{
    // The SB_THUMB codes take the signed high word, and every code not listed leaves the bar
    // alone. Example: at range 0..100 with page 10, the highest position is 91; a line down from
    // 91 asks for 92, which SetScrollInfo sets back to 91.
    SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(window, bar, &si)) return;
    int pos = si.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINEDOWN:
        ++pos;
        break;
    case SB_LINEUP:
        --pos;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = (short)HIWORD(wParam);
        break;
    default:
        return;
    }
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(window, bar, &si, TRUE); // clamps to the range
}

// A non-null lParam is the SCROLLBAR control that sent the message; null means the window's own
// standard bar. Every WM_VSCROLL is logged, whatever its code.
LRESULT CALLBACK ScrolledProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL) {
        Log(window, message, wParam, lParam);
        if (lParam)
            ScrollBar((HWND)lParam, SB_CTL, wParam);
        else
            ScrollBar(window, SB_VERT, wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Both classes use ScrolledProc. The bar sits at x 170, width 20, inside the 200-wide host. bar is
// null whenever host is, so the one test covers all three windows. Both bars start at range
// 0..kBarMax, page kBarPage, position kBarStart.
bool MakeScrollingWindows(const char* title)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ScrolledProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "VoProbeScrolled";
    RegisterClassA(&wc);
    wc.lpszClassName = "VoProbeBarHost";
    RegisterClassA(&wc);
    HWND scrolled =
        CreateWindowExA(0, "VoProbeScrolled", title, WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL,
                        100, 460, 200, 160, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND host =
        CreateWindowExA(0, "VoProbeBarHost", title, WS_POPUP | WS_VISIBLE | WS_BORDER, 400, 460,
                        200, 160, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND bar = host ? CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 170, 0,
                                      20, 150, host, nullptr, GetModuleHandleA(nullptr), nullptr)
                    : nullptr;
    if (!scrolled || !bar) return false;
    SCROLLINFO si = {sizeof si, SIF_ALL, 0, probe::kBarMax, probe::kBarPage, probe::kBarStart, 0};
    SetScrollInfo(scrolled, SB_VERT, &si, TRUE);
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    return true;
}

// The class name also serves as the window title.
HWND Make(const char* cls, DWORD style, const RECT& r, HWND parent)
{
    return CreateWindowExA(0, cls, cls, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent, nullptr, GetModuleHandleA(nullptr), nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Each failed step returns its own exit code, from 2 to 6.
    if (argc < 2) return 2;
    char name[128];
    probe::MappingName(name, sizeof name, argv[1]);
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(probe::Shared), name);
    if (!mapping) return 3;
    g_shared = (probe::Shared*)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!g_shared) return 4;

    // Both carrier names are registered and logged whatever this build's bitness; the published
    // one is chosen below.
    g_carrier = RegisterWindowMessageA("VO_HPM_REQ64");
    g_carrierOther = RegisterWindowMessageA("VO_HPM_REQ");
    g_legacy = RegisterWindowMessageA("MSWHEEL_ROLLMSG");

    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "VoProbeTop";
    RegisterClassA(&wc);
    wc.lpszClassName = "VoProbeOther";
    RegisterClassA(&wc);
    // Set after the top and other classes are registered, so only the child gets double-click
    // messages.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "VoProbeChild";
    RegisterClassA(&wc);

    if (argc > 2 && lstrcmpA(argv[2], "unseen") == 0) {
        // A lone window for a probe of the other bitness, which no hook
        // library of the tested build enters: it retrieves its input as any
        // program does, and nothing refreshes the block while the cursor
        // rests on it.
        const RECT& r = probe::kUnseenRect;
        g_top =
            CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "VoProbeOther",
                            "VoProbeUnseen", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!g_top) return 5;
        // The child stays 0 here. top and other both name the lone window.
        g_shared->top = g_shared->other = (uint32_t)(uintptr_t)g_top;
        // The barrier keeps the handle write ahead of ready, so a test that sees ready also sees
        // the handle.
        MemoryBarrier();
        g_shared->ready = 1;
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        UnmapViewOfFile(g_shared);
        CloseHandle(mapping);
        return 0;
    }
    g_top = Make("VoProbeTop", WS_POPUP | WS_VISIBLE | WS_BORDER, probe::kTopRect, nullptr);
    g_child = Make("VoProbeChild", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                   probe::kChildRect, g_top);
    g_other = Make("VoProbeOther", WS_POPUP | WS_VISIBLE | WS_BORDER, probe::kOtherRect, nullptr);
    if (!g_top || !g_child || !g_other) return 5;
    if (argc > 2 && lstrcmpA(argv[2], "scrolling") == 0 && !MakeScrollingWindows(argv[1])) return 6;

    // Vertical bar 0..300, page 40, position 123; horizontal bar 5..900, page 100, position 222.
    // Both are read back, so the mapping holds what the probe's own GetScrollInfo reports.
    SCROLLINFO si = {sizeof si, SIF_ALL, 0, 300, 40, 123, 0};
    SetScrollInfo(g_child, SB_VERT, &si, TRUE);
    SCROLLINFO sh = {sizeof sh, SIF_ALL, 5, 900, 100, 222, 0};
    SetScrollInfo(g_child, SB_HORZ, &sh, TRUE);
    SCROLLINFO rv = {sizeof rv, SIF_ALL, 0, 0, 0, 0, 0}, rh = rv;
    GetScrollInfo(g_child, SB_VERT, &rv);
    GetScrollInfo(g_child, SB_HORZ, &rh);
    g_shared->vMin = rv.nMin, g_shared->vMax = rv.nMax, g_shared->vPage = (int32_t)rv.nPage,
    g_shared->vPos = rv.nPos;
    g_shared->hMin = rh.nMin, g_shared->hMax = rh.nMax, g_shared->hPage = (int32_t)rh.nPage,
    g_shared->hPos = rh.nPos;

    g_shared->top = (uint32_t)(uintptr_t)g_top;
    g_shared->child = (uint32_t)(uintptr_t)g_child;
    g_shared->other = (uint32_t)(uintptr_t)g_other;
    // Publishes the carrier that matches this process's pointer size.
    g_shared->carrier = sizeof(void*) == 8 ? g_carrier : g_carrierOther;
    g_shared->legacyWheel = g_legacy;
    g_shared->threadId = GetCurrentThreadId();
    g_shared->processId = GetCurrentProcessId();
    MemoryBarrier();
    g_shared->ready = 1;

    MSG msg;
    // Packs the point as two signed 16-bit halves; for example, (300, 200) gives 0x00C8012C. It is
    // reset to 0 after dispatch, so messages sent to the windows outside the loop log 0.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Thread messages and messages of windows other than ours are not logged.
        g_loopPos = MAKELONG((short)msg.pt.x, (short)msg.pt.y);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        g_loopPos = 0;
    }
    // Reached after WM_CLOSE has posted the quit message.
    UnmapViewOfFile(g_shared);
    CloseHandle(mapping);
    return 0;
}
