#include "host/VoFileMapping.h"

VoFileMapping::VoFileMapping(uint32_t sizeHigh, uint32_t sizeLow)
    : m_sizeHigh(sizeHigh), m_sizeLow(sizeLow)
{}

VoFileMapping::~VoFileMapping()
{
    Close();
}

void* VoFileMapping::Create(const char* name, InitCallback callback, void* context)
{
    if (m_mapping || (m_sizeHigh == 0 && m_sizeLow == 0)) return nullptr;
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, m_sizeHigh,
                                        m_sizeLow, name);
    if (!mapping) return nullptr;
    // Read at once: any later call may overwrite the last error.
    const int existed = GetLastError() == ERROR_ALREADY_EXISTS;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        // The callback writes through the view, so it never runs without one.
        CloseHandle(mapping);
        return nullptr;
    }
    m_mapping = mapping;
    m_view = view;
    if (callback && !callback(existed, context, view)) Close();
    return m_view;
}

int VoFileMapping::Close()
{
    if (m_view) UnmapViewOfFile(m_view);
    if (m_mapping) CloseHandle(m_mapping);
    m_view = nullptr;
    m_mapping = nullptr;
    return 1;
}
