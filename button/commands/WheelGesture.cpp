/*
 * Turns WHEELKEY keywords and arrow patterns from the settings text into the kind and pattern
 * numbers a WheelElement stores.
 */
#include "button/commands/WheelGesture.h"

#include "button/commands/CmdRecords.h"

#include <windows.h>

#include <cstring>

int32_t GetGestureKind(const char* keyword)
{
    static const struct
    {
        const char* keyword;
        int32_t kind;
    } kKinds[] = {{"CLICK", GK_CLICK},
                  {"DBLCLICK", GK_DBLCLICK},
                  {"LONGCLICK", GK_LONGCLICK},
                  {"RNDWHEEL", GK_RNDWHEEL},
                  {"ENABLE", GK_ENABLE}};
    if (!keyword) return GK_UNKNOWN;
    for (const auto& k : kKinds)
        if (strcmp(k.keyword, keyword) == 0) return k.kind;
    return GK_UNKNOWN;
}

int32_t ParsePattern(const char* text)
{
    if (!text || !*text) return -1;
    // Arrows are double-byte characters in the file's code page: compare
    // whole characters, not bytes.
    wchar_t wide[1024];
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 1024);
    // n counts the terminator. A result of 0 (a failed conversion, or more than 1023 characters
    // for the buffer) or 1 (an empty text) gives -1.
    if (n <= 1) return -1;
    int count = n - 1;
    uint32_t bits = 0;
    for (int i = 0; i < count; ++i) {
        wchar_t c = wide[i];
        bool down = c == 0x2193 || c == L'V';
        bool up = c == 0x2191 || c == L'A';
        if (!down && !up) return -1;
        if (down && i < 16) bits |= 1u << i;
    }
    // For an up arrow followed by a down arrow, count is 2 and bit 1 is set, giving (2 << 16) | 2
    // = 0x20002.
    return static_cast<int32_t>((static_cast<uint32_t>(count) << 16) | bits);
}
