/*
 * Runs the modal profile chooser for one entry. A combo lists every LIST_SETLIST name in the
 * store's order, so Show's initialSelection is a position in that list. OK copies the combo's text
 * into m_chosen; ApplyChoice then finds the profile with that name, or adds it, and links the
 * entry to it. The delete button relinks every application and class entry that uses the selected
 * profile to profile 0 and removes the profile from the store at once. MoveDialogTo places this
 * dialog and the compose dialog at the owner's client origin.
 */
#include "scroll/settings/VoProfileDialog.h"
#include "library/controls/VoText.h"
#include "scroll/engine/SettingRecords.h"
#include "scroll/resources/GlidexPages.h"

namespace {

// Enumeration callback: adds one profile name, cut to 31 characters, and always lets the walk
// continue.
int AddProfileName(void* element, intptr_t, void* data)
{
    const SetListEntry* profile = static_cast<const SetListEntry*>(element);
    char name[32];
    VoCopyText(name, sizeof name, profile->name, sizeof profile->name);
    static_cast<VoStrList*>(data)->Add(name, sizeof name - 1, 0);
    return 1;
}

// Relinks the entries of one list that use the profile to profile 0.
int RelinkEntry(void* element, intptr_t profileId, void*)
{
    AppClassEntry* entry = static_cast<AppClassEntry*>(element);
    // The profile id comes through the walk's integer argument, so no data pointer is needed.
    if (entry->setListId == int32_t(profileId)) entry->setListId = 0;
    return 1;
}

} // namespace

// Places a modal dialog at a point in screen coordinates, keeping its size.
void MoveDialogTo(HWND dialog, POINT position)
{
    SetWindowPos(dialog, nullptr, position.x, position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

VoProfileDialog::VoProfileDialog(HWND owner, HINSTANCE instance, VoVFile* store)
    : VoWndBase(0), m_owner(owner), m_instance(instance), m_store(store), m_chosen(), m_position(),
      m_entryName(""), m_initialSelection(0)
{}

INT_PTR VoProfileDialog::Show(const char* entryName, int32_t initialSelection)
{
    m_entryName = entryName ? entryName : "";
    m_initialSelection = initialSelection;
    m_position = POINT{0, 0};
    if (m_owner) ClientToScreen(m_owner, &m_position);
    // Cleared so that after a cancelled run ApplyChoice finds an empty name and links nothing.
    m_chosen[0] = '\0';
    return DialogBoxParamA(m_instance, MAKEINTRESOURCEA(IDD_PROFILE), m_owner,
                           reinterpret_cast<DLGPROC>(&VoWndBaseProc),
                           reinterpret_cast<LPARAM>(static_cast<VoWndBase*>(this)));
}

void VoProfileDialog::FillProfileNames()
{
    m_names.Clear();
    m_store->EnumEntries(LIST_SETLIST, AddProfileName, 0, &m_names);
}

LRESULT VoProfileDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: {
        MoveDialogTo(hwnd, m_position);
        FillProfileNames();
        m_combo.Attach(hwnd, IDC_PD_PROFILES);
        m_combo.Fill(&m_names, m_initialSelection);
        // 31 characters plus the terminator fill m_chosen.
        m_combo.LimitText(31);
        char name[32];
        VoCopyText(name, sizeof name, m_entryName, sizeof name);
        SetDlgItemTextA(hwnd, IDC_PD_ENTRY, name);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            m_combo.GetEditText(m_chosen, sizeof m_chosen);
            EndDialog(hwnd, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(hwnd, 0);
            return TRUE;
        case IDC_PD_DELETE:
            // Other notifications from the delete button are taken without any action.
            if (HIWORD(wParam) == BN_CLICKED) DeleteProfile(hwnd);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

int VoProfileDialog::DeleteProfile(HWND)
{
    char name[32];
    if (!m_combo.GetSelText(name, sizeof name)) return 0;
    int32_t id = m_store->FindIdByName(name, LIST_SETLIST, SETTINGS_OWNER);
    if (id < 0) return 0;
    // The store refuses id 0: the default profile stays and nothing is relinked.
    if (id == 0) return 0;
    // Both entry lists are relinked before the profile goes, so no application or class entry is
    // left pointing at a removed id.
    m_store->EnumEntries(LIST_APP, RelinkEntry, id, nullptr);
    m_store->EnumEntries(LIST_CLASS, RelinkEntry, id, nullptr);
    m_store->DeleteEntry(LIST_SETLIST, id);
    FillProfileNames();
    // The list is rebuilt and position 0 is shown; the next Show sets its own selection.
    m_initialSelection = 0;
    m_combo.Fill(&m_names, 0);
    return 1;
}

int VoProfileDialog::ApplyChoice(int classFlag, int32_t entryId)
{
    // An empty name links nothing, and 0 tells the caller so.
    if (!m_chosen[0]) return 0;
    int32_t id = m_store->FindIdByName(m_chosen, LIST_SETLIST, SETTINGS_OWNER);
    // A typed name that no profile has is added; if the addition fails, id stays negative and
    // nothing is linked.
    if (id < 0) id = m_store->AddSetList(m_chosen, SETTINGS_OWNER);
    if (id < 0) return 0;
    return m_store->LinkSetList(classFlag, entryId, id);
}
