// The eraser as a user meets it: started from the product folder, driven
// through its windows from this process.
#include "tests/harness/ProbeHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

#if defined(_WIN64)
const char kProgram[] = "regwipe64.exe";
const char kProductKey[] = "Software\\Vorlanthe\\Veltrane64";
const char kEraseCaption[] = "レジストリの削除 (Veltrane64)";
#else
const char kProgram[] = "regwipe.exe";
const char kProductKey[] = "Software\\Vorlanthe\\Veltrane";
const char kEraseCaption[] = "レジストリの削除 (Veltrane)";
#endif

std::string ProgramPath()
{
    return harness::WindowsPath("VO_PRODUCT_DIR") + "\\" + kProgram;
}

std::string Text(HWND window)
{
    char text[512] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

void Press(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

struct DialogSearch
{
    DWORD processId;
    HWND owner;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM data)
{
    DialogSearch* s = reinterpret_cast<DialogSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[16] = "";
    GetClassNameA(window, name, sizeof(name));
    if (pid != s->processId || lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(window) ||
        GetWindow(window, GW_OWNER) != s->owner)
        return TRUE;
    s->found = window;
    return FALSE;
}

// A visible dialog box of the process, owned by `owner` (null: unowned).
HWND FindDialog(DWORD processId, HWND owner)
{
    DialogSearch search = {processId, owner, nullptr};
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForDialog(DWORD processId, HWND owner)
{
    HWND dialog = nullptr;
    harness::WaitUntil([&] { return (dialog = FindDialog(processId, owner)) != nullptr; }, 60000);
    return dialog;
}

class Eraser
{
public:
    ~Eraser()
    {
        if (info_.hProcess) {
            if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(info_.hProcess, 99);
            CloseHandle(info_.hProcess);
            CloseHandle(info_.hThread);
        }
    }
    bool Start()
    {
        std::string path = ProgramPath();
        std::string line = "\"" + path + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        return CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info_) != FALSE;
    }
    DWORD id() const { return info_.dwProcessId; }
    // The exit code, or 259 (still active) when it did not end in time.
    DWORD WaitExit()
    {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(info_.hProcess, 60000) == WAIT_OBJECT_0)
            GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION info_ = {};
};

const char kMakerKey[] = "Software\\Vorlanthe";

// A registry key whole: every value with its type and bytes, and its sub-keys.
struct KeyCopy
{
    std::map<std::string, std::pair<DWORD, std::string>> values;
    std::map<std::string, KeyCopy> keys;
    bool operator==(const KeyCopy& other) const
    {
        return values == other.values && keys == other.keys;
    }
};

// false when the key does not exist; withSubKeys false copies the values alone.
bool ReadKey(HKEY parent, const std::string& name, bool withSubKeys, KeyCopy* out)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD longestKey = 0, longestName = 0, longestData = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &longestKey, nullptr, nullptr,
                     &longestName, &longestData, nullptr, nullptr);
    std::vector<char> valueName(longestName + 2);
    std::vector<BYTE> data(longestData + 2);
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = DWORD(valueName.size()), dataSize = DWORD(data.size()), type = 0;
        if (RegEnumValueA(key, i, valueName.data(), &nameSize, nullptr, &type, data.data(),
                          &dataSize) != ERROR_SUCCESS)
            break;
        out->values[std::string(valueName.data(), nameSize)] = {
            type, std::string(reinterpret_cast<const char*>(data.data()), dataSize)};
    }
    std::vector<char> keyName(longestKey + 2);
    for (DWORD i = 0; withSubKeys; ++i) {
        DWORD nameSize = DWORD(keyName.size());
        if (RegEnumKeyExA(key, i, keyName.data(), &nameSize, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        const std::string sub(keyName.data(), nameSize);
        ReadKey(key, sub, true, &out->keys[sub]);
    }
    RegCloseKey(key);
    return true;
}

void WriteKey(HKEY parent, const std::string& name, const KeyCopy& copy)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    for (const auto& value : copy.values)
        RegSetValueExA(key, value.first.c_str(), 0, value.second.first,
                       reinterpret_cast<const BYTE*>(value.second.second.data()),
                       DWORD(value.second.second.size()));
    for (const auto& sub : copy.keys)
        WriteKey(key, sub.first, sub.second);
    RegCloseKey(key);
}

// The eraser works on the product's real key in this prefix, which other tests and the
// product's own runs fill: the key is put back whole after each test, values of every type
// and sub-keys, and the maker's key as it was.
class RegwipeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makerExisted_ = ReadKey(HKEY_CURRENT_USER, kMakerKey, false, &maker_);
        existed_ = ReadKey(HKEY_CURRENT_USER, kProductKey, true, &saved_);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegSetValueExA(key, "VoEraserProbe", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
        RegCloseKey(key);
    }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kProductKey);
        if (existed_) {
            WriteKey(HKEY_CURRENT_USER, kProductKey, saved_);
            KeyCopy restored;
            EXPECT_TRUE(ReadKey(HKEY_CURRENT_USER, kProductKey, true, &restored));
            EXPECT_TRUE(restored == saved_) << "the product's key was not put back whole";
        }
        if (makerExisted_) {
            // The erasure removes the maker's key with the last product key under it.
            WriteKey(HKEY_CURRENT_USER, kMakerKey, maker_);
        } else {
            RegDeleteKeyA(HKEY_CURRENT_USER, kMakerKey); // only when nothing else is under it
        }
    }
    static bool ProbeValuePresent()
    {
        char data[8] = "";
        DWORD size = sizeof(data);
        return RegGetValueA(HKEY_CURRENT_USER, kProductKey, "VoEraserProbe", RRF_RT_REG_SZ,
                            nullptr, data, &size) == ERROR_SUCCESS;
    }

    bool existed_ = false;
    bool makerExisted_ = false;
    KeyCopy saved_;
    KeyCopy maker_;
};

} // namespace

// The product folder's eraser asks for no elevation.
TEST(Regwipe, ManifestRunsAsInvoker)
{
    HMODULE image = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, image) << ProgramPath();
    HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(nullptr, found);
    std::string manifest(static_cast<const char*>(LockResource(LoadResource(image, found))),
                         SizeofResource(image, found));
    FreeLibrary(image);
    EXPECT_NE(std::string::npos, manifest.find("level=\"asInvoker\""));
    EXPECT_NE(std::string::npos, manifest.find("uiAccess=\"false\""));
}

TEST_F(RegwipeTest, StopFirstEndsWithOneAndTouchesNothing)
{
    Eraser eraser;
    ASSERT_TRUE(eraser.Start()) << ProgramPath();
    HWND dialog = WaitForDialog(eraser.id(), nullptr);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("Veltrane", Text(dialog));
    EXPECT_EQ("◎レジストリを完全に消去することができます。\r\n◎実行後は元に戻すことができません。",
              Text(GetDlgItem(dialog, 1001)));
    EXPECT_EQ("中止", Text(GetDlgItem(dialog, IDCANCEL)));
    EXPECT_EQ("続行", Text(GetDlgItem(dialog, IDOK)));
    Press(dialog, IDCANCEL);
    EXPECT_EQ(1u, eraser.WaitExit());
    EXPECT_TRUE(ProbeValuePresent());
}

// "続行" opens the erasure beside the eraser's client corner; after the
// erasure and "完了" the eraser stays until "中止".
TEST_F(RegwipeTest, ContinueOpensTheErasureThatRemovesTheProductKey)
{
    Eraser eraser;
    ASSERT_TRUE(eraser.Start()) << ProgramPath();
    HWND dialog = WaitForDialog(eraser.id(), nullptr);
    ASSERT_NE(nullptr, dialog);
    Press(dialog, IDOK);
    HWND erase = WaitForDialog(eraser.id(), dialog);
    ASSERT_NE(nullptr, erase);
    EXPECT_EQ(kEraseCaption, Text(erase));
    POINT expected = {5, 5};
    ClientToScreen(dialog, &expected);
    RECT rect = {};
    GetWindowRect(erase, &rect);
    EXPECT_EQ(expected.x, rect.left);
    EXPECT_EQ(expected.y, rect.top);

    HWND text = GetDlgItem(erase, 1007);
    const std::string before = Text(text);
    Press(erase, IDOK);
    ASSERT_TRUE(harness::WaitUntil(
        [&] { return Text(text) != before && IsWindowEnabled(GetDlgItem(erase, IDCANCEL)); },
        60000));
    EXPECT_EQ("レジストリは正常に削除されました。", Text(text));
    HKEY key = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key));

    Press(erase, IDCANCEL);
    ASSERT_TRUE(harness::WaitUntil([&] { return !IsWindow(erase); }, 60000));
    EXPECT_TRUE(IsWindowVisible(dialog));
    Press(dialog, IDCANCEL);
    EXPECT_EQ(1u, eraser.WaitExit());
}
