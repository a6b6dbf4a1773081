// The entry of veltr.exe, the 32-bit tray host.
#include "host/HostMain.h"

#include <windows.h>

namespace {
const char* const kPlugins[] = {"glidex.dll", "knobix.dll"};
const HostProgram kVeltr = {"Veltrane_VoMutex2.0", kPlugins, 2};
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return HostWinMain(instance, kVeltr);
}
