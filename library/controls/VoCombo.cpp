/*
 * Wraps one combo box in a dialog. Attach finds it by id and must come first, since every other
 * call sends to the handle it stores. Fill loads names from a VoStrList. SetItemValues tags the
 * items by position, and SelectValue picks the first item whose tag matches. GetSelText reads the
 * chosen item's text and GetEditText the edit field's text.
 */
#include "library/controls/VoCombo.h"
#include "library/controls/VoText.h"

VoCombo::VoCombo() : m_control(nullptr), m_dialog(nullptr), m_id(0) {}

int VoCombo::Attach(HWND dialog, int32_t id)
{
    m_dialog = dialog;
    m_id = id;
    m_control = GetDlgItem(dialog, id);
    // A missing control gives 0 and leaves m_control null.
    return m_control ? 1 : 0;
}

LRESULT VoCombo::SetCurSel(int32_t index)
{
    return SendMessageA(m_control, CB_SETCURSEL, WPARAM(index), 0);
}

LRESULT VoCombo::LimitText(int32_t chars)
{
    return SendMessageA(m_control, CB_LIMITTEXT, WPARAM(chars), 0);
}

void VoCombo::Disable(int flag)
{
    // Any nonzero flag disables the control; 0 enables it.
    EnableWindow(m_control, flag == 0);
}

LRESULT VoCombo::Fill(const VoStrList* names, int32_t index)
{
    SendMessageA(m_control, CB_RESETCONTENT, 0, 0);
    // Strings are added from index 0 until GetAt returns null; a null list leaves the box empty.
    for (uint32_t i = 0; names; ++i) {
        const char* text = names->GetAt(i);
        if (!text) break;
        SendMessageA(m_control, CB_ADDSTRING, 0, LPARAM(text));
    }
    return SetCurSel(index);
}

void VoCombo::SetItemValues(const int32_t* values, int32_t count)
{
    const LRESULT items = SendMessageA(m_control, CB_GETCOUNT, 0, 0);
    // Values pair with items by position and stop at the shorter of count and the item count.
    for (int32_t i = 0; values && i < count && i < items; ++i)
        SendMessageA(m_control, CB_SETITEMDATA, WPARAM(i), LPARAM(values[i]));
}

int32_t VoCombo::SelectValue(int32_t value)
{
    const LRESULT items = SendMessageA(m_control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < items; ++i) {
        if (SendMessageA(m_control, CB_GETITEMDATA, WPARAM(i), 0) != LRESULT(value)) continue;
        SetCurSel(int32_t(i));
        return int32_t(i);
    }
    // When no item matches, the selection is cleared and -1 returned.
    SetCurSel(-1);
    return -1;
}

int VoCombo::GetSelText(char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    LRESULT sel = SendMessageA(m_control, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR) return 0;
    LRESULT len = SendMessageA(m_control, CB_GETLBTEXTLEN, WPARAM(sel), 0);
    // Longer texts are refused, so the text and its terminator fit the 4100-byte buffer.
    if (len == CB_ERR || len < 0 || len > 4096) return 0;
    char text[4100];
    if (SendMessageA(m_control, CB_GETLBTEXT, WPARAM(sel), LPARAM(text)) == CB_ERR) return 0;
    VoCopyText(buffer, size_t(size), text, sizeof text);
    // Returns 1 without checking VoCopyText's result.
    return 1;
}

int VoCombo::GetEditText(char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    char text[1024];
    // GetWindowTextA truncates to 1023 characters plus the terminator, so the local buffer always
    // ends in a terminator.
    GetWindowTextA(m_control, text, sizeof text);
    return int(VoCopyText(buffer, size_t(size), text, sizeof text));
}
