// A named page-file mapping with one view, created by its owner and handed to
// an initialisation callback that learns whether the mapping already existed.
#pragma once

#include <windows.h>

#include <cstdint>

class VoFileMapping
{
public:
    // existed: the name was already in use; view: the mapped view. A result
    // of 0 makes Create close the mapping again.
    using InitCallback = int (*)(int existed, void* context, void* view);

    VoFileMapping(uint32_t sizeHigh, uint32_t sizeLow);
    ~VoFileMapping();
    VoFileMapping(const VoFileMapping&) = delete;
    VoFileMapping& operator=(const VoFileMapping&) = delete;

    // The view, or null when a mapping is already held, the size is 0, or
    // the mapping cannot be created or mapped.
    void* Create(const char* name, InitCallback callback, void* context);
    int Close();

    void* View() const { return m_view; }

private:
    HANDLE m_mapping = nullptr;
    uint32_t m_sizeHigh;
    uint32_t m_sizeLow;
    void* m_view = nullptr;
};
