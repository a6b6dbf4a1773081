#include "library/registry/VoMutex.h"

VoMutex::VoMutex() : handle_(nullptr) {}

VoMutex::~VoMutex()
{
    Release(handle_);
}

HANDLE VoMutex::Open(const char* name)
{
    if (!name) return nullptr;
    HANDLE handle = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (handle) {
        Release(handle_);
        handle_ = handle;
    }
    return handle;
}

void VoMutex::Release(HANDLE handle)
{
    if (!handle) return;
    ReleaseMutex(handle);
    CloseHandle(handle);
    if (handle == handle_) handle_ = nullptr;
}

int VoMutex::IsRunning(const char* name)
{
    if (!name) return 0;
    // SYNCHRONIZE is the least right that proves the name exists. A product
    // running elevated or as another user denies us more, and even that
    // denial means the mutex exists: reading it as "not running" would let
    // the caller erase the data of a running product.
    HANDLE handle = OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (handle) {
        CloseHandle(handle);
        return 1;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? 1 : 0;
}
