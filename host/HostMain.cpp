#include "host/HostMain.h"

#include "host/CApplication.h"
#include "host/VeltrResource.h"
#include "library/finders/ForceForeground.h"

namespace {
// The one application object, built before the entry runs and destroyed
// after it returns.
CApplication theApp;
} // namespace

int HostWinMain(HINSTANCE instance, const HostProgram& program)
{
    int result = 0;
    if (theApp.Create(instance, program.mutexName, theApp.GetResourceIds(), WS_OVERLAPPEDWINDOW,
                      0, SW_HIDE, static_cast<VoWndBase*>(&theApp))) {
        theApp.CreateTrayIcon(IDR_VELTR_TRAYMENU, "Veltrane");
        if (theApp.Start(program.pluginFiles, program.pluginCount)) {
            ForceForeground(theApp.GetMainWindow());
            result = theApp.Run();
        }
    }
    // Also after a refused second start: it closes the companion window.
    theApp.Stop();
    return result;
}
