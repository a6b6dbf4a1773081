#include "host/PluginText.h"

#include "library/files/VoPathname.h"

#include <cctype>
#include <cstdio>
#include <cstring>

int JoinPluginPath(const char* folder, const char* fileName, char* out, size_t size)
{
    if (!out || size == 0) return 0;
    out[0] = 0;
    if (!folder || !fileName) return 0;
    const size_t a = std::strlen(folder);
    const size_t b = std::strlen(fileName);
    if (a + b + 1 > size) return 0;
    std::memcpy(out, folder, a);
    std::memcpy(out + a, fileName, b + 1);
    return 1;
}

int ComposePluginItemText(const char* path, char* out, size_t size)
{
    if (!out || size == 0) return 0;
    out[0] = 0;
    VoPathname parts;
    if (!path || parts.Set(nullptr, path) != 0 || !parts.m_fname[0]) return 0;
    // The byte may be a Shift-JIS lead byte above 0x7F: toupper takes it as
    // unsigned char and leaves it as it is.
    const char letter =
        static_cast<char>(std::toupper(static_cast<unsigned char>(parts.m_fname[0])));
    const int n = std::snprintf(out, size, "設定[ %s ] (&%c)", parts.m_fname, letter);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = 0;
        return 0;
    }
    return 1;
}
