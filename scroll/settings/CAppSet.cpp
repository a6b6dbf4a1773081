/*
 * Drives the entry page of the settings sheet. FillList rebuilds the list view for the tab in
 * m_tab. A chosen row, whether picked, found by a window search or renamed while current, goes
 * through SelectEntry. SelectEntry copies the entry's profile into the shared working copy and
 * retitles the sheet, so the five category pages built here over parts of that copy show its
 * records when they are next activated. The row and the selected id are kept separately per tab
 * through TabRow and SelectedId. OnApply writes the working copy back to the selected entry's
 * profile and posts one message per category.
 */
#include "scroll/settings/CAppSet.h"

#include "dialogs/parley.h"
#include "library/files/VoPathname.h"
#include "library/ui/VoMsgBox.h"
#include "scroll/engine/EngineCodes.h"
#include "scroll/resources/GlidexPages.h"
#include "scroll/settings/VoOriginSetDialog.h"
#include "scroll/settings/VoProfileDialog.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

namespace {

const char kProduct[] = "Veltrane";
const char* const kTabTitles[2] = {"Appl.", "Class"};
const char* const kColumnTitles[4] = {"Caption", "ID.", "Link", "File/Class name"};
// Widths in column order, matching kColumnTitles; both arrays go to VoListview::Setup with a count
// of 4.
const int32_t kColumnWidths[4] = {150, 30, 120, 500};

// Copies at most size - 1 characters and always terminates. A size of zero or less writes nothing,
// and a null source gives an empty text.
void CopyText(char* to, int32_t size, const char* from)
{
    if (size <= 0) return;
    lstrcpynA(to, from ? from : "", size);
}

// A fixed-size name of a record read from a file need not end inside its field.
template <size_t N>
void CopyField(char* to, int32_t size, const char (&field)[N])
{
    // One byte more than the field, so a name filling all N bytes still gets its terminator before
    // CopyText cuts it to size; for example, a full field copied with size 8 keeps its first 7
    // characters.
    char text[N + 1];
    memcpy(text, field, N);
    text[N] = '\0';
    CopyText(to, size, text);
}

} // namespace

// Starts on the class tab with no entry selected. Each category page gets its own part of the
// working copy and the one CRecordUsers built over the store. The dialog pointers start at the
// dialogs library's functions until SetDialogs replaces them.
CAppSet::CAppSet(EntrySettings* working, CSetAccess* access, VoVFile* store, HINSTANCE instance,
                 uint32_t threadId, uint32_t messageId)
    : CProppage(working, int32_t(messageId)), VoListview(), VoTab(),
      m_menu(instance, IDM_APP_CLASS, 0), m_store(store), m_access(access), m_users(store),
      m_instance(instance), m_page(nullptr), m_appId(0), m_classId(0), m_appRow(0), m_classRow(0),
      m_threadId(threadId), m_messageId(messageId), m_tab(TAB_CLASS), m_recordIds(),
      m_booster(&working->wheelBooster, int32_t(messageId), instance, store, &m_users, threadId,
                messageId),
      m_switch(&working->switches, int32_t(messageId), instance, store, &m_users, threadId,
               messageId),
      m_handsFree(&working->handsFree, int32_t(messageId), instance, store, &m_users, threadId,
                  messageId),
      m_option(&working->option, int32_t(messageId), instance, store, &m_users, threadId,
               messageId),
      m_boomerang(&working->boomerang, int32_t(messageId), instance, store, &m_users, threadId,
                  messageId),
      m_searchDialog(&OpenSearchDialog), m_classNameDialog(&OpenCnameChgDialog)
{}

void CAppSet::SetDialogs(SearchDialogFn search, ClassNameDialogFn className)
{
    // A null argument restores the library dialog rather than leaving the pointer empty.
    m_searchDialog = search ? search : &OpenSearchDialog;
    m_classNameDialog = className ? className : &OpenCnameChgDialog;
}

CProppage* CAppSet::GetCategoryPage(int32_t category)
{
    // Any category other than the five listed gives null.
    switch (category) {
    case CATEGORY_WHEEL_BOOSTER:
        return &m_booster;
    case CATEGORY_SWITCH:
        return &m_switch;
    case CATEGORY_HANDS_FREE:
        return &m_handsFree;
    case CATEGORY_OPTION:
        return &m_option;
    case CATEGORY_BOOMERANG:
        return &m_boomerang;
    default:
        return nullptr;
    }
}

// --- store copies ----------------------------------------------------------------------------

int CAppSet::EntryAt(int32_t row, AppClassEntry* entry)
{
    // The hold spans both the lookup by row and the copy by id, so the row still names the same
    // entry when it is copied. A short copy counts as a failure.
    CSetAccess::StoreHold hold(m_store);
    const AppClassEntry* found =
        static_cast<const AppClassEntry*>(m_store->GetEntryAt(ListType(), row));
    if (!found) return 0;
    return m_store->CopyEntry(ListType(), found->id, entry, sizeof *entry) == sizeof *entry;
}

int CAppSet::EntryById(int32_t id, AppClassEntry* entry)
{
    // CopyEntry locks the store by itself, so no hold is taken here.
    return m_store->CopyEntry(ListType(), id, entry, sizeof *entry) == sizeof *entry;
}

void CAppSet::ProfileName(int32_t setListId, char* name, int32_t size)
{
    SetListEntry profile = {};
    // An entry whose profile id matches no profile gets an empty name.
    if (m_store->CopyEntry(LIST_SETLIST, setListId, &profile, sizeof profile) == sizeof profile)
        CopyField(name, size, profile.name);
    else
        CopyText(name, size, "");
}

int CAppSet::HasSelectedRow() const
{
    // Gives 0 while no list view exists.
    return m_list && SendMessageA(m_list, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
}

// --- page --------------------------------------------------------------------------------------

int CAppSet::OnInitDialog(HWND page, void*, WPARAM)
{
    m_page = page;
    FillTabs(page);
    FillList(page);
    return 1;
}

int CAppSet::OnSetActive(HWND page, void*)
{
    // Coming back from a category page: what was not applied is replaced by the store's records.
    SetNotify(0);
    // SetNotify(0) above turns the list's notifications off for the rebuild, and FillList turns
    // them back on at its end.
    FillTabs(page);
    FillList(page);
    m_page = page;
    return 1;
}

int CAppSet::OnNotify(HWND page, void* user, WPARAM wParam, NMHDR* header)
{
    if (!header) return 0;
    // Routes by control id to the base that owns the control; any other control is answered with
    // 0.
    if (header->idFrom == IDC_AC_LIST) {
        VoListview::HandleNotify(page, user, wParam, header);
        return 1;
    }
    if (header->idFrom == IDC_AC_TABS) {
        VoTab::HandleNotify(page, user, wParam, header);
        return 1;
    }
    return 0;
}

void CAppSet::FillTabs(HWND page)
{
    // Two tabs titled from kTabTitles, with m_tab selected, so a rebuild keeps the current tab.
    VoTab::Setup(GetDlgItem(page, IDC_AC_TABS), 2, kTabTitles, 0, m_tab);
}

void CAppSet::FillList(HWND page)
{
    HWND list = GetDlgItem(page, IDC_AC_LIST);
    if (!list) return;
    const int32_t type = ListType();
    // The count is read once, so entries added during the fill appear only at the next rebuild.
    const int32_t count = m_store->GetEntryCount(type);
    // The list view remembers one row for both tabs: it must start from this tab's row, or the
    // rebuild selects the row the other tab had.
    m_rememberedRow = TabRow();
    VoListview::Setup(list, 4, kColumnWidths, kColumnTitles, count);
    // A remembered row past the end falls back to row 0: a row of 5 with 3 entries selects row 0.
    // An empty list selects nothing.
    const int32_t row = TabRow() < count ? TabRow() : 0;
    if (count > 0) SelectRow(row);
    // A checked box means an enabled entry, so it is checked when ENTRY_FLAG_DISABLED is clear. A
    // row whose copy fails keeps the list view's default mark.
    for (int32_t r = 0; r < count; ++r) {
        AppClassEntry entry = {};
        if (EntryAt(r, &entry)) SetCheck(r, (entry.flags & ENTRY_FLAG_DISABLED) ? 0 : 1);
    }
    SetNotify(1);
}

int32_t CAppSet::GetItemData(int32_t row)
{
    // The item value is the entry's id, not its row, so GetItemText looks the entry up by id. 0
    // stands for a row with no entry.
    AppClassEntry entry = {};
    return EntryAt(row, &entry) ? entry.id : 0;
}

int CAppSet::GetItemText(void*, int32_t itemValue, int32_t subItem, char* text, int32_t size)
{
    AppClassEntry entry = {};
    if (!EntryById(itemValue, &entry)) return 0;
    // Sub-items follow kColumnTitles: the key name, the id in decimal, the linked profile's name,
    // then the entry's text. Any further column reads "default".
    switch (subItem) {
    case 0:
        CopyField(text, size, entry.keyName);
        break;
    case 1: {
        char number[16];
        snprintf(number, sizeof number, "%d", int(entry.id));
        CopyText(text, size, number);
        break;
    }
    case 2:
        ProfileName(entry.setListId, text, size);
        break;
    case 3:
        CopyField(text, size, entry.text);
        break;
    default:
        CopyText(text, size, "default");
        break;
    }
    return 1;
}

int CAppSet::OnItemSelected(void*, int32_t item)
{
    // The row is remembered for the current tab only. SelectEntry then loads it without rebuilding
    // the list.
    TabRow() = item;
    SelectEntry(item, 0);
    return 1;
}

int CAppSet::OnCheckChanged(void*, int32_t item, int32_t checked)
{
    // Takes effect at once: the engine leaves a disabled entry's windows alone from its next find.
    CSetAccess::StoreHold hold(m_store);
    // Changes the store's element in place under the hold, not a copy and not the working copy, so
    // Apply is not needed. A checked box clears the flag.
    AppClassEntry* entry = static_cast<AppClassEntry*>(m_store->GetEntryAt(ListType(), item));
    if (!entry) return 0;
    if (checked)
        entry->flags &= ~uint32_t(ENTRY_FLAG_DISABLED);
    else
        entry->flags |= ENTRY_FLAG_DISABLED;
    return 1;
}

int CAppSet::OnLabelEdited(void*, int32_t row)
{
    char name[32] = "";
    GetEditedLabel(name);
    AppClassEntry entry = {};
    // An empty name, or a row without an entry, leaves the store unchanged.
    if (!name[0] || !EntryAt(row, &entry)) return 0;
    m_store->SetEntryName(ListType(), entry.id, name);
    // Only a rename of the current row refreshes the sheet title.
    if (row == TabRow()) SelectEntry(row, 0);
    return 1;
}

int CAppSet::OnSelChange(void*, HWND page, int32_t, int32_t index)
{
    // Any index other than 0 selects the class tab. The list is then rebuilt from that tab's
    // remembered row.
    m_tab = index != 0 ? TAB_CLASS : TAB_APP;
    FillList(page);
    return 1;
}

int CAppSet::LoadEntryRecords(AppClassEntry* entry)
{
    AppClassEntry found = {};
    if (!EntryAt(TabRow(), &found)) return 0;
    // Through the entry's own profile: another entry with the same text must not stand in.
    m_access->ReadProfile(found.setListId, GetWorkingCopy());
    // The caller's entry is filled only after the profile was read, and only on success.
    if (entry) *entry = found;
    return 1;
}

void CAppSet::SetTitle(const AppClassEntry* entry)
{
    if (!m_page) return;
    char name[33] = "", profile[33] = "";
    if (entry) {
        CopyField(name, sizeof name, entry->keyName);
        ProfileName(entry->setListId, profile, sizeof profile);
    }
    char title[128];
    // For example, key name Editor linked to profile Fast gives "<product> : Editor-[Fast]"; with
    // no entry, both bracketed parts are empty.
    snprintf(title, sizeof title, "%s : %s-[%s]", kProduct, name, profile);
    // The title goes on the parent, the sheet holding this page. Before a page is known, nothing
    // is set.
    SetWindowTextA(GetParent(m_page), title);
}

void CAppSet::SelectEntry(int32_t row, int refill)
{
    AppClassEntry entry = {};
    const int loaded = LoadEntryRecords(&entry);
    // A failed load clears the tab's selected id. That disables the menu's Delete and makes Choose
    // and Compose find no entry.
    SelectedId() = loaded ? entry.id : 0;
    SetTitle(loaded ? &entry : nullptr);
    // With refill, the list is rebuilt and the row reselected, as after a search adds an entry.
    if (refill && m_page) {
        FillList(m_page);
        SelectRow(row);
    }
}

// --- commands ----------------------------------------------------------------------------------

int CAppSet::OnPushButton(HWND page, void*, int32_t id)
{
    switch (id) {
    case IDC_AC_SEARCH:
        SearchWindow(page);
        break;
    case IDC_AC_CHOOSE:
        if (!HasSelectedRow()) break;
        // ChooseProfile returns 1 whenever the entry was found, chosen or not. The row is redrawn
        // at the entry's current index in the store.
        if (ChooseProfile(page) == 1) {
            UpdateRow(m_store->GetEntryIndex(ListType(), GetSelectedId()));
            // The title names the profile too.
            SelectEntry(TabRow(), 0);
        }
        break;
    case IDC_AC_COMPOSE:
        // After composing, the working copy is reread from the entry's profile.
        if (HasSelectedRow() && ComposeProfile(page) == 1) LoadEntryRecords(nullptr);
        break;
    case IDC_AC_DELETE:
        // The rebuild after a delete starts from the tab's remembered row, falling back to 0 if
        // that row is now past the end.
        if (HasSelectedRow() && DeleteEntry(page) == 1) FillList(page);
        break;
    default:
        break;
    }
    return 1;
}

int CAppSet::OnCommand(HWND page, void*, int32_t id, int32_t)
{
    switch (id) {
    case IDM_AC_RENAME:
        EditLabel(TabRow());
        break;
    case IDM_AC_SHORTEN:
        // Checked again here with the same condition EnableMenuItems uses for the item.
        if (m_tab == TAB_CLASS && m_classId != 0) ShortenClassName(page);
        break;
    case IDM_AC_DELETE:
        if (HasSelectedRow() && DeleteEntry(page) == 1) FillList(page);
        break;
    default:
        break;
    }
    return 1;
}

void CAppSet::EnableMenuItems()
{
    // Rename is always offered. Shorten is offered only on the class tab with a class entry
    // chosen, and Delete only while a selected id is set.
    m_menu.EnableItem(IDM_AC_RENAME, 1);
    m_menu.EnableItem(IDM_AC_SHORTEN, m_tab == TAB_CLASS && m_classId != 0);
    m_menu.EnableItem(IDM_AC_DELETE, GetSelectedId() != 0);
}

int CAppSet::OnRightClick(void*, HWND page, int32_t, int16_t x, int16_t y)
{
    // The items are set for the current state before each showing of the menu.
    EnableMenuItems();
    m_menu.Track(page, x, y);
    return 1;
}

void CAppSet::SearchWindow(HWND page)
{
    HWND picked = m_searchDialog ? m_searchDialog(m_messageId, page) : nullptr;
    // Without a picked window, the search ends with nothing changed.
    if (!picked) return;
    int32_t id = -1;
    // The store is told whether the application tab is shown and returns the new entry's id. A
    // failed add, a negative id, or an id missing from the tab's list leaves the page as it was.
    if (!m_store->AddEntryForWindow(picked, m_tab == TAB_APP, kProduct, &id) || id < 0) return;
    const int32_t position = m_store->GetEntryIndex(ListType(), id);
    if (position < 0) return;
    // The new entry's row becomes the tab's row before SelectEntry loads it, rebuilds the list and
    // reselects it.
    TabRow() = position;
    SelectEntry(position, 1);
}

void CAppSet::ShortenClassName(HWND)
{
    AppClassEntry entry = {};
    if (!EntryById(m_classId, &entry)) return;
    char buffer[260];
    // The dialog edits the entry's text in place, up to 260 bytes including the terminator.
    CopyField(buffer, sizeof buffer, entry.text);
    POINT origin = {0, 0};
    if (!m_classNameDialog) return;
    m_classNameDialog(m_list, origin, "クラス名短縮", sizeof buffer, buffer);
    // Forces a terminator whatever the dialog left; an emptied buffer leaves the entry unchanged.
    buffer[sizeof buffer - 1] = '\0';
    if (!buffer[0]) return;
    // The text decides which window classes the entry applies to; its name stays.
    m_store->SetEntryText(LIST_CLASS, entry.id, buffer);
    // Only the changed row is redrawn.
    UpdateRow(m_store->GetEntryIndex(LIST_CLASS, entry.id));
}

int CAppSet::ChooseProfile(HWND page)
{
    AppClassEntry entry = {};
    if (!EntryById(GetSelectedId(), &entry)) return 0;
    char name[33];
    CopyField(name, sizeof name, entry.keyName);
    VoProfileDialog dialog(page, m_instance, m_store);
    // The dialog starts at the entry's current profile, given as its index in the profile list.
    // ApplyChoice receives 1 on the class tab and 0 on the application tab, along with the entry's
    // id.
    if (dialog.Show(name, m_store->GetEntryIndex(LIST_SETLIST, entry.setListId)) == 1)
        dialog.ApplyChoice(m_tab == TAB_CLASS ? 1 : 0, entry.id);
    // 1 means the entry existed, whether or not a profile was chosen.
    return 1;
}

int CAppSet::ComposeProfile(HWND page)
{
    AppClassEntry entry = {};
    if (!EntryById(GetSelectedId(), &entry)) return 0;
    SetListEntry profile = {};
    if (m_store->CopyEntry(LIST_SETLIST, entry.setListId, &profile, sizeof profile) !=
        sizeof profile)
        return 0;
    // m_recordIds receives the profile's record ids for the dialog; a failed read ends without
    // showing it.
    if (!m_store->GetAppSetIds(profile.id, m_recordIds)) return 0;
    char name[33];
    CopyField(name, sizeof name, profile.name);
    VoOriginSetDialog dialog(page, m_instance, m_store);
    // Names are written through m_access only when the dialog returns 1.
    if (dialog.Show(name, m_recordIds) == 1) dialog.ApplyNames(m_access, profile.id);
    return 1;
}

int CAppSet::DeleteEntry(HWND page)
{
    VoMsgBox box;
    // Any answer but OK, including a closed box, deletes nothing.
    if (box.WarningById(page, m_instance, IDS_DELETE_ASK, IDS_CONFIRM, 1) != IDOK) return 0;
    // The store refuses id 0: the default entry stays.
    m_store->DeleteEntry(ListType(), GetSelectedId());
    // The tab's selected id is cleared, so no command acts on the deleted entry.
    SelectedId() = 0;
    return 1;
}

int CAppSet::OnApply(HWND, void* user)
{
    // user is the working copy, the same EntrySettings the category pages edit.
    EntrySettings* working = static_cast<EntrySettings*>(user);
    HandsFreeRecord& handsFree = working->handsFree;
    // Pulls the start interval into [fastest, slowest] before writing: with fastest 10 and slowest
    // 200, a start of 5 becomes 10 and 300 becomes 200. If fastest exceeds slowest, a start below
    // fastest still takes fastest.
    if (handsFree.startInterval < handsFree.fastestInterval)
        handsFree.startInterval = handsFree.fastestInterval;
    else if (handsFree.startInterval > handsFree.slowestInterval)
        handsFree.startInterval = handsFree.slowestInterval;

    AppClassEntry entry = {};
    // Without a selected entry nothing is written, but the pages are still notified.
    if (EntryById(GetSelectedId(), &entry)) m_access->WriteProfile(entry.setListId, working);

    for (int32_t category = 0; category < CATEGORY_COUNT; ++category) {
        CCategoryPage* page = static_cast<CCategoryPage*>(GetCategoryPage(category));
        // One message per category to each page's thread, each page having been built with this
        // page's thread and message ids. The low word is category + 1, the high word
        // RCM_CATEGORY_CHANGED, and lParam is 0.
        PostThreadMessageA(page->GetThreadId(), page->GetMessageId(),
                           MAKEWPARAM(category + 1, RCM_CATEGORY_CHANGED), 0);
    }
    return 1;
}
