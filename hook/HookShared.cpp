// The shared data section, the per-process view of the block and the library's
// attach and detach handling.
#include "hook/HookSection.h"
#include "hook/HookGuard.h"

// Shared by every process that loads this build: the section is flagged
// shared, and it holds no pointer that would need relocating except the hook
// procedure addresses, which only the installing process uses.
__attribute__((section("GRAPNL_A"), shared)) HookSection g_section = {};

HINSTANCE g_module;

namespace {
HANDLE g_mapping;
HookStateBlock* volatile g_view;
} // namespace

HookStateBlock* GetBlock()
{
    return g_view;
}

void MapBlock()
{
    if (g_view) return;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, VO_HOOK_MAPPING_NAME);
    if (!mapping) return;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        CloseHandle(mapping);
        return;
    }
    // Two threads of one process may race here; the loser releases its own.
    if (InterlockedCompareExchangePointer((void* volatile*)&g_view, view, nullptr) != nullptr) {
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return;
    }
    g_mapping = mapping;
}

uint32_t StepClickTimer(ClickTimer* timer)
{
    DWORD now = GetTickCount();
    uint32_t elapsed = now - timer->lastTick;
    timer->lastTick = now;
    if (timer->accumulatedMs > timer->limitMs)
        timer->flags |= CLICK_TIMER_LIMIT_EXCEEDED;
    else
        timer->accumulatedMs += elapsed;
    uint16_t clamped = elapsed > 0xFFFF ? 0xFFFF : (uint16_t)elapsed;
    timer->elapsedMs = clamped;
    if (timer->flags & CLICK_TIMER_RESET_REQUEST) {
        timer->flags =
            (uint16_t)((timer->flags & ~(CLICK_TIMER_RESET_REQUEST | CLICK_TIMER_LIMIT_EXCEEDED)) |
                       CLICK_TIMER_WAS_RESET);
        timer->accumulatedMs = 0;
        timer->elapsedMs = 0;
    }
    return clamped;
}

void PostNotify(unsigned code, unsigned low, LPARAM lParam)
{
    // A 32-bit value, sign-extended in the 64-bit build.
    WPARAM wParam = (WPARAM)(LONG_PTR)(int32_t)((code << 16) | (low & 0xFFFF));
    UINT carrier = g_section.notify.carrierId;
    for (int i = 0; i < 8; ++i) {
        HWND window = FromSlot(g_section.notify.windows[i]);
        if (window) PostMessageA(window, carrier, wParam, lParam);
    }
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
        VoGuardAttach();
        MapBlock();
    } else if (reason == DLL_PROCESS_DETACH) {
        CloseScrollInfoRelay();
        HookStateBlock* view = g_view;
        g_view = nullptr;
        if (view) UnmapViewOfFile(view);
        if (g_mapping) CloseHandle(g_mapping);
        g_mapping = nullptr;
        VoGuardDetach();
    }
    return TRUE;
}
