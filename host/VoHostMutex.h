// The single-instance mutex of the host: the library's holder with creation
// and the test for a second start.
#pragma once

#include "library/registry/VoMutex.h"

#include <windows.h>

class VoHostMutex : public VoMutex
{
public:
    // CreateMutexA (not owned initially); the last error into `error`.
    static HANDLE Create(const char* name, DWORD* error);
    // 1 when this is the only instance (the handle is held until the holder
    // goes), also for no name; 0 when the mutex existed already, after the
    // "already started" box when `showMessage`, or could not be created.
    int CreateSingle(const char* name, int showMessage);
};
