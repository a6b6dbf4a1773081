#pragma once
#include <windows.h>

// The hook-library calls the scroll engine makes, gathered so that a unit test
// can observe them instead of writing into the shared hook block.
struct ScrollHookCalls
{
    int(__cdecl* sendWmInfo)(HWND watched, int scrollArea, int passToWatched);
    void(__cdecl* setScrollWatch)(int id, HWND vertical, HWND horizontal, HWND moveWatch1,
                                  HWND moveWatch2, int value, int flags);
};

// The hook library's own exports.
const ScrollHookCalls* RealScrollHookCalls();

// An export of the hook library: of `module`, or of the loaded library when
// none is given; null while it is not loaded. The engine never imports the
// library, so that a plug-in without it still runs.
FARPROC HookLibraryExport(const char* name, HMODULE module = nullptr);

template <typename T> T HookLibraryExport(const char* name, HMODULE module = nullptr)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(HookLibraryExport(name, module)));
}
