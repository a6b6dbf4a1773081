/*
 * Creates a named mutex and treats a name that already exists as a second start of the host,
 * keeping the handle only for the first instance.
 */
#include "host/VoHostMutex.h"

HANDLE VoHostMutex::Create(const char* name, DWORD* error)
{
    HANDLE handle = CreateMutexA(nullptr, FALSE, name);
    if (error) *error = GetLastError();
    return handle;
}

int VoHostMutex::CreateSingle(const char* name, int showMessage)
{
    if (!name) return 1;
    DWORD error = 0;
    HANDLE handle = Create(name, &error);
    if (!handle) return 0;
    // The handle from a second start is released again, so only the first instance goes on holding
    // the mutex.
    if (error == ERROR_ALREADY_EXISTS) {
        if (showMessage)
            MessageBoxA(nullptr, "It was already started.", name,
                        MB_SYSTEMMODAL | MB_SETFOREGROUND);
        Release(handle);
        return 0;
    }
    handle_ = handle;
    return 1;
}
