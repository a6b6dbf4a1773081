#pragma once
// A modeless property sheet on the test's own thread, for tests that host real pages and
// drive them with messages and input.
#include "library/controls/CProppage.h"

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <vector>

namespace votest {

class TestSheet
{
public:
    TestSheet() = default;
    TestSheet(const TestSheet&) = delete;
    TestSheet& operator=(const TestSheet&) = delete;
    ~TestSheet() { Close(); }

    void Add(CProppage* page, HINSTANCE instance, int templateId)
    {
        PROPSHEETPAGEA_V2 d;
        page->Describe(&d, instance, templateId);
        descriptors_.push_back(d);
    }

    // Shows the sheet with the first page active; false when the sheet was not created.
    bool Open(const char* caption = "test")
    {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        PROPSHEETHEADERA header = {};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
        header.hInstance = GetModuleHandleA(nullptr);
        header.pszCaption = caption;
        header.nPages = UINT(descriptors_.size());
        header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEA>(descriptors_.data());
        sheet_ = reinterpret_cast<HWND>(PropertySheetA(&header));
        if (!sheet_ || !IsWindow(sheet_)) return false;
        SetForegroundWindow(sheet_);
        Pump();
        return true;
    }

    HWND Sheet() const { return sheet_; }
    HWND Page() const { return PropSheet_GetCurrentPageHwnd(sheet_); }
    HWND Item(int id) const { return GetDlgItem(Page(), id); }
    UINT Number(int id) const { return GetDlgItemInt(Page(), id, nullptr, FALSE); }
    bool Checked(int id) const { return IsDlgButtonChecked(Page(), id) == BST_CHECKED; }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    bool ApplyEnabled() const { return IsWindowEnabled(GetDlgItem(sheet_, 0x3021)) != FALSE; }
    void Select(int index)
    {
        PropSheet_SetCurSel(sheet_, nullptr, index);
        Pump();
    }

    // Serves the thread's queue the way a modeless sheet's owner does.
    void Pump()
    {
        MSG msg;
        for (int round = 0; round < 3; ++round) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (sheet_ && IsWindow(sheet_) && PropSheet_IsDialogMessage(sheet_, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(1);
        }
    }

    // Types text into an edit as WM_CHAR messages, as the keyboard would.
    void Type(int id, const char* text)
    {
        HWND control = Item(id);
        SetFocus(control);
        SendMessageA(control, EM_SETSEL, 0, -1); // typing replaces what the field shows
        for (const char* c = text; *c; ++c)
            SendMessageA(control, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 0);
        Pump();
    }
    // Types into an edit and moves the focus on to another control.
    void Enter(int id, const char* text, int next)
    {
        Type(id, text);
        Focus(next);
    }
    void Focus(int id)
    {
        SetFocus(Item(id));
        Pump();
    }
    // A mouse click on a button (the focus moves to it, as with the mouse).
    void Click(int id)
    {
        SendMessageA(Item(id), BM_CLICK, 0, 0);
        Pump();
    }
    // The notification a control sends its page, without moving the focus.
    void Command(int id, int code)
    {
        SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(id, code), LPARAM(Item(id)));
        Pump();
    }
    // A scroll message from a trackbar or up-down at its current position.
    void Scroll(int id, bool horizontal)
    {
        SendMessageA(Page(), horizontal ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                     LPARAM(Item(id)));
        Pump();
    }
    // The sheet's OK; true when the sheet is done (a modeless sheet then has no page).
    bool PressOk()
    {
        PropSheet_PressButton(sheet_, PSBTN_OK);
        Pump();
        return Page() == nullptr;
    }
    void Close()
    {
        if (sheet_ && IsWindow(sheet_)) DestroyWindow(sheet_);
        sheet_ = nullptr;
        Pump();
    }

private:
    std::vector<PROPSHEETPAGEA_V2> descriptors_;
    HWND sheet_ = nullptr;
};

} // namespace votest
