#pragma once
#include "library/windows/VoWndBase.h"

#include <windows.h>
#include <prsht.h>
#include <stdint.h>

// Base of every property page: turns the page's dialog messages into virtual operations.
// A number typed into an edit reaches OnEditCommit once, when the edit loses the focus after
// a change, or when the page is left (OK, Enter, another page) while that edit still has it.
class CProppage : public VoWndBase
{
public:
    CProppage(void* user, int32_t pageMessage);
    ~CProppage() override;

    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual int OnSetActive(HWND page, void* user);
    virtual int OnApply(HWND page, void* user);
    virtual int OnInitDialog(HWND page, void* user, WPARAM focus);
    // Nonzero: handled, the page's own processing stops.
    virtual int OnNotify(HWND page, void* user, WPARAM wParam, NMHDR* header);
    virtual int OnPageMessage(HWND page, void* user, uint32_t code, uint32_t low, LPARAM lParam);
    virtual int OnCommand(HWND page, void* user, int32_t id, int32_t code);
    virtual int OnPushButton(HWND page, void* user, int32_t id);
    virtual int OnRadioButton(HWND page, void* user, int32_t id, int32_t state);
    virtual int OnCheckBox(HWND page, void* user, int32_t id, int32_t state);
    virtual int OnVScroll(HWND page, void* user, HWND control, int32_t id, int32_t position);
    virtual int OnHScroll(HWND page, void* user, HWND control, int32_t id, int32_t position);
    virtual int OnEditCommit(HWND page, void* user, HWND control, int32_t id, uint32_t value);
    virtual int Reserved();

    // The dialog procedure of each page's descriptor; its lParam holds the page object.
    static INT_PTR CALLBACK InitialDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Fills a page descriptor for this object with a dialog template of the module.
    void Describe(PROPSHEETPAGEA_V2* page, HINSTANCE instance, int32_t templateId);

    HWND GetSheet() const { return m_sheet; }
    void SetChanged(HWND page);
    void SetUnchanged(HWND page);
    int32_t IsChanged() const { return m_changed; }
    void* GetUser() const { return m_userValue; }

protected:
    HWND m_sheet;
    int32_t m_pageMessage;
    void* m_userValue;
    char m_className[260];
    int32_t m_checkState;
    int32_t m_scrollPos;
    uint32_t m_editValue;
    int32_t m_editValid;
    int32_t m_changed;

private:
    void OnCommandMessage(HWND page, WPARAM wParam, LPARAM lParam);
    void OnScrollMessage(HWND page, UINT msg, LPARAM lParam);
    void CommitFocusedEdit(HWND page);
};
