/*
 * Turns a GetVersionExA platform id and version numbers into one integer code for comparing
 * Windows versions; GetOsVersionCode fills the record and OsVersionCodeOf does the mapping.
 */
#include "library/finders/OsVersion.h"

int32_t OsVersionCodeOf(DWORD platformId, DWORD major, DWORD minor)
{
    switch (platformId) {
    case VER_PLATFORM_WIN32s:
        return 0x100;
    case VER_PLATFORM_WIN32_WINDOWS:
        return 0x200;
    case VER_PLATFORM_WIN32_NT:
        if (major < 5) return 0x400;
        if (major == 5) {
            if (minor == 0) return 0x800;
            if (minor == 1) return 0xA00;
            return 0xB00;
        }
        // Any NT major above 5 maps by minor alone, so 6.0 and 10.0 both give 0xC00.
        return minor == 0 ? 0xC00 : 0xD00;
    default:
        return 0;
    }
}

int32_t GetOsVersionCode(OSVERSIONINFOA* info)
{
    OSVERSIONINFOA local;
    OSVERSIONINFOA* record = info ? info : &local;
    // The record is zeroed and sized first because GetVersionExA needs dwOSVersionInfoSize set. A
    // failed call yields 0, the same code as an unknown platform.
    ZeroMemory(record, sizeof(*record));
    record->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(record)) return 0;
    return OsVersionCodeOf(record->dwPlatformId, record->dwMajorVersion, record->dwMinorVersion);
}
