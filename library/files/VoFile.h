#pragma once

#include "library/files/VFileHeader.h"
#include "library/files/VoPathname.h"

#include <cstdint>

// A whole file guarded by a 12-byte header and a 32-bit word sum.
class VoFile : public VoPathname
{
public:
    VoFile() = default;
    virtual ~VoFile() = default;

    // The size of the data behind the 8 bytes that precede it. A file too
    // small to hold those 8 bytes has no data: 0 and size 0.
    virtual int GetDataSize(const char* path, DWORD* size);

    static void MakeHeader(VFileHeader* header, uint32_t version, uint32_t second, const char* tag);
    // Only the high 16 bits of the version must match: the low half counts
    // compatible revisions.
    static int CheckHeader(const VFileHeader* read, const VFileHeader* expected);
    static uint32_t SumWords(const void* words, size_t count);
    static int ReadSummed(const char* path, void* buffer, DWORD bytes, uint32_t* sum);
    static int WriteSummed(const char* path, const void* buffer, DWORD bytes, uint32_t* sum);
};
