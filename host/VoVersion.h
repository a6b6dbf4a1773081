// Reads a module's version resource and turns its FileVersion into the short
// version text of the about box ("Version 2.0j").
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// Flags of VoVersion::FormatVersion.
enum VersionTextFlag : uint32_t
{
    VERSION_TEXT_LONG_PREFIX = 0x1, // "Version " instead of "V"
    VERSION_TEXT_DOT = 0x2,         // "." after the major digit
    VERSION_TEXT_COLON = 0x4,       // ":" at the end
};

class VoVersion
{
public:
    explicit VoVersion(const char* modulePath);
    ~VoVersion() = default;
    VoVersion(const VoVersion&) = delete;
    VoVersion& operator=(const VoVersion&) = delete;

    // Reads the version data of a file; the result stays owned by this object
    // until the next load. *translation points at the first language and code
    // page pair. Null when the file has no version data or no translation.
    const void* Load(const char* filePath, const DWORD** translation);

    // Copies the string value `name` of the block of one translation into the
    // buffer, truncated to its size. 1 when found, else 0 with an empty buffer.
    static int QueryString(const void* data, DWORD translation, const char* name, char* buffer,
                           size_t size);

    // The module's FileVersion string; the buffer is left untouched when the
    // module has no version data.
    char* ReadFileVersion(char* buffer, size_t size);

    // "2, 0, 10, 0" -> 0x02000A00: four numbers, the first in the highest byte.
    static uint32_t PackVersion(const char* text);
    uint32_t GetPacked();

    static char* FormatVersion(uint32_t packed, char* buffer, size_t size, uint32_t flags);

    // The formatted text of the module's FileVersion; null (and an empty
    // buffer) when no work buffer could be had.
    char* GetVersionText(char* buffer, size_t size, uint32_t flags);

private:
    char m_modulePath[MAX_PATH];
    std::unique_ptr<char[]> m_data;
    const DWORD* m_translation = nullptr;
};
