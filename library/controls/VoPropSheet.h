#pragma once
#include <windows.h>
#include <prsht.h>
#include <stdint.h>

// Runs a modal property sheet on the calling thread.
class VoPropSheet
{
public:
    VoPropSheet(HINSTANCE instance, HWND owner);
    // PropertySheet's result.
    INT_PTR Run(const PROPSHEETPAGEA_V2* pages, uint32_t count, const char* caption);
    const PROPSHEETHEADERA& GetHeader() const { return m_header; }

private:
    HINSTANCE m_instance;
    HWND m_owner;
    PROPSHEETHEADERA m_header;
};
