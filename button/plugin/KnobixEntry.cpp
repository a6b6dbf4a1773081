// The button plug-in's module: the DLL entry and the one export the host
// calls.
#include "button/plugin/CMouseKey.h"
#include "library/plugin/RfEntryDispatch.h"

#include <new>

namespace {

VoRmfunc* g_mainObject = nullptr;

VoRmfunc* CreateMainObject(HWND hostWindow)
{
    return new (std::nothrow) CMouseKey(hostWindow);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) CMouseKey::SetModuleInstance(instance);
    return TRUE;
}

extern "C" int32_t RfEntry(PluginRequest* request)
{
    // Nothing may unwind into the host, which is not ours to know.
    try {
        return RfEntryDispatch(request, g_mainObject, CreateMainObject);
    } catch (...) {
        if (request) request->result = RF_ERR_FAILED;
        return 0;
    }
}
