/*
 * Reads and replaces the settings store's file as a whole. Reads take the file's full size and let
 * other readers in. Writes go to a temporary file beside the target, which is then moved over it.
 * GetDataSize counts every byte, unlike VoFile's, which drops 8.
 */
#include "library/files/VoRegFile.h"

#include <cstdlib>
#include <cstring>

int VoRegFile::GetDataSize(const char* path, DWORD* size)
{
    // No bytes are subtracted here, so a 7-byte file gives 7 and result 1.
    return QueryFileSize(path, size);
}

int VoRegFile::ReadShared(const char* path, void** data, DWORD* size, DWORD* error)
{
    *data = nullptr;
    *size = 0;
    *error = 0;
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return 0;
    }
    LARGE_INTEGER li;
    int ok = 0;
    // Files larger than 0x7FFFFFFF bytes are refused before anything is allocated.
    if (!GetFileSizeEx(h, &li)) {
        *error = GetLastError();
    } else if (li.QuadPart > 0x7FFFFFFF) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
    } else {
        DWORD bytes = static_cast<DWORD>(li.QuadPart);
        // At least one byte is allocated, so an empty file still yields a buffer the caller frees,
        // with size 0.
        void* buffer = malloc(bytes ? bytes : 1);
        // A short read reports ERROR_READ_FAULT; a failed ReadFile call reports the system's own
        // code.
        DWORD got = 0;
        if (!buffer) {
            *error = ERROR_NOT_ENOUGH_MEMORY;
        } else if (!ReadFile(h, buffer, bytes, &got, nullptr) || got != bytes) {
            *error = got != bytes ? ERROR_READ_FAULT : GetLastError();
            free(buffer);
        } else {
            *data = buffer;
            *size = bytes;
            ok = 1;
        }
    }
    CloseHandle(h);
    return ok;
}

int VoRegFile::WriteReplacing(const char* path, const void* buffer, DWORD count)
{
    VoPathname target;
    // A path with no file name, or one too long to split, is refused before anything is written.
    if (target.Set(nullptr, path) != 0 || !target.m_fname[0]) return 0;
    char folder[MAX_PATH];
    size_t d = strlen(target.m_drive), n = strlen(target.m_dir);
    memcpy(folder, target.m_drive, d);
    memcpy(folder + d, target.m_dir, n + 1);
    // A bare file name has no drive or directory, so the temporary file goes in the current
    // folder.
    if (!folder[0]) strcpy(folder, ".");
    // The temporary file sits beside the target so that the move is a rename
    // on one volume, never a copy that could be cut short.
    char temp[MAX_PATH];
    // GetTempFileNameA creates an empty, uniquely named file with the prefix "vop"; from here it
    // is either moved into place or deleted.
    if (!GetTempFileNameA(folder, "vop", 0, temp)) return 0;
    if (!WriteWholeFile(temp, buffer, count) ||
        !MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Every failure deletes the temporary file. MOVEFILE_WRITE_THROUGH makes the move return
        // only once it has been flushed.
        DeleteFileA(temp);
        return 0;
    }
    return 1;
}
