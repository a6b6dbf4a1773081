// The hook procedures' own cost, measured in process where it can be
// resolved: under Wine every global hook costs far more per message than the
// procedures themselves, so a benchmark through real hooks only sees Wine.
// This program is a bench build of the hook library's own sources: it calls
// the three hook procedures directly, in a loop, and beside them a procedure
// that only calls CallNextHookEx, on
//   (a) a recorded mix of messages the hooks have no business with: what a
//       window's thread retrieved and was sent while the mouse moved over it
//       (not the scroll target), keys without a watch were typed, a timer
//       ticked and the window was painted;
//   (b) the wheel path: a wheel message over the scroll target, reported to
//       a notification window on another thread and swallowed.
// Prints ns per call for each and the ratio to the chain-only procedure.
//   hook_bench [--smoke] [--calls N]
#include "hook/HookCodes.h"
#include "hook/HookGuard.h"
#include "hook/HookSection.h"
#include "hook/grapnel.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#ifdef _WIN64
const int kBits = 64;
#else
const int kBits = 32;
#endif

enum Kind
{
    kGetMessage,
    kCallWndProc,
    kCallWndRet,
    kKinds
};
const char* const kKindNames[kKinds] = {"GetMessageHook", "CallWndProcHook", "CallWndRetProcHook"};

struct Entry
{
    Kind kind;
    WPARAM wParam; // the hook's own wParam: removal flags or the sent-by-this-thread flag
    MSG msg;
    CWPSTRUCT cwp;
    CWPRETSTRUCT ret;
};

// ---------------------------------------------------------------- recording

std::vector<Entry>* g_recording = nullptr;
HHOOK g_recordHooks[kKinds];
const size_t kMaxRecorded = 20000;

void Record(const Entry& e)
{
    if (g_recording && g_recording->size() < kMaxRecorded) g_recording->push_back(e);
}

LRESULT CALLBACK RecordGet(int code, WPARAM w, LPARAM l)
{
    if (code == HC_ACTION && l) {
        Entry e = {};
        e.kind = kGetMessage;
        e.wParam = w;
        e.msg = *(const MSG*)l;
        Record(e);
    }
    return CallNextHookEx(g_recordHooks[kGetMessage], code, w, l);
}

LRESULT CALLBACK RecordWnd(int code, WPARAM w, LPARAM l)
{
    if (code == HC_ACTION && l) {
        Entry e = {};
        e.kind = kCallWndProc;
        e.wParam = w;
        e.cwp = *(const CWPSTRUCT*)l;
        Record(e);
    }
    return CallNextHookEx(g_recordHooks[kCallWndProc], code, w, l);
}

LRESULT CALLBACK RecordRet(int code, WPARAM w, LPARAM l)
{
    if (code == HC_ACTION && l) {
        Entry e = {};
        e.kind = kCallWndRet;
        e.wParam = w;
        e.ret = *(const CWPRETSTRUCT*)l;
        Record(e);
    }
    return CallNextHookEx(g_recordHooks[kCallWndRet], code, w, l);
}

LRESULT CALLBACK SessionProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        FillRect(dc, &r, (HBRUSH)(COLOR_WINDOW + 1));
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void SendMove(int x, int y)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = (x * 65535) / (GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = (y * 65535) / (GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

void SendKey(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

struct Mix
{
    std::vector<Entry> entries;
    int moves = 0, keys = 0, timers = 0, paints = 0, other = 0;
    int sent = 0; // CallWndProc and CallWndRet entries
    bool topped = false;
};

// Messages a plug-in acts on have no place in the mix: buttons, the wheel,
// the switch keys, activation and focus (they are recorded only when the
// window manager steps in).
bool Uninteresting(const Entry& e)
{
    UINT m = e.kind == kGetMessage ? e.msg.message
                                   : e.kind == kCallWndProc ? e.cwp.message : e.ret.message;
    WPARAM wp = e.kind == kGetMessage ? e.msg.wParam
                                      : e.kind == kCallWndProc ? e.cwp.wParam : e.ret.wParam;
    if (m >= WM_LBUTTONDOWN && m <= WM_XBUTTONDBLCLK) return false;
    if (m >= WM_NCLBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK) return false;
    if (m >= WM_KEYDOWN && m <= WM_SYSKEYUP &&
        (wp == VK_SHIFT || wp == VK_CONTROL || wp == VK_ESCAPE || wp == VK_NONCONVERT))
        return false;
    switch (m) {
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_CAPTURECHANGED:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
        return false;
    default:
        return true;
    }
}

// A real window's thread, recorded while real input moves the mouse over the
// window and types letters, a 10 ms timer ticks and the window is painted.
// Real input needs a display; whatever kind did not show up is made with
// posted messages so that the mix always holds all four.
Mix RecordMix(HWND window, int steps)
{
    std::vector<Entry> recording;
    g_recording = &recording;
    const DWORD thread = GetCurrentThreadId();
    g_recordHooks[kGetMessage] = SetWindowsHookExA(WH_GETMESSAGE, RecordGet, nullptr, thread);
    g_recordHooks[kCallWndProc] = SetWindowsHookExA(WH_CALLWNDPROC, RecordWnd, nullptr, thread);
    g_recordHooks[kCallWndRet] = SetWindowsHookExA(WH_CALLWNDPROCRET, RecordRet, nullptr, thread);
    SetTimer(window, 1, 10, nullptr);
    RECT r;
    GetClientRect(window, &r);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    for (int i = 0; i < steps; ++i) {
        SendMove(origin.x + 20 + (i * 7) % (r.right - 40), origin.y + 20 + (i * 5) % (r.bottom - 40));
        if (i % 4 == 0) {
            SendKey((WORD)('A' + i % 26), false);
            SendKey((WORD)('A' + i % 26), true);
        }
        if (i % 5 == 0) InvalidateRect(window, nullptr, FALSE);
        Sleep(4);
        Pump();
    }
    KillTimer(window, 1);
    Pump();
    g_recording = nullptr;

    Mix mix;
    auto count = [&](const std::vector<Entry>& from) {
        mix.moves = mix.keys = mix.timers = mix.paints = 0;
        for (const Entry& e : from) {
            if (e.kind != kGetMessage) continue;
            if (e.msg.message == WM_MOUSEMOVE) ++mix.moves;
            if (e.msg.message == WM_KEYDOWN || e.msg.message == WM_KEYUP) ++mix.keys;
            if (e.msg.message == WM_TIMER) ++mix.timers;
            if (e.msg.message == WM_PAINT) ++mix.paints;
        }
    };
    count(recording);
    if (!mix.moves || !mix.keys || !mix.timers || !mix.paints) {
        mix.topped = true;
        g_recording = &recording;
        for (int i = 0; i < steps; ++i) {
            if (!mix.moves) PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(20 + i, 30 + i));
            if (!mix.keys && i % 4 == 0) {
                PostMessageA(window, WM_KEYDOWN, 'A' + i % 26, 1);
                PostMessageA(window, WM_KEYUP, 'A' + i % 26, 0xC0000001);
            }
            if (!mix.timers) PostMessageA(window, WM_TIMER, 1, 0);
            if (!mix.paints && i % 5 == 0) InvalidateRect(window, nullptr, FALSE);
            Pump();
        }
        g_recording = nullptr;
    }
    for (HHOOK& h : g_recordHooks) {
        UnhookWindowsHookEx(h);
        h = nullptr;
    }
    for (const Entry& e : recording)
        if (Uninteresting(e)) mix.entries.push_back(e);
    count(mix.entries);
    for (const Entry& e : mix.entries)
        if (e.kind != kGetMessage) ++mix.sent;
    mix.other = (int)mix.entries.size() - mix.sent - mix.moves - mix.keys - mix.timers - mix.paints;
    return mix;
}

// ---------------------------------------------------------------- replay

HHOOK g_chainHandles[kKinds]; // null, as the product's entries are outside a real hook chain
LRESULT CALLBACK ChainGet(int c, WPARAM w, LPARAM l)
{
    return CallNextHookEx(g_chainHandles[kGetMessage], c, w, l);
}
LRESULT CALLBACK ChainWnd(int c, WPARAM w, LPARAM l)
{
    return CallNextHookEx(g_chainHandles[kCallWndProc], c, w, l);
}
LRESULT CALLBACK ChainRet(int c, WPARAM w, LPARAM l)
{
    return CallNextHookEx(g_chainHandles[kCallWndRet], c, w, l);
}

typedef LRESULT(CALLBACK* HookFn)(int, WPARAM, LPARAM);
// Called through memory, so neither side is inlined into the loop.
HookFn volatile g_product[kKinds] = {GetMessageHook, CallWndProcHook, CallWndRetProcHook};
HookFn volatile g_chainOnly[kKinds] = {ChainGet, ChainWnd, ChainRet};

double g_frequency = 0;
double NowNs()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1e9 / g_frequency;
}

// One pass over the entries with the given procedures; each call gets a
// fresh copy, since a procedure may rewrite what it is handed.
void Replay(const std::vector<Entry>& entries, HookFn volatile* procs)
{
    for (const Entry& e : entries) {
        switch (e.kind) {
        case kGetMessage: {
            MSG m = e.msg;
            procs[kGetMessage](HC_ACTION, e.wParam, (LPARAM)&m);
            break;
        }
        case kCallWndProc: {
            CWPSTRUCT c = e.cwp;
            procs[kCallWndProc](HC_ACTION, e.wParam, (LPARAM)&c);
            break;
        }
        default: {
            CWPRETSTRUCT c = e.ret;
            procs[kCallWndRet](HC_ACTION, e.wParam, (LPARAM)&c);
            break;
        }
        }
    }
}

struct Cost
{
    double product = 1e30, chain = 1e30; // ns per call, best round
};

// The two sides take turns in every round, each first in every other round,
// so that a machine whose load drifts weighs on both alike; the best round
// of each counts.
Cost Measure(const std::vector<Entry>& entries, int calls, int rounds, void (*drain)())
{
    Cost cost;
    if (entries.empty()) return cost;
    const int passes = std::max(1, calls / rounds / (int)entries.size());
    const double n = (double)passes * (double)entries.size();
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool chain = (side == 0) == (round % 2 == 0);
            const double t0 = NowNs();
            for (int p = 0; p < passes; ++p)
                Replay(entries, chain ? g_chainOnly : g_product);
            const double ns = (NowNs() - t0) / n;
            double& best = chain ? cost.chain : cost.product;
            best = std::min(best, ns);
        }
        if (drain) drain();
    }
    return cost;
}

// ---------------------------------------------------------------- the notification window

// Stands in for a plug-in's notification window: on a thread of its own,
// emptying its queue as the real one does, counting what arrives.
volatile LONG g_notifications = 0;
HWND g_notifyWindow = nullptr;
HANDLE g_notifyReady = nullptr;

LRESULT CALLBACK NotifyProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == g_section.notify.carrierId) {
        InterlockedIncrement(&g_notifications);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

DWORD WINAPI NotifyThread(void*)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NotifyProc;
    wc.lpszClassName = "VoHookBenchNotify";
    RegisterClassA(&wc);
    g_notifyWindow = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr);
    SetEvent(g_notifyReady);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}

// Lets the notification thread catch up between rounds, so that no round
// meets a full queue.
void DrainNotifications()
{
    DWORD_PTR ignored;
    SendMessageTimeoutA(g_notifyWindow, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
}

const char* Met(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    bool smoke = false;
    int calls = 400000;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--smoke"))
            smoke = true;
        else if (!std::strcmp(argv[i], "--calls") && i + 1 < argc)
            calls = std::max(1000, std::atoi(argv[++i]));
    }
    if (smoke) calls = 4000;
    const int rounds = smoke ? 2 : 10;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    g_frequency = (double)f.QuadPart;

    // The hook library's set-up as the host and a plug-in make it, done by
    // hand in this process: the shared block, the guard, the carrier and one
    // registered notification window; hook processing on.
    HANDLE block = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(HookStateBlock), VO_HOOK_MAPPING_NAME);
    if (!block) {
        std::printf("FAILED: shared block not created\n");
        return 1;
    }
    VoGuardAttach();
    MapBlock();
    HookStateBlock* b = GetBlock();
    if (!b) {
        std::printf("FAILED: shared block not mapped\n");
        return 1;
    }
    PxDllInit();
    g_section.notify.carrierId = RegisterWindowMessageA(VO_CARRIER_NAME);
    g_notifyReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE notifyThread = CreateThread(nullptr, 0, NotifyThread, nullptr, 0, nullptr);
    // Generous: 32-bit code may be emulated on a loaded machine.
    WaitForSingleObject(g_notifyReady, 120000);
    if (!g_notifyWindow || PxRequestMessage(g_notifyWindow, 1) < 0) {
        std::printf("FAILED: no notification window\n");
        return 1;
    }

    WNDCLASSA wc = {};
    wc.lpfnWndProc = SessionProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "VoHookBenchSession";
    RegisterClassA(&wc);
    // The window the session happens in, and the scroll target beside it.
    HWND window = CreateWindowA(wc.lpszClassName, "hook bench", WS_POPUP | WS_VISIBLE, 100, 100,
                                400, 300, nullptr, nullptr, nullptr, nullptr);
    // The wheel path asks the desktop which window is under the wheel's
    // point: kept above ordinary windows, the target stays that window while
    // programs of tests that run beside the bench open and close theirs.
    HWND target = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "hook bench target",
                                  WS_POPUP | WS_VISIBLE | WS_VSCROLL, 560, 100, 300, 300, nullptr,
                                  nullptr, nullptr, nullptr);
    if (!window || !target) {
        std::printf("FAILED: no windows\n");
        return 1;
    }
    SetForegroundWindow(window);
    SetFocus(window);
    Pump();

    const Mix mix = RecordMix(window, smoke ? 40 : 150);

    // The engine has found the target and the cursor is in its scroll area,
    // while the session's window is no target.
    b->watchedWindow = ToSlot(target);
    b->scrollAreaFlag = -1;
    b->passToWatched = 0;
    b->wheelTarget = ToSlot(target);
    PxHkEnable(1);

    Entry wheel = {};
    wheel.kind = kGetMessage;
    wheel.wParam = PM_REMOVE;
    wheel.msg.hwnd = target;
    wheel.msg.message = WM_MOUSEWHEEL;
    wheel.msg.wParam = MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA);
    // Inside the target, in screen coordinates as a wheel message carries them.
    const POINT wheelPoint = {700, 250};
    wheel.msg.lParam = MAKELPARAM(wheelPoint.x, wheelPoint.y);
    const std::vector<Entry> wheelPath(1, wheel);

    // One untimed pass brings the block to its steady state (the first
    // cursor message over the window is news, the rest are not).
    // The wheel is decided over the window under its point: the hit window
    // must be the target, as the cursor reports over it would have made it.
    // The mix's moves over the session's window make that window the hit.
    Replay(mix.entries, g_product);
    b->hitWindow = ToSlot(target);
    Replay(wheelPath, g_product);
    DrainNotifications();
    const LONG before = g_notifications;
    Replay(mix.entries, g_product);
    DrainNotifications();
    const LONG mixPosts = g_notifications - before;

    const Cost mixCost = Measure(mix.entries, calls, rounds, DrainNotifications);
    // Every wheel call posts twice: fewer calls keep the notification queue
    // far from its limit.
    b->hitWindow = ToSlot(target);
    const int wheelCalls = calls / 4;
    const Cost wheelCost = Measure(wheelPath, wheelCalls, rounds, DrainNotifications);
    DrainNotifications();
    const LONG wheelSeen = g_notifications;
    // A wheel the decision passed on posts nothing: (b) must have measured
    // the reporting path, two notifications for every call the product made.
    const LONG wheelExpected = 2L * std::max(1, wheelCalls / rounds) * rounds;

    PxHkEnable(0);
    PostMessageA(g_notifyWindow, WM_CLOSE, 0, 0);
    PostThreadMessageA(GetThreadId(notifyThread), WM_QUIT, 0, 0);
    WaitForSingleObject(notifyThread, 5000);

    std::printf("Hook procedures in process, %d-bit%s: bench build of the hook library's sources, "
                "best of %d rounds\n",
                kBits, kBits == 32 ? " (32-bit code runs under qemu user-mode emulation here)" : "",
                rounds);
    if (smoke) std::printf("smoke mode: tiny counts, figures are not meaningful\n");
    std::printf("recorded mix: %zu calls per pass (%d retrieved mouse moves over a window that is "
                "not the target, %d keys without a watch, %d timer, %d paint, %d other retrieved, "
                "%d sent)%s; %ld notifications posted per pass\n",
                mix.entries.size(), mix.moves, mix.keys, mix.timers, mix.paints, mix.other,
                mix.sent, mix.topped ? "; kinds real input did not bring were posted" : "",
                (long)mixPosts);
    std::printf("  %-44s %14s %14s %7s\n", "", "hook ns/call", "chain ns/call", "ratio");
    const double mixRatio = mixCost.product / mixCost.chain;
    std::printf("  %-44s %14.1f %14.1f %7.3f\n", "(a) uninteresting mix", mixCost.product,
                mixCost.chain, mixRatio);
    std::printf("  %-44s %14.1f %14.1f %7.3f\n",
                "(b) wheel over the target, reported, swallowed", wheelCost.product,
                wheelCost.chain, wheelCost.product / wheelCost.chain);
    std::printf("  chain ns/call is a procedure that only calls CallNextHookEx; the ratio of (a) "
                "(target: at most 1.05) -> %s\n",
                Met(mixRatio <= 1.05));
    std::printf("  (b) posts two notifications a call to a window on another thread (%ld arrived, "
                "at least %ld expected)\n",
                (long)wheelSeen, (long)wheelExpected);
    if (wheelSeen < wheelExpected) {
        // A wheel is reported only over the target: say what covers its point now.
        HWND under = WindowFromPoint(wheelPoint);
        char name[64] = "";
        DWORD pid = 0;
        if (under) {
            GetClassNameA(under, name, sizeof name);
            GetWindowThreadProcessId(under, &pid);
        }
        std::printf("  under the wheel's point now: %s (class \"%s\", process %lu)\n",
                    under == target ? "the target" : "another window", name, (unsigned long)pid);
    }
    for (int k = 0; k < kKinds; ++k) {
        size_t n = 0;
        for (const Entry& e : mix.entries)
            n += e.kind == k;
        std::printf("  %s: %zu calls of the mix\n", kKindNames[k], n);
    }
    const bool ok = !mix.entries.empty() && mixCost.chain < 1e29 && wheelCost.chain < 1e29 &&
                    wheelSeen >= wheelExpected;
    std::printf("%s\n", ok ? "hook benchmark complete" : "hook benchmark FAILED");
    CloseHandle(block);
    return ok ? 0 : 1;
}
