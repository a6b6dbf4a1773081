// The benchmark's target: three windows with standard vertical scroll bars
// that really scroll on WM_VSCROLL and on WM_MOUSEWHEEL, and log every such
// message with the moment their window procedure saw it. It runs until the
// driver closes one of its windows or ends it. Started as "sleeper" or
// "mmtimer" it is an idle-CPU yardstick instead.
#include "tests/bench/BenchProtocol.h"

#include <windows.h>

#include <mmsystem.h>

namespace {

void CALLBACK EmptyTick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

bench::Shared* g_shared = nullptr;

LONG Log(HWND window, UINT message, int32_t code)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const LONG index = g_shared->count;
    if (index >= 0 && (uint32_t)index < bench::kMaxEvents) {
        bench::Event& e = g_shared->events[index];
        e.stamp = now.QuadPart;
        e.window = (uint32_t)GetWindowLongPtrA(window, GWLP_USERDATA);
        e.message = message;
        e.code = code;
        e.position = 0;
    }
    return index;
}

void SetPosition(HWND window, int position)
{
    if (position < 0) position = 0;
    if (position > bench::kBarMax) position = bench::kBarMax;
    SetScrollPos(window, SB_VERT, position, FALSE);
}

// The position goes into the event before the count moves past it, so the
// driver never reads an event half written.
void Publish(LONG index, HWND window)
{
    if (index >= 0 && (uint32_t)index < bench::kMaxEvents)
        g_shared->events[index].position = GetScrollPos(window, SB_VERT);
    MemoryBarrier();
    InterlockedIncrement(&g_shared->count);
}

HHOOK g_arrivalHook = nullptr;

LRESULT CALLBACK ArrivalHook(int code, WPARAM removal, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message == WM_MOUSEWHEEL && msg->hwnd &&
        GetPropA(msg->hwnd, "VoBenchWindow")) {
        const LONG index = Log(msg->hwnd, bench::kWheelArrived, (short)HIWORD(msg->wParam));
        Publish(index, msg->hwnd);
    }
    return CallNextHookEx(g_arrivalHook, code, removal, lParam);
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VSCROLL: {
        const LONG index = Log(window, message, LOWORD(wParam));
        const int position = GetScrollPos(window, SB_VERT);
        switch (LOWORD(wParam)) {
        case SB_LINEDOWN:
            SetPosition(window, position + 1);
            break;
        case SB_LINEUP:
            SetPosition(window, position - 1);
            break;
        case SB_PAGEDOWN:
            SetPosition(window, position + (int)bench::kBarPage);
            break;
        case SB_PAGEUP:
            SetPosition(window, position - (int)bench::kBarPage);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            SetPosition(window, HIWORD(wParam));
            break;
        default:
            break;
        }
        Publish(index, window);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // What a plain window does with the wheel itself: three lines a notch.
        const int delta = (short)HIWORD(wParam);
        const LONG index = Log(window, message, delta);
        SetPosition(window, GetScrollPos(window, SB_VERT) - delta * 3 / WHEEL_DELTA);
        Publish(index, window);
        return 0;
    }
    case bench::kSetPosition:
        SetPosition(window, (int)lParam);
        return 1;
    case bench::kGetPosition:
        return GetScrollPos(window, SB_VERT);
    case bench::kForeground:
        SetForegroundWindow(window);
        SetFocus(window);
        return GetForegroundWindow() == window;
    case bench::kPing:
        Publish(Log(window, message, 0), window);
        return 1;
    case bench::kClearLog:
        InterlockedExchange(&g_shared->count, 0);
        return 1;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    // The idle measurement's yardstick: a process that only wakes every
    // 10 ms, as a periodic thread must, and does nothing else.
    if (commandLine && lstrcmpA(commandLine, "sleeper") == 0) {
        for (;;)
            Sleep(10);
    }
    if (commandLine && lstrcmpA(commandLine, "mmtimer") == 0) {
        // The host's timer and nothing else: the finest period the device
        // allows, a 10 ms periodic event with an empty callback.
        TIMECAPS caps;
        UINT resolution = 1;
        if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR && caps.wPeriodMin > 1)
            resolution = caps.wPeriodMin;
        timeBeginPeriod(resolution);
        if (!timeSetEvent(10, resolution, EmptyTick, 0, TIME_PERIODIC | TIME_CALLBACK_FUNCTION))
            return 3;
        for (;;)
            Sleep(INFINITE);
    }
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(bench::Shared), bench::kMappingName);
    if (!mapping) return 1;
    g_shared = static_cast<bench::Shared*>(
        MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(bench::Shared)));
    if (!g_shared) return 2;
    g_shared->count = 0;
    g_shared->processId = GetCurrentProcessId();

    for (uint32_t i = 0; i < bench::kWindowCount; ++i) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TargetProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = bench::kClassNames[i];
        if (!RegisterClassA(&wc)) return 3;
        const RECT& r = bench::kWindowRects[i];
        HWND window =
            CreateWindowA(bench::kClassNames[i], bench::kClassNames[i],
                          WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
        if (!window) return 4;
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)i);
        SetPropA(window, "VoBenchWindow", (HANDLE)1);
        SCROLLINFO si = {
            sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, bench::kBarMax, bench::kBarPage, 0, 0};
        SetScrollInfo(window, SB_VERT, &si, TRUE);
        g_shared->windows[i] = (uint64_t)(uintptr_t)window;
    }
    // A thread hook runs before the global ones, so it sees the wheel message
    // before the product's hook can rewrite it.
    g_arrivalHook = SetWindowsHookExA(WH_GETMESSAGE, ArrivalHook, nullptr, GetCurrentThreadId());
    MemoryBarrier();
    InterlockedExchange(&g_shared->ready, 1);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (g_arrivalHook) UnhookWindowsHookEx(g_arrivalHook);
    UnmapViewOfFile(g_shared);
    CloseHandle(mapping);
    return 0;
}
