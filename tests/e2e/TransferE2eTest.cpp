// Profile export and import from the host's tray items, through the real plug-in and its real
// common file dialogs, which the test fills in as a user would.
#include "tests/e2e/E2eFixture.h"

#include "host/VeltrResource.h"
#include "library/files/VoFile.h"
#include "library/store/VoVFile.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"

#include <prsht.h>

#include <string>
#include <vector>

namespace {

using e2e::WaitUntil;

const char kImportTail[] = "\"の\r\n設定ファイルを関連付けますか？";
const char kExportTail[] = "\"に\r\n設定ファイルをエクスポートしますか？";
const char kInvalidTail[] =
    "\"\r\nは設定ファイルとして読み込めません。\r\n今の設定はそのまま残ります。";
// Dialogs of the host open within seconds, but 32-bit code runs emulated here.
const DWORD kBoxMs = 60000;

void NoNotice(UINT, const char*) {}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

bool IsFileDialog(HWND box)
{
    return GetDlgItem(box, 0x47C) || GetDlgItem(box, 0x480);
}

std::string TextOf(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The text of a message box: its one static with text.
std::string BoxText(HWND box)
{
    std::string found;
    for (HWND c = FindWindowExA(box, nullptr, "Static", nullptr); c;
         c = FindWindowExA(box, c, "Static", nullptr))
        if (!TextOf(c).empty()) found = TextOf(c);
    return found;
}

BOOL CALLBACK FindNameField(HWND w, LPARAM data)
{
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    const int id = GetDlgCtrlID(w), parentId = GetDlgCtrlID(GetParent(w));
    if (lstrcmpiA(cls, "Edit") == 0 &&
        (id == 0x47C || id == 0x480 || parentId == 0x47C || parentId == 0x480)) {
        *reinterpret_cast<HWND*>(data) = w;
        return FALSE;
    }
    return TRUE;
}

// The file-name field: the edit of the name combo box (cmb13) or the name edit (edt1).
HWND NameField(HWND dialog)
{
    HWND found = nullptr;
    EnumChildWindows(dialog, FindNameField, reinterpret_cast<LPARAM>(&found));
    return found;
}

class TransferE2e : public e2e::E2eFixture
{
protected:
    // The visible dialog of the host, or null.
    HWND HostBox() const
    {
        for (HWND w = FindWindowA("#32770", nullptr); w;
             w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == HostProcessId() && IsWindowVisible(w)) return w;
        }
        return nullptr;
    }
    HWND WaitForBox(bool fileDialog)
    {
        HWND found = nullptr;
        WaitUntil(
            [&] {
                HWND box = HostBox();
                if (box && IsFileDialog(box) == fileDialog) found = box;
                return found != nullptr || !HostRunning();
            },
            kBoxMs);
        return found;
    }
    bool WaitGone(HWND box)
    {
        return WaitUntil([&] { return !IsWindow(box); }, kBoxMs);
    }
    // The tray item's transfer has returned once the host's loop answers again.
    bool TransferReturned()
    {
        return e2e::HostLoopAnswers(
                   HostWindow(), [&] { return HostRunning(); }, kBoxMs) &&
               HostBox() == nullptr;
    }

    // Runs the tray item, types the path into the file dialog and takes OK there; returns the
    // confirmation box that follows (null when none came).
    HWND ChooseFromTray(UINT item, const std::string& path)
    {
        PostMessageA(HostWindow(), WM_COMMAND, item, 0);
        HWND dialog = WaitForBox(true);
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            return nullptr;
        }
        HWND edit = NameField(dialog);
        DWORD_PTR result = 0;
        if (!edit || !SendMessageTimeoutA(edit, WM_SETTEXT, 0, (LPARAM)path.c_str(),
                                          SMTO_ABORTIFHUNG, 20000, &result)) {
            ADD_FAILURE() << "the file dialog's name field was not found";
            return nullptr;
        }
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        if (!WaitGone(dialog)) {
            ADD_FAILURE() << "the file dialog did not take the name";
            return nullptr;
        }
        HWND box = WaitForBox(false);
        if (!box) ADD_FAILURE() << "no confirmation";
        return box;
    }

    void Answer(HWND box, int answer)
    {
        PostMessageA(box, WM_COMMAND, answer, 0);
        EXPECT_TRUE(WaitGone(box));
    }

    // The settings sheet that an import opens on the imported profile: closed with Cancel
    // (which saves the store).
    void CloseTheSheet()
    {
        HWND sheet = nullptr;
        WaitUntil(
            [&] {
                HWND box = HostBox();
                if (box && FindWindowExA(box, nullptr, "SysTabControl32", nullptr)) sheet = box;
                return sheet != nullptr || !HostRunning();
            },
            kBoxMs);
        ASSERT_NE(nullptr, sheet) << "no settings sheet after the import";
        EXPECT_EQ(0u, TextOf(sheet).find("Veltrane")) << TextOf(sheet);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        EXPECT_TRUE(WaitGone(sheet));
    }

    std::string TempPath(const char* name)
    {
        char folder[MAX_PATH] = "";
        GetTempPathA(sizeof folder, folder);
        const std::string path = std::string(folder) + name;
        DeleteFileA(path.c_str());
        m_files.push_back(path);
        return path;
    }

    void TearDown() override
    {
        E2eFixture::TearDown();
        for (const std::string& f : m_files)
            DeleteFileA(f.c_str());
    }

    std::vector<std::string> m_files;
};

// A profile of its own, as another installation would have written it: the booster's
// vertical minimum of the default entry is `mark` there.
void WriteOtherProfile(const std::string& path, int32_t mark)
{
    VoVFile store(int32_t(SETTINGS_VERSION), 0);
    CSetAccess access(&store);
    EntrySettings working = {};
    CSetLoader loader(GetModuleHandleA(nullptr), &store, &access, &working, nullptr);
    loader.SetNoticeProc(NoNotice);
    loader.LoadSetFile(path.c_str(), 0);
    EntrySettings s = {};
    access.ReadEntry(nullptr, "default", &s);
    s.wheelBooster.verticalMin = mark;
    access.WriteEntry(nullptr, "default", &s);
    store.Save(0, 0, nullptr);
}

int32_t MarkOf(const std::vector<uint8_t>& profile)
{
    const std::string path = [] {
        char folder[MAX_PATH] = "";
        GetTempPathA(sizeof folder, folder);
        return std::string(folder) + "transfer_e2e_read.pro";
    }();
    WriteBytes(path, profile);
    VoVFile store(int32_t(SETTINGS_VERSION), 0);
    CSetAccess access(&store);
    EntrySettings working = {};
    CSetLoader loader(GetModuleHandleA(nullptr), &store, &access, &working, nullptr);
    loader.SetNoticeProc(NoNotice);
    loader.LoadSetFile(path.c_str(), VoFile::SumWords(profile.data(), profile.size() / 4));
    const int32_t mark = loader.WasRebuilt() ? -1 : working.wheelBooster.verticalMin;
    store.Discard();
    DeleteFileA(path.c_str());
    return mark;
}

TEST_F(TransferE2e, TrayExportAndImportThroughTheFileDialogs)
{
    ASSERT_TRUE(StartHost());
    const std::vector<uint8_t> original = harness::ReadFileBytes(ProfilePath());
    ASSERT_FALSE(original.empty());
    const int32_t originalMark = MarkOf(original);
    ASSERT_GT(originalMark, 0);

    // Export: the confirmation is the quoted path, then the rest of the tail; OK writes the
    // profile there.
    const std::string exported = TempPath("transfer_e2e_exported.pro");
    HWND box = ChooseFromTray(IDM_VELTR_EXPORT, exported);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Veltrane", TextOf(box));
    EXPECT_EQ("\"" + exported + kExportTail, BoxText(box));
    Answer(box, IDOK);
    ASSERT_TRUE(TransferReturned());
    EXPECT_EQ(original, harness::ReadFileBytes(exported));

    // A damaged file is refused with an error box; the profile stays and no sheet opens.
    const std::string damaged = TempPath("transfer_e2e_damaged.pro");
    WriteBytes(damaged,
               std::vector<uint8_t>(original.begin(), original.begin() + original.size() / 2));
    box = ChooseFromTray(IDM_VELTR_IMPORT, damaged);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("\"" + damaged + kImportTail, BoxText(box));
    Answer(box, IDOK);
    HWND error = WaitForBox(false);
    ASSERT_NE(nullptr, error);
    EXPECT_EQ("error", TextOf(error));
    EXPECT_EQ("\"" + damaged + kInvalidTail, BoxText(error));
    Answer(error, IDOK);
    EXPECT_TRUE(TransferReturned()) << "a sheet or another box followed the refusal";
    EXPECT_EQ(original, harness::ReadFileBytes(ProfilePath()));

    // Another profile, then the exported one again: the round trip gives the same records.
    const std::string other = TempPath("transfer_e2e_other.pro");
    WriteOtherProfile(other, originalMark + 5);
    box = ChooseFromTray(IDM_VELTR_IMPORT, other);
    ASSERT_NE(nullptr, box);
    Answer(box, IDOK);
    CloseTheSheet();
    ASSERT_TRUE(TransferReturned());
    EXPECT_EQ(originalMark + 5, MarkOf(harness::ReadFileBytes(ProfilePath())));

    box = ChooseFromTray(IDM_VELTR_IMPORT, exported);
    ASSERT_NE(nullptr, box);
    Answer(box, IDOK);
    CloseTheSheet();
    ASSERT_TRUE(TransferReturned());
    EXPECT_EQ(original, harness::ReadFileBytes(ProfilePath()));

    // The host's stop saves the engine's store: the import survives it, and the next start
    // loads it without taking it for a damaged file (which would show a notice box).
    ASSERT_TRUE(StopHost());
    EXPECT_EQ(original, harness::ReadFileBytes(ProfilePath()));
    ASSERT_TRUE(StartHost());
    EXPECT_EQ(original, harness::ReadFileBytes(ProfilePath()));
    EXPECT_TRUE(StopHost());
}

} // namespace
