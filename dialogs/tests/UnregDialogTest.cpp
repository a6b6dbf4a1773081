/*
 * Tests the registry erasure dialog end to end. A fixture redirects HKEY_CURRENT_USER to a
 * per-process key. Each case plants keys, optionally a locked sub key and a child process holding
 * the mutex, then drives the dialog with RunDialog. Checks cover the caption, place, texts before
 * and after erasing, the button states, a second erase command, and which keys remain. A second
 * test checks placement against an owner's client area and that closing without erasing keeps the
 * keys.
 */
#include "dialogs/ParleyResource.h"
#include "dialogs/parley.h"
#include "dialogs/tests/DialogDriver.h"
#include "library/finders/tests/TestProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dlgtest::Press;
using dlgtest::RunDialog;
using dlgtest::Text;

namespace {

// These are the expected static texts. They are compared byte for byte with the dialog, so they
// must match the resources exactly.
const char kHowTo[] = "“削除”ボタンを押すとレジストリが削除されます。\r\n"
                      "レジストリを削除すると設定ファイルが無効になります。\r\n\r\n削除しますか？";
const char kDone[] = "レジストリは正常に削除されました。";
const char kNothing[] = "レジストリに情報はありません。";
const char kFailed[] = "レジストリを削除できませんでした。\r\n別のプログラムが使用中か、アクセスが拒否されました。";
const char kRunning[] = "起動中です。\r\n起動中は削除できません。";

// Every key this process reads or writes under HKEY_CURRENT_USER lands in a
// private key of its own, so the erasure meets exactly the keys a case
// plants and nothing of other tests.
class UnregDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrently running test processes apart.
        root_ = "Software\\VoParleyTest" + std::to_string(GetCurrentProcessId());
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, root_.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &rootKey_, nullptr));
        // From here on, HKEY_CURRENT_USER in this process maps to rootKey_. The dialog runs in
        // this process, so its "Software\\Vorlanthe" lands under root_.
        ASSERT_EQ(ERROR_SUCCESS, RegOverridePredefKey(HKEY_CURRENT_USER, rootKey_));
        mutex_ = "VoParleyTestMutex" + std::to_string(GetCurrentProcessId());
    }
    void TearDown() override
    {
        // The lock goes first, since a key denying every right would stop the tree delete below.
        if (locked_) Unlock();
        // The override is removed before deleting root_, because root_ is a path under the real
        // HKEY_CURRENT_USER, not under rootKey_.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(rootKey_);
        RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str());
    }

    static void Plant(const std::string& path)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        // 9 bytes: the 8 characters of C:\x.pro plus the terminator. The value only gives the key
        // content; no case reads it.
        RegSetValueExA(key, "DataFile", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\x.pro"), 9);
        RegCloseKey(key);
    }
    static bool Exists(const std::string& path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    // A sub key that refuses every right to everyone, so that it cannot be
    // removed; its owner may still give it a usable access list back.
    void PlantLocked(const std::string& path)
    {
        Plant(path);
        lockedPath_ = path;
        ASSERT_TRUE(SetAccess(true));
        locked_ = true;
    }
    void Unlock() { SetAccess(false); }
    bool SetAccess(bool deny)
    {
        HKEY key = nullptr;
        // Only WRITE_DAC is asked for, the one right this change of the access list needs.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, lockedPath_.c_str(), 0, WRITE_DAC, &key) !=
            ERROR_SUCCESS)
            return false;
        SECURITY_DESCRIPTOR descriptor;
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        // The union gives the ACL proper alignment and 256 bytes, room for one deny entry for the
        // world SID.
        union {
            ACL acl;
            BYTE bytes[256];
        } list;
        BYTE everyone[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof(everyone);
        InitializeAcl(&list.acl, sizeof(list), ACL_REVISION);
        CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize);
        AddAccessDeniedAce(&list.acl, ACL_REVISION, GENERIC_ALL | KEY_ALL_ACCESS, everyone);
        // deny true sets the single deny entry. false sets a null DACL, which grants everyone full
        // access, enough for the later tree delete.
        SetSecurityDescriptorDacl(&descriptor, TRUE, deny ? &list.acl : nullptr, FALSE);
        bool set = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
        RegCloseKey(key);
        return set;
    }

    std::string root_;
    HKEY rootKey_ = nullptr;
    std::string mutex_;
    std::string lockedPath_;
    bool locked_ = false;
};

const std::string kMaker = "Software\\Vorlanthe";
const std::string kProduct = kMaker + "\\Veltrane";

} // namespace

TEST_F(UnregDialogTest, ErasesOnceAndReportsWhatHappened)
{
    // kHeldDenied passes "deny" to the holder; its case expects the same running message as kHeld.
    enum Holder
    {
        kNone,
        kHeld,
        kHeldDenied
    };
    struct Case
    {
        const char* name;
        std::vector<std::string> planted;
        Holder holder;
        bool locked; // a sub key of the product that cannot be removed
        const char* message;
        // After the run, each path in `gone` must be missing and each in `kept` present.
        std::vector<std::string> gone, kept;
    } cases[] = {
        {"only the product", {kProduct}, kNone, false, kDone, {kProduct, kMaker}, {}},
        {"a sibling product", {kProduct, kMaker + "\\Veltrane64"}, kNone, false, kDone,
         {kProduct}, {kMaker, kMaker + "\\Veltrane64"}},
        // Sub keys go with the product key; a plain key delete would refuse it.
        {"a product with sub keys", {kProduct + "\\Profiles\\Old"}, kNone, false, kDone,
         {kProduct, kMaker}, {}},
        {"no keys", {}, kNone, false, kNothing, {}, {}},
        {"the maker without the product", {kMaker + "\\Other"}, kNone, false, kNothing, {},
         {kMaker + "\\Other"}},
        {"the product runs", {kProduct}, kHeld, false, kRunning, {}, {kProduct}},
        {"the product runs as someone else", {kProduct}, kHeldDenied, false, kRunning, {},
         {kProduct}},
        {"a product key that stays", {kProduct}, kNone, true, kFailed, {}, {kProduct, kMaker}},
    };
    const HWND owner = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& path : c.planted)
            Plant(path);
        // A locked sub key under the product makes the product key survive, so the expected
        // message is kFailed with both keys kept.
        if (c.locked) PlantLocked(kProduct + "\\Locked");
        votest::ChildProcess holder;
        if (c.holder != kNone) {
            ASSERT_TRUE(holder.Start(votest::BinPath("mutex_holder.exe"),
                                     mutex_ + (c.holder == kHeldDenied ? " deny" : "")));
            // The holder's window titled with the mutex name is the signal to go on; the dialog
            // opens only once it appears.
            ASSERT_TRUE(harness::WaitUntil(
                [&] { return FindWindowA("VoMutexHolder", mutex_.c_str()) != nullptr; }, 30000));
        }

        std::string caption, before, after, closeText, afterSecond;
        bool eraseEnabled = true, closeEnabled = false;
        POINT corner = {};
        auto outcome = RunDialog(
            [&] { return OpenUnregDialog(owner, POINT{30, 40}, mutex_.c_str(), "Veltrane"); },
            [&](HWND dialog) {
                RECT rect = {};
                GetWindowRect(dialog, &rect);
                corner = {rect.left, rect.top};
                caption = Text(dialog);
                HWND text = GetDlgItem(dialog, IDC_PARLEY_UNREG_TEXT);
                before = Text(text);
                Press(dialog, IDOK);
                // The erasure ends by enabling "完了".
                harness::WaitUntil(
                    [&] {
                        // Both conditions are needed: Erase sets the text before it enables close,
                        // so the text alone could be read while close is still disabled.
                        return Text(text) != before &&
                               IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
                    },
                    60000);
                after = Text(text);
                eraseEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
                closeEnabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != FALSE;
                closeText = Text(GetDlgItem(dialog, IDCANCEL));
                // A second erase command finds the button disabled and does nothing.
                SetDlgItemTextA(dialog, IDC_PARLEY_UNREG_TEXT, "marker");
                Press(dialog, IDOK);
                SendMessageA(dialog, WM_NULL, 0, 0);
                afterSecond = Text(text);
                Press(dialog, IDCANCEL);
            });
        EXPECT_EQ(1, outcome.result);
        // The product key is always "Veltrane", so every case expects this caption.
        EXPECT_EQ("レジストリの削除 (Veltrane)", caption);
        // With no owner, the corner lands exactly on the given point.
        EXPECT_EQ(30, corner.x);
        EXPECT_EQ(40, corner.y);
        EXPECT_EQ(kHowTo, before);
        EXPECT_EQ(c.message, after);
        EXPECT_FALSE(eraseEnabled);
        EXPECT_TRUE(closeEnabled);
        EXPECT_EQ("完了", closeText);
        EXPECT_EQ("marker", afterSecond);
        for (const std::string& path : c.gone)
            EXPECT_FALSE(Exists(path)) << path;
        for (const std::string& path : c.kept)
            EXPECT_TRUE(Exists(path)) << path;

        if (c.holder != kNone) {
            PostMessageA(FindWindowA("VoMutexHolder", mutex_.c_str()), WM_CLOSE, 0, 0);
            EXPECT_TRUE(holder.WaitExit());
        }
        // The lock is lifted before the tree delete below so the maker's key can go.
        if (locked_) {
            Unlock();
            locked_ = false;
        }
        // Cleaning up between cases lets each case start with only its own planted keys, all
        // inside the redirected HKEY_CURRENT_USER.
        RegDeleteTreeA(HKEY_CURRENT_USER, kMaker.c_str());
    }
}

// The dialog's corner sits at the given point of the owner's client area.
TEST_F(UnregDialogTest, OpensAtTheOwnersClientPoint)
{
    Plant(kProduct);
    HWND owner = CreateWindowExA(0, "Static", "vo-unreg-owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 200, 150, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    POINT expected = {5, 5};
    // The owner has a caption and border, so its client origin differs from its window corner.
    // Expecting the converted point shows the dialog takes client coordinates.
    ClientToScreen(owner, &expected);
    POINT corner = {};
    auto outcome = RunDialog(
        [&] { return OpenUnregDialog(owner, POINT{5, 5}, mutex_.c_str(), "Veltrane"); },
        [&](HWND dialog) {
            RECT rect = {};
            GetWindowRect(dialog, &rect);
            corner = {rect.left, rect.top};
            Press(dialog, IDCANCEL);
        });
    // The owner is destroyed only after RunDialog has returned, once the dialog has ended.
    DestroyWindow(owner);
    EXPECT_EQ(1, outcome.result);
    EXPECT_EQ(expected.x, corner.x);
    EXPECT_EQ(expected.y, corner.y);
    // Closing without "削除" erases nothing.
    EXPECT_TRUE(Exists(kProduct));
}
