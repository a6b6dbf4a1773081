#pragma once
#include <windows.h>
#include <stdint.h>

// A report-view list with check boxes whose cells are all callback cells: the owner
// answers GetItemText for every cell it shows. A page passes the list's notifications to
// HandleNotify.
class VoListview
{
public:
    VoListview();
    virtual ~VoListview() = default;

    virtual int32_t GetItemData(int32_t row);
    virtual int OnRightClick(void* user, HWND page, int32_t item, int16_t x, int16_t y);
    // Writes the cell's text into text (size bytes).
    virtual int GetItemText(void* user, int32_t itemValue, int32_t subItem, char* text,
                            int32_t size);
    virtual int OnItemSelected(void* user, int32_t item);
    virtual int OnCheckChanged(void* user, int32_t item, int32_t checked);
    virtual int OnLabelEdited(void* user, int32_t row);

    int Setup(HWND list, int32_t columns, const int32_t* widths, const char* const* titles,
              int32_t rows);
    int Fill(int32_t rows);
    int InsertRow(int32_t row, int32_t itemValue);
    int HandleNotify(HWND page, void* user, WPARAM wParam, NMHDR* header);
    int SetCheck(int32_t row, int flag);
    int EditLabel(int32_t row);
    int GetEditedLabel(char* buffer32);
    int SelectRow(int32_t row);
    LRESULT UpdateRow(int32_t row);
    void SetNotify(int flag) { m_checkReports = flag; }
    HWND GetControl() const { return m_list; }
    int32_t GetRememberedRow() const { return m_rememberedRow; }

    // Longest label kept, in bytes.
    static constexpr int kLabelChars = 30;

protected:
    HWND m_list;
    HWND m_labelEditor;
    char m_label[32];
    int32_t m_editingRow;
    int32_t m_rememberedRow;
    char m_cellText[260];
    int32_t m_checkReports;

private:
    int InsertRows(int32_t rows);
};
