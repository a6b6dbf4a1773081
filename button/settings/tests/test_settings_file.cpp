#include "SettingsFixture.h"

#include "button/settings/ButtonSettings.h"
#include "button/settings/VoDirWatch.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace {

const char kDefault[] = "[CONFIG]\nKEYEVENT::HOTKEY = \"VK_Z\"\n[APP]\ndefault = @all\n"
                        "[WHEELKEY]\n@all\nKeep = ENABLE(1,2,3,4,5)\n";
const char kCustom[] = "[APP]\nNOTEPAD = @edit\n[WHEELKEY]\n@edit\nMid = CLICK(3)\n";

void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

// A plug-in folder with its PRT default, and a settings folder that does not
// exist yet, as on a user's first start.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TempFolder() + "vo_settings_" + std::to_string(GetCurrentProcessId());
        RemoveTree(root);
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA((root + "\\plugin").c_str(), nullptr);
        CreateDirectoryA((root + "\\plugin\\PRT").c_str(), nullptr);
        plugin = root + "\\plugin\\knobix64.dll";
        defaultPath = root + "\\plugin\\PRT\\knobix64.txt";
        ASSERT_TRUE(WriteText(defaultPath, kDefault));
        folder = root + "\\appdata\\Vorlanthe\\Tapwarden";
        settings = folder + "\\knobix64.txt";
    }
    void TearDown() override { RemoveTree(root); }

    int Load(int mayCopyDefault, const char* foreground = nullptr)
    {
        hotkey = -99;
        return LoadSettings(lists.Set(), settings.c_str(), plugin.c_str(), &hotkey, mayCopyDefault,
                            foreground);
    }

    // Every reload that the signals after a change give, until the folder
    // has been quiet for a while; each reported change is loaded.
    int Reloads(VoDirWatch& watch, DWORD firstWait = 15000)
    {
        int reloads = 0;
        DWORD wait = firstWait;
        while (WaitForSingleObject(watch.GetHandle(), wait) == WAIT_OBJECT_0) {
            if (watch.Check()) {
                ++reloads;
                watch.Accept();
            }
            wait = 1500;
        }
        return reloads;
    }

    std::string root, plugin, defaultPath, folder, settings;
    ButtonLists lists;
    int32_t hotkey = 0;
};

// A sync tool that puts a new folder, with a changed settings file, in place
// of the watched one at the exact step of the watch named here.
enum class ReplaceAt
{
    MakingTheHandle,
    ReadingTheFile
};

struct FolderSwap
{
    ReplaceAt at;
    std::string folder;
    std::string file;
    bool armed;
} g_swap;

void SwapFolderOnce()
{
    if (!g_swap.armed) return;
    g_swap.armed = false;
    MoveFileA(g_swap.folder.c_str(), (g_swap.folder + ".old").c_str());
    CreateDirectoryA(g_swap.folder.c_str(), nullptr);
    WriteText(g_swap.file, kCustom);
}

HANDLE WINAPI FindFirstChangeThenSwap(LPCSTR folder, BOOL subtree, DWORD filter)
{
    HANDLE handle = FindFirstChangeNotificationA(folder, subtree, filter);
    if (g_swap.at == ReplaceAt::MakingTheHandle) SwapFolderOnce();
    return handle;
}

BOOL WINAPI SwapThenFileAttributes(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data)
{
    if (g_swap.at == ReplaceAt::ReadingTheFile) SwapFolderOnce();
    return GetFileAttributesExA(path, level, data);
}

} // namespace

TEST(SettingsPaths, SettingsAndDefaultFilesAreNamedAfterThePlugin)
{
    char appData[MAX_PATH];
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
    char out[MAX_PATH];
    ASSERT_EQ(1, BuildSettingsPath("C:\\Program Files\\Veltrane\\knobix64.dll", out));
    EXPECT_EQ(std::string(appData) + "\\Vorlanthe\\Tapwarden\\knobix64.txt", out);
    ASSERT_EQ(1, BuildSettingsPath("C:\\x\\knobix.dll", out));
    EXPECT_EQ(std::string(appData) + "\\Vorlanthe\\Tapwarden\\knobix.txt", out);
    ASSERT_EQ(1, BuildDefaultPath("C:\\Program Files\\Veltrane\\knobix64.dll", out));
    EXPECT_STREQ("C:\\Program Files\\Veltrane\\PRT\\knobix64.txt", out);
    EXPECT_EQ(0, BuildDefaultPath("", out));
    EXPECT_STREQ("", out);
}

TEST_F(SettingsFileTest, FirstStartCreatesTheFolderCopiesTheDefaultAndIsWatched)
{
    VoDirWatch watch;
    EXPECT_EQ(0, watch.Start(settings.c_str())); // no folder yet
    ASSERT_EQ(1, Load(1));
    EXPECT_EQ(0x5A, hotkey);
    EXPECT_EQ(kDefault, ReadText(settings));
    EXPECT_NE(nullptr, lists.registry.FindNamedRecord("default", 1));

    // Once the folder exists the watch starts, and an edit is seen.
    ASSERT_EQ(1, watch.Start(settings.c_str()));
    ASSERT_TRUE(WriteText(settings, kCustom));
    EXPECT_EQ(1, Reloads(watch));
}

TEST_F(SettingsFileTest, AnExistingFileIsNeverOverwritten)
{
    VoPathname::CreateDirs(settings.c_str());
    ASSERT_TRUE(WriteText(settings, kCustom));
    for (int start = 0; start < 2; ++start) {
        ASSERT_EQ(1, Load(1, "notepad"));
        EXPECT_EQ(0, hotkey);
        EXPECT_EQ(kCustom, ReadText(settings));
    }
    // The foreground program's entry is applied by the load.
    EXPECT_EQ(1, lists.wheelKey.ActiveSet().GetCount());

    // A file that exists but cannot be opened is left alone, and the entries
    // of the last good load stay, at a start and at a reload.
    HANDLE locked = CreateFileA(settings.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    EXPECT_EQ(0, Load(1));
    EXPECT_EQ(0, Load(0));
    CloseHandle(locked);
    EXPECT_EQ(kCustom, ReadText(settings));
    EXPECT_EQ(1u, AllRecords(lists.wheelKey).size());
    EXPECT_NE(nullptr, lists.registry.FindNamedRecord("NOTEPAD", 1));
}

TEST_F(SettingsFileTest, NothingToReadFails)
{
    // A reload never copies the default.
    EXPECT_EQ(0, Load(0));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(settings.c_str()));
    // Without the PRT folder a first start has nothing to load.
    DeleteFileA(defaultPath.c_str());
    EXPECT_EQ(0, Load(1));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(settings.c_str()));
}

TEST_F(SettingsFileTest, EachSaveOfTheSettingsFileReloadsOnce)
{
    VoPathname::CreateDirs(settings.c_str());
    ASSERT_TRUE(WriteText(settings, kDefault));
    VoDirWatch watch;
    ASSERT_EQ(1, watch.Start(settings.c_str()));
    uint64_t time = 0;
    EXPECT_EQ(1, watch.ReadFileTime(&time));
    EXPECT_NE(0u, time);

    // A save in place.
    ASSERT_TRUE(WriteText(settings, kCustom));
    EXPECT_EQ(1, Reloads(watch));

    // A second save 50 ms after the first, same size, is not dropped.
    std::string again(kCustom);
    again[again.size() - 2] = '4';
    ASSERT_TRUE(WriteText(settings, kDefault));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watch.GetHandle(), 15000));
    EXPECT_EQ(1, watch.Check());
    watch.Accept();
    Sleep(50);
    ASSERT_TRUE(WriteText(settings, kCustom));
    EXPECT_EQ(1, Reloads(watch));
    Sleep(50);
    ASSERT_TRUE(WriteText(settings, again));
    EXPECT_EQ(1, Reloads(watch));

    // A save through a temporary file renamed over the settings file.
    std::string temp = folder + "\\knobix64.txt.tmp";
    ASSERT_TRUE(WriteText(temp, kDefault));
    ASSERT_TRUE(MoveFileExA(temp.c_str(), settings.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(1, Reloads(watch));

    // Saving another file in the folder reloads nothing.
    ASSERT_TRUE(WriteText(folder + "\\other.txt", "x"));
    EXPECT_EQ(0, Reloads(watch));
    watch.Stop();
    EXPECT_EQ(INVALID_HANDLE_VALUE, watch.GetHandle());
}

TEST_F(SettingsFileTest, ASaveThatCannotBeReadYetIsReportedUntilItIsLoaded)
{
    VoPathname::CreateDirs(settings.c_str());
    ASSERT_TRUE(WriteText(settings, kDefault));
    ASSERT_EQ(1, Load(0));
    VoDirWatch watch;
    ASSERT_EQ(1, watch.Start(settings.c_str()));
    EXPECT_EQ(0u, watch.NextRetryMs()) << "an idle watch asks for no look";

    // An editor saves and keeps the file open without read sharing.
    HANDLE editor = CreateFileA(settings.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, editor);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(editor, kCustom, sizeof kCustom - 1, &written, nullptr));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watch.GetHandle(), 15000));
    EXPECT_EQ(1, watch.Check());
    EXPECT_EQ(0, Load(0));
    // Not loaded, so not taken: looked at again soon, then less often, and
    // not for ever.
    DWORD first = watch.NextRetryMs();
    EXPECT_EQ(VoDirWatch::kRetryFirstMs, first);
    DWORD total = first, last = first, looks = 1;
    for (DWORD next; (next = watch.NextRetryMs()) != 0 && looks < 10000; ++looks) {
        EXPECT_GE(next, last);
        EXPECT_LE(next, VoDirWatch::kRetryMaxMs);
        total += last = next;
    }
    EXPECT_GE(total, VoDirWatch::kRetryBudgetMs);
    EXPECT_LT(total, VoDirWatch::kRetryBudgetMs + VoDirWatch::kRetryMaxMs);
    EXPECT_EQ(1, watch.Check()) << "a second look without a signal";
    EXPECT_EQ(0, Load(0));
    CloseHandle(editor);

    // Once the editor lets go, the next look loads it, whether or not the
    // folder signals again.
    EXPECT_EQ(1, watch.Check());
    ASSERT_EQ(1, Load(0));
    watch.Accept();
    EXPECT_NE(nullptr, lists.registry.FindNamedRecord("NOTEPAD", 1));
    EXPECT_EQ(0, watch.Check());
    EXPECT_EQ(0u, watch.NextRetryMs());
}

TEST_F(SettingsFileTest, AFolderMovedAwayAndMadeAgainIsWatchedAgain)
{
    VoPathname::CreateDirs(settings.c_str());
    ASSERT_TRUE(WriteText(settings, kDefault));
    VoDirWatch watch;
    ASSERT_EQ(1, watch.Start(settings.c_str()));

    // The folder goes (as to a recycle bin, or deleted where a deleted
    // folder leaves at once) and another is made with a changed file: the
    // old handle hears nothing of it.
    const std::string away = folder + ".old";
    ASSERT_TRUE(MoveFileA(folder.c_str(), away.c_str()));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteText(settings, kCustom));

    // The next look finds the watch lost and asks to be called again.
    EXPECT_EQ(0, watch.Check());
    EXPECT_EQ(1, watch.IsLost());
    EXPECT_EQ(VoDirWatch::kRetryFirstMs, watch.NextRetryMs());
    // However long the folder takes to come back, a lost watch keeps looking.
    DWORD spent = VoDirWatch::kRetryFirstMs;
    for (int looks = 0; spent < 2 * VoDirWatch::kRetryBudgetMs && looks < 10000; ++looks) {
        const DWORD next = watch.NextRetryMs();
        ASSERT_NE(0u, next) << "a lost watch stopped looking after " << spent << " ms";
        spent += next;
    }
    watch.Stop();
    ASSERT_EQ(1, watch.Restart());
    EXPECT_EQ(0, watch.IsLost());
    // What changed meanwhile is reported at once...
    EXPECT_EQ(1, watch.Check());
    watch.Accept();
    EXPECT_EQ(0u, watch.NextRetryMs());
    // ...and later saves signal on the new folder.
    std::string again(kCustom);
    again += "\n";
    ASSERT_TRUE(WriteText(settings, again));
    EXPECT_EQ(1, Reloads(watch));

    // Without a folder at the path the watch stays lost, and is retried.
    RemoveTree(away);
    const std::string gone = folder + ".gone";
    ASSERT_TRUE(MoveFileA(folder.c_str(), gone.c_str()));
    EXPECT_EQ(0, watch.Check());
    EXPECT_EQ(1, watch.IsLost());
    watch.Stop();
    EXPECT_EQ(0, watch.Restart());
    EXPECT_EQ(1, watch.IsLost());
    EXPECT_NE(0u, watch.NextRetryMs());
    RemoveTree(gone);
}

TEST_F(SettingsFileTest, AFolderPutInPlaceWhileTheWatchLooksIsNeverTakenForTheWatchedOne)
{
    // The handle then still watches the folder gone, so no later save would
    // be heard: the watch has to find itself lost and start again.
    const DirWatchPort port = {FindFirstChangeThenSwap, SwapThenFileAttributes};
    const struct
    {
        ReplaceAt at;
        const char* step;
    } cases[] = {
        {ReplaceAt::MakingTheHandle, "while the handle is made"},
        {ReplaceAt::ReadingTheFile, "while the file is read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        RemoveTree(folder);
        RemoveTree(folder + ".old");
        VoPathname::CreateDirs(settings.c_str());
        ASSERT_TRUE(WriteText(settings, kDefault));
        // Swapped once: in the start when the handle is made, else in the
        // first look when the file is read.
        g_swap = {c.at, folder, settings, c.at == ReplaceAt::MakingTheHandle};
        VoDirWatch watch(&port);
        ASSERT_EQ(1, watch.Start(settings.c_str()));
        if (c.at == ReplaceAt::ReadingTheFile) g_swap.armed = true;

        EXPECT_EQ(0, watch.Check()) << "the new folder's file was taken through the old handle";
        EXPECT_EQ(1, watch.IsLost());
        ASSERT_FALSE(g_swap.armed) << "the folder was never put in place";

        // Started again, the watch reports the new folder's file and hears
        // the next save in it.
        ASSERT_EQ(1, watch.Restart());
        EXPECT_EQ(1, watch.Check());
        watch.Accept();
        EXPECT_EQ(0, watch.IsLost());
        std::string again(kCustom);
        again += "\n";
        ASSERT_TRUE(WriteText(settings, again));
        EXPECT_EQ(1, Reloads(watch)) << "a save in the folder at the path was not heard";
    }
}

TEST(VoDirWatch, SamePathIgnoresCaseAndLeavesBothTextsAlone)
{
    // Literals live in read-only memory: a comparison that wrote to them
    // would fault here.
    EXPECT_EQ(1, VoDirWatch::SamePath("C:\\Users\\a\\knobix64.txt", "c:\\users\\A\\KNOBIX64.TXT"));
    EXPECT_EQ(0, VoDirWatch::SamePath("C:\\a.txt", "C:\\b.txt"));
    char text[] = "c:\\x";
    EXPECT_EQ(1, VoDirWatch::SamePath(text, "C:\\X"));
    EXPECT_STREQ("c:\\x", text);
}
