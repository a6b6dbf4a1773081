#pragma once
// The first page of the settings sheet, "アプリ/クラス選択": the application and window-class
// entries of the store, each linked to a profile. The user picks here the entry whose records
// the five category pages edit, disables, renames, shortens and deletes entries, adds them by
// window search and changes their profiles. It owns the category pages and their working copy;
// Apply writes the copy into the store and tells the engine's thread B.
//
// Everything runs on the sheet's thread. Each store operation locks the store by itself; the
// page keeps copies, never pointers into the store.
#include "library/controls/CProppage.h"
#include "library/controls/VoListview.h"
#include "library/controls/VoTab.h"
#include "library/store/VoVFile.h"
#include "library/ui/VoMenu.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/SettingRecords.h"
#include "scroll/settings/CBmrngSet.h"
#include "scroll/settings/CHfreeSet.h"
#include "scroll/settings/COptionSet.h"
#include "scroll/settings/CRecordUsers.h"
#include "scroll/settings/CSwitchSet.h"
#include "scroll/settings/CWbSet.h"

#include <windows.h>
#include <stdint.h>

class CAppSet : public CProppage, public VoListview, public VoTab
{
public:
    // The dialogs library's window search and class-name shortening; tests put their own.
    typedef HWND(__cdecl* SearchDialogFn)(uint32_t notifyMessage, HWND owner);
    typedef int(__cdecl* ClassNameDialogFn)(HWND owner, POINT position, const char* title,
                                            uint32_t size, char* buffer);

    enum Tab
    {
        TAB_APP = 0,
        TAB_CLASS = 1
    };

    CAppSet(EntrySettings* working, CSetAccess* access, VoVFile* store, HINSTANCE instance,
            uint32_t threadId, uint32_t messageId);
    CAppSet(const CAppSet&) = delete;
    CAppSet& operator=(const CAppSet&) = delete;

    // CProppage
    int OnSetActive(HWND page, void* user) override;
    int OnApply(HWND page, void* user) override;
    int OnInitDialog(HWND page, void* user, WPARAM focus) override;
    int OnNotify(HWND page, void* user, WPARAM wParam, NMHDR* header) override;
    int OnCommand(HWND page, void* user, int32_t id, int32_t code) override;
    int OnPushButton(HWND page, void* user, int32_t id) override;
    // VoListview
    int32_t GetItemData(int32_t row) override;
    int OnRightClick(void* user, HWND page, int32_t item, int16_t x, int16_t y) override;
    int GetItemText(void* user, int32_t itemValue, int32_t subItem, char* text,
                    int32_t size) override;
    int OnItemSelected(void* user, int32_t item) override;
    int OnCheckChanged(void* user, int32_t item, int32_t checked) override;
    int OnLabelEdited(void* user, int32_t row) override;
    // VoTab
    int OnSelChange(void* user, HWND page, int32_t reserved, int32_t index) override;

    void FillTabs(HWND page);
    void FillList(HWND page);
    void SelectEntry(int32_t row, int refill);
    // The records of the entry at the current tab's row into the working copy; 1 with the
    // entry copied into `entry` (may be null), 0 when no entry stands there.
    int LoadEntryRecords(AppClassEntry* entry);
    int ChooseProfile(HWND page);
    int ComposeProfile(HWND page);
    int DeleteEntry(HWND page);
    void SearchWindow(HWND page);
    void ShortenClassName(HWND page);
    // Enables the context menu's items for the current selection.
    void EnableMenuItems();

    void SetDialogs(SearchDialogFn search, ClassNameDialogFn className);
    int32_t GetTab() const { return m_tab; }
    int32_t GetSelectedId() const { return m_tab == TAB_APP ? m_appId : m_classId; }
    int32_t GetTabRow() const { return m_tab == TAB_APP ? m_appRow : m_classRow; }
    HWND GetPage() const { return m_page; }
    VoMenu* GetMenu() { return &m_menu; }
    CProppage* GetCategoryPage(int32_t category);
    EntrySettings* GetWorkingCopy() { return static_cast<EntrySettings*>(m_userValue); }

private:
    int32_t ListType() const { return m_tab == TAB_APP ? LIST_APP : LIST_CLASS; }
    int32_t& TabRow() { return m_tab == TAB_APP ? m_appRow : m_classRow; }
    int32_t& SelectedId() { return m_tab == TAB_APP ? m_appId : m_classId; }
    // Copies of store elements, made under the store's lock; 0 when there is none.
    int EntryAt(int32_t row, AppClassEntry* entry);
    int EntryById(int32_t id, AppClassEntry* entry);
    // The profile's name, or an empty text when the entry names no profile.
    void ProfileName(int32_t setListId, char* name, int32_t size);
    int HasSelectedRow() const;
    void SetTitle(const AppClassEntry* entry);

    VoMenu m_menu;
    VoVFile* m_store;
    CSetAccess* m_access;
    CRecordUsers m_users;
    HINSTANCE m_instance;
    HWND m_page;
    int32_t m_appId;
    int32_t m_classId;
    int32_t m_appRow;
    int32_t m_classRow;
    uint32_t m_threadId;
    uint32_t m_messageId;
    int32_t m_tab;
    int32_t m_recordIds[16];
    CWbSet m_booster;
    CSwitchSet m_switch;
    CHfreeSet m_handsFree;
    COptionSet m_option;
    CBmrngSet m_boomerang;
    SearchDialogFn m_searchDialog;
    ClassNameDialogFn m_classNameDialog;
};
