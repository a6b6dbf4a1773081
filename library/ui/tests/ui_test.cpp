/*
 * Drives the message box, popup menu and date classes against the real window system and checks
 * what appears on screen. Each box and menu is shown from the test thread, which then blocks in
 * the system's modal loop. Meanwhile a second thread waits for the window by its class, inspects
 * it and posts the message that ends the loop. Boxes are judged by owner, text, icon and buttons,
 * and the menu by item states and the command its owner receives. The date class is read through a
 * fixed clock held in a global.
 */
#include "library/ui/VoDate.h"
#include "library/ui/VoMenu.h"
#include "library/ui/VoMsgBox.h"
#include "library/finders/tests/TestProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

using votest::WaitFor;

namespace {

// What the watcher saw of a message box of this process.
struct BoxSeen
{
    // Stays false when no visible box with the caption appeared in time; the other fields then
    // keep these defaults.
    bool found = false;
    HWND owner = nullptr;
    std::string text;
    int defaultId = 0;
    bool hasOk = false;
    bool hasCancel = false;
    HICON icon = nullptr;
};

// Waits for the box with the caption, records it and presses its default button.
BoxSeen WatchAndDismiss(const std::string& caption)
{
    BoxSeen seen;
    HWND box = nullptr;
    // #32770 is the dialog class that message boxes use, and a box is taken only once it is
    // visible.
    seen.found = WaitFor([&] {
        box = FindWindowA("#32770", caption.c_str());
        return box != nullptr && IsWindowVisible(box);
    });
    if (!seen.found) return seen;
    seen.owner = GetWindow(box, GW_OWNER);
    char text[512] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    seen.text = text;
    // The default button is the one styled as such (Wine's DM_GETDEFID keeps OK).
    for (int id : {IDOK, IDCANCEL}) {
        HWND button = GetDlgItem(box, id);
        if (button && (GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            seen.defaultId = id;
    }
    seen.hasOk = GetDlgItem(box, IDOK) != nullptr;
    seen.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
    // The icon control's id differs between systems: take the first static with an icon.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // STM_GETICON returns zero for statics without an icon, so the loop stops at the first one
        // that has an icon.
        HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        if (icon) {
            seen.icon = icon;
            break;
        }
    }
    // Posted rather than sent, so the watcher never waits on the thread running the box. Clicking
    // the default button makes MessageBoxA return that id, and OK is used when no default was
    // found.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(seen.defaultId ? seen.defaultId : IDOK, BN_CLICKED),
                 0);
    return seen;
}

// Loads a narrow string of the test's own string table (Shift-JIS at run time).
std::string ResourceText(UINT id)
{
    char text[260];
    int length = LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof(text));
    // A missing string gives length 0 and so an empty std::string; the uninitialised buffer is
    // then never read.
    return std::string(text, length > 0 ? length : 0);
}

HWND MakeOwner()
{
    // A visible top-level window that owns the boxes; each case compares it with the box's owner.
    return CreateWindowExA(0, "Static", "vo-ui-owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                           300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

} // namespace

TEST(MsgBox, StylesCaptionsAndDefaultButtons)
{
    HWND owner = MakeOwner();
    ASSERT_NE(nullptr, owner);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const std::string warningText = ResourceText(201);
    const std::string warningCaption = ResourceText(202);
    // Without the string table, every by-id text would be empty and still match, so its absence
    // fails here first.
    ASSERT_FALSE(warningText.empty());
    // 確認 in Shift-JIS: the caption is passed through as the system's own bytes.
    const std::string infoCaption = "\x8A\x6D\x94\x46";
    // The cases compare these handles with the one read back from the box's icon control.
    HICON errorIcon = LoadIconA(nullptr, IDI_HAND);
    HICON warningIcon = LoadIconA(nullptr, IDI_EXCLAMATION);
    HICON infoIcon = LoadIconA(nullptr, IDI_ASTERISK);

    VoMsgBox box;
    struct Case
    {
        const char* what;
        std::function<int()> show;
        std::string caption;
        std::string text;
        HICON icon;
        bool ask;
    } cases[] = {
        {"error", [&] { return box.Error(owner, "broken", 0); }, "error", "broken", errorIcon,
         false},
        {"error, ask", [&] { return box.Error(owner, "broken?", 1); }, "error", "broken?",
         errorIcon, true},
        {"error by id", [&] { return box.ErrorById(owner, instance, 203, 0); }, "error",
         ResourceText(203), errorIcon, false},
        {"warning by id, ask", [&] { return box.WarningById(owner, instance, 201, 202, 1); },
         warningCaption, warningText, warningIcon, true},
        {"warning by id", [&] { return box.WarningById(owner, instance, 201, 202, 0); },
         warningCaption, warningText, warningIcon, false},
        {"information, ask", [&] { return box.Info(owner, "copy?", infoCaption.c_str(), 1); },
         infoCaption, "copy?", infoIcon, true},
        {"information", [&] { return box.Info(owner, "done", infoCaption.c_str(), 0); },
         infoCaption, "done", infoIcon, false},
    };
    for (const Case& c : cases) {
        BoxSeen seen;
        // MessageBoxA blocks until the box is dismissed, so the watcher runs beside it. It is
        // joined before seen is read, and c and seen, captured by reference, live until the join.
        std::thread watcher([&] { seen = WatchAndDismiss(c.caption); });
        int result = c.show();
        watcher.join();
        ASSERT_TRUE(seen.found) << c.what;
        EXPECT_EQ(owner, seen.owner) << c.what;
        EXPECT_EQ(c.text, seen.text) << c.what;
        EXPECT_EQ(c.icon, seen.icon) << c.what;
        EXPECT_TRUE(seen.hasOk) << c.what;
        EXPECT_EQ(c.ask, seen.hasCancel) << c.what;
        // With ask the default is Cancel, so the watcher's click returns IDCANCEL; without ask
        // only OK exists.
        const int expectedDefault = c.ask ? IDCANCEL : IDOK;
        EXPECT_EQ(expectedDefault, seen.defaultId) << c.what;
        EXPECT_EQ(expectedDefault, result) << c.what;
    }
    DestroyWindow(owner);
}

namespace {

// Set by MenuOwnerProc and reset to 0 before tracking, so a nonzero value marks a delivered
// choice.
UINT g_command;

LRESULT CALLBACK MenuOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) g_command = LOWORD(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

TEST(Menu, PopupItemsAreEnabledGreyedAndTracked)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Resource 300 must hold at least two sub-menus, whose first items carry the ids 1001 and
    // 1003.
    VoMenu menu(instance, 300, 0);
    ASSERT_NE(nullptr, menu.GetPopup());
    EXPECT_EQ(1001u, GetMenuItemID(menu.GetPopup(), 0));
    VoMenu second(instance, 300, 1);
    EXPECT_EQ(1003u, GetMenuItemID(second.GetPopup(), 0));

    struct Case
    {
        UINT command;
        int enable;
        bool grayed;
    } cases[] = {{1002, 0, true}, {1002, 1, false}, {1001, 0, true}, {1001, 5, false}};
    // Any nonzero enable counts as enabling, so 5 ungreys item 1001 just as 1 does.
    for (const Case& c : cases) {
        menu.EnableItem(c.command, c.enable);
        EXPECT_EQ(c.grayed,
                  (GetMenuState(menu.GetPopup(), c.command, MF_BYCOMMAND) & MF_GRAYED) != 0)
            << c.command << " " << c.enable;
    }

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MenuOwnerProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "VoMenuOwner";
    RegisterClassA(&windowClass);
    HWND owner =
        CreateWindowExA(0, "VoMenuOwner", "vo-menu-owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60,
                        300, 200, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(nullptr, owner);
    SetForegroundWindow(owner);

    // Picks the first item with the keyboard once the menu is up.
    bool opened = false;
    // Track does not return until a choice ends the menu loop. The picker therefore waits for the
    // visible #32768 popup, then posts Down and Return to the owner to choose the first item.
    std::thread picker([&] {
        opened = WaitFor([] {
            HWND popup = FindWindowA("#32768", nullptr);
            return popup && IsWindowVisible(popup);
        });
        PostMessageA(owner, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(owner, WM_KEYDOWN, VK_RETURN, 0);
    });
    g_command = 0;
    // Without TPM_RETURNCMD the call returns nonzero on success and the choice arrives as
    // WM_COMMAND, which the pump below dispatches to MenuOwnerProc.
    EXPECT_NE(0, menu.Track(owner, 100, 100));
    picker.join();
    EXPECT_TRUE(opened);
    MSG message;
    EXPECT_TRUE(WaitFor([&] {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        return g_command != 0;
    }));
    EXPECT_EQ(1001u, g_command);
    DestroyWindow(owner);

    // Id 399 names no menu, so the popup stays null and both calls take their early returns.
    VoMenu missing(instance, 399, 0);
    EXPECT_EQ(nullptr, missing.GetPopup());
    EXPECT_EQ(-1, missing.EnableItem(1001, 1));
    EXPECT_EQ(0, missing.Track(nullptr, 0, 0));
}

namespace {

SYSTEMTIME g_now;
void WINAPI FixedClock(LPSYSTEMTIME time)
{
    *time = g_now;
}

} // namespace

TEST(Date, WeekdayNamesAreShiftJis)
{
    // Sunday first; the bytes are written out so that the test does not share
    // the product's source encoding.
    const char* names[7] = {
        "\x93\xFA\x97\x6A\x93\xFA", "\x8C\x8E\x97\x6A\x93\xFA", "\x89\xCE\x97\x6A\x93\xFA",
        "\x90\x85\x97\x6A\x93\xFA", "\x96\xD8\x97\x6A\x93\xFA", "\x8B\xE0\x97\x6A\x93\xFA",
        "\x93\x79\x97\x6A\x93\xFA",
    };
    VoDate date(FixedClock);
    for (WORD day = 0; day < 7; ++day) {
        // 2026-12-13 was a Sunday.
        g_now = SYSTEMTIME{2026, 12, day, static_cast<WORD>(13 + day), 21, 5, 9, 321};
        DateStamp stamp;
        // Filling with 0x5A makes any field or terminator that GetDateTime fails to write show up
        // as a mismatch.
        memset(&stamp, 0x5A, sizeof(stamp));
        date.GetDateTime(&stamp);
        EXPECT_EQ(day, stamp.weekday);
        EXPECT_STREQ(names[day], stamp.weekdayName) << day;
        EXPECT_EQ(2026, stamp.year);
        EXPECT_EQ(12, stamp.month);
        EXPECT_EQ(13 + day, stamp.day);
        EXPECT_EQ(21, stamp.hour);
        EXPECT_EQ(5, stamp.minute);
        EXPECT_EQ(9, stamp.second);
        EXPECT_EQ(321, stamp.millisecond);
        // The kept stamp must equal the copy handed out, byte for byte.
        EXPECT_EQ(0, memcmp(&stamp, &date.stamp(), sizeof(stamp)));
    }

    g_now = SYSTEMTIME{2026, 12, 0, 13, 8, 30, 0, 0};
    DateStamp stamp;
    memset(&stamp, 0, sizeof(stamp));
    // GetDate writes only the date fields, so hour keeps the 0 from memset.
    date.GetDate(&stamp);
    EXPECT_EQ(0, stamp.hour);
    uint16_t time[4] = {};
    date.GetTime(time);
    EXPECT_EQ(8, time[0]);
    EXPECT_EQ(30, time[1]);

    // Construction reads the clock too.
    g_now.wDayOfWeek = 6;
    VoDate fresh(FixedClock);
    EXPECT_STREQ(names[6], fresh.stamp().weekdayName);
    EXPECT_EQ(8, fresh.stamp().hour);
}
