#include "host/SharedMemory.h"

#include "hook/grapnel.h"
#include "hook/HookCodes.h"
#include "hook/HookStateBlock.h"

#include <cstring>
#include <new>

int CreateSharedMemory(VoFileMapping*& mapping, void* context)
{
    mapping = new (std::nothrow) VoFileMapping(0, VO_HOOK_BLOCK_SIZE);
    if (!mapping) return 0;
    return mapping->Create(VO_HOOK_MAPPING_NAME, InitSharedMemory, context) ? 1 : 0;
}

int InitSharedMemory(int existed, void* context, void* view)
{
    (void)context;
    // Every start makes the next PxDllInit refill the hook library's tables,
    // also when hooked processes kept an old block alive.
    PxFinit(0);
    if (existed) return 1;
    HookStateBlock* block = static_cast<HookStateBlock*>(view);
    std::memset(block, 0, sizeof *block);

    if (HWND wheel = FindWindowA("MouseZ", "Magellan MSWHEEL")) {
        // The driver's window belongs to another program that may hang; the
        // host must not hang with it.
        DWORD_PTR ignored;
        SendMessageTimeoutA(wheel, WM_MOUSEWHEEL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
        block->legacyWheelMessage = RegisterWindowMessageA(VO_LEGACY_WHEEL_NAME);
    }
    block->taskbarWindow = (uint32_t)(uintptr_t)FindWindowA("SHELL_TRAYWND", nullptr);

    for (ClickTimer& timer : block->clickTimers) {
        std::memset(&timer, 0, sizeof timer);
        const UINT t = GetDoubleClickTime();
        timer.limitMs = t + t / 2;
        timer.flags = CLICK_TIMER_RESET_REQUEST;
        GetMilliSec(&timer);
        // No button has been released yet: the first release after the start
        // is a click of its own, never the second of a pair, however soon it
        // comes.
        timer.lastTick -= timer.limitMs + 1;
    }
    block->value240 = 240;
    return 1;
}
