/*
 * Runs the modal compose dialog: five combos, one per category, list the names of the
 * SETTINGS_OWNER records, with each record's id kept in m_listIds at the same position so a
 * selection maps back to a record. Show stores the caller's name and id array, WM_INITDIALOG fills
 * the combos and selects each one by id, and OK copies each combo's text into m_names. ApplyNames
 * later turns those names into ids and makes records for names it doesn't find. Show clears
 * m_names and only OK refills them, so after a cancel ApplyNames writes 0 for every category. A
 * delete button relinks every profile that uses the selected record to record 0, removes the
 * record from the store at once and refills that category's combo.
 */
#include "scroll/settings/VoOriginSetDialog.h"
#include "library/controls/VoText.h"
#include "scroll/engine/SettingRecords.h"
#include "scroll/resources/GlidexPages.h"

void MoveDialogTo(HWND dialog, POINT position);

namespace {

// Output of one enumeration: the names and ids grow together, so position i of each describes the
// same record.
struct RecordNames
{
    VoStrList* names;
    std::vector<int32_t>* ids;
};

// Appends one record's name and id, pushing the id first so that an allocation failure leaves both
// lists as they were.
int AddRecordName(void* element, intptr_t, void* data)
{
    const AppSetRecord* record = static_cast<const AppSetRecord*>(element);
    const RecordNames* out = static_cast<const RecordNames*>(data);
    char name[32];
    VoCopyText(name, sizeof name, record->name, sizeof record->name);
    // The walk holds the store's lock: nothing may throw through it.
    try {
        out->ids->push_back(record->id);
    } catch (...) {
        return 0; // out of memory: the box offers the names listed so far
    }
    // At most 31 characters of the 32-byte buffer go in; a name the list refuses takes its id back
    // out, so m_listIds stays position for position with the names.
    if (!out->names->Add(name, sizeof name - 1, 0)) out->ids->pop_back();
    return 1;
}

struct RecordUse
{
    int32_t category;
    int32_t id;
};

// Called for each profile entry: a profile that uses the deleted record in that category falls
// back to record 0, and other categories and profiles are left untouched.
int ForgetRecord(void* element, intptr_t, void* data)
{
    SetListEntry* profile = static_cast<SetListEntry*>(element);
    const RecordUse* use = static_cast<const RecordUse*>(data);
    if (profile->recordIds[use->category] == use->id) profile->recordIds[use->category] = 0;
    return 1;
}

} // namespace

VoOriginSetDialog::VoOriginSetDialog(HWND owner, HINSTANCE instance, VoVFile* store)
    : VoWndBase(0), m_owner(owner), m_instance(instance), m_store(store), m_position(), m_lists(),
      m_profileName(""),
      m_recordIds(nullptr), m_comboIds{IDC_CD_BOOSTER, IDC_CD_SWITCH, IDC_CD_HANDS_FREE,
                                       IDC_CD_OPTION, IDC_CD_BOOMERANG},
      m_names(), m_deleting(0)
{
    // One name list per category; the destructor frees them.
    for (VoStrList*& list : m_lists)
        list = new VoStrList;
}

VoOriginSetDialog::~VoOriginSetDialog()
{
    for (VoStrList* list : m_lists)
        delete list;
}

INT_PTR VoOriginSetDialog::Show(const char* profileName, int32_t* recordIds)
{
    m_profileName = profileName ? profileName : "";
    m_recordIds = recordIds;
    // The dialog opens at the owner's client origin in screen coordinates, or at the screen origin
    // when there is no owner.
    m_position = POINT{0, 0};
    if (m_owner) ClientToScreen(m_owner, &m_position);
    // Names from an earlier run are cleared, so after a cancelled run every GetName returns an
    // empty string.
    for (char* name : m_names)
        name[0] = '\0';
    // The object is converted to VoWndBase* before the cast to an integer, so the value passed is
    // the address of that base.
    return DialogBoxParamA(m_instance, MAKEINTRESOURCEA(IDD_COMPOSE), m_owner,
                           reinterpret_cast<DLGPROC>(&VoWndBaseProc),
                           reinterpret_cast<LPARAM>(static_cast<VoWndBase*>(this)));
}

void VoOriginSetDialog::FillNames()
{
    for (int32_t c = 0; c < 5; ++c) {
        // Both lists are cleared first, so a refill after a deletion doesn't repeat names; the
        // store sets the order, and FillItems depends on the ids being in that same order.
        m_lists[c]->Clear();
        m_listIds[c].clear();
        RecordNames out = {m_lists[c], &m_listIds[c]};
        m_store->EnumAppSets(AddRecordName, 0, &out, c, SETTINGS_OWNER);
    }
}

void VoOriginSetDialog::FillItems(int32_t c)
{
    m_combos[c].Fill(m_lists[c], -1);
    // Ids are attached by position, which is why m_listIds must match the order of the list
    // exactly.
    m_combos[c].SetItemValues(m_listIds[c].data(), int32_t(m_listIds[c].size()));
}

void VoOriginSetDialog::ReadNames()
{
    // Runs only on OK, before EndDialog, while the combos still exist.
    for (int32_t c = 0; c < 5; ++c)
        m_combos[c].GetEditText(m_names[c], sizeof m_names[c]);
}

LRESULT VoOriginSetDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: {
        MoveDialogTo(hwnd, m_position);
        FillNames();
        for (int32_t c = 0; c < 5; ++c) {
            m_combos[c].Attach(hwnd, m_comboIds[c]);
            FillItems(c);
            // By id: the list holds only this product's current records, so a position in the
            // whole category list would point at another name, and names may differ only in
            // case, which the list box's own search ignores.
            m_combos[c].SelectValue(m_recordIds ? m_recordIds[c] : 0);
            // 31 characters plus the terminator fill the 32-byte name buffers.
            m_combos[c].LimitText(31);
        }
        char name[32];
        // The profile name is cut to 31 characters for the label.
        VoCopyText(name, sizeof name, m_profileName, sizeof name);
        SetDlgItemTextA(hwnd, IDC_CD_PROFILE, name);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDOK) {
            ReadNames();
            EndDialog(hwnd, 1);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(hwnd, 0);
            return TRUE;
        }
        // Only clicks on the five delete buttons count: IDC_CD_DELETE_FIRST + c deletes in
        // category c.
        if (id >= IDC_CD_DELETE_FIRST && id < IDC_CD_DELETE_FIRST + 5 &&
            HIWORD(wParam) == BN_CLICKED) {
            DeleteRecord(hwnd, id);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

int VoOriginSetDialog::DeleteRecord(HWND, int32_t buttonId)
{
    // For example, IDC_CD_DELETE_FIRST + 2 gives category 2; a value outside 0 to 4 is ignored.
    int32_t c = buttonId - IDC_CD_DELETE_FIRST;
    if (c < 0 || c >= 5) return 0;
    char name[32];
    // If the selection can't be read, nothing is deleted.
    if (!m_combos[c].GetSelText(name, sizeof name)) return 0;
    int32_t id = m_store->FindAppSetId(name, c, SETTINGS_OWNER);
    if (id < 0) return 0;
    // The store refuses record 0: it stays, and nothing is relinked.
    if (id == 0) return 0;
    m_deleting = c;
    RecordUse use = {c, id};
    // Profiles are relinked before the record goes, so none is left pointing at a removed id.
    m_store->EnumEntries(LIST_SETLIST, ForgetRecord, 0, &use);
    m_store->DeleteEntry(LIST_APPSET + c, id);
    FillNames();
    // The caller's copy of the profile's ids follows the deletion, and the refilled combo then
    // shows position 0.
    if (m_recordIds) m_recordIds[c] = 0;
    FillItems(c);
    m_combos[c].SetCurSel(0);
    return 1;
}

// Turns each category's name into an id. An empty name leaves 0, a known name gives its record,
// and an unknown name makes a new record. Ids 5 to 15 stay 0. For example, names {"", "Fast"} with
// Fast unknown give ids[0] = 0 and ids[1] = the new record's id.
int VoOriginSetDialog::ApplyNames(CSetAccess* access, int32_t profileId)
{
    int32_t ids[16] = {};
    for (int32_t c = 0; c < 5; ++c) {
        if (!m_names[c][0]) continue;
        int32_t id = m_store->FindAppSetId(m_names[c], c, SETTINGS_OWNER);
        if (id < 0) {
            id = access->AddRecord(c, m_names[c]);
            // A failed addition leaves an id that names no record, which reads as record 0.
            if (id >= 0) access->CopyDefault(id, c);
        }
        ids[c] = id;
    }
    return m_store->SetAppSetIds(profileId, ids);
}
