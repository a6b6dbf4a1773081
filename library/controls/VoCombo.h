#pragma once
#include "library/containers/VoStrList.h"

#include <windows.h>
#include <stdint.h>

// A combo box in a dialog.
class VoCombo
{
public:
    VoCombo();

    // 1 when the dialog has the control; otherwise the object keeps a null control.
    int Attach(HWND dialog, int32_t id);
    LRESULT SetCurSel(int32_t index);
    LRESULT LimitText(int32_t chars);
    // Nonzero disables, 0 enables.
    void Disable(int flag);
    // Replaces the items with the list's strings and selects index.
    LRESULT Fill(const VoStrList* names, int32_t index);
    // Gives the first items the values (CB_SETITEMDATA), in item order.
    void SetItemValues(const int32_t* values, int32_t count);
    // Selects the first item whose value is value; -1 when there is none (nothing selected).
    // The list box finds texts without regard to case, which two names may differ by only.
    int32_t SelectValue(int32_t value);
    // The selected list item's text (not the edit text), cut to size on a character
    // boundary; 0 when no item is selected.
    int GetSelText(char* buffer, int size);
    // The edit text, cut to size on a character boundary.
    int GetEditText(char* buffer, int size);

    HWND GetControl() const { return m_control; }

private:
    HWND m_control;
    HWND m_dialog;
    int32_t m_id;
};
