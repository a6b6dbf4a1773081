/*
 * Tests the settings loader, store, accessor and registry wrapper together, against a real profile
 * file in a temporary folder and a per-test key under the current user's registry hive. Each Start
 * wires a fresh registry object, store, accessor, working copy and loader the way the engine does,
 * and its Load passes the registry's expected sum into LoadSetFile, so a file whose sum was not
 * kept counts as damaged. Every notice the loader raises lands in g_notices, so a test clears it
 * before the start whose notices it checks. The fixture deletes and recreates the key around each
 * test, and the PluginRegistry tests cover first-start setup, the data-file value and the fallback
 * profile path under the roaming application-data folder.
 */
#include <gtest/gtest.h>

#include "library/files/VoFile.h"
#include "library/store/tests/StoreTestUtil.h"
#include "scroll/engine/CProfileRegistry.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"
#include "scroll/engine/SettingDefaults.h"
#include "scroll/resources/GlidexStrings.h"

#include <shlobj.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Notice ids in the order the loader raised them; one vector for the whole process, so SetUp and
// the tests clear it before each start they check.
std::vector<UINT> g_notices;

// Keeps only the id; the tests compare ids and never the text.
void RecordNotice(UINT id, const char*)
{
    g_notices.push_back(id);
}

#ifdef _WIN64
// The plug-in and default profile name differ by build bitness, so PluginPath and the fallback
// profile path differ between 32-bit and 64-bit runs.
const char kTitle[] = "glidex64";
#else
const char kTitle[] = "glidex";
#endif

// The path buffer starts empty and the call's result is not checked.
std::string AppData()
{
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path);
    return path;
}

// The result is ignored, so deleting a key that does not exist is harmless.
void DeleteAppKey(const std::string& application)
{
    RegDeleteKeyA(HKEY_CURRENT_USER, ("Software\\Vorlanthe\\" + application).c_str());
}

// One plug-in start over one store: registry object, store, accessor and loader, as the
// engine's start holds them.
struct Start
{
    // Members are built in declaration order, so the registry, store, accessor and working copy
    // all exist before the loader takes their addresses.
    explicit Start(const char* application)
        : registry(application), store(int32_t(SETTINGS_VERSION), 0), access(&store),
          loader(GetModuleHandleA(nullptr), &store, &access, &working, &registry)
    {
        // The working copy is zeroed here; the loader fills it during LoadSetFile, and the tests
        // read it afterwards.
        memset(&working, 0, sizeof working);
        // Routes every notice from this start into g_notices.
        loader.SetNoticeProc(RecordNotice);
    }
    int Load(const std::string& path)
    {
        // The expected sum is read from the registry at each call, so a sum written by an earlier
        // start, by KeepSaveSum or by SetExpectedSum takes effect.
        return loader.LoadSetFile(path.c_str(), registry.GetExpectedSum());
    }
    // Looks the record up by name among SETTINGS_OWNER's records of the category; a negative id
    // means no such record and gives nullptr.
    AppSetRecord* Named(const char* name, int32_t category)
    {
        int32_t id = store.FindAppSetId(name, category, SETTINGS_OWNER);
        return id < 0 ? nullptr : store.FindAppSet(id, category);
    }

    CProfileRegistry registry;
    VoVFile store;
    CSetAccess access;
    EntrySettings working;
    CSetLoader loader;
};

// Plays the settings sheet: writes alternate whole patterns into the
// records until told to stop.
struct SheetWriter
{
    // The accessor the thread writes through, shared with the test thread.
    CSetAccess* access;
    // Two entries whose record data are uniform bytes of different values.
    EntrySettings* patterns;
    // The category-2 record that CopyDefault overwrites from record 0 in each round.
    int32_t copiedRecord;
    // Set by the test thread through InterlockedExchange to end the loop.
    volatile LONG stop;
    // Counts finished rounds, so the test can wait until every record holds a pattern.
    volatile LONG rounds;
};

DWORD WINAPI RunSheetWriter(void* p)
{
    SheetWriter* w = static_cast<SheetWriter*>(p);
    // Every writer the sheet uses, in turn: whole entries, and a record
    // copied from record 0 of its category.
    for (unsigned i = 0; !w->stop; ++i) {
        // i & 1 alternates the two patterns; "NoSuchClass" resolves to profile 0, so each write
        // lands on the "default" records.
        w->access->WriteEntry(nullptr, "NoSuchClass", &w->patterns[i & 1]);
        // Record 0 of category 2 holds the pattern just written, so the copied record gets the
        // same uniform bytes.
        w->access->CopyDefault(w->copiedRecord, 2);
        InterlockedIncrement(&w->rounds);
    }
    return 0;
}

class ProfileLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_notices.clear();
        // The test name gives each test a key of its own; parameterized names contain '/', which
        // is replaced by '_'.
        m_application = std::string("VeltraneTest_") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : m_application)
            if (c == '/') c = '_';
        // Drops anything an interrupted earlier run left under the same key.
        DeleteAppKey(m_application);
        // A key of its own, as after the set-up, so that expected sums are kept.
        HKEY key = nullptr;
        // RegCreateKeyA also opens the key if it already exists; the handle is needed only long
        // enough to create it.
        RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\Vorlanthe\\" + m_application).c_str(), &key);
        RegCloseKey(key);
        // The profile lies in a subfolder of the temporary folder; the first Load of each test
        // finds no file there.
        m_path = m_folder.File("sub\\profile.pro");
    }
    void TearDown() override { DeleteAppKey(m_application); }

    const char* App() const { return m_application.c_str(); }
    // Reads the kept sum; a missing or unreadable value leaves it 0, which the no-path test relies
    // on.
    DWORD StoredSum()
    {
        DWORD sum = 0, size = sizeof sum;
        RegGetValueA(HKEY_CURRENT_USER, ("Software\\Vorlanthe\\" + m_application).c_str(),
                     CProfileRegistry::kDataSumValue, RRF_RT_REG_DWORD, nullptr, &sum, &size);
        return sum;
    }

    std::string m_application;
    TempFolder m_folder;
    std::string m_path;
};

// Reinterprets a record header as the full record of its category; the caller must pick the type
// matching the record's category.
template <class Record>
Record* As(AppSetRecord* r)
{
    return reinterpret_cast<Record*>(r);
}

// The data part of a category's record as the defaults make it.
std::vector<uint8_t> DefaultData(int32_t category)
{
    // Buffer the size of the category's record, zeroed so that bytes the defaults leave alone
    // compare equal.
    std::vector<uint8_t> record(kSettingRecordSizes[category], 0);
    AppSetRecord* head = reinterpret_cast<AppSetRecord*>(record.data());
    // The category must be set before WriteCategoryDefaults, which picks the defaults by it.
    head->category = category;
    WriteCategoryDefaults(head);
    // Only the bytes after the header are returned, so name, id and version never enter a
    // comparison.
    return std::vector<uint8_t>(record.begin() + sizeof(AppSetRecord), record.end());
}

std::vector<uint8_t> DataOf(const AppSetRecord* r)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(r);
    // The record's own category gives the end, so it must be a valid index into
    // kSettingRecordSizes.
    return std::vector<uint8_t>(b + sizeof(AppSetRecord), b + kSettingRecordSizes[r->category]);
}

} // namespace

TEST_F(ProfileLoad, MissingFileIsCreatedWithDefaultsOnceAndItsSumKept)
{
    {
        Start s(App());
        // With no file at the path the load creates one, raises exactly the creation notice and
        // reports a rebuild.
        EXPECT_EQ(1, s.Load(m_path));
        EXPECT_EQ(std::vector<UINT>{IDS_PROFILE_CREATED}, g_notices);
        EXPECT_EQ(1, s.loader.WasRebuilt());
        for (int32_t c = 0; c < CATEGORY_COUNT; ++c) {
            // Record 0 of each category is its "default" record, filled by the same defaults
            // DefaultData builds.
            AppSetRecord* r = s.store.FindAppSet(0, c);
            ASSERT_NE(nullptr, r) << c;
            EXPECT_STREQ("default", r->name);
            EXPECT_EQ(int32_t(SETTINGS_VERSION), r->recordVersion) << c;
            EXPECT_EQ(DefaultData(c), DataOf(r)) << c;
        }
        // The working copy holds the "default" class entry's records.
        EXPECT_EQ(110, s.working.wheelBooster.notchInterval);
        EXPECT_EQ(ScrollStyle::INFO_TO_BAR, s.working.option.style);
    }
    // Once the first start is gone the file exists, and its bytes' sum is the one kept under the
    // key.
    std::vector<uint8_t> bytes = ReadBytes(m_path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(SumOf(bytes), StoredSum());

    // A second start finds the file it wrote and tells nothing.
    g_notices.clear();
    // The second start's expected sum matches the file, so it loads without rebuild or notice, and
    // the factory presets are still present.
    Start again(App());
    EXPECT_EQ(1, again.Load(m_path));
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(0, again.loader.WasRebuilt());
    EXPECT_NE(nullptr, again.Named("ブースト（大）", CATEGORY_WHEEL_BOOSTER));
}

TEST_F(ProfileLoad, EverySaveKeepsTheSumSoEditsSurviveTheNextStart)
{
    {
        Start s(App());
        s.Load(m_path);
        // Edits record 0 of category 0 in memory only; the file still holds 110.
        As<WheelBoosterRecord>(s.store.FindAppSet(0, 0))->notchInterval = 77;
        // The stop's save.
        ASSERT_EQ(1, s.store.Save(0, 0, nullptr));
        // Without the kept sum the next start would see a mismatch, rebuild the file and lose the
        // 77.
        EXPECT_EQ(1, s.registry.KeepSaveSum(&s.store));
    }
    g_notices.clear();
    Start again(App());
    again.Load(m_path);
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(77, As<WheelBoosterRecord>(again.store.FindAppSet(0, 0))->notchInterval);
}

TEST_F(ProfileLoad, ReloadThatSavesPendingEditsKeepsTheNewSum)
{
    {
        Start s(App());
        s.Load(m_path);
    }
    Start s(App());
    s.Load(m_path);
    As<WheelBoosterRecord>(s.store.FindAppSet(0, 0))->notchInterval = 66;
    // The settings sheet's reload: the store saves the edit before it reads the file again.
    s.Load(m_path);
    EXPECT_EQ(SumOf(ReadBytes(m_path)), StoredSum());
    g_notices.clear();
    Start again(App());
    again.Load(m_path);
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(66, As<WheelBoosterRecord>(again.store.FindAppSet(0, 0))->notchInterval);
}

struct Damage
{
    // Case name, used for the generated test name.
    const char* what;
    // Damages the bytes of a valid profile in place.
    void (*apply)(std::vector<uint8_t>& bytes);
    bool keepSum; // the damaged file's own sum is the expected one
};

class DamagedProfile : public ProfileLoad, public ::testing::WithParamInterface<Damage>
{};

TEST_P(DamagedProfile, IsReplacedWithNotice113AndLoadsCleanlyAfterwards)
{
    {
        Start s(App());
        s.Load(m_path);
        // A class entry the rebuilt defaults never contain, saved with its sum kept, so its
        // absence after the damaged load shows the file was replaced.
        s.store.AddClass("mine", SETTINGS_OWNER, "MyClass");
        s.store.Save(0, 0, nullptr);
        s.registry.KeepSaveSum(&s.store);
    }
    std::vector<uint8_t> bytes = ReadBytes(m_path);
    GetParam().apply(bytes);
    WriteBytes(m_path, bytes);
    // With the registry told the damaged file's own sum, the sum check passes and only the
    // loader's other checks can refuse the file.
    if (GetParam().keepSum) {
        // A separate registry object writes to the same key, so the next Start reads this sum.
        CProfileRegistry r(App());
        r.SetExpectedSum(SumOf(bytes));
    }

    g_notices.clear();
    {
        Start s(App());
        s.Load(m_path);
        EXPECT_EQ(std::vector<UINT>{IDS_PROFILE_RESET}, g_notices);
        EXPECT_EQ(-1, s.store.FindIdByName("mine", LIST_CLASS, SETTINGS_OWNER));
        // Id 5 is where the factory class list puts this entry, so finding it shows the profile
        // was rebuilt from the defaults.
        EXPECT_EQ(5, s.store.FindIdByName("Adobe Reader", LIST_CLASS, SETTINGS_OWNER));
    }
    // The replacement's sum is kept too, so the following start loads without a notice.
    EXPECT_EQ(SumOf(ReadBytes(m_path)), StoredSum());
    g_notices.clear();
    Start again(App());
    again.Load(m_path);
    EXPECT_TRUE(g_notices.empty());
    // With the rebuilt file writable, CreateDefaults reports success, unlike in the locked case.
    EXPECT_EQ(1, again.access.CreateDefaults());
}

// "word sum" flips bit 4 of the eighth byte from the end and keeps the old registry sum; "header
// version" adds 0x10000 to the first word; "truncated" keeps half the size rounded down to a
// multiple of 4, e.g. 1002 bytes become 501 & ~3 = 500.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedProfile,
    ::testing::Values(
        Damage{"word sum", [](std::vector<uint8_t>& b) { b[b.size() - 8] ^= 0x10; }, false},
        Damage{"header version",
               [](std::vector<uint8_t>& b) { PutU32(b, 0, SETTINGS_VERSION + 0x10000); }, true},
        Damage{"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2 & ~3u); }, true}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        // gtest parameter names may hold only letters, digits and underscores, so spaces become
        // underscores.
        std::string n = info.param.what;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST_F(ProfileLoad, LockedProfileIsNeverOverwritten)
{
    {
        Start s(App());
        s.Load(m_path);
    }
    std::vector<uint8_t> before = ReadBytes(m_path);
    DWORD sumBefore = StoredSum();
    // Share mode 0 keeps the file open exclusively, so the loader can neither read nor replace it
    // until the handle is closed.
    HANDLE lock = CreateFileA(m_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    g_notices.clear();
    {
        Start s(App());
        // The load still reports success and falls back to defaults in memory.
        EXPECT_EQ(1, s.Load(m_path));
        // Nothing was created, so nothing is told; the engine still runs on the defaults.
        EXPECT_TRUE(g_notices.empty());
        EXPECT_EQ(110, s.working.wheelBooster.notchInterval);
        // Saving over the held file fails.
        EXPECT_EQ(0, s.store.Save(0, 0, nullptr));
        // Fresh defaults that could not be saved are no success either.
        EXPECT_EQ(0, s.access.CreateDefaults());
    }
    CloseHandle(lock);
    // The held file kept its bytes and the registry its sum: nothing replaced or re-summed it.
    EXPECT_EQ(before, ReadBytes(m_path));
    EXPECT_EQ(sumBefore, StoredSum());
    // Once unlocked, the untouched file loads normally and defaults can be created and saved
    // again.
    Start again(App());
    again.Load(m_path);
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(1, again.access.CreateDefaults());
}

TEST_F(ProfileLoad, WithoutAPathTheDefaultsServeAndNothingIsAnnounced)
{
    // Both a null and an empty path, each with expected sum 0, take the no-file path.
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        g_notices.clear();
        Start s(App());
        EXPECT_EQ(1, s.loader.LoadSetFile(path, 0));
        EXPECT_TRUE(g_notices.empty());
        EXPECT_EQ(110, s.working.wheelBooster.notchInterval);
        // No file was written, so no sum was kept under the key.
        EXPECT_EQ(0u, StoredSum());
    }
}

TEST_F(ProfileLoad, VersionPassTouchesOnlyOwnRecordsOfOldVersions)
{
    // Ids of three records added to category 0 with different owners and versions.
    int32_t foreign, old, recent;
    {
        Start s(App());
        s.Load(m_path);
        // Owned by someone other than SETTINGS_OWNER, with version 1.
        foreign = s.store.AddAppSet("x", 92, 1, 0, "Other");
        // Keeps the high 16 bits of SETTINGS_VERSION and sets the low part to 1, so it is older
        // than the current version.
        old = s.store.AddAppSet("y", 92, int32_t(SETTINGS_VERSION & 0xFFFF0000u) | 1, 0,
                                SETTINGS_OWNER);
        recent = s.store.AddAppSet("z", 92, int32_t(SETTINGS_VERSION), 0, SETTINGS_OWNER);
        for (int32_t id : {foreign, old, recent})
            As<WheelBoosterRecord>(s.store.FindAppSet(id, 0))->notchInterval = 9;
        s.store.Save(0, 0, nullptr);
        s.registry.KeepSaveSum(&s.store);
    }
    Start s(App());
    s.Load(m_path);
    // g_notices has not been cleared since SetUp, so the single entry is the first load's creation
    // notice; the version pass raises none.
    ASSERT_TRUE(g_notices.size() == 1); // only the first start's creation
    struct
    {
        int32_t id;
        uint16_t interval;
        int32_t version;
    } cases[] = {{foreign, 9, 1},
                 {old, 110, int32_t(SETTINGS_VERSION)},
                 {recent, 9, int32_t(SETTINGS_VERSION)}};
    for (auto& c : cases) {
        WheelBoosterRecord* r = As<WheelBoosterRecord>(s.store.FindAppSet(c.id, 0));
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(c.interval, r->notchInterval) << c.id;
        EXPECT_EQ(c.version, r->head.recordVersion) << c.id;
    }
}

TEST_F(ProfileLoad, CategoryMissingFromAValidFileGetsADefaultRecord)
{
    uint32_t sum = 0;
    {
        // Builds a profile by hand with records for categories 0, 1, 2 and 4 only, leaving out the
        // option category.
        VoVFile s(int32_t(SETTINGS_VERSION), 0);
        VFileHeader h = ExpectedHeader();
        s.Load(m_path.c_str(), &h, kSizes, 0); // sets the path; no file yet
        s.AddProInfo(int32_t(SETTINGS_VERSION));
        s.AddApp("default", SETTINGS_OWNER, nullptr);
        s.AddClass("default", SETTINGS_OWNER, nullptr);
        s.AddSetList("default", SETTINGS_OWNER);
        for (int32_t c : {0, 1, 2, 4})
            s.AddAppSet("default", kSettingRecordSizes[c], int32_t(SETTINGS_VERSION), c,
                        SETTINGS_OWNER);
        // Save hands back the file's sum, which is kept below so the file passes the sum check.
        ASSERT_EQ(1, s.Save(0, 0, &sum));
    }
    CProfileRegistry(App()).SetExpectedSum(sum);
    Start s(App());
    s.Load(m_path);
    EXPECT_TRUE(g_notices.empty());
    // The load filled in the missing category with a default record named "default" and the
    // default style.
    OptionRecord* r = As<OptionRecord>(s.store.FindAppSet(0, CATEGORY_OPTION));
    ASSERT_NE(nullptr, r);
    EXPECT_STREQ("default", r->head.name);
    EXPECT_EQ(ScrollStyle::INFO_TO_BAR, r->style);
    // The added record carries version 0, unlike the records of a freshly created file.
    EXPECT_EQ(0, r->head.recordVersion);
}

TEST_F(ProfileLoad, FactoryPresetsMatchTheirTables)
{
    Start s(App());
    s.Load(m_path);

    struct RecordCase
    {
        int32_t category, id;
        const char* name;
        void (*change)(AppSetRecord* r);
    };
    // Each case names a factory preset by category and id and lists only the fields it changes
    // from the category's defaults.
    const RecordCase records[] = {
        {0, 1, "ブースト（小）",
         [](AppSetRecord* r) {
             auto b = As<WheelBoosterRecord>(r);
             b->notchInterval = 50, b->regripTime = 360, b->regripCount = 3, b->level = 1;
         }},
        {0, 2, "ブースト（大）",
         [](AppSetRecord* r) {
             auto b = As<WheelBoosterRecord>(r);
             b->notchInterval = 150, b->regripTime = 540, b->regripCount = 2, b->level = 4;
         }},
        {1, 1, "手ぶら(CTRL)",
         [](AppSetRecord* r) {
             auto w = As<SwitchRecord>(r);
             w->slotTriggers[4] = w->slotTriggers[5] = 8, w->slotTriggers[8] = 7;
         }},
        {1, 2, "両方無効",
         [](AppSetRecord* r) {
             auto w = As<SwitchRecord>(r);
             w->slotTriggers[5] = w->slotTriggers[8] = 0;
         }},
        {2, 1, "ゆっくり",
         [](AppSetRecord* r) {
             auto h = As<HandsFreeRecord>(r);
             h->options |= 8, h->startInterval = 5000, h->slowestInterval = 10000;
             h->fastestInterval = 100, h->factor = 2, h->maxStep = 3;
         }},
        {2, 2, "速い",
         [](AppSetRecord* r) {
             auto h = As<HandsFreeRecord>(r);
             h->options |= 8, h->startInterval = 300, h->slowestInterval = 500;
             h->fastestInterval = 10, h->factor = 4, h->maxStep = 8;
         }},
        {3, 1, "指定位置(P)", [](AppSetRecord* r) { As<OptionRecord>(r)->style = 0x0E; }},
        {3, 2, "ライン", [](AppSetRecord* r) { As<OptionRecord>(r)->style = 0x12; }},
        {3, 3, "ライン(P)", [](AppSetRecord* r) { As<OptionRecord>(r)->style = 0x1E; }},
        {3, 4, "スクロール", [](AppSetRecord* r) { As<OptionRecord>(r)->style = 0x22; }},
        {3, 5, "スクロール(P)", [](AppSetRecord* r) { As<OptionRecord>(r)->style = 0x2E; }},
        {3, 6, "ホイール", [](AppSetRecord* r) { As<OptionRecord>(r)->style = 0x42; }},
        {3, 7, "ホイール(P)", [](AppSetRecord* r) { As<OptionRecord>(r)->style = 0x4E; }},
        {4, 1, "表示しない", [](AppSetRecord* r) { As<BoomerangRecord>(r)->flags = 0; }},
        {4, 2, "常に表示", [](AppSetRecord* r) { As<BoomerangRecord>(r)->flags = 3; }},
    };
    for (const RecordCase& c : records) {
        AppSetRecord* r = s.store.FindAppSet(c.id, c.category);
        ASSERT_NE(nullptr, r) << c.category << "/" << c.id;
        EXPECT_STREQ(c.name, r->name) << c.category << "/" << c.id;
        EXPECT_STREQ(SETTINGS_OWNER, r->owner);
        EXPECT_EQ(int32_t(SETTINGS_VERSION), r->recordVersion);
        // Expected record: header copied from the actual record, data from the defaults, then the
        // case's changes applied; only the data parts are compared.
        std::vector<uint8_t> expected(kSettingRecordSizes[c.category], 0);
        memcpy(expected.data(), r, sizeof(AppSetRecord));
        std::vector<uint8_t> defaults = DefaultData(c.category);
        memcpy(expected.data() + sizeof(AppSetRecord), defaults.data(), defaults.size());
        c.change(reinterpret_cast<AppSetRecord*>(expected.data()));
        EXPECT_EQ(DataOf(reinterpret_cast<AppSetRecord*>(expected.data())), DataOf(r))
            << c.category << "/" << c.id;
    }
    int32_t total = 0;
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c)
        total += s.store.GetEntryCount(LIST_APPSET + c);
    // The 15 listed presets plus one default record per category make up every record the store
    // holds.
    EXPECT_EQ(int32_t(sizeof records / sizeof *records) + CATEGORY_COUNT, total);

    struct ProfileCase
    {
        int32_t id;
        const char* name;
        int32_t ids[5];
    };
    const ProfileCase profiles[] = {
        {1, "軽いアプリ", {2, 0, 2, 0, 0}}, {2, "流し読み", {1, 0, 1, 4, 0}},
        {3, "スクロール", {0, 0, 0, 4, 0}}, {4, "ホイール(P)", {0, 0, 0, 7, 0}},
        {5, "ホイール", {0, 0, 0, 6, 0}},   {6, "スクロール(キー無効）", {0, 2, 0, 4, 0}},
    };
    // Seven set lists: the six listed plus the "default" list with id 0.
    EXPECT_EQ(7, s.store.GetEntryCount(LIST_SETLIST));
    for (const ProfileCase& p : profiles) {
        SetListEntry* e = static_cast<SetListEntry*>(s.store.FindEntry(LIST_SETLIST, p.id));
        ASSERT_NE(nullptr, e) << p.id;
        EXPECT_STREQ(p.name, e->name);
        // Each set list has 16 record-id slots; the first five name a record per category and the
        // rest stay 0, e.g. profile 1 uses record 2 of categories 0 and 2 and record 0 elsewhere.
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(n < 5 ? p.ids[n] : 0, e->recordIds[n]) << p.id << "/" << n;
    }

    struct ClassCase
    {
        int32_t id;
        const char *name, *className;
        int32_t profile;
    };
    const ClassCase classes[] = {
        {1, "Edit", "Edit", 1},
        {2, "DirectUIHWND", "DirectUIHWND", 5},
        {3, "Internet Explorer", "Internet Explorer_Server", 4},
        {4, "Google Chrome", "Chrome_RenderWidgetHostHWND", 6},
        {5, "Adobe Reader", "AVL_AVView", 2},
        {6, "RichEdit20A", "RichEdit20A", 3},
        {7, "RichEdit20W", "RichEdit20W", 3},
        {8, "RICHEDIT50W", "RICHEDIT50W", 3},
    };
    // Nine class entries: the eight listed plus the "default" entry, and a single application
    // entry.
    EXPECT_EQ(9, s.store.GetEntryCount(LIST_CLASS));
    EXPECT_EQ(1, s.store.GetEntryCount(LIST_APP));
    for (const ClassCase& c : classes) {
        AppClassEntry* e = static_cast<AppClassEntry*>(s.store.FindEntry(LIST_CLASS, c.id));
        ASSERT_NE(nullptr, e) << c.id;
        EXPECT_STREQ(c.name, e->keyName);
        EXPECT_STREQ(c.className, e->text);
        EXPECT_EQ(c.profile, e->setListId);
        EXPECT_STREQ(SETTINGS_OWNER, e->owner);
    }
}

TEST_F(ProfileLoad, ClassEntriesResolveThroughTheirProfiles)
{
    Start s(App());
    s.Load(m_path);
    EntrySettings e;
    // "Edit" maps to profile 1, whose ids {2, 0, 2, 0, 0} pick record 2 in categories 0 and 2 and
    // record 0 in the others.
    ASSERT_EQ(1, s.access.ReadEntry(nullptr, "Edit", &e));
    EXPECT_STREQ("ブースト（大）", e.wheelBooster.head.name);
    EXPECT_EQ(150, e.wheelBooster.notchInterval);
    EXPECT_EQ(540, e.wheelBooster.regripTime);
    EXPECT_EQ(2, e.wheelBooster.regripCount);
    EXPECT_STREQ("速い", e.handsFree.head.name);
    EXPECT_STREQ("default", e.switches.head.name);
    EXPECT_STREQ("default", e.option.head.name);
    EXPECT_STREQ("default", e.boomerang.head.name);

    // Looked up by window class text; this class maps to profile 6, ids {0, 2, 0, 4, 0}, so
    // switches come from record 2 and the option from record 4, style 0x22.
    ASSERT_EQ(1, s.access.ReadEntry(nullptr, "Chrome_RenderWidgetHostHWND", &e));
    EXPECT_EQ(TRIGGER_UNUSED, e.switches.slotTriggers[SLOT_ARM]);
    EXPECT_EQ(TRIGGER_UNUSED, e.switches.slotTriggers[SLOT_HORIZONTAL]);
    EXPECT_EQ(0x22u, e.option.style);

    // An entry on profile 0 writes into the "default" records, data only.
    ASSERT_EQ(1, s.access.ReadEntry(nullptr, "NoSuchClass", &e));
    e.wheelBooster.notchInterval = 321;
    e.boomerang.opacity = 42;
    // The name in the entry changes, but the store's record keeps its own name.
    strcpy(e.option.head.name, "renamed");
    ASSERT_EQ(1, s.access.WriteEntry(nullptr, "NoSuchClass", &e));
    EXPECT_EQ(321, As<WheelBoosterRecord>(s.store.FindAppSet(0, 0))->notchInterval);
    EXPECT_EQ(42u, As<BoomerangRecord>(s.store.FindAppSet(0, 4))->opacity);
    EXPECT_STREQ("default", s.store.FindAppSet(0, 3)->name);
}

// RichEdit controls count their bars in pixels, so the default position scrolling moves them a
// pixel a notch: a fresh profile sends them line codes instead. A profile the user already has
// is his and stays as it is.
TEST_F(ProfileLoad, RichEditClassesScrollByLinesInFreshProfilesOnly)
{
    const char* const richEdits[] = {"RichEdit20A", "RichEdit20W", "RICHEDIT50W"};
    {
        Start s(App());
        s.Load(m_path);
        ASSERT_EQ(9, s.store.GetEntryCount(LIST_CLASS));
        // After the five older entries, in the class list's order.
        for (int32_t i = 0; i < 3; ++i) {
            // Position 0 holds the "default" entry, so positions 6 to 8 are the three RichEdit
            // entries with ids 6 to 8.
            const AppClassEntry* e =
                static_cast<const AppClassEntry*>(s.store.GetEntryAt(LIST_CLASS, 6 + i));
            ASSERT_NE(nullptr, e) << i;
            EXPECT_EQ(6 + i, e->id);
            EXPECT_STREQ(richEdits[i], e->text);
        }
        for (const char* cls : richEdits) {
            SCOPED_TRACE(cls);
            EntrySettings e;
            ASSERT_EQ(1, s.access.ReadEntry(nullptr, cls, &e));
            EXPECT_STREQ("スクロール", e.option.head.name);
            EXPECT_EQ(ScrollStyle::SCROLL_MESSAGE | ScrollStyle::INFO_TO_BAR, e.option.style);
            // Only the method differs from the defaults.
            EXPECT_STREQ("default", e.wheelBooster.head.name);
            EXPECT_STREQ("default", e.switches.head.name);
            EXPECT_STREQ("default", e.handsFree.head.name);
            EXPECT_STREQ("default", e.boomerang.head.name);
        }
        // A profile as the user keeps it from before: without the three entries.
        for (int32_t id = 6; id <= 8; ++id)
            ASSERT_EQ(1, s.store.DeleteEntry(LIST_CLASS, id));
        ASSERT_EQ(1, s.store.Save(0, 0, nullptr));
        ASSERT_EQ(1, s.registry.KeepSaveSum(&s.store));
    }
    g_notices.clear();
    Start again(App());
    again.Load(m_path);
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(0, again.loader.WasRebuilt());
    // The valid file is loaded as it is, so the three entries are not added back.
    EXPECT_EQ(6, again.store.GetEntryCount(LIST_CLASS));
    for (const char* cls : richEdits) {
        SCOPED_TRACE(cls);
        EXPECT_EQ(-1, again.store.FindIdByName(cls, LIST_CLASS, SETTINGS_OWNER));
        EntrySettings e;
        ASSERT_EQ(1, again.access.ReadEntry(nullptr, cls, &e));
        // Without their entries the classes fall back to profile 0 and its default style.
        EXPECT_EQ(ScrollStyle::INFO_TO_BAR, e.option.style);
    }
}

TEST_F(ProfileLoad, AddAndCopyRefuseWhatTheyCannotDo)
{
    Start s(App());
    s.Load(m_path);
    // One count more than there are categories, so the list just past the last category can be
    // checked too.
    int32_t counts[CATEGORY_COUNT + 1];
    for (int32_t c = 0; c <= CATEGORY_COUNT; ++c)
        counts[c] = s.store.GetEntryCount(LIST_APPSET + c);
    // Category 5 is refused with -1 and its list count stays the same.
    EXPECT_EQ(-1, s.access.AddRecord(5, "x"));
    EXPECT_EQ(counts[5], s.store.GetEntryCount(LIST_APPSET + 5));

    HandsFreeRecord before = *As<HandsFreeRecord>(s.store.FindAppSet(0, 2));
    // Copying record 0 onto itself is refused, and the record is left unchanged.
    EXPECT_EQ(0, s.access.CopyDefault(0, 2));
    EXPECT_EQ(0, memcmp(&before, s.store.FindAppSet(0, 2), sizeof before));
    // A record id that does not exist is refused as well.
    EXPECT_EQ(0, s.access.CopyDefault(99, 2));

    // A new record starts as a copy of the category's record 0.
    As<HandsFreeRecord>(s.store.FindAppSet(0, 2))->startInterval = 1234;
    int32_t id = s.access.AddRecord(2, "mine");
    // Category 2 holds record 0 and two presets, so the new record gets id 3.
    ASSERT_EQ(3, id);
    EXPECT_EQ(1234, As<HandsFreeRecord>(s.store.FindAppSet(id, 2))->startInterval);
}

TEST_F(ProfileLoad, EngineCopiesStayWholeWhileTheSheetWrites)
{
    // The settings sheet writes records through their nodes while the
    // engine's threads copy them under the store lock: a write outside that
    // lock lets a copy mix two versions of a record.
    Start s(App());
    s.Load(m_path);
    // A second category-2 record, so that CopyDefault has a record other than 0 to write.
    const int32_t mine = s.access.AddRecord(2, "mine");
    ASSERT_GT(mine, 0);
    EntrySettings patterns[2];
    // Every data byte of pattern 0 is 0xA5 and of pattern 1 is 0x5A, so a copy that mixes two
    // writes has bytes unlike its first.
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(1, s.access.ReadEntry(nullptr, "NoSuchClass", &patterns[k]));
        for (int32_t c = 0; c < CATEGORY_COUNT; ++c)
            memset(reinterpret_cast<uint8_t*>(CSetAccess::RecordOf(&patterns[k], c)) +
                       CSetAccess::kDataOffset,
                   k ? 0x5A : 0xA5, CSetAccess::DataSize(c));
    }
    SheetWriter writer = {&s.access, patterns, mine, 0, 0};
    HANDLE thread = CreateThread(nullptr, 0, RunSheetWriter, &writer, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    // Until the first round every record still holds the loaded defaults.
    for (DWORD start = GetTickCount(); !writer.rounds && GetTickCount() - start < 10000;)
        Sleep(1);
    int torn = 0;
    alignas(8) uint8_t copy[sizeof(EntrySettings)];
    for (int round = 0; round < 20000 && !torn; ++round) {
        const int32_t c = round % CATEGORY_COUNT;
        // Category 2 alternates between record 0, written by WriteEntry, and the copied record,
        // written by CopyDefault.
        const int32_t id = c == 2 && (round & 1) ? mine : 0;
        // CopyEntry returns the number of bytes copied, the full record size of the category.
        ASSERT_EQ(kSettingRecordSizes[c],
                  s.store.CopyEntry(LIST_APPSET + c, id, copy, kSettingRecordSizes[c]));
        const uint8_t* data = copy + CSetAccess::kDataOffset;
        // Compares every data byte with the first, so a single mixed byte counts.
        for (uint32_t i = 1; i < CSetAccess::DataSize(c); ++i)
            if (data[i] != data[0]) ++torn;
    }
    // Stops the writer and waits up to 10 s for it to end before closing the handle.
    InterlockedExchange(&writer.stop, 1);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    EXPECT_EQ(0, torn) << "a copy mixed two writes";
}

TEST_F(ProfileLoad, NoticeTextsComeFromTheStringTable)
{
    wchar_t text[64];
    // Both notice ids must resolve in the running module's own string table and fit in 64 wide
    // characters.
    ASSERT_GT(LoadStringW(GetModuleHandleA(nullptr), IDS_PROFILE_RESET, text, 64), 0);
    EXPECT_STREQ(L"設定ファイルは初期化されました。", text);
    ASSERT_GT(LoadStringW(GetModuleHandleA(nullptr), IDS_PROFILE_CREATED, text, 64), 0);
    EXPECT_STREQ(L"設定ファイルを新規作成しました。", text);
}

// ---------------------------------------------------------------------------
// Registry values

class PluginRegistry : public ProfileLoad
{
protected:
    void SetUp() override
    {
        ProfileLoad::SetUp();
        // Deletes the key ProfileLoad::SetUp created, so this registry object sees a first start.
        DeleteAppKey(m_application);
        // The fallback profile path: a subfolder of the roaming application-data folder, named
        // after kTitle.
        m_profile = AppData() + "\\Vorlanthe\\Veltrane\\" + kTitle + ".pro";
    }
    void TearDown() override
    {
        // The fallback profile lies outside the temporary folder, so it is deleted here.
        DeleteFileA(m_profile.c_str());
        ProfileLoad::TearDown();
    }
    // A plug-in path inside the temporary folder; its folder, with a trailing backslash, becomes
    // the install folder.
    std::string PluginPath() const { return m_folder.Path() + "\\" + kTitle + ".dll"; }
    std::string m_profile;
};

TEST_F(PluginRegistry, FirstStartWritesValuesAndAFreshProfile)
{
    // A profile left from an earlier installation.
    CreateDirectoryA((AppData() + "\\Vorlanthe").c_str(), nullptr);
    CreateDirectoryA((AppData() + "\\Vorlanthe\\Veltrane").c_str(), nullptr);
    WriteBytes(m_profile, {1, 2, 3, 4});

    CProfileRegistry r(App());
    EXPECT_EQ(1, r.IsFirstStart());
    ASSERT_EQ(1, r.SetupFirstStart(PluginPath().c_str()));
    EXPECT_EQ(0, r.IsFirstStart());
    // SetupFirstStart removed the leftover profile, so the first load creates a fresh one and
    // raises the creation notice.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(m_profile.c_str()));
    char value[260];
    ASSERT_EQ(1, r.ReadDataFile(value));
    EXPECT_EQ(m_profile, value);
    ASSERT_EQ(1, r.ReadInstallFolder(value));
    EXPECT_EQ(m_folder.Path() + "\\", value);

    Start s(App());
    ASSERT_EQ(1, s.registry.ReadProfilePath(PluginPath().c_str(), value));
    s.Load(value);
    EXPECT_EQ(std::vector<UINT>{IDS_PROFILE_CREATED}, g_notices);
    std::vector<uint8_t> bytes = ReadBytes(m_profile);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(SumOf(bytes), StoredSum());
}

TEST_F(PluginRegistry, UnreadableDataFileFallsBackToTheDefaultPathAndIsWrittenAgain)
{
    // Each case spoils the "DataFile" value after a first-start setup: removed, stored as a DWORD,
    // or 300 characters, longer than the 260-character buffer.
    const std::string key = "Software\\Vorlanthe\\" + m_application;
    struct
    {
        const char* what;
        void (*spoil)(HKEY key);
    } cases[] = {
        {"missing", [](HKEY k) { RegDeleteValueA(k, "DataFile"); }},
        {"wrong type",
         [](HKEY k) {
             DWORD v = 5;
             RegSetValueExA(k, "DataFile", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
         }},
        {"too long",
         [](HKEY k) {
             std::string v(300, 'a');
             RegSetValueExA(k, "DataFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                            DWORD(v.size() + 1));
         }},
    };
    for (auto& c : cases) {
        CProfileRegistry r(App());
        ASSERT_EQ(1, r.SetupFirstStart(PluginPath().c_str()));
        HKEY k = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &k));
        c.spoil(k);
        RegCloseKey(k);
        char value[260];
        // The spoiled value cannot be read, so ReadDataFile reports 0.
        EXPECT_EQ(0, r.ReadDataFile(value)) << c.what;
        // ReadProfilePath falls back to the default profile path and writes it back, so the next
        // ReadDataFile succeeds with it.
        ASSERT_EQ(1, r.ReadProfilePath(PluginPath().c_str(), value)) << c.what;
        EXPECT_EQ(m_profile, value) << c.what;
        ASSERT_EQ(1, r.ReadDataFile(value)) << c.what;
        EXPECT_EQ(m_profile, value) << c.what;
    }
}

TEST_F(PluginRegistry, ErasedKeyIsAFirstStartAgainAndASumDoesNotBringItBack)
{
    CProfileRegistry r(App());
    ASSERT_EQ(1, r.SetupFirstStart(PluginPath().c_str()));
    ASSERT_EQ(1, r.SetExpectedSum(0x1234));
    // A new registry object reads the sum back from the key.
    EXPECT_EQ(0x1234u, CProfileRegistry(App()).GetExpectedSum());
    DeleteAppKey(m_application);
    // With the key gone, SetExpectedSum returns 0 and does not recreate the key, so IsFirstStart
    // stays 1.
    EXPECT_EQ(0, r.SetExpectedSum(0x5678));
    char value[260];
    EXPECT_EQ(1, r.ReadProfilePath(PluginPath().c_str(), value));
    EXPECT_EQ(m_profile, value);
    EXPECT_EQ(1, r.IsFirstStart());
}
