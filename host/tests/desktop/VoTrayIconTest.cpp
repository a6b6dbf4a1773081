/*
 * Drives VoTrayIcon through a real owner window whose procedure, via the global g_tray, forwards
 * the icon's callback message to OnNotify, TaskbarCreated to Restore and WM_HOTKEY to ShowMenu. It
 * also counts WM_USER in g_afterMenu. The tests check the popup's item order as plug-in and
 * transfer items are added, that the icon is added, removed and restored, and that the tip is cut
 * to the shell's field. They also check that only a right-button release on the icon, or the
 * hotkey, opens the menu at the cursor. A tracked menu blocks, so a watcher thread closes any menu
 * that opens by posting Escape to the owner.
 */
#include "host/VeltrResource.h"
#include "host/VoHotKeys.h"
#include "host/VoTrayIcon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

VoTrayIcon* g_tray = nullptr;
int g_afterMenu = 0;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // g_tray is null while the window is created in SetUp and after TearDown, so each branch
    // checks it before use.
    if (g_tray && message == g_tray->GetCallbackId())
        return g_tray->OnNotify(message, wParam, lParam);
    if (g_tray && message == g_tray->GetTaskbarCreatedId()) {
        g_tray->Restore();
        return 0;
    }
    // Counted without returning, so WM_USER still reaches DefWindowProc; the tests expect exactly
    // one per shown menu.
    if (message == WM_USER) ++g_afterMenu;
    // The menu opens inside this message's handling, so it tracks within whatever loop dispatched
    // the hotkey.
    if (g_tray && message == WM_HOTKEY) {
        g_tray->ShowMenu();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class TrayIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VoTrayTestOwner";
        // Registering the class again in later tests fails because it already exists, so the
        // return value is not checked.
        RegisterClassA(&wc);
        owner = CreateWindowA("VoTrayTestOwner", "tray owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, owner);
        // Icon id 2 is the uID that IconExists and the notification cases rely on.
        tray.reset(new VoTrayIcon(GetModuleHandleA(nullptr), owner, 2, IDR_VELTR_TRAYMENU, 0));
        g_tray = tray.get();
        g_afterMenu = 0;
    }
    void TearDown() override
    {
        // Cleared before the reset so messages sent while the icon is torn down never reach a
        // freed object.
        g_tray = nullptr;
        tray.reset();
        DestroyWindow(owner);
    }

    // Whether the shell still knows the icon: only an existing icon can be modified.
    bool IconExists()
    {
        NOTIFYICONDATAA data = {};
        // NIM_MODIFY fails for an icon the shell does not hold, which makes it a presence test.
        data.cbSize = NOTIFYICONDATAA_V2_SIZE;
        data.hWnd = owner;
        data.uID = 2;
        data.uFlags = NIF_TIP;
        strcpy(data.szTip, "Veltrane");
        return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
    }

    // The popup's items as "id:text", separators as "-".
    std::vector<std::string> Items()
    {
        std::vector<std::string> items;
        HMENU popup = tray->GetPopup();
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            char text[128] = "";
            MENUITEMINFOA info = {};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = sizeof text;
            // TRUE reads items by position, so separators are listed in place.
            GetMenuItemInfoA(popup, i, TRUE, &info);
            if (info.fType & MFT_SEPARATOR)
                items.push_back("-");
            else
                items.push_back(std::to_string(info.wID) + ":" + text);
        }
        return items;
    }

    HWND owner = nullptr;
    std::unique_ptr<VoTrayIcon> tray;
};

TEST_F(TrayIconTest, MenuHoldsResourceItemsThenPluginItemsInOrder)
{
    struct Case
    {
        const char* what;
        bool firstPlugin;
        std::vector<std::string> expected;
    } cases[] = {
        {"both plug-ins",
         true,
         {"105:Veltraneの終了(&X)", "104:バージョン情報(&?)", "-", "32791:エクスポート",
          "32792:インポート", "32773:設定[ glidex ] (&G)", "-", "32774:設定[ knobix ] (&K)"}},
        {"no plug-in started",
         false,
         {"105:Veltraneの終了(&X)", "104:バージョン情報(&?)", "32791:エクスポート",
          "32792:インポート"}},
    };
    for (const Case& c : cases) {
        tray.reset(new VoTrayIcon(GetModuleHandleA(nullptr), owner, 2, IDR_VELTR_TRAYMENU, 0));
        g_tray = tray.get();
        if (c.firstPlugin) {
            // As each started plug-in adds its separator and settings item.
            EXPECT_EQ(1, tray->AddItem(nullptr, 0));
            EXPECT_EQ(1, tray->AddItem("設定[ glidex ] (&G)", IDM_VELTR_PLUGIN_FIRST));
            EXPECT_EQ(1, tray->AddItem(nullptr, 0));
            EXPECT_EQ(1, tray->AddItem("設定[ knobix ] (&K)", IDM_VELTR_PLUGIN_FIRST + 1));
        }
        // When an item with id IDM_VELTR_PLUGIN_FIRST is present, the new item goes just before
        // it, after that plug-in's separator. When none is present, as in the second case, the
        // item is appended after the resource's items with no separator.
        EXPECT_EQ(1, tray->InsertItemOrSeparator("エクスポート", IDM_VELTR_EXPORT,
                                                 IDM_VELTR_PLUGIN_FIRST));
        EXPECT_EQ(
            1, tray->InsertItemOrSeparator("インポート", IDM_VELTR_IMPORT, IDM_VELTR_PLUGIN_FIRST));
        EXPECT_EQ(c.expected, Items()) << c.what;
    }
    EXPECT_EQ(1, tray->GetMenu()->RemoveItem(IDM_VELTR_EXPORT));
    // The second case left four items, so removing the export item leaves three.
    EXPECT_EQ(3u, Items().size());
}

TEST_F(TrayIconTest, IconIsAddedRemovedAndRestoredAfterTaskbarCreated)
{
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_VELTR_SMALL));
    ASSERT_NE(nullptr, icon);
    ASSERT_NE(0u, tray->GetCallbackId());
    ASSERT_NE(0u, tray->GetTaskbarCreatedId());
    EXPECT_EQ(1, tray->Add(icon, "Veltrane", 0));
    EXPECT_TRUE(IconExists());
    EXPECT_EQ(1, tray->Remove());
    EXPECT_FALSE(IconExists());
    // A restarted shell broadcasts TaskbarCreated; the owner adds the icon again.
    SendMessageA(owner, tray->GetTaskbarCreatedId(), 0, 0);
    EXPECT_TRUE(IconExists());
    // Destroy removes the icon and releases the popup, so GetPopup returns null.
    tray->Destroy();
    EXPECT_FALSE(IconExists());
    EXPECT_EQ(nullptr, tray->GetPopup());
}

TEST_F(TrayIconTest, OverlongTipIsCutToTheShellsField)
{
    std::string tip(100, 't');
    EXPECT_EQ(1, tray->Add(nullptr, tip.c_str(), 0));
    // The 100 characters are cut to 63, leaving room for the terminator, and Restore adds the same
    // cut tip again.
    EXPECT_EQ(std::string(63, 't'), tray->GetTip());
    EXPECT_EQ(1, tray->Restore());
    EXPECT_EQ(std::string(63, 't'), tray->GetTip());
    EXPECT_TRUE(IconExists());
}

struct MenuSeen
{
    bool shown = false;
    RECT rect = {};
};

// Runs `call` on this thread while a watcher closes any menu that opens,
// with Escape posted to the owner, and reports it.
int CallWatchingMenu(HWND owner, const std::function<int()>& call, MenuSeen& seen)
{
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        for (DWORD start = GetTickCount(); !done && GetTickCount() - start < 20000; Sleep(20)) {
            // "#32768" is the menu window class; Escape posted to the owner ends the tracking the
            // tests start.
            HWND menu = FindWindowA("#32768", nullptr);
            if (menu && IsWindowVisible(menu)) {
                seen.shown = true;
                GetWindowRect(menu, &seen.rect);
                PostMessageA(owner, WM_KEYDOWN, VK_ESCAPE, 0);
                return;
            }
        }
        // Once the 20 s bound passes, Escape is posted anyway so a menu the search missed still
        // closes and call can return.
        if (!done) PostMessageA(owner, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    int result = call();
    done = true;
    watcher.join();
    return result;
}

TEST_F(TrayIconTest, OnlyRightButtonReleaseOnTheIconOpensTheMenuAtTheCursor)
{
    const UINT callback = tray->GetCallbackId();
    // Each case passes the message, the icon id as wParam and the mouse event as lParam, and
    // expects OnNotify's return value as listed.
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM iconId;
        LPARAM mouse;
        int result;
        bool menu;
    } cases[] = {
        {"right release", callback, 2, WM_RBUTTONUP, 0, true},
        {"left release", callback, 2, WM_LBUTTONUP, 2, false},
        {"mouse move", callback, 2, WM_MOUSEMOVE, 1, false},
        {"right release, other icon", callback, 3, WM_RBUTTONUP, 0, false},
        {"left release, other icon", callback, 3, WM_LBUTTONUP, 0, false},
        {"other message", WM_APP, 2, WM_RBUTTONUP, 0, false},
    };
    for (const Case& c : cases) {
        // The cursor is placed first so the menu's top-left corner can be checked against 200,150.
        ASSERT_TRUE(SetCursorPos(200, 150));
        g_afterMenu = 0;
        MenuSeen seen;
        int result = CallWatchingMenu(
            owner, [&] { return tray->OnNotify(c.message, c.iconId, c.mouse); }, seen);
        EXPECT_EQ(c.result, result) << c.what;
        EXPECT_EQ(c.menu, seen.shown) << c.what;
        MSG msg;
        // Dispatches what is left in the owner's queue, the Escape and any WM_USER, before
        // g_afterMenu is read.
        while (PeekMessageA(&msg, owner, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        EXPECT_EQ(c.menu ? 1 : 0, g_afterMenu) << c.what;
        if (seen.shown) {
            EXPECT_EQ(200, seen.rect.left) << c.what;
            EXPECT_EQ(150, seen.rect.top) << c.what;
        }
    }
}

TEST_F(TrayIconTest, WindowsKeyHotkeyOpensTheMenuAtTheCursor)
{
    VoHotKeys hotkeys;
    hotkeys.SetWindow(owner);
    ASSERT_EQ(1, hotkeys.SetHotKey(VELTR_HOTKEY_ID, 'Z', MOD_WIN));
    ASSERT_TRUE(SetCursorPos(240, 180));
    INPUT in[4] = {};
    WORD keys[4] = {VK_LWIN, 'Z', 'Z', VK_LWIN};
    for (int i = 0; i < 4; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = keys[i];
        in[i].ki.dwFlags =
            (i >= 2 ? KEYEVENTF_KEYUP : 0) | (keys[i] == VK_LWIN ? KEYEVENTF_EXTENDEDKEY : 0);
    }
    // The input goes to the system; because Win+Z is registered for owner, WM_HOTKEY lands in this
    // thread's queue.
    ASSERT_EQ(4u, SendInput(4, in, sizeof(INPUT)));
    // The owner's loop receives WM_HOTKEY and tracks the menu inside it.
    MenuSeen seen;
    CallWatchingMenu(
        owner,
        [&] {
            // Pumps every message of this thread until g_afterMenu shows a menu was shown and
            // closed, or until 20 s pass.
            for (DWORD start = GetTickCount(); GetTickCount() - start < 20000 && !g_afterMenu;) {
                MSG msg;
                while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageA(&msg);
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            }
            return 0;
        },
        seen);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(1, g_afterMenu);
    EXPECT_EQ(240, seen.rect.left);
    EXPECT_EQ(180, seen.rect.top);
}

} // namespace
