// Cost of the hooks for messages they do not act on: sends and posts a
// window message of no interest to an in-process window (a) without hooks,
// (b) with hooks that only chain, (c) with the hook library's hooks installed
// and processing on, and (d) installed with processing off (the same global
// hook dispatch, procedures leaving at the first test). Then the wheel path:
// a posted WM_MOUSEWHEEL (e) with processing off, as the baseline, (f) with
// processing on outside any scroll area (passed on) and (g) inside the scroll
// area with the cursor point on the hit window (reported and swallowed).
// Prints ns/message.
//   grapnel_bench [count]
#include "hook/grapnel.h"
#include "host/SharedMemory.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

const UINT kMessage = WM_USER + 77;

LRESULT CALLBACK BenchProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == kMessage) return 1;
    return DefWindowProcA(w, m, wp, lp);
}

HHOOK g_local[3];
LRESULT CALLBACK ChainOnly0(int c, WPARAM w, LPARAM l)
{
    return CallNextHookEx(g_local[0], c, w, l);
}
LRESULT CALLBACK ChainOnly1(int c, WPARAM w, LPARAM l)
{
    return CallNextHookEx(g_local[1], c, w, l);
}
LRESULT CALLBACK ChainOnly2(int c, WPARAM w, LPARAM l)
{
    return CallNextHookEx(g_local[2], c, w, l);
}

double Now()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1e9 / (double)frequency.QuadPart;
}

struct Result
{
    double sent, posted;
};

Result Measure(HWND window, int count)
{
    double t0 = Now();
    for (int i = 0; i < count; ++i)
        SendMessageA(window, kMessage, i, 0);
    double t1 = Now();
    MSG msg;
    for (int i = 0; i < count; ++i) {
        PostMessageA(window, kMessage, i, 0);
        if (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    }
    double t2 = Now();
    return {(t1 - t0) / count, (t2 - t1) / count};
}

// Posted wheel messages carrying `point`, each retrieved and dispatched.
double MeasureWheel(HWND window, POINT point, int count)
{
    const double t0 = Now();
    MSG msg;
    for (int i = 0; i < count; ++i) {
        PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(point.x, point.y));
        if (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    }
    return (Now() - t0) / count;
}

long FileSize(const char* name)
{
    char path[MAX_PATH];
    GetModuleFileNameA(GetModuleHandleA(name), path, MAX_PATH);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    return (long)data.nFileSizeLow;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 300000;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BenchProc;
    wc.lpszClassName = "VoBenchWindow";
    RegisterClassA(&wc);
    // Visible, so that the wheel's point lies on it as on a real target.
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, "VoBenchWindow", "",
                                  WS_POPUP | WS_VISIBLE, 40, 40, 200, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!window) return 1;
    const POINT inside = {140, 140};

    VoFileMapping* mapping = nullptr;
    if (!CreateSharedMemory(mapping, nullptr)) return 2;
    PxDllInit();

    // The four set-ups take turns in every round, so that a machine whose
    // load drifts during the run weighs on all of them alike.
    const int rounds = 5;
    const int chunk = count / rounds > 0 ? count / rounds : 1;
    Result a = {1e30, 1e30}, b = a, c = a, d = a;
    double e = 1e30, f = 1e30, g = 1e30;
    auto keepLeast = [](double& best, double t) {
        if (t < best) best = t;
    };
    HookStateBlock* block = static_cast<HookStateBlock*>(mapping->View());
    auto keepBest = [](Result& best, const Result& r) {
        if (r.sent < best.sent) best.sent = r.sent;
        if (r.posted < best.posted) best.posted = r.posted;
    };
    const DWORD thread = GetCurrentThreadId();
    for (int round = 0; round < rounds; ++round) {
        keepBest(a, Measure(window, chunk));

        g_local[0] = SetWindowsHookExA(WH_CALLWNDPROC, ChainOnly0, nullptr, thread);
        g_local[1] = SetWindowsHookExA(WH_CALLWNDPROCRET, ChainOnly1, nullptr, thread);
        g_local[2] = SetWindowsHookExA(WH_GETMESSAGE, ChainOnly2, nullptr, thread);
        keepBest(b, Measure(window, chunk));
        for (HHOOK h : g_local)
            UnhookWindowsHookEx(h);

        for (int index : {2, 0, 1})
            if (!PxInstallHook(index, 1)) return 3;
        PxHkEnable(1);
        keepBest(c, Measure(window, chunk));
        PxHkEnable(0);
        keepBest(d, Measure(window, chunk));

        keepLeast(e, MeasureWheel(window, inside, chunk));
        PxHkEnable(1);
        SendWmINfo(nullptr, 0, 0);
        keepLeast(f, MeasureWheel(window, inside, chunk));
        SendWmINfo(window, -1, 0);
        block->hitWindow = (HandleSlot)(uintptr_t)window;
        keepLeast(g, MeasureWheel(window, inside, chunk));
        SendWmINfo(nullptr, 0, 0);
        PxHkEnable(0);
        for (int index : {1, 0, 2})
            PxInstallHook(index, 0);
    }
    delete mapping;

    std::printf("%d-bit, %d messages sent and %d posted per set-up, best of %d rounds\n",
                (int)sizeof(void*) * 8, chunk * rounds, chunk * rounds, rounds);
    std::printf("                                 sent ns/msg  posted ns/msg\n");
    std::printf("(a) no hooks                     %10.1f  %12.1f\n", a.sent, a.posted);
    std::printf("(b) chain-only hooks (thread)    %10.1f  %12.1f\n", b.sent, b.posted);
    std::printf("(c) %s, processing on  %10.1f  %12.1f\n", GRAPNEL_DLL_NAME, c.sent, c.posted);
    std::printf("(d) %s, processing off %10.1f  %12.1f\n", GRAPNEL_DLL_NAME, d.sent, d.posted);
    std::printf("c/b: sent %.3f, posted %.3f; c/d: sent %.3f, posted %.3f\n", c.sent / b.sent,
                c.posted / b.posted, c.sent / d.sent, c.posted / d.posted);
    std::printf("wheel, posted                    ns/msg\n");
    std::printf("(e) processing off               %10.1f\n", e);
    std::printf("(f) no scroll area (passed)      %10.1f\n", f);
    std::printf("(g) in the scroll area (swallowed)%9.1f\n", g);
    std::printf("f/e %.3f, g/e %.3f\n", f / e, g / e);
    std::printf("%s size: %ld bytes\n", GRAPNEL_DLL_NAME, FileSize(GRAPNEL_DLL_NAME));
    return 0;
}
