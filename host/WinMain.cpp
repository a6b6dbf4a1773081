// The host program's entry: one global application object, built before the
// entry runs and destroyed after it returns.
#include "host/CApplication.h"
#include "host/VeltrResource.h"
#include "library/finders/ForceForeground.h"

#include <windows.h>

namespace {
CApplication theApp;
#ifdef _WIN64
// The 64-bit build is the tests' stand-in for the 64-bit product's host, which
// runs beside veltr.exe under its own single-instance name.
const char kMutexName[] = "Veltrane_Vo64Mutex2.0";
#else
const char kMutexName[] = "Veltrane_VoMutex2.0";
#endif
} // namespace

static int HostWinMain(HINSTANCE instance)
{
    int result = 0;
    if (theApp.Create(instance, kMutexName, theApp.GetResourceIds(), WS_OVERLAPPEDWINDOW, 0,
                      SW_HIDE, static_cast<VoWndBase*>(&theApp))) {
        theApp.CreateTrayIcon(IDR_VELTR_TRAYMENU, "Veltrane");
        if (theApp.Start()) {
            ForceForeground(theApp.GetMainWindow());
            result = theApp.Run();
        }
    }
    // Also after a refused second start: it closes the companion window.
    theApp.Stop();
    return result;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return HostWinMain(instance);
}
