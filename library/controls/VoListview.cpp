/*
 * Wraps a report-view list whose cells are all callback texts: each row is inserted with
 * LPSTR_TEXTCALLBACKA and a value from GetItemData, and every time the list draws a cell,
 * HandleNotify asks GetItemText for it with that value. Setup builds the columns and then the
 * rows, and Fill rebuilds only the rows. Both go through InsertRows, which turns check reporting
 * off until SetNotify turns it back on, and which reselects the remembered row. Label edits are
 * tracked from begin to end in m_labelEditor and m_label, and HandleNotify keeps m_rememberedRow
 * up to date.
 */
#include "library/controls/VoListview.h"
#include "library/controls/VoText.h"

#include <commctrl.h>

VoListview::VoListview()
    : m_list(nullptr), m_labelEditor(nullptr), m_label(), m_editingRow(0), m_rememberedRow(0),
      m_cellText(), m_checkReports(0)
{}

// The value stored in a row's lParam and later passed to GetItemText; by default it is the row's
// own index.
int32_t VoListview::GetItemData(int32_t row)
{
    return row;
}
int VoListview::OnRightClick(void*, HWND, int32_t, int16_t, int16_t)
{
    return 1;
}
int VoListview::GetItemText(void*, int32_t, int32_t, char*, int32_t)
{
    return 1;
}
int VoListview::OnItemSelected(void*, int32_t)
{
    return -1;
}
int VoListview::OnCheckChanged(void*, int32_t, int32_t)
{
    return -1;
}
int VoListview::OnLabelEdited(void*, int32_t)
{
    return -1;
}

int VoListview::Setup(HWND list, int32_t columns, const int32_t* widths, const char* const* titles,
                      int32_t rows)
{
    m_list = list;
    // Deleting column 0 until the message returns FALSE removes every column, so Setup can run
    // again on the same list.
    while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    // LVM_EDITLABELA opens an editor only when the list has LVS_EDITLABELS.
    SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) | LVS_EDITLABELS);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                     LVS_EX_ONECLICKACTIVATE | LVS_EX_INFOTIP | LVS_EX_UNDERLINEHOT);
    for (int32_t i = 0; i < columns; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = widths[i];
        column.pszText = const_cast<char*>(titles[i]);
        column.iSubItem = i;
        // A failed insertion stops Setup with 0 and no rows; the columns inserted before it stay.
        if (SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(i), LPARAM(&column)) == -1) return 0;
    }
    return InsertRows(rows);
}

int VoListview::Fill(int32_t rows)
{
    return InsertRows(rows);
}

int VoListview::InsertRows(int32_t rows)
{
    // Inserting rows into a check-box list changes their state images, so reporting is off while
    // the rows are rebuilt, and the owner turns it on again with SetNotify.
    m_checkReports = 0;
    SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0);
    for (int32_t j = 0; j < rows; ++j)
        if (!InsertRow(j, GetItemData(j))) return 0;
    LVITEMA item = {};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // A remembered row beyond the new row count falls back to row 0; for example, remembered row 5
    // with 3 rows selects row 0.
    int32_t row = m_rememberedRow < rows ? m_rememberedRow : 0;
    SendMessageA(m_list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
    return 1;
}

int VoListview::InsertRow(int32_t row, int32_t itemValue)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = row;
    // The list keeps no text for the row; it sends LVN_GETDISPINFOA whenever it needs one, and
    // lParam comes back as the value given to GetItemText.
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.lParam = itemValue;
    return SendMessageA(m_list, LVM_INSERTITEMA, 0, LPARAM(&item)) == -1 ? 0 : 1;
}

int VoListview::HandleNotify(HWND page, void* user, WPARAM, NMHDR* header)
{
    if (!header) return 1;
    switch (header->code) {
    case LVN_GETDISPINFOA: {
        NMLVDISPINFOA* info = reinterpret_cast<NMLVDISPINFOA*>(header);
        // The text is cleared first so that an override which writes nothing shows an empty cell,
        // and the last byte is forced to a terminator so an override that fills the whole buffer
        // still ends it.
        m_cellText[0] = '\0';
        GetItemText(user, int32_t(info->item.lParam), info->item.iSubItem, m_cellText,
                    sizeof m_cellText);
        m_cellText[sizeof m_cellText - 1] = '\0';
        // The list reads the pointer after this returns, which is why the text lives in a member
        // and not on the stack; each request overwrites it.
        info->item.pszText = m_cellText;
        break;
    }
    case NM_RCLICK: {
        NMITEMACTIVATE* click = reinterpret_cast<NMITEMACTIVATE*>(header);
        // GetMessagePos gives the screen position of the message behind the click, and the int16_t
        // casts keep coordinates left of or above the primary monitor negative.
        DWORD pos = GetMessagePos();
        OnRightClick(user, page, click->iItem, int16_t(LOWORD(pos)), int16_t(HIWORD(pos)));
        break;
    }
    case NM_DBLCLK: {
        NMITEMACTIVATE* click = reinterpret_cast<NMITEMACTIVATE*>(header);
        m_editingRow = click->iItem;
        // A double click outside any row gives iItem -1, and LVM_EDITLABELA with -1 opens no
        // editor.
        SendMessageA(m_list, LVM_EDITLABELA, WPARAM(m_editingRow), 0);
        break;
    }
    case LVN_BEGINLABELEDITA: {
        // With label editing on, the list opens the editor itself on a slow second click on
        // the selected row: the row comes from the list, not from whoever asked last.
        m_editingRow = reinterpret_cast<NMLVDISPINFOA*>(header)->item.iItem;
        // The editor handle is kept because the end notification reads the final text from this
        // window.
        m_labelEditor = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETEDITCONTROL, 0, 0));
        char text[kLabelChars + 1] = "";
        GetWindowTextA(m_labelEditor, text, sizeof text);
        VoCopyText(m_label, kLabelChars + 1, text, sizeof text);
        break;
    }
    case LVN_ENDLABELEDITA: {
        // A cancelled edit (Escape) comes without text: the row keeps its name.
        NMLVDISPINFOA* info = reinterpret_cast<NMLVDISPINFOA*>(header);
        if (!info->item.pszText) break;
        m_editingRow = info->item.iItem;
        char text[kLabelChars + 1] = "";
        GetWindowTextA(m_labelEditor, text, sizeof text);
        // VoCutText returns 0 for an empty text, so an emptied editor leaves the row unchanged and
        // calls no OnLabelEdited; 40 typed bytes become 30.
        if (!VoCutText(text, kLabelChars)) break;
        VoCopyText(m_label, sizeof m_label, text, sizeof text);
        SetWindowTextA(m_labelEditor, m_label);
        // The override runs before the cell changes and can fetch the cut name with
        // GetEditedLabel.
        OnLabelEdited(user, m_editingRow);
        LVITEMA item = {};
        item.iSubItem = 0;
        item.pszText = m_label;
        // Column 0 of this row then holds a fixed text and no longer asks GetItemText.
        SendMessageA(m_list, LVM_SETITEMTEXTA, WPARAM(m_editingRow), LPARAM(&item));
        break;
    }
    case LVN_ITEMCHANGED: {
        NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
        // The XOR keeps only state-image bits that actually changed, so selection or focus changes
        // never count as checks.
        if (m_checkReports && ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK)) {
            // The state image index sits in bits 12 to 15: 2 means checked and 1 unchecked. For
            // example, uNewState 0x2000 gives 2, and index 0 reports nothing.
            UINT image = (change->uNewState & LVIS_STATEIMAGEMASK) >> 12;
            if (image == 2)
                OnCheckChanged(user, change->iItem, 1);
            else if (image == 1)
                OnCheckChanged(user, change->iItem, 0);
        }
        // This holds for any state change on a row that stays selected, a check toggle included,
        // so OnItemSelected can be called more than once for the same row.
        if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED)) {
            m_rememberedRow = change->iItem;
            OnItemSelected(user, change->iItem);
        }
        break;
    }
    case LVN_ITEMACTIVATE: {
        NMITEMACTIVATE* act = reinterpret_cast<NMITEMACTIVATE*>(header);
        if ((act->uChanged & LVIF_STATE) && (act->uNewState & LVIS_SELECTED)) {
            m_rememberedRow = act->iItem;
            OnItemSelected(user, act->iItem);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

int VoListview::SetCheck(int32_t row, int flag)
{
    LVITEMA item = {};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // The images match the ones HandleNotify decodes. The return value is flag as given, not
    // whether the message succeeded.
    item.state = INDEXTOSTATEIMAGEMASK(flag ? 2 : 1);
    SendMessageA(m_list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
    return flag;
}

int VoListview::EditLabel(int32_t row)
{
    // LVN_BEGINLABELEDITA sets m_editingRow again from the list itself.
    m_editingRow = row;
    SendMessageA(m_list, LVM_EDITLABELA, WPARAM(row), 0);
    return 1;
}

int VoListview::GetEditedLabel(char* buffer32)
{
    // m_label holds at most 30 bytes, which fit the caller's 32-byte buffer with the terminator.
    VoCopyText(buffer32, 32, m_label, sizeof m_label);
    return 1;
}

int VoListview::SelectRow(int32_t row)
{
    LVITEMA item = {};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(m_list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
    // FALSE makes the list scroll until the whole row is visible, not just part of it.
    SendMessageA(m_list, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    return 1;
}

LRESULT VoListview::UpdateRow(int32_t row)
{
    // Redrawing the row makes the list ask GetItemText again for its callback cells, so changed
    // data shows up.
    return SendMessageA(m_list, LVM_UPDATE, WPARAM(row), 0);
}
