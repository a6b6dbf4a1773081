// The host's system-wide hotkeys: four slots of key, modifiers and id
// registered for one window.
#pragma once

#include <windows.h>

#include <cstdint>

class VoHotKeys
{
public:
    static const int kSlots = 4;

    VoHotKeys() = default;
    // Unregisters every hotkey still held.
    ~VoHotKeys();
    VoHotKeys(const VoHotKeys&) = delete;
    VoHotKeys& operator=(const VoHotKeys&) = delete;

    // The window that receives WM_HOTKEY.
    void SetWindow(HWND window) { m_window = window; }

    // Unregisters the hotkey with that id when a slot holds it; 1 always.
    int RemoveHotKey(int32_t id);
    // Registers the hotkey in the first free slot that accepts it; 0 when none
    // did (all taken, or the combination belongs to another program).
    int AddHotKey(int32_t id, int32_t key, int32_t modifiers);
    // Replaces the hotkey with that id; when the new combination cannot be
    // registered, no hotkey with that id remains.
    int SetHotKey(int32_t id, int32_t key, int32_t modifiers);
    void RemoveAll();

    // The slot holding the id, or -1.
    int FindSlot(int32_t id) const;
    int32_t GetKey(int slot) const { return m_key[slot]; }
    int32_t GetModifiers(int slot) const { return m_modifiers[slot]; }

private:
    HWND m_window = nullptr;
    int32_t m_key[kSlots] = {};
    int32_t m_modifiers[kSlots] = {};
    int32_t m_id[kSlots] = {};
};
