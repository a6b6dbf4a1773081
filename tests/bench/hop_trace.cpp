// The benchmark's hop tracer: a get-message hook and a call-window-procedure
// hook that the benchmark installs globally for its latency breakdown only.
// In the host's process they stamp the moment each thread on a wheel turn's
// road takes that turn's message from its queue, in the target's process the
// moment its thread is asked for its bar; everywhere else they only chain.
#include "hook/HookCodes.h"
#include "scroll/engine/EngineCodes.h"
#include "scroll/engine/ScrollerCodes.h"
#include "tests/bench/BenchProtocol.h"

#include <windows.h>

namespace {

bench::HopLog* g_log = nullptr;
HANDLE g_mapping = nullptr;
UINT g_carrier = 0;
UINT g_readBar = 0;

void Stamp(uint32_t hop)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const LONG index = InterlockedIncrement(&g_log->count) - 1;
    if (index < 0 || (uint32_t)index >= bench::kMaxHops) return;
    bench::HopStamp& s = g_log->stamps[index];
    s.stamp = now.QuadPart;
    s.hop = hop;
    s.thread = GetCurrentThreadId();
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK HopGetMessage(int code, WPARAM removal,
                                                                LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (g_log && code == HC_ACTION && (removal & PM_REMOVE) && msg) {
        if (msg->message == g_carrier) {
            const unsigned what = HIWORD(msg->wParam);
            if (msg->hwnd && what == HPM_TARGET_WHEEL)
                Stamp(bench::kHopNotifyWindow);
            else if (!msg->hwnd && what == RCM_WHEEL)
                Stamp(bench::kHopEngine);
            else if (!msg->hwnd && what == SCM_WHEEL)
                Stamp(bench::kHopScroller);
        }
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK HopCallWndProc(int code, WPARAM sent,
                                                                 LPARAM lParam)
{
    const CWPSTRUCT* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (g_log && code == HC_ACTION && cwp && g_readBar && cwp->message == g_readBar)
        Stamp(bench::kHopReadBar);
    return CallNextHookEx(nullptr, code, sent, lParam);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, bench::kHopMappingName);
        if (g_mapping) {
            bench::HopLog* log = static_cast<bench::HopLog*>(
                MapViewOfFile(g_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(bench::HopLog)));
            const DWORD self = GetCurrentProcessId();
            if (log && (log->hostProcessId == self || log->targetProcessId == self))
                g_log = log;
            else if (log)
                UnmapViewOfFile(log);
        }
        // The sender's request for a window's bar, answered in the window's thread.
        g_readBar = RegisterWindowMessageA("VO_HPM_SCROLLINFO");
#ifdef _WIN64
        g_carrier = RegisterWindowMessageA(VO_CARRIER_NAME64);
#else
        g_carrier = RegisterWindowMessageA(VO_CARRIER_NAME32);
#endif
    } else if (reason == DLL_PROCESS_DETACH) {
        if (g_log) UnmapViewOfFile(g_log);
        if (g_mapping) CloseHandle(g_mapping);
        g_log = nullptr;
        g_mapping = nullptr;
    }
    return TRUE;
}
