// The hook library's own shared data ("GRAPNL_A"), one instance per build,
// and the internal operations that the hook procedures and exports share.
#ifndef VELTRANE_HOOK_HOOKSECTION_H
#define VELTRANE_HOOK_HOOKSECTION_H

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "hook/HookStateBlock.h"

struct HookEntry
{
    int32_t installed;
    int32_t type;
    HOOKPROC procedure;
    HHOOK handle;
};

struct NotifyTable
{
    HandleSlot windows[8];
    HandleSlot ignoredWindow;
    uint32_t carrierId;
    uint32_t slotCount;
    uint32_t imeThread;
    uint32_t reserved;
};

#if defined(_WIN64)
struct HookSection
{
    int32_t enabled;
    int32_t initialised;
    uint64_t reserved;
    HookEntry hooks[4];
    NotifyTable notify;
};
static_assert(sizeof(HookEntry) == 24, "64-bit hook entry");
static_assert(offsetof(HookSection, initialised) == 0x04, "initialised flag");
static_assert(offsetof(HookSection, hooks) == 0x10, "hook table");
static_assert(offsetof(HookSection, notify) == 0x70, "notify table");
#else
struct HookSection
{
    HookEntry hooks[4];
    NotifyTable notify;
    int32_t initialised;
    int32_t enabled;
};
static_assert(sizeof(HookEntry) == 16, "32-bit hook entry");
static_assert(offsetof(HookSection, notify) == 0x40, "notify table");
static_assert(offsetof(HookSection, initialised) == 0x98, "initialised flag");
static_assert(offsetof(HookSection, enabled) == 0x9C, "enabled flag");
#endif
static_assert(sizeof(NotifyTable) == 88, "notify table size");
static_assert(offsetof(NotifyTable, ignoredWindow) == 64 &&
                  offsetof(NotifyTable, carrierId) == 72 &&
                  offsetof(NotifyTable, slotCount) == 76 && offsetof(NotifyTable, imeThread) == 80,
              "notify table layout");

extern HookSection g_section;
extern HINSTANCE g_module;

// The calling process's view of the block, or null.
HookStateBlock* GetBlock();
// Maps the block when this process has no view yet.
void MapBlock();
uint32_t StepClickTimer(ClickTimer* timer);

// Slot helpers: a slot holds a handle in its low 32 bits. Handles are compared
// on those bits alone, whichever build wrote them.
inline HandleSlot ToSlot(HWND window)
{
    return (uint32_t)(uintptr_t)window;
}
inline HWND FromSlot(HandleSlot slot)
{
    return (HWND)(uintptr_t)(uint32_t)slot;
}
inline bool SameWindow(HandleSlot slot, HWND window)
{
    return (uint32_t)slot == (uint32_t)(uintptr_t)window;
}

void PostNotify(unsigned code, unsigned low, LPARAM lParam);

// Hook procedures, referenced by the hook table.
LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CallWndRetProcHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam);

// The scroll-information relay (answering side).
UINT ScrollInfoMessage();
void AnswerScrollInfo(HWND window, WPARAM wParam, LPARAM lParam);
void CloseScrollInfoRelay();

#endif
