/*
 * Keeps up to four registered hotkeys in parallel arrays indexed by slot, with an id of 0 marking
 * a free slot; SetWindow must name the receiving window before any registration.
 */
#include "host/VoHotKeys.h"

VoHotKeys::~VoHotKeys()
{
    RemoveAll();
}

int VoHotKeys::FindSlot(int32_t id) const
{
    // Id 0 is the free-slot marker, so it never matches a held hotkey.
    if (id == 0) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (m_id[i] == id) return i;
    return -1;
}

int VoHotKeys::RemoveHotKey(int32_t id)
{
    int slot = FindSlot(id);
    if (slot >= 0) {
        UnregisterHotKey(m_window, id);
        m_id[slot] = 0;
    }
    return 1;
}

int VoHotKeys::AddHotKey(int32_t id, int32_t key, int32_t modifiers)
{
    for (int i = 0; i < kSlots; ++i) {
        if (m_id[i] != 0) continue;
        if (RegisterHotKey(m_window, id, static_cast<UINT>(modifiers), static_cast<UINT>(key))) {
            m_key[i] = key;
            m_modifiers[i] = modifiers;
            m_id[i] = id;
            return 1;
        }
    }
    return 0;
}

int VoHotKeys::SetHotKey(int32_t id, int32_t key, int32_t modifiers)
{
    // Removing first frees the old slot, so a full table can still take the replacement.
    RemoveHotKey(id);
    return AddHotKey(id, key, modifiers);
}

void VoHotKeys::RemoveAll()
{
    for (int i = 0; i < kSlots; ++i) {
        if (m_id[i] != 0) UnregisterHotKey(m_window, m_id[i]);
        m_id[i] = 0;
    }
}
