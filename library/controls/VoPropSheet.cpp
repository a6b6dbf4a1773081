/*
 * Fills the kept header from the constructor's instance and owner and the caller's page
 * descriptors, then runs PropertySheetA, which returns only when the modal sheet closes.
 */
#include "library/controls/VoPropSheet.h"

VoPropSheet::VoPropSheet(HINSTANCE instance, HWND owner)
    : m_instance(instance), m_owner(owner), m_header()
{}

INT_PTR VoPropSheet::Run(const PROPSHEETPAGEA_V2* pages, uint32_t count, const char* caption)
{
    ZeroMemory(&m_header, sizeof m_header);
    m_header.dwSize = sizeof m_header;
    m_header.dwFlags = PSH_PROPSHEETPAGE;
    m_header.hwndParent = m_owner;
    m_header.hInstance = m_instance;
    m_header.pszCaption = caption;
    m_header.nPages = count;
    m_header.nStartPage = 0;
    // The V2 descriptors serve directly as the page array, so count must equal their number.
    m_header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEA>(pages);
    return PropertySheetA(&m_header);
}
