/*
 * Keeps a command list's records in two locked linked lists, all entries and the active set. Each
 * record is a 24-byte head followed by an element header and its elements. AddRecord appends
 * zero-filled records and numbers them from that set's counter, and the typed Add*Record methods
 * fill in the element part. SelectGroups rebuilds the active set by copying the records of chosen
 * groups out of all entries. Where both locks are held, the all-entries lock is taken first.
 */
#include "button/commands/VoCmdList.h"

#include "button/keys/VoVkName.h"
#include "library/plugin/NamedRecord.h"

#include <cstring>

namespace {

// Texts from the settings file go into fixed fields: never past them, and
// never half a double-byte character.
template <size_t N>
void CopyField(char (&field)[N], const char* text)
{
    // N - 1 leaves the field's last byte, already zero from AddRecord, as the terminator: a
    // 16-byte name keeps at most 15 bytes and a 1031-byte file keeps 1030. A null text is stored
    // empty.
    CopyNameCut(field, text ? text : "", N - 1);
}

} // namespace

// The name is not kept, and a hotkey of -1 means none is set.
VoCmdList::VoCmdList(int32_t kind, const char* /*name*/)
    : m_all(kind), m_nextAll(0), m_nextActive(0), m_hotkey(-1), m_active(kind), m_kind(kind)
{
}

VoCmdList::~VoCmdList()
{
    ClearAll();
}

int32_t VoCmdList::NextIndex(int32_t group)
{
    // AddRecord calls this under the set's lock; the post-increment numbers a set's first record
    // 0.
    return group == kActiveGroup ? m_nextActive++ : m_nextAll++;
}

CmdElements* VoCmdList::AddRecord(int32_t group, const char* name, uint32_t payloadSize)
{
    // An entry without elements still carries 12 bytes after its head.
    if (payloadSize < kHeadSize + 12) payloadSize = kHeadSize + 12;
    VoLockedList& set = group == kActiveGroup ? m_active : m_all;
    set.GetLock().Lock();
    CmdElements* result = nullptr;
    LinkNode* node = set.Add(payloadSize); // zero-filled
    if (node) {
        CmdRecordHead* head = static_cast<CmdRecordHead*>(set.GetData(node));
        head->index = NextIndex(group);
        head->group = group;
        CopyField(head->name, name);
        result = ElementsOf(head);
    }
    set.GetLock().Unlock();
    return result;
}

void VoCmdList::ClearActive()
{
    m_active.GetLock().Lock();
    // GetFirst is read again after each removal instead of following a removed node's link.
    for (LinkNode* node = m_active.GetFirst(); node; node = m_active.GetFirst())
        m_active.Remove(&node);
    m_nextActive = 0;
    m_active.GetLock().Unlock();
}

void VoCmdList::ClearAll()
{
    m_all.GetLock().Lock();
    // This is called with the all-entries lock held, which keeps the lock order.
    ClearActive();
    for (LinkNode* node = m_all.GetFirst(); node; node = m_all.GetFirst())
        m_all.Remove(&node);
    m_nextAll = 0;
    m_all.GetLock().Unlock();
}

int32_t VoCmdList::SelectGroups(const int32_t* ids)
{
    m_all.GetLock().Lock();
    // The active records are dropped first, so each call replaces the earlier selection; null ids
    // leave the set empty and return 0.
    ClearActive();
    for (LinkNode* node = m_all.GetFirst(); ids && node; node = m_all.GetNext(node)) {
        const CmdRecordHead* head = static_cast<const CmdRecordHead*>(m_all.GetData(node));
        const CmdElements* from = ElementsOf(const_cast<CmdRecordHead*>(head));
        // The id loop sits inside the record loop, so copies follow the order of all entries, not
        // the order of ids. An id listed twice copies its records twice, and a record of group -1
        // can never be chosen because -1 ends the ids.
        for (int i = 0; i < 16 && ids[i] != -1; ++i) {
            if (ids[i] != head->group) continue;
            // The copy size is the element header plus the elements: a wheel record copies 8 + 1 ×
            // 16 = 24 bytes. A record without elements copies 12 bytes, the minimum AddRecord
            // gives.
            uint32_t payload = from->elementCount != 0
                                   ? from->elementCount * from->elementSize + sizeof(CmdElements)
                                   : 12;
            // The copy gets a fresh index from the active counter and group kActiveGroup. A failed
            // add skips the record, and the returned count reflects the skip.
            CmdElements* to = AddRecord(kActiveGroup, head->name, kHeadSize + payload);
            if (to) memcpy(to, from, payload);
        }
    }
    int32_t count = m_active.GetCount();
    m_all.GetLock().Unlock();
    return count;
}

int VoCmdList::RemoveRecord(const CmdElements* elements)
{
    int found = 0;
    m_all.GetLock().Lock();
    for (LinkNode* node = m_all.GetFirst(); node; node = m_all.GetNext(node)) {
        // Records are matched by their element address, as AddRecord returned it. Only all entries
        // are searched, and only the first match is removed.
        if (ElementsOf(m_all.GetData(node)) == elements) {
            m_all.Remove(&node);
            found = 1;
            break;
        }
    }
    m_all.GetLock().Unlock();
    return found;
}

int32_t VoCmdList::SetHotkey(const char* keyName)
{
    // A name that isn't found stores -1, which clears an earlier hotkey.
    m_hotkey = VoVkName().FindName(keyName);
    return m_hotkey;
}

int32_t VoCmdList::SetConfig(const char* key, int32_t /*number*/, const char* text)
{
    // A null key, or any key other than "HOTKEY", returns -1 and changes nothing.
    if (key && strcmp(key, "HOTKEY") == 0) return SetHotkey(text);
    return -1;
}

int VoCmdList::AddLaunchRecord(int32_t group, const char* name, int32_t kind, const char* file,
                               const char* parameters)
{
    // The record size is 24 + 8 + 2068 = 2100 bytes.
    CmdElements* elements = AddRecord(group, name, kHeadSize + sizeof(CmdElements) + sizeof(LaunchElement));
    if (!elements) return 0;
    elements->elementSize = sizeof(LaunchElement);
    elements->elementCount = 1;
    LaunchElement* element = reinterpret_cast<LaunchElement*>(elements->Data());
    element->kind = kind;
    CopyField(element->file, file);
    CopyField(element->parameters, parameters);
    return 1;
}

int VoCmdList::AddActionRecord(int32_t group, const char* name, const ActionElement& element)
{
    CmdElements* elements = AddRecord(group, name, kHeadSize + sizeof(CmdElements) + sizeof(ActionElement));
    if (!elements) return 0;
    elements->elementSize = sizeof(ActionElement);
    elements->elementCount = 1;
    ActionElement* to = reinterpret_cast<ActionElement*>(elements->Data());
    to->type1 = element.type1;
    to->type2 = element.type2;
    // Terminated copies, whatever the caller's fields hold.
    char name1[sizeof(element.name1) + 1] = {};
    char name2[sizeof(element.name2) + 1] = {};
    memcpy(name1, element.name1, sizeof(element.name1));
    memcpy(name2, element.name2, sizeof(element.name2));
    // Each name is cut to 31 characters, so a caller's name that fills all 32 bytes loses its last
    // character.
    CopyField(to->name1, name1);
    CopyField(to->name2, name2);
    return 1;
}

int VoCmdList::AddWheelRecord(int32_t group, const char* name, int32_t kind, int32_t button,
                              int32_t pattern)
{
    CmdElements* elements = AddRecord(group, name, kHeadSize + sizeof(CmdElements) + sizeof(WheelElement));
    if (!elements) return 0;
    elements->elementSize = sizeof(WheelElement);
    elements->elementCount = 1;
    WheelElement* element = reinterpret_cast<WheelElement*>(elements->Data());
    element->kind = kind;
    element->button = button;
    element->pattern = pattern;
    element->reserved = 0;
    return 1;
}

int VoCmdList::AddKeyRecord(VoLinkList* steps, int32_t group, const char* name)
{
    // Null steps give a record with no elements.
    uint32_t count = steps ? static_cast<uint32_t>(steps->GetCount()) : 0;
    // The parser's lines hold at most a few hundred steps; a count whose
    // record could not be sized is refused rather than wrapped.
    if (count > (0x7FFFFFFFu - kHeadSize - sizeof(CmdElements)) / sizeof(KeyStep)) return 0;
    // Three steps need 24 + 8 + 3 × 4 = 44 bytes; no steps need 32, which AddRecord raises to 36.
    CmdElements* elements =
        AddRecord(group, name, kHeadSize + sizeof(CmdElements) + count * sizeof(KeyStep));
    if (!elements) return 0;
    elements->elementSize = sizeof(KeyStep);
    elements->elementCount = count;
    uint32_t copied = 0;
    KeyStep* to = reinterpret_cast<KeyStep*>(elements->Data());
    for (LinkNode* node = steps ? steps->GetFirst() : nullptr; node && copied < count;
         node = steps->GetNext(node)) {
        // A node too small to hold a step is skipped, leaving fewer steps than counted.
        if (steps->GetDataSize(node) < sizeof(KeyStep)) continue;
        memcpy(&to[copied++], steps->GetData(node), sizeof(KeyStep));
    }
    // A short copy removes the record just added, found in all entries by its element address, and
    // reports 0.
    if (copied < count) {
        RemoveRecord(elements);
        return 0;
    }
    return 1;
}
