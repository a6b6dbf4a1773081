/*
 * Collects the names of the profiles whose record id for a category matches, by walking the
 * store's profile list with a callback, and loads them into the page's combo box.
 */
#include "scroll/settings/CRecordUsers.h"
#include "library/controls/VoText.h"

namespace {

struct UsersWalk
{
    VoStrList* names;
    int32_t category;
    int32_t recordId;
};

int AddUser(void* element, intptr_t, void* data)
{
    const SetListEntry* profile = static_cast<const SetListEntry*>(element);
    UsersWalk* walk = static_cast<UsersWalk*>(data);
    // Each matching name is copied into a 32-byte buffer and added with at most 31 characters.
    if (profile->recordIds[walk->category] == walk->recordId) {
        char name[32];
        VoCopyText(name, sizeof name, profile->name, sizeof profile->name);
        walk->names->Add(name, sizeof name - 1, 0);
    }
    return 1;
}

} // namespace

CRecordUsers::CRecordUsers(VoVFile* store)
    : m_store(store), m_names(new VoStrList), m_category(0), m_recordName(), m_recordId(0)
{}

CRecordUsers::~CRecordUsers()
{
    delete m_names;
}

int32_t CRecordUsers::Fill(int32_t category, const char* recordName, int32_t recordId, HWND page,
                           int32_t comboId)
{
    m_category = category;
    VoCopyText(m_recordName, sizeof m_recordName, recordName, sizeof m_recordName);
    m_recordId = recordId;
    m_names->Clear();
    // A category outside 0 to 15 skips the walk and leaves the box empty.
    if (category >= 0 && category < 16) {
        UsersWalk walk = {m_names, category, recordId};
        m_store->EnumEntries(LIST_SETLIST, AddUser, 0, &walk);
    }
    m_combo.Attach(page, comboId);
    m_combo.Fill(m_names, 0);
    m_combo.LimitText(31);
    int32_t count = m_names->GetCount();
    m_combo.Disable(count < 2);
    return count;
}
