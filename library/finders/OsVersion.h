#pragma once

#include <windows.h>
#include <cstdint>

// The running Windows as a code whose high byte callers compare:
// below 0x400 the process list comes from Toolhelp, from 0x400 on from PSAPI,
// and layered popups need 0x800 or more.
int32_t OsVersionCodeOf(DWORD platformId, DWORD major, DWORD minor);

// Fills the caller's record (or a local one when null) with GetVersionExA and
// returns the code of the version it reports.
int32_t GetOsVersionCode(OSVERSIONINFOA* info);
