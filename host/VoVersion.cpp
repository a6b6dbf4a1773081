/*
 * Reads the version resource of the module path given at construction and takes the FileVersion
 * string from the block of its first translation. It then packs the string's four comma-separated
 * numbers into one byte each and formats them as a short text of prefix, major and minor digits, a
 * letter and an optional two-byte sign. Load owns the resource buffer, and the translation pointer
 * it hands out points into that buffer.
 */
#include "host/VoVersion.h"

#include "library/text/VoTextLexer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kWorkSize = 260;

// Copies at most size - 1 characters and always terminates.
void CopyBounded(char* dst, size_t size, const char* src)
{
    // With size 0 not even the terminator can be written.
    if (size == 0) return;
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

VoVersion::VoVersion(const char* modulePath)
{
    CopyBounded(m_modulePath, sizeof m_modulePath, modulePath ? modulePath : "");
}

const void* VoVersion::Load(const char* filePath, const DWORD** translation)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(filePath, &handle);
    if (size == 0) return nullptr;
    // The old data is dropped before the new allocation, so after any failure both the buffer and
    // the translation are null.
    m_data.reset();
    m_translation = nullptr;
    m_data.reset(new (std::nothrow) char[size]);
    if (!m_data) return nullptr;
    void* value = nullptr;
    UINT length = 0;
    // Fewer bytes than one DWORD cannot hold a language and code page pair, so such data counts as
    // missing.
    if (!GetFileVersionInfoA(filePath, 0, size, m_data.get()) ||
        !VerQueryValueA(m_data.get(), "\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(DWORD)) {
        m_data.reset();
        return nullptr;
    }
    m_translation = static_cast<const DWORD*>(value);
    if (translation) *translation = m_translation;
    return m_data.get();
}

int VoVersion::QueryString(const void* data, DWORD translation, const char* name, char* buffer,
                           size_t size)
{
    if (size > 0) buffer[0] = '\0';
    if (!data || !name) return 0;
    char path[128];
    // Value names of a version block are short; a longer one cannot exist.
    if (snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s",
                 static_cast<unsigned>(LOWORD(translation)),
                 static_cast<unsigned>(HIWORD(translation)), name) >= static_cast<int>(sizeof path))
        return 0;
    void* value = nullptr;
    UINT length = 0;
    // VerQueryValueA wants a writable block pointer but does not change the data.
    if (!VerQueryValueA(const_cast<void*>(data), path, &value, &length) || !value) return 0;
    // The value's length counts its terminator; copy no further than either.
    size_t n = length > 0 ? strnlen(static_cast<const char*>(value), length) : 0;
    // With size 0 the value is still reported as found, though nothing is written.
    if (size == 0) return 1;
    if (n > size - 1) n = size - 1;
    memcpy(buffer, value, n);
    buffer[n] = '\0';
    return 1;
}

char* VoVersion::ReadFileVersion(char* buffer, size_t size)
{
    const DWORD* translation = nullptr;
    // QueryString empties the buffer before it looks, so a module with version data but no
    // FileVersion yields an empty string.
    if (const void* data = Load(m_modulePath, &translation))
        QueryString(data, *translation, "FileVersion", buffer, size);
    return buffer;
}

uint32_t VoVersion::PackVersion(const char* text)
{
    if (!text) return 0;
    wchar_t wide[kWorkSize];
    const wchar_t* position = VoTextLexer::ToWide(text, wide, kWorkSize);
    uint32_t packed = 0;
    // Fields after the fourth are ignored and missing ones stay 0; the loop also stops once the
    // lexer returns no position.
    for (int i = 0; i < 4 && position; ++i) {
        wchar_t token[512];
        uint32_t ending = 0;
        position = VoTextLexer::ScanUntil(position, L",", token, &ending);
        if (!position) break;
        char number[64];
        VoTextLexer::ToNarrow(token, number, sizeof number);
        // A number above 255 spills into the next higher byte, as the packing
        // is a plain OR of shifted values.
        packed |= static_cast<uint32_t>(atoi(number)) << ((3 - i) * 8);
    }
    // "1, 2, 300, 4" gives 0x01032C04: the 300 in the third byte carries into the second, which
    // then reads 3.
    return packed;
}

uint32_t VoVersion::GetPacked()
{
    // The empty start gives PackVersion no fields, so a module without version data packs to 0.
    char work[kWorkSize] = "";
    return PackVersion(ReadFileVersion(work, sizeof work));
}

char* VoVersion::FormatVersion(uint32_t packed, char* buffer, size_t size, uint32_t flags)
{
    // 0x02000A00 with the long prefix and the dot gives "Version 2.0j": letter 10 is j, and a
    // build of 0 adds no sign.
    unsigned major = (packed >> 24) & 0xFF;
    unsigned minor = (packed >> 16) & 0xFF;
    unsigned letter = (packed >> 8) & 0xFF;
    unsigned build = packed & 0xFF;

    // The longest text is 15 characters plus the terminator, so 32 bytes always suffice.
    char text[32];
    size_t n = 0;
    const char* prefix = (flags & VERSION_TEXT_LONG_PREFIX) ? "Version " : "V";
    n += strlen(strcpy(text, prefix));
    // Single digits only: a major or minor of 10 or more shows as '?'.
    text[n++] = major < 10 ? static_cast<char>('0' + major) : '?';
    if (flags & VERSION_TEXT_DOT) text[n++] = '.';
    text[n++] = minor < 10 ? static_cast<char>('0' + minor) : '?';
    // 0 shows as the digit 0, and 1 to 26 as a to z.
    text[n++] = letter == 0 ? '0' : letter <= 26 ? static_cast<char>('a' + letter - 1) : '?';
    if (build & 0x0F) {
        // The beta sign in the system code page 932.
        text[n++] = static_cast<char>(0x83);
        text[n++] = static_cast<char>(0xC0);
    }
    if (flags & VERSION_TEXT_COLON) text[n++] = ':';
    text[n] = '\0';
    CopyBounded(buffer, size, text);
    return buffer;
}

char* VoVersion::GetVersionText(char* buffer, size_t size, uint32_t flags)
{
    std::unique_ptr<char[]> work(new (std::nothrow) char[kWorkSize]);
    if (!work) {
        if (size > 0) buffer[0] = '\0';
        return nullptr;
    }
    // With no version data the work buffer stays empty and everything packs to 0, so the text
    // reads "V000" with no flags.
    work[0] = '\0';
    uint32_t packed = PackVersion(ReadFileVersion(work.get(), kWorkSize));
    return FormatVersion(packed, buffer, size, flags);
}
