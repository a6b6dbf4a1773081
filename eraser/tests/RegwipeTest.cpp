// The eraser as a user meets it: started from the product folder, driven
// through its windows from this process.
#include "tests/harness/ProbeHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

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

// The product's key in this prefix, put back as it was after each test: the
// eraser works on the real place.
class RegwipeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HKEY key = nullptr;
        existed_ = RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (existed_) {
            char name[256], data[1024];
            for (DWORD i = 0;; ++i) {
                DWORD nameSize = sizeof(name), dataSize = sizeof(data), type = 0;
                if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type,
                                  reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS)
                    break;
                if (type == REG_SZ) saved_[name] = std::string(data, dataSize);
            }
            RegCloseKey(key);
        }
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegSetValueExA(key, "VoEraserProbe", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
        RegCloseKey(key);
    }
    void TearDown() override
    {
        HKEY key = nullptr;
        if (existed_) {
            RegCreateKeyExA(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr);
            RegDeleteValueA(key, "VoEraserProbe");
            for (const auto& value : saved_)
                RegSetValueExA(key, value.first.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.second.data()),
                               static_cast<DWORD>(value.second.size()));
            RegCloseKey(key);
        } else {
            RegDeleteTreeA(HKEY_CURRENT_USER, kProductKey);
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
    std::map<std::string, std::string> saved_;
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
