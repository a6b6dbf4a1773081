/*
 * Registers Win-key hotkeys through VoHotKeys for a hidden popup window and checks them end to
 * end. Synthesized input must produce WM_HOTKEY with the expected id and key, and setting a new
 * key must drop the old registration. A taken combination must leave no hotkey at all, the fixed
 * slots must refuse an extra entry and reuse a freed one, and destruction must unregister
 * everything. A second window registers combinations directly as a probe, because RegisterHotKey
 * fails while any window holds the same combination.
 */
#include "host/VeltrResource.h"
#include "host/VoHotKeys.h"

#include <gtest/gtest.h>

namespace {

class HotKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = CreateWindowA("STATIC", "hotkeys", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        other = CreateWindowA("STATIC", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        ASSERT_NE(nullptr, other);
        hotkeys.SetWindow(window);
    }
    void TearDown() override
    {
        // RemoveAll runs before the window is destroyed so no registration outlives it.
        hotkeys.RemoveAll();
        DestroyWindow(window);
        DestroyWindow(other);
    }

    static void PressWinWith(WORD key)
    {
        INPUT in[4] = {};
        // The sequence is Win down, key down, key up, Win up; VK_LWIN is sent as an extended key.
        WORD keys[4] = {VK_LWIN, key, key, VK_LWIN};
        for (int i = 0; i < 4; ++i) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wVk = keys[i];
            in[i].ki.dwFlags =
                (i >= 2 ? KEYEVENTF_KEYUP : 0) | (keys[i] == VK_LWIN ? KEYEVENTF_EXTENDEDKEY : 0);
        }
        ASSERT_EQ(4u, SendInput(4, in, sizeof(INPUT)));
    }

    // The key of the next WM_HOTKEY for the window, or 0 when none comes.
    UINT NextHotKey(WPARAM* id = nullptr)
    {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 20000;) {
            MSG msg;
            // For WM_HOTKEY the low word of lParam holds the modifiers and the high word the
            // virtual key.
            if (PeekMessageA(&msg, window, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) {
                if (id) *id = msg.wParam;
                EXPECT_EQ(static_cast<UINT>(MOD_WIN), LOWORD(msg.lParam));
                return HIWORD(msg.lParam);
            }
            // Sleeps until input arrives or 50 ms pass, up to 20 s in all.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        return 0;
    }

    HWND window = nullptr;
    HWND other = nullptr;
    VoHotKeys hotkeys;
};

TEST_F(HotKeysTest, WindowsKeyWithTheGivenKeyDeliversTheHotkey)
{
    ASSERT_EQ(1, hotkeys.SetHotKey(VELTR_HOTKEY_ID, 'Z', MOD_WIN));
    PressWinWith('Z');
    WPARAM id = 0;
    EXPECT_EQ(static_cast<UINT>('Z'), NextHotKey(&id));
    EXPECT_EQ(static_cast<WPARAM>(VELTR_HOTKEY_ID), id);
}

TEST_F(HotKeysTest, NewKeyReplacesTheOldOne)
{
    ASSERT_EQ(1, hotkeys.SetHotKey(VELTR_HOTKEY_ID, 'Z', MOD_WIN));
    ASSERT_EQ(1, hotkeys.SetHotKey(VELTR_HOTKEY_ID, 'Q', MOD_WIN));
    int slot = hotkeys.FindSlot(VELTR_HOTKEY_ID);
    ASSERT_GE(slot, 0);
    EXPECT_EQ('Q', hotkeys.GetKey(slot));
    // Win+Z first: had the old registration survived, its hotkey would come
    // before Win+Q's.
    PressWinWith('Z');
    PressWinWith('Q');
    EXPECT_EQ(static_cast<UINT>('Q'), NextHotKey());
    // The old combination is free again for anyone.
    EXPECT_TRUE(RegisterHotKey(other, 1, MOD_WIN, 'Z'));
    UnregisterHotKey(other, 1);
}

TEST_F(HotKeysTest, TakenCombinationLeavesNoHotkeyAndFullSlotsRefuse)
{
    ASSERT_TRUE(RegisterHotKey(other, 7, MOD_WIN, 'K'));
    ASSERT_EQ(1, hotkeys.SetHotKey(VELTR_HOTKEY_ID, 'Z', MOD_WIN));
    // K is held by other, so registration fails; FindSlot's -1 shows the slot was emptied rather
    // than left holding Z.
    EXPECT_EQ(0, hotkeys.SetHotKey(VELTR_HOTKEY_ID, 'K', MOD_WIN));
    EXPECT_EQ(-1, hotkeys.FindSlot(VELTR_HOTKEY_ID));
    // Win+Z was dropped as well.
    EXPECT_TRUE(RegisterHotKey(other, 8, MOD_WIN, 'Z'));
    UnregisterHotKey(other, 7);
    UnregisterHotKey(other, 8);

    // Fills every slot with ids from 600 upward and keys from '1' upward.
    for (int i = 0; i < VoHotKeys::kSlots; ++i)
        EXPECT_EQ(1, hotkeys.AddHotKey(600 + i, '1' + i, MOD_WIN | MOD_CONTROL));
    EXPECT_EQ(0, hotkeys.AddHotKey(610, '9', MOD_WIN | MOD_CONTROL));
    EXPECT_EQ(1, hotkeys.RemoveHotKey(610)); // not held: nothing to do
    EXPECT_EQ(1, hotkeys.RemoveHotKey(601));
    EXPECT_EQ(-1, hotkeys.FindSlot(601));
    EXPECT_EQ(1, hotkeys.AddHotKey(610, '9', MOD_WIN | MOD_CONTROL));
    // Id 610 lands in slot 1, where id 601 was before its removal.
    EXPECT_EQ(1, hotkeys.FindSlot(610)); // the freed slot is reused
}

TEST_F(HotKeysTest, DestructorUnregistersEverything)
{
    {
        VoHotKeys scoped;
        scoped.SetWindow(window);
        ASSERT_EQ(1, scoped.AddHotKey(VELTR_HOTKEY_ID, 'Z', MOD_WIN));
        // While scoped holds Win+Z, no other window can register it.
        EXPECT_FALSE(RegisterHotKey(other, 1, MOD_WIN, 'Z'));
    }
    EXPECT_TRUE(RegisterHotKey(other, 1, MOD_WIN, 'Z'));
    UnregisterHotKey(other, 1);
}

} // namespace
