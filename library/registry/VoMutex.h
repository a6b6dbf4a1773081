#pragma once

#include <windows.h>

// Holder of a named mutex that tells whether the product runs.
class VoMutex
{
public:
    VoMutex();
    ~VoMutex();
    VoMutex(const VoMutex&) = delete;
    VoMutex& operator=(const VoMutex&) = delete;

    // Opens an existing mutex with full access and holds its handle; null when none.
    HANDLE Open(const char* name);
    // ReleaseMutex and CloseHandle; nothing for null.
    void Release(HANDLE handle);
    // 1 when a mutex of that name exists, also when its owner keeps us out of
    // it; 0 when there is none or the name is null. Ownership is not touched.
    int IsRunning(const char* name);

    HANDLE handle() const { return handle_; }

protected:
    HANDLE handle_;
};
