#pragma once

#include "library/files/VoFile.h"
#include "library/files/tests/FilesTestUtil.h"
#include "library/store/VoVFile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

const int32_t kVersion = 0x01091002;
const char kOwner[] = "Veltrane";
// Category element sizes of the scroll plug-in's records.
const int32_t kSizes[16] = {92, 140, 88, 76, 96};

inline VFileHeader ExpectedHeader(uint32_t version = kVersion)
{
    VFileHeader h;
    VoFile::MakeHeader(&h, version, 0, ".pro");
    return h;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> out;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    DWORD size = GetFileSize(h, nullptr), got = 0;
    out.resize(size);
    if (size) ReadFile(h, out.data(), size, &got, nullptr);
    CloseHandle(h);
    out.resize(got);
    return out;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

inline uint32_t SumOf(const std::vector<uint8_t>& bytes)
{
    return VoFile::SumWords(bytes.data(), bytes.size() / 4);
}

inline uint32_t U32At(const std::vector<uint8_t>& b, size_t offset)
{
    uint32_t v = 0;
    memcpy(&v, b.data() + offset, 4);
    return v;
}

inline void PutU32(std::vector<uint8_t>& b, size_t offset, uint32_t v)
{
    memcpy(b.data() + offset, &v, 4);
}

// The default entries and records that keep every used list non-empty, with
// the default APP and CLASS entries linked to the default set list.
inline void Populate(VoVFile& store)
{
    store.AddProInfo(kVersion);
    store.AddApp("default", kOwner, nullptr);
    store.AddClass("default", kOwner, nullptr);
    store.AddSetList("default", kOwner);
    for (int32_t n = 0; n < 5; ++n)
        store.AddAppSet("default", kSizes[n], kVersion, n, kOwner);
}

// Marks the data of a category record so that tests can tell records apart.
inline void MarkRecord(AppSetRecord* r, uint8_t mark, uint32_t size)
{
    memset(reinterpret_cast<uint8_t*>(r) + sizeof(AppSetRecord), mark, size - sizeof(AppSetRecord));
}
