/*
 * Builds and checks the 12-byte header, sums memory as little-endian 32-bit words, and reads or
 * writes whole files through VoPathname while summing them. The sums are only handed back to the
 * caller; nothing here compares them.
 */
#include "library/files/VoFile.h"

#include <cstring>

int VoFile::GetDataSize(const char* path, DWORD* size)
{
    DWORD whole = 0;
    // The size is checked before subtracting, so a 7-byte file cannot wrap to 4294967295; a
    // 1000-byte file gives 992.
    if (!QueryFileSize(path, &whole) || whole < 8) {
        *size = 0;
        return 0;
    }
    *size = whole - 8;
    return 1;
}

void VoFile::MakeHeader(VFileHeader* header, uint32_t version, uint32_t second, const char* tag)
{
    header->version = version;
    header->second = second;
    // Fewer than four characters leave zero bytes, never bytes past the text.
    size_t i = 0;
    for (; i < 4 && tag && tag[i]; ++i)
        header->tag[i] = tag[i];
    for (; i < 4; ++i)
        header->tag[i] = 0;
}

int VoFile::CheckHeader(const VFileHeader* read, const VFileHeader* expected)
{
    // Only the top halves are compared, so 0x01091002 and 0x0109FFFF both reduce to 0x0109 and
    // either version passes against the other.
    return (read->version >> 16) == (expected->version >> 16) && read->second == expected->second &&
                   memcmp(read->tag, expected->tag, 4) == 0
               ? 1
               : 0;
}

uint32_t VoFile::SumWords(const void* words, size_t count)
{
    const unsigned char* b = static_cast<const unsigned char*>(words);
    uint32_t sum = 0;
    // Bytes are assembled little-endian whatever the host order, and the sum wraps modulo 2^32:
    // two words of FF FF FF FF give 0xFFFFFFFE.
    for (size_t i = 0; i < count; ++i, b += 4)
        sum += uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return sum;
}

int VoFile::ReadSummed(const char* path, void* buffer, DWORD bytes, uint32_t* sum)
{
    int ok = ReadWholeFile(path, buffer, bytes);
    // Bytes after the last whole word are not summed, so 10 bytes sum only two words. A failed
    // read leaves the sum untouched.
    if (ok && sum) *sum = SumWords(buffer, bytes / 4);
    return ok;
}

int VoFile::WriteSummed(const char* path, const void* buffer, DWORD bytes, uint32_t* sum)
{
    // The sum is taken before writing, so it is set even when the write then fails.
    if (sum) *sum = SumWords(buffer, bytes / 4);
    return WriteWholeFile(path, buffer, bytes);
}
