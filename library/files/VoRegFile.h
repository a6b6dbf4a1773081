#pragma once

#include "library/files/VoFile.h"

// The settings store's file: its data size is the whole file. Reads let
// other readers in, and saves replace the file only once the new bytes are
// safely on disk.
class VoRegFile : public VoFile
{
public:
    int GetDataSize(const char* path, DWORD* size) override;

    // Reads the whole file into a malloc'd buffer that the caller frees.
    // 1 on success; else 0 with the system's error code (ERROR_FILE_NOT_FOUND
    // or ERROR_PATH_NOT_FOUND when there is no file, ERROR_NOT_ENOUGH_MEMORY
    // when the buffer could not be had).
    static int ReadShared(const char* path, void** data, DWORD* size, DWORD* error);
    // Writes the bytes to a temporary file in the target's folder, then
    // moves it over the target. A failure leaves the target as it was.
    static int WriteReplacing(const char* path, const void* buffer, DWORD count);
};
