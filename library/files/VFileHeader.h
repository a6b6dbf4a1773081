#pragma once

#include <cstdint>

// The first 12 bytes of a profile file.
struct VFileHeader
{
    uint32_t version;
    uint32_t second;
    char tag[4]; // four characters, no terminator
};
static_assert(sizeof(VFileHeader) == 12, "file header layout");
