#include "scroll/engine/ScrollHookCalls.h"

#include "hook/grapnel.h"

// The plug-in loads the hook library itself and runs on without it when it is
// missing, so the engine never imports it: each call finds the loaded
// library's export, and does nothing while no library is loaded.
namespace {

template <typename T> T HookExport(const char* name)
{
    HMODULE hook = GetModuleHandleA(GRAPNEL_DLL_NAME);
    return hook ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(hook, name)))
                : nullptr;
}

int __cdecl SendWmInfoIfLoaded(HWND watched, int scrollArea, int passToWatched)
{
    typedef int(__cdecl * Fn)(HWND, int, int);
    Fn fn = HookExport<Fn>("SendWmINfo");
    return fn ? fn(watched, scrollArea, passToWatched) : 0;
}

void __cdecl SetScrollWatchIfLoaded(int id, HWND vertical, HWND horizontal, HWND moveWatch1,
                                    HWND moveWatch2, int value, int flags)
{
    typedef void(__cdecl * Fn)(int, HWND, HWND, HWND, HWND, int, int);
    if (Fn fn = HookExport<Fn>("SetScrollWatch"))
        fn(id, vertical, horizontal, moveWatch1, moveWatch2, value, flags);
}

} // namespace

const ScrollHookCalls* RealScrollHookCalls()
{
    static const ScrollHookCalls calls = {SendWmInfoIfLoaded, SetScrollWatchIfLoaded};
    return &calls;
}
