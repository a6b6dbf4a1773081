/*
 * Wraps a tab control: Setup replaces its tabs and selects one, and HandleNotify, fed the page's
 * notifications, keeps m_index in step with the user's choice and tells OnSelChange.
 */
#include "library/controls/VoTab.h"

#include <commctrl.h>

VoTab::VoTab() : m_tab(nullptr), m_index(0) {}

int VoTab::OnSelChange(void*, HWND, int32_t, int32_t)
{
    return 1;
}

int VoTab::Setup(HWND tab, int32_t count, const char* const* titles, LPARAM itemValue,
                 int32_t select)
{
    m_tab = tab;
    SendMessageA(tab, TCM_DELETEALLITEMS, 0, 0);
    for (int32_t i = 0; i < count; ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM | TCIF_STATE;
        item.pszText = const_cast<char*>(titles[i]);
        item.iImage = -1;
        // Every tab gets the same itemValue.
        item.lParam = itemValue;
        if (SendMessageA(tab, TCM_INSERTITEMA, WPARAM(i), LPARAM(&item)) == -1) return 0;
    }
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so m_index is set here directly.
    m_index = select;
    SendMessageA(tab, TCM_SETCURSEL, WPARAM(select), 0);
    return 1;
}

int VoTab::HandleNotify(HWND page, void* user, WPARAM, NMHDR* header)
{
    // Null headers and every notification other than a selection change return 0, untouched.
    if (!header || header->code != UINT(TCN_SELCHANGE)) return 0;
    m_index = int32_t(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0));
    OnSelChange(user, page, 0, m_index);
    return 1;
}
