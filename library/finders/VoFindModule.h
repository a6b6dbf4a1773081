#pragma once

#include "library/finders/VoFindWindow.h"

#include <windows.h>
#include <cstdint>

// The upper-cased executable path of a window's process: the application key
// on which per-application settings are matched. Windows of the shell's
// process get a file name after their root window's class, so that folder
// windows, the desktop and the taskbar are told apart.
class VoFindModule : public VoFindWindow
{
public:
    VoFindModule();
    ~VoFindModule();

    // Executable path (PSAPI) or executable name (Toolhelp) of a process into
    // the buffer, which is emptied first. Nonzero when something was found.
    int GetProcessPathPsapi(DWORD processId, char* buffer, int size);
    int GetProcessPathToolhelp(DWORD processId, char* buffer, int size);

    // The window's application key; returns the process id, or 0 with the
    // buffer empty when no path was found.
    DWORD GetWindowModule(HWND window, char* buffer, int size);
    // Upper-cased class name and application key, "DEFAULT" when no path was
    // found. Returns 1.
    int GetModuleAndClass(HWND window, char* module, int moduleSize, char* className,
                          int classSize);

private:
    HMODULE psapi_;
    HMODULE kernel32_;
    int32_t osVersion_;
};
