// vo_host64.exe: a TEST STAND-IN, not part of the product. The 64-bit
// plug-ins are driven by a 64-bit host that lies outside Veltrane; the
// end-to-end tests and the benchmark start them with this program instead,
// which is veltr.exe's own code built for 64 bits. It loads the 64-bit
// plug-ins from its folder and takes the 64-bit product's single-instance
// name, so that it runs beside veltr.exe as that host would.
#include "host/HostMain.h"

#include <windows.h>

namespace {
const char* const kPlugins[] = {"glidex64.dll", "knobix64.dll"};
const HostProgram kStandIn = {"Veltrane_Vo64Mutex2.0", kPlugins, 2};
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return HostWinMain(instance, kStandIn);
}
