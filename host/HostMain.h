// The host program's entry, shared by veltr.exe and the tests' 64-bit
// stand-in host: each names its own single-instance mutex and plug-ins.
#pragma once

#include <windows.h>

#include <cstdint>

struct HostProgram
{
    const char* mutexName;
    // File names loaded from the program's own folder, in this order.
    const char* const* pluginFiles;
    uint32_t pluginCount;
};

int HostWinMain(HINSTANCE instance, const HostProgram& program);
