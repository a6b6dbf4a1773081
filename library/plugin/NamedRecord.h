#pragma once

#include <cstdint>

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
