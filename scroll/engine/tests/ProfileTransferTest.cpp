// Export and import of the profile file with the file dialog replaced by a chooser that names
// the file, and the real message boxes read and answered as a user would.
#include <gtest/gtest.h>

#include "library/store/tests/StoreTestUtil.h"
#include "scroll/engine/CProfileRegistry.h"
#include "scroll/engine/CProfileTransfer.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"
#include "scroll/resources/GlidexStrings.h"
#include "scroll/engine/tests/TransferTestKit.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using transfer_test::BoxAnswers;
using transfer_test::ChooseForTest;
using transfer_test::Chooser;
using transfer_test::g_chooser;
using transfer_test::SeenBox;

// Text that follows the chosen path in the confirmation and error boxes; the tests compare it byte
// for byte with what the boxes show.
const char kImportTail[] = "\"の\r\n設定ファイルを関連付けますか？";
const char kExportTail[] = "\"に\r\n設定ファイルをエクスポートしますか？";
const char kInvalidTail[] =
    "\"\r\nは設定ファイルとして読み込めません。\r\n今の設定はそのまま残ります。";
const char kNotCopiedTail[] =
    "\"\r\nを設定ファイルにコピーできませんでした。\r\n今の設定はそのまま残ります。";
const char kExportFailedTail[] = "\"\r\nに設定ファイルをエクスポートできませんでした。";

// Discards notices from the helper loads, which check files rather than notices.
void NoNotice(UINT, const char*) {}

// Names of plain files in the folder, folders left out; a folder that does not exist gives an
// empty list.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

class ProfileTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_chooser = Chooser();
        VoFileselect::SetDialogProc(ChooseForTest);
        RegDeleteKeyA(HKEY_CURRENT_USER, Key().c_str());
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, Key().c_str(), &key));
        // The install folder need not exist; the dialog is expected to open in it.
        m_install = m_folder.Path() + "\\install\\";
        RegSetValueExA(key, CProfileRegistry::kInstallValue, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(m_install.c_str()),
                       DWORD(m_install.size() + 1));
        RegCloseKey(key);
        m_profileFolder = m_folder.Path() + "\\profile";
        m_profile = m_profileFolder + "\\glidex.pro";
        // One registry object shared by the fixture's writes and every import and export of the
        // test.
        m_registry.reset(new CProfileRegistry(kApplication));
        // Mark 1 is the baseline that ExpectProfileKept looks for.
        WriteProfile(1);
        m_before = ReadBytes(m_profile);
        ASSERT_FALSE(m_before.empty());
    }
    void TearDown() override
    {
        VoFileselect::SetDialogProc(nullptr);
        m_registry.reset();
        RegDeleteKeyA(HKEY_CURRENT_USER, Key().c_str());
    }

    static std::string Key() { return std::string("Software\\Vorlanthe\\") + kApplication; }

    // The profile as the settings load writes it, with the booster's vertical minimum set to
    // `mark` so that profiles can be told apart; the kept sum follows it.
    void WriteProfile(int32_t mark)
    {
        // The first load creates the file if it is missing; the edit goes through the "default"
        // entry and the save's sum is kept, or the next load would rebuild.
        VoVFile store(int32_t(SETTINGS_VERSION), 0);
        CSetAccess access(&store);
        EntrySettings working = {};
        CSetLoader loader(GetModuleHandleA(nullptr), &store, &access, &working, m_registry.get());
        loader.SetNoticeProc(NoNotice);
        loader.LoadSetFile(m_profile.c_str(), m_registry->GetExpectedSum());
        EntrySettings s = {};
        ASSERT_TRUE(access.ReadEntry(nullptr, "default", &s));
        s.wheelBooster.verticalMin = mark;
        ASSERT_TRUE(access.WriteEntry(nullptr, "default", &s));
        uint32_t sum = 0;
        ASSERT_EQ(1, store.Save(0, 0, &sum));
        m_registry->SetExpectedSum(sum);
    }

    // The booster's vertical minimum of the default entry as a start would load it; -1 when
    // the load had to rebuild the file.
    int32_t LoadedMark()
    {
        // A registry object of its own reads the kept sum, as a new start would.
        CProfileRegistry registry(kApplication);
        VoVFile store(int32_t(SETTINGS_VERSION), 0);
        CSetAccess access(&store);
        EntrySettings working = {};
        CSetLoader loader(GetModuleHandleA(nullptr), &store, &access, &working, &registry);
        loader.SetNoticeProc(NoNotice);
        loader.LoadSetFile(m_profile.c_str(), registry.GetExpectedSum());
        if (loader.WasRebuilt()) return -1;
        EntrySettings s = {};
        access.ReadEntry(nullptr, "default", &s);
        return s.wheelBooster.verticalMin;
    }

    // The profile as it is, loaded as every start loads it, edited and saved again: a file that
    // passes the store's own checks.
    std::vector<uint8_t> Crafted(const std::function<void(VoVFile&)>& edit)
    {
        // Works on a copy, loaded with the profile's header and sizes and the copy's own sum, so
        // the edit applies to a store that passed every load check; an empty result means the load
        // or save failed.
        const std::string path = m_folder.Path() + "\\crafting.pro";
        WriteBytes(path, m_before);
        VFileHeader header;
        int32_t sizes[16];
        CSetLoader::ProfileShape(&header, sizes);
        VoVFile store(int32_t(SETTINGS_VERSION), 0);
        std::vector<uint8_t> bytes;
        if (store.Load(path.c_str(), &header, sizes, SumOf(m_before)) != 1) return bytes;
        edit(store);
        if (store.Save(0, 0, nullptr)) bytes = ReadBytes(path);
        DeleteFileA(path.c_str());
        return bytes;
    }

    int Import(const std::string& chosen)
    {
        // The chooser hands this path to the operation; an empty path acts as a cancelled dialog.
        g_chooser.path = chosen;
        // A new transfer object per call, each pointed at the fixture's profile.
        CProfileTransfer transfer(GetModuleHandleA(nullptr), m_registry.get(), m_profile.c_str());
        return transfer.ImportProfile(nullptr);
    }
    int Export(const std::string& chosen)
    {
        g_chooser.path = chosen;
        CProfileTransfer transfer(GetModuleHandleA(nullptr), m_registry.get(), m_profile.c_str());
        return transfer.ExportProfile(nullptr);
    }

    // The profile's bytes, the kept sum, the folder's contents and the loaded mark must all be as
    // at set-up.
    void ExpectProfileKept()
    {
        EXPECT_EQ(m_before, ReadBytes(m_profile)) << "the profile changed";
        EXPECT_EQ(SumOf(m_before), m_registry->GetExpectedSum());
        EXPECT_EQ(std::vector<std::string>{"glidex.pro"}, FilesIn(m_profileFolder))
            << "something was left beside the profile";
        EXPECT_EQ(1, LoadedMark());
    }

    static constexpr const char* kApplication = "VeltraneTest_Transfer";
    TempFolder m_folder;
    std::string m_install, m_profileFolder, m_profile;
    std::unique_ptr<CProfileRegistry> m_registry;
    std::vector<uint8_t> m_before;
};

// The tails close a quote: the confirmation opens it before the path, so the path stands in
// one pair of quotes.
TEST_F(ProfileTransfer, ConfirmationIsTheQuotedChosenPathFollowedByTheTail)
{
    struct Case
    {
        bool import;
        const char* tail;
        // Declining an import returns 0, declining an export returns 1.
        int declined; // what the operation returns when the user declines
    };
    const Case cases[] = {{true, kImportTail, 0}, {false, kExportTail, 1}};
    const std::string chosen = m_folder.Path() + "\\chosen file.pro";
    WriteBytes(chosen, m_before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.import ? "import" : "export");
        g_chooser.calls = 0;
        BoxAnswers boxes({IDCANCEL});
        const int result = c.import ? Import(chosen) : Export(chosen);
        EXPECT_EQ(c.declined, result);
        const std::vector<SeenBox> seen = boxes.Seen();
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ("Veltrane", seen[0].caption);
        EXPECT_EQ("\"" + chosen + c.tail, seen[0].text);
        // Exactly two quotes, so the path is not quoted twice.
        EXPECT_EQ(2, std::count(seen[0].text.begin(), seen[0].text.end(), '"')) << seen[0].text;
        EXPECT_EQ(IDCANCEL, seen[0].defaultButton);

        EXPECT_EQ(1, g_chooser.calls);
        // Import asks the open dialog and export the save dialog, both with the same filter,
        // extension and initial folder.
        EXPECT_EQ(c.import ? TRUE : FALSE, g_chooser.open);
        EXPECT_EQ("PROファイル(*.pro)|*.pro|", g_chooser.filter);
        EXPECT_EQ("pro", g_chooser.defaultExtension);
        EXPECT_EQ(m_install, g_chooser.initialFolder);
    }
    ExpectProfileKept();
    EXPECT_EQ(m_before, ReadBytes(chosen)) << "a declined export wrote the file";
}

TEST_F(ProfileTransfer, CancelledDialogShowsNothingElse)
{
    // No answers are queued, and none are needed: a cancelled dialog shows no box.
    BoxAnswers boxes({});
    EXPECT_EQ(0, Import(""));
    EXPECT_EQ(0, Export(""));
    EXPECT_EQ(2, g_chooser.calls);
    EXPECT_TRUE(boxes.Seen().empty());
    ExpectProfileKept();
}

TEST_F(ProfileTransfer, InvalidFilesAreRefusedAndTheProfileKept)
{
    // A valid profile with other settings, then damaged in each way.
    const std::vector<uint8_t> valid = m_before;
    // Record count read from the header; the first record follows a table of 4-byte entries
    // starting at 48, e.g. 20 records put it at 48 + 80 = 128.
    const uint32_t records = U32At(valid, 40);
    const size_t firstRecord = 48 + 4 * size_t(records);
    struct Case
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}});
    cases.push_back({"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\r', '\n'}});
    cases.push_back(
        {"cut in half", std::vector<uint8_t>(valid.begin(), valid.begin() + valid.size() / 2)});
    cases.push_back({"last byte cut", std::vector<uint8_t>(valid.begin(), valid.end() - 1)});
    std::vector<uint8_t> b = valid;
    b.push_back(0);
    cases.push_back({"one byte more", b});
    b = valid;
    PutU32(b, 0, SETTINGS_VERSION + 0x10000);
    cases.push_back({"other version", b});
    b = valid;
    b[11] = 'x';
    cases.push_back({"other tag", b});
    b = valid;
    b[12] = 'W';
    cases.push_back({"other container name", b});
    b = valid;
    // Puts the second table entry far beyond the end of the file.
    PutU32(b, 48 + 4, 0x7FFFFFF0);
    cases.push_back({"record offset past the container", b});
    b = valid;
    PutU32(b, firstRecord + 28, 0x00FFFFFF);
    cases.push_back({"element count past the record", b});
    b = valid;
    memset(b.data() + firstRecord + 32, 'A', 16); // the information record's owner tag
    cases.push_back({"text without terminator", b});
    // A container without records: header and container are valid, nothing is in them.
    b.assign(valid.begin(), valid.begin() + 52);
    PutU32(b, 36, 40);
    PutU32(b, 40, 0);
    PutU32(b, 44, 0);
    PutU32(b, 48, 0);
    cases.push_back({"no records", b});
    // A category whose records are all there but record 0, which every look-up falls back to
    // and the pages edit as the category's default.
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c) {
        b = Crafted([c](VoVFile& store) {
            // Renumbering record 0 to 90 keeps the category's data but leaves it without record 0.
            if (AppSetRecord* r = store.FindAppSet(0, c)) r->id = 90;
        });
        ASSERT_FALSE(b.empty());
        cases.push_back({"category " + std::to_string(c) + " without its record 0", b});
    }

    const std::string chosen = m_folder.Path() + "\\crafted.pro";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(chosen, c.bytes);
        // Two answers: one for the confirmation and one for the error box that refuses the file.
        BoxAnswers boxes({IDOK, IDOK});
        EXPECT_EQ(0, Import(chosen));
        const std::vector<SeenBox> seen = boxes.Seen();
        ASSERT_EQ(2u, seen.size());
        EXPECT_EQ("\"" + chosen + kImportTail, seen[0].text);
        EXPECT_EQ("error", seen[1].caption);
        EXPECT_EQ("\"" + chosen + kInvalidTail, seen[1].text);
        ExpectProfileKept();
    }
}

// A category the file leaves out altogether is no fault: the load gives it a default record.
TEST_F(ProfileTransfer, ProfileWithoutACategoryIsImportedAndGetsItsDefault)
{
    // Removes every option record, then saves, so the file is valid but lacks that category.
    const std::vector<uint8_t> bytes = Crafted(
        [](VoVFile& store) { store.GetList(LIST_APPSET + CATEGORY_OPTION)->RemoveAll(); });
    ASSERT_FALSE(bytes.empty());
    const std::string chosen = m_folder.Path() + "\\no option records.pro";
    WriteBytes(chosen, bytes);
    {
        BoxAnswers boxes({IDOK});
        EXPECT_EQ(1, Import(chosen));
        EXPECT_EQ(1u, boxes.Seen().size()) << "no error box after a good import";
    }
    // The chosen file was copied over the profile unchanged.
    EXPECT_EQ(bytes, ReadBytes(m_profile));
    CProfileRegistry registry(kApplication);
    VoVFile store(int32_t(SETTINGS_VERSION), 0);
    CSetAccess access(&store);
    EntrySettings working = {};
    CSetLoader loader(GetModuleHandleA(nullptr), &store, &access, &working, &registry);
    loader.SetNoticeProc(NoNotice);
    loader.LoadSetFile(m_profile.c_str(), registry.GetExpectedSum());
    EXPECT_EQ(0, loader.WasRebuilt()) << "the imported file was taken for a damaged one";
    // The imported bytes come from the mark-1 profile, so the mark loads as 1.
    EXPECT_EQ(1, working.wheelBooster.verticalMin);
    EXPECT_NE(nullptr, store.FindAppSet(0, CATEGORY_OPTION));
    // Drops the store's contents without saving, so the checked profile stays as imported.
    store.Discard();
}

TEST_F(ProfileTransfer, ExportThenImportRoundTrips)
{
    const std::string exported = m_folder.Path() + "\\exported.pro";
    {
        BoxAnswers boxes({IDOK});
        EXPECT_EQ(1, Export(exported));
        EXPECT_EQ(1u, boxes.Seen().size());
    }
    // Export copies the profile byte for byte.
    EXPECT_EQ(m_before, ReadBytes(exported));

    // Replaces the profile with a mark-7 one, so the import below has something to undo.
    WriteProfile(7);
    ASSERT_EQ(7, LoadedMark());
    ASSERT_NE(m_before, ReadBytes(m_profile));
    {
        BoxAnswers boxes({IDOK});
        EXPECT_EQ(1, Import(exported));
        EXPECT_EQ(1u, boxes.Seen().size()) << "no error box after a good import";
    }
    // The import brought back the exported bytes and their sum, and the mark loads as 1 again.
    ExpectProfileKept();
    // The kept sum reached the registry too, so a later start loads the file as it is.
    DWORD stored = 0, size = sizeof stored;
    RegGetValueA(HKEY_CURRENT_USER, Key().c_str(), CProfileRegistry::kDataSumValue,
                 RRF_RT_REG_DWORD, nullptr, &stored, &size);
    EXPECT_EQ(SumOf(m_before), stored);
}

TEST_F(ProfileTransfer, FailedCopiesShowAnErrorAndChangeNothing)
{
    const std::string held = m_folder.Path() + "\\held.pro";
    WriteBytes(held, m_before);
    {
        // Another program holds the chosen file: it cannot be read.
        HANDLE h = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        BoxAnswers boxes({IDOK, IDOK});
        EXPECT_EQ(0, Import(held));
        const std::vector<SeenBox> seen = boxes.Seen();
        ASSERT_EQ(2u, seen.size());
        EXPECT_EQ("error", seen[1].caption);
        EXPECT_EQ("\"" + held + kNotCopiedTail, seen[1].text);
        CloseHandle(h);
    }
    ExpectProfileKept();
    {
        BoxAnswers boxes({IDOK, IDOK});
        const std::string missing = m_folder.Path() + "\\gone.pro";
        // A path with no file behind it fails the same way as a held file.
        EXPECT_EQ(0, Import(missing));
        const std::vector<SeenBox> seen = boxes.Seen();
        ASSERT_EQ(2u, seen.size());
        EXPECT_EQ("\"" + missing + kNotCopiedTail, seen[1].text);
    }
    ExpectProfileKept();
    {
        // The export's target is held: the user is told that nothing was exported.
        const std::vector<uint8_t> other = {1, 2, 3, 4};
        WriteBytes(held, other);
        HANDLE h = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        BoxAnswers boxes({IDOK, IDOK});
        // The export still returns 1 after the user confirmed; the error box is the only sign, and
        // the held target keeps its bytes.
        EXPECT_EQ(1, Export(held));
        const std::vector<SeenBox> seen = boxes.Seen();
        ASSERT_EQ(2u, seen.size());
        EXPECT_EQ("error", seen[1].caption);
        EXPECT_EQ("\"" + held + kExportFailedTail, seen[1].text);
        CloseHandle(h);
        EXPECT_EQ(other, ReadBytes(held));
    }
}

} // namespace
