// The host program's entry: one global application object, built before the
// entry runs and destroyed after it returns.
#include "host/CApplication.h"
#include "host/VeltrResource.h"
#include "library/finders/ForceForeground.h"

#include <windows.h>

namespace {
CApplication theApp;
const char kMutexName[] = "Veltrane_VoMutex2.0";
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
