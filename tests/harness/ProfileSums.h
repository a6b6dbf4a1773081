// The scroll plug-in's profile sum, as the plug-in keeps it in the registry
// and as the file on disk has it: a start that finds the two different
// takes the profile for damaged.
#pragma once
#include "library/files/VoFile.h"
#include "scroll/engine/CProfileRegistry.h"

#include <windows.h>

#include <string>
#include <vector>

namespace harness {

// The kept sum of this build's plug-in; 0 when there is none.
inline DWORD StoredProfileSum(const char* application = CProfileRegistry::kApplication)
{
    DWORD sum = 0, size = sizeof sum;
    const std::string key = std::string("Software\\Vorlanthe\\") + application;
    if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), CProfileRegistry::kDataSumValue,
                     RRF_RT_REG_DWORD, nullptr, &sum, &size) != ERROR_SUCCESS)
        return 0;
    return sum;
}

// The word sum of the file as it lies on disk; 0 when it cannot be read.
inline uint32_t ProfileFileSum(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return ok && read == bytes.size() ? VoFile::SumWords(bytes.data(), bytes.size() / 4) : 0;
}

} // namespace harness
