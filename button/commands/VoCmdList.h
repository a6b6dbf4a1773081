#pragma once

#include "button/commands/CmdRecords.h"
#include "library/containers/VoLinkList.h"
#include "library/containers/VoLockedList.h"

#include <cstdint>

// One command list of the button settings: every entry the settings text
// defines (all entries) and copies of the entries whose group the APP entry of
// the foreground program names (the active set). The engines read only the
// active set. Each set is guarded by its own lock; the all-entries lock may be
// held while the active set's lock is taken, never the other way round.
class VoCmdList
{
public:
    static constexpr int32_t kActiveGroup = static_cast<int32_t>(0x80000000u);
    static constexpr uint32_t kHeadSize = sizeof(CmdRecordHead);

    VoCmdList(int32_t kind, const char* name);
    ~VoCmdList();
    VoCmdList(const VoCmdList&) = delete;
    VoCmdList& operator=(const VoCmdList&) = delete;

    // Appends a zero-filled record of `payloadSize` bytes (head included) to
    // the active set (group kActiveGroup) or to all entries; the address of
    // its element part, or null.
    CmdElements* AddRecord(int32_t group, const char* name, uint32_t payloadSize);
    int32_t NextIndex(int32_t group);
    void ClearActive();
    void ClearAll();
    // ids: up to 16 group ids, a -1 ends them early. The active count.
    int32_t SelectGroups(const int32_t* ids);
    int RemoveRecord(const CmdElements* elements);
    int32_t SetHotkey(const char* keyName);
    // The CONFIG keys a list serves: "HOTKEY" only; -1 for any other key.
    int32_t SetConfig(const char* key, int32_t number, const char* text);

    int AddLaunchRecord(int32_t group, const char* name, int32_t kind, const char* file,
                        const char* parameters);
    int AddActionRecord(int32_t group, const char* name, const ActionElement& element);
    int AddWheelRecord(int32_t group, const char* name, int32_t kind, int32_t button,
                       int32_t pattern);
    // The steps are the KeyStep payloads of `steps`, in order.
    int AddKeyRecord(VoLinkList* steps, int32_t group, const char* name);

    int32_t GetKind() const { return m_kind; }
    int32_t GetHotkey() const { return m_hotkey; }
    // The sets themselves, for the engines' own look-ups under the set's lock.
    VoLockedList& AllEntries() { return m_all; }
    VoLockedList& ActiveSet() { return m_active; }

    static const CmdRecordHead* HeadOf(const CmdElements* elements)
    {
        return reinterpret_cast<const CmdRecordHead*>(elements) - 1;
    }
    static CmdElements* ElementsOf(void* payload)
    {
        return reinterpret_cast<CmdElements*>(static_cast<CmdRecordHead*>(payload) + 1);
    }

private:
    VoLockedList m_all;
    int32_t m_nextAll;
    int32_t m_nextActive;
    int32_t m_hotkey;
    VoLockedList m_active;
    int32_t m_kind;
};
