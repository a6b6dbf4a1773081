/*
 * Drives the record-composition and profile-choice modal dialogs from a second thread and checks
 * the store afterwards. Each test builds a dialog, starts a Driver that waits for the dialog's
 * caption and then types, selects, presses buttons and posts OK or Cancel, while the test thread
 * blocks in Show. After Show returns, ApplyNames or ApplyChoice turns a name typed into a combo
 * into a new record or profile and links it. Deletions take effect inside the dialog, and a Cancel
 * does not undo them; whatever pointed at a deleted item falls back to id 0. RecordOf and
 * ProfileOfClass read back the links that a profile or a class entry holds.
 */
#include "scroll/settings/VoOriginSetDialog.h"
#include "scroll/settings/VoProfileDialog.h"
#include "scroll/settings/tests/SettingsFixture.h"

#include <string.h>

#include <functional>
#include <string>
#include <thread>

namespace {

using votest::WaitFor;

// Runs the steps on another thread once the modal dialog with the caption shows; the
// dialog's own thread sits in its modal loop meanwhile.
class Driver
{
public:
    // The thread starts in the initializer, so the steps can run as soon as the dialog is visible,
    // and Show must be called while the Driver lives. "#32770" is the system dialog class. If
    // WaitFor gives up, the steps never run and nothing is sent to the dialog. The caption is kept
    // as a pointer, so it must outlive the thread; kCompose and kProfiles do.
    Driver(const char* caption, std::function<void(HWND)> steps)
        : thread_([caption, steps] {
              HWND dialog = nullptr;
              bool shown = WaitFor([&] {
                  dialog = FindWindowA("#32770", caption);
                  return dialog && IsWindowVisible(dialog);
              });
              if (shown) steps(dialog);
          })
    {}
    // Because of this join, each test wraps its Driver and Show in an inner block, and that block
    // ends only once the steps thread has finished.
    ~Driver() { thread_.join(); }

private:
    std::thread thread_;
};

// Sends the same WM_COMMAND a click would, with BN_CLICKED and the button's handle. SendMessage
// from another thread waits until the dialog thread has handled it, so consecutive steps take
// effect in order.
void Press(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

// CB_SELECTSTRING with a start of -1 searches the whole list and selects the first item whose text
// begins with name, ignoring case.
void Choose(HWND dialog, int comboId, const char* name)
{
    SendDlgItemMessageA(dialog, comboId, CB_SELECTSTRING, WPARAM(-1), LPARAM(name));
}

// The captions locate the dialogs. EnterInAComboCancels also compares against these pointers
// directly, so they must be used as they stand rather than copied.
const char* const kCompose = "個別設定構成リスト";
const char* const kProfiles = "プロファイルリスト";

class DialogsTest : public votest::SettingsFixture
{
protected:
    // GetAppSetIds fills one record id per category into a 16-slot array, so the category is the
    // index.
    int32_t RecordOf(int32_t profile, int32_t category)
    {
        int32_t ids[16] = {};
        store.GetAppSetIds(profile, ids);
        return ids[category];
    }
    // The class entry's setListId is the id of the profile that entry uses.
    int32_t ProfileOfClass(int32_t entry)
    {
        AppClassEntry e = {};
        store.CopyEntry(LIST_CLASS, entry, &e, sizeof e);
        return e.setListId;
    }
};

// Record 0's stop slot is first set to X1, so that a record created from a new name visibly copies
// record 0. The other categories of the profile must keep their records; the option record stays
// 4.
TEST_F(DialogsTest, NewRecordNameCopiesRecordZero)
{
    const int32_t profile = store.FindIdByName("スクロール", LIST_SETLIST, SETTINGS_OWNER);
    ASSERT_GT(profile, 0);
    reinterpret_cast<SwitchRecord*>(store.FindAppSet(0, CATEGORY_SWITCH))->slotTriggers[SLOT_STOP] =
        TRIGGER_X1;
    int32_t ids[16] = {};
    store.GetAppSetIds(profile, ids);
    VoOriginSetDialog dialog(nullptr, GetModuleHandleA(nullptr), &store);
    {
        Driver driver(kCompose, [](HWND d) {
            SetDlgItemTextA(d, IDC_CD_SWITCH, "新スイッチ");
            PostMessageA(d, WM_COMMAND, IDOK, 0);
        });
        // Show returns 1 after OK and 0 after Cancel.
        ASSERT_EQ(1, dialog.Show("スクロール", ids));
    }
    EXPECT_STREQ("新スイッチ", dialog.GetName(CATEGORY_SWITCH));
    // ApplyNames is where the name typed into the switch box becomes a new record linked to the
    // profile.
    ASSERT_EQ(1, dialog.ApplyNames(&access, profile));
    int32_t added = store.FindAppSetId("新スイッチ", CATEGORY_SWITCH, SETTINGS_OWNER);
    ASSERT_GT(added, 0);
    EXPECT_EQ(added, RecordOf(profile, CATEGORY_SWITCH));
    EXPECT_EQ(TRIGGER_X1, reinterpret_cast<SwitchRecord*>(store.FindAppSet(added, CATEGORY_SWITCH))
                              ->slotTriggers[SLOT_STOP]);
    EXPECT_EQ(4, RecordOf(profile, CATEGORY_OPTION)) << "the other choices stand";
}

// The "default" record (id 0) survives its delete press, while "スクロール" is removed even though the
// dialog ends with Cancel. The caller's ids and every profile that used the removed record now
// point to 0; ホイール(P) keeps its record 7.
TEST_F(DialogsTest, RecordDeletionRelinksItsProfilesAndSurvivesCancel)
{
    const int32_t profile = store.FindIdByName("流し読み", LIST_SETLIST, SETTINGS_OWNER);
    int32_t ids[16] = {};
    store.GetAppSetIds(profile, ids);
    ASSERT_EQ(4, ids[CATEGORY_OPTION]);
    VoOriginSetDialog dialog(nullptr, GetModuleHandleA(nullptr), &store);
    {
        Driver driver(kCompose, [](HWND d) {
            Choose(d, IDC_CD_OPTION, "default");
            Press(d, IDC_CD_DELETE_FIRST + CATEGORY_OPTION);
            Choose(d, IDC_CD_OPTION, "スクロール");
            Press(d, IDC_CD_DELETE_FIRST + CATEGORY_OPTION);
            PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        ASSERT_EQ(0, dialog.Show("流し読み", ids));
    }
    // FindAppSetId returns -1 for a name it does not find.
    EXPECT_EQ(-1, store.FindAppSetId("スクロール", CATEGORY_OPTION, SETTINGS_OWNER));
    EXPECT_EQ(0, store.FindAppSetId("default", CATEGORY_OPTION, SETTINGS_OWNER));
    EXPECT_EQ(0, ids[CATEGORY_OPTION]);
    for (const char* user : {"流し読み", "スクロール", "スクロール(キー無効）"})
        EXPECT_EQ(0,
                  RecordOf(store.FindIdByName(user, LIST_SETLIST, SETTINGS_OWNER), CATEGORY_OPTION))
            << user;
    EXPECT_EQ(7, RecordOf(store.FindIdByName("ホイール(P)", LIST_SETLIST, SETTINGS_OWNER),
                          CATEGORY_OPTION));
}

// After record 1 is marked as another version it is left out of the combos, so a list position and
// a box position no longer match. The expected texts therefore prove that each box selects its
// record by name.
TEST_F(DialogsTest, CompositionSelectsEachRecordByName)
{
    // A record of another version is not offered, so positions in the whole category list
    // and in the box differ.
    store.FindAppSet(1, CATEGORY_OPTION)->version = 0x02000000;
    const int32_t profile = store.FindIdByName("流し読み", LIST_SETLIST, SETTINGS_OWNER);
    int32_t ids[16] = {};
    store.GetAppSetIds(profile, ids);
    std::string shown[5];
    VoOriginSetDialog dialog(nullptr, GetModuleHandleA(nullptr), &store);
    {
        Driver driver(kCompose, [&shown](HWND d) {
            const int combos[5] = {IDC_CD_BOOSTER, IDC_CD_SWITCH, IDC_CD_HANDS_FREE, IDC_CD_OPTION,
                                   IDC_CD_BOOMERANG};
            for (int c = 0; c < 5; ++c) {
                char text[64] = "";
                GetDlgItemTextA(d, combos[c], text, sizeof text);
                shown[c] = text;
            }
            PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        dialog.Show("流し読み", ids);
    }
    const char* expected[5] = {"ブースト（小）", "default", "ゆっくり", "スクロール", "default"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(expected[c], shown[c]) << c;
}

// Names that differ only in case name different records: the box shows the profile's own
// record, and "変更" leaves the profile with it.
TEST_F(DialogsTest, CompositionKeepsARecordWhoseNameDiffersOnlyInCase)
{
    const int32_t lower = access.AddRecord(CATEGORY_SWITCH, "Fast");
    const int32_t upper = access.AddRecord(CATEGORY_SWITCH, "FAST");
    ASSERT_GT(lower, 0);
    ASSERT_GT(upper, 0);
    const int32_t profile = store.FindIdByName("流し読み", LIST_SETLIST, SETTINGS_OWNER);
    ASSERT_GT(profile, 0);
    const struct
    {
        int32_t record;
        const char* name;
    } cases[] = {{upper, "FAST"}, {lower, "Fast"}};
    // Each case links the profile to one of the two records, checks that the box shows that
    // record's exact name, presses OK and applies. No category may change, so the other spelling
    // never replaces the linked record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t ids[16] = {};
        store.GetAppSetIds(profile, ids);
        ids[CATEGORY_SWITCH] = c.record;
        ASSERT_EQ(1, store.SetAppSetIds(profile, ids));
        int32_t before[16];
        // The snapshot is taken before Show, so any change the dialog or ApplyNames makes to the
        // profile shows up in the comparison.
        memcpy(before, ids, sizeof ids);
        std::string shown;
        VoOriginSetDialog dialog(nullptr, GetModuleHandleA(nullptr), &store);
        {
            Driver driver(kCompose, [&shown](HWND d) {
                char text[64] = "";
                GetDlgItemTextA(d, IDC_CD_SWITCH, text, sizeof text);
                shown = text;
                PostMessageA(d, WM_COMMAND, IDOK, 0);
            });
            ASSERT_EQ(1, dialog.Show("流し読み", ids));
        }
        EXPECT_EQ(c.name, shown);
        ASSERT_EQ(1, dialog.ApplyNames(&access, profile));
        for (int32_t category = 0; category < CATEGORY_COUNT; ++category)
            EXPECT_EQ(before[category], RecordOf(profile, category)) << category;
    }
}

// Return pressed in a combo's edit must end each dialog as Cancel (0), and the half-typed text
// must not become a profile.
TEST_F(DialogsTest, EnterInAComboCancels)
{
    for (const char* caption : {kCompose, kProfiles}) {
        SCOPED_TRACE(caption);
        auto enter = [](HWND d) {
            HWND combo = GetDlgItem(d, IDC_PD_PROFILES); // also the boomerang combo
            // The first child window of an editable combo is its edit control, which is where the
            // keys are posted.
            HWND edit = GetWindow(combo, GW_CHILD);
            SetWindowTextA(edit, "入力中");
            PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
            PostMessageA(edit, WM_KEYUP, VK_RETURN, 0);
        };
        int32_t ids[16] = {};
        INT_PTR result = -1;
        // This pointer comparison only works because caption comes from the same two constants.
        if (caption == kCompose) {
            VoOriginSetDialog dialog(nullptr, GetModuleHandleA(nullptr), &store);
            Driver driver(caption, enter);
            result = dialog.Show("default", ids);
        } else {
            VoProfileDialog dialog(nullptr, GetModuleHandleA(nullptr), &store);
            Driver driver(caption, enter);
            result = dialog.Show("default", 0);
        }
        EXPECT_EQ(0, result);
    }
    EXPECT_EQ(-1, store.FindIdByName("入力中", LIST_SETLIST, SETTINGS_OWNER));
}

// The profile dialog is shown for class entry "Edit" with profile 1 preselected. ApplyChoice then
// creates the typed profile, links the entry to it, and the new profile starts with record 0 in
// every category.
TEST_F(DialogsTest, NewProfileNameLinksTheEntryToANewProfile)
{
    const int32_t edit = store.FindIdByName("Edit", LIST_CLASS, SETTINGS_OWNER);
    ASSERT_GT(edit, 0);
    VoProfileDialog dialog(nullptr, GetModuleHandleA(nullptr), &store);
    {
        Driver driver(kProfiles, [](HWND d) {
            SetDlgItemTextA(d, IDC_PD_PROFILES, "新しいプロファイル");
            PostMessageA(d, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(1, dialog.Show("Edit", store.GetEntryIndex(LIST_SETLIST, 1)));
    }
    ASSERT_EQ(1, dialog.ApplyChoice(1, edit));
    int32_t made = store.FindIdByName("新しいプロファイル", LIST_SETLIST, SETTINGS_OWNER);
    ASSERT_GT(made, 0);
    EXPECT_EQ(made, ProfileOfClass(edit));
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c)
        EXPECT_EQ(0, RecordOf(made, c));
}

// Deleting the "default" profile (id 0) leaves it in place. 軽いアプリ is removed despite the Cancel,
// and the Edit entry that used it is relinked to profile 0.
TEST_F(DialogsTest, ProfileDeletionRelinksItsEntriesAndSurvivesCancel)
{
    const int32_t edit = store.FindIdByName("Edit", LIST_CLASS, SETTINGS_OWNER);
    const int32_t light = store.FindIdByName("軽いアプリ", LIST_SETLIST, SETTINGS_OWNER);
    ASSERT_EQ(light, ProfileOfClass(edit));
    VoProfileDialog dialog(nullptr, GetModuleHandleA(nullptr), &store);
    {
        Driver driver(kProfiles, [](HWND d) {
            Choose(d, IDC_PD_PROFILES, "default");
            Press(d, IDC_PD_DELETE);
            Choose(d, IDC_PD_PROFILES, "軽いアプリ");
            Press(d, IDC_PD_DELETE);
            PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        ASSERT_EQ(0, dialog.Show("Edit", store.GetEntryIndex(LIST_SETLIST, light)));
    }
    EXPECT_EQ(-1, store.FindIdByName("軽いアプリ", LIST_SETLIST, SETTINGS_OWNER));
    EXPECT_EQ(0, store.FindIdByName("default", LIST_SETLIST, SETTINGS_OWNER));
    EXPECT_EQ(0, ProfileOfClass(edit));
}

} // namespace
