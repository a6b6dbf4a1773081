/*
 * Looks up hook-library exports by name at run time, so the engine never links to the library. The
 * static call table holds two wrappers that look up their export on each call and do nothing while
 * the library is not loaded.
 */
#include "scroll/engine/ScrollHookCalls.h"

#include "hook/grapnel.h"

FARPROC HookLibraryExport(const char* name, HMODULE module)
{
    // GetModuleHandleA only finds a library that is already loaded, so this stays null until
    // something else loads it.
    if (!module) module = GetModuleHandleA(GRAPNEL_DLL_NAME);
    return module ? GetProcAddress(module, name) : nullptr;
}

// Each call finds the loaded library's export and does nothing while no
// library is loaded.
namespace {

int __cdecl SendWmInfoIfLoaded(HWND watched, int scrollArea, int passToWatched)
{
    typedef int(__cdecl * Fn)(HWND, int, int);
    Fn fn = HookLibraryExport<Fn>("SendWmINfo");
    return fn ? fn(watched, scrollArea, passToWatched) : 0;
}

void __cdecl SetScrollWatchIfLoaded(int id, HWND vertical, HWND horizontal, HWND moveWatch1,
                                    HWND moveWatch2, int value, int flags)
{
    typedef void(__cdecl * Fn)(int, HWND, HWND, HWND, HWND, int, int);
    if (Fn fn = HookLibraryExport<Fn>("SetScrollWatch"))
        fn(id, vertical, horizontal, moveWatch1, moveWatch2, value, flags);
}

} // namespace

const ScrollHookCalls* RealScrollHookCalls()
{
    // Built once on first use; the table holds the wrappers, not the exports, so it stays valid
    // whether or not the library is loaded.
    static const ScrollHookCalls calls = {SendWmInfoIfLoaded, SetScrollWatchIfLoaded};
    return &calls;
}
