#pragma once
#include <windows.h>
#include <stdint.h>

// A tab control; a page that owns one passes its notifications to HandleNotify.
class VoTab
{
public:
    VoTab();
    virtual ~VoTab() = default;
    virtual int OnSelChange(void* user, HWND page, int32_t reserved, int32_t index);

    int Setup(HWND tab, int32_t count, const char* const* titles, LPARAM itemValue, int32_t select);
    int HandleNotify(HWND page, void* user, WPARAM wParam, NMHDR* header);
    int32_t GetIndex() const { return m_index; }

protected:
    HWND m_tab;
    int32_t m_index;
};
