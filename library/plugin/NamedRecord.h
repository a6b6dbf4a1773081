#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Copies at most `limit` bytes of text and a terminator, never splitting a
// double-byte character: names kept to a fixed length compare cut the same way.
inline void CopyNameCut(char* target, const char* text, size_t limit)
{
    size_t n = 0;
    while (text[n] && n < limit) {
        size_t step = text[n + 1] && IsDBCSLeadByte(static_cast<BYTE>(text[n])) ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    for (size_t i = 0; i < n; ++i)
        target[i] = text[i];
    target[n] = '\0';
}

// A named entry with up to 16 group ids (the button plug-in: an APP entry).
struct NamedRecord
{
    char name[256];  // upper-cased, at most 255 characters
    int32_t ids[16]; // in the order written; unused slots -1
    int32_t flags;   // bit 0: 1 for the APP list
};

// A registered group name and its id.
struct NameIdRecord
{
    char name[32]; // as written, at most 15 characters
    uint32_t id;
    int32_t flag; // 1 for the group-name list
};

static_assert(sizeof(NamedRecord) == 256 + 64 + 4, "NamedRecord layout");
static_assert(sizeof(NameIdRecord) == 40, "NameIdRecord layout");
