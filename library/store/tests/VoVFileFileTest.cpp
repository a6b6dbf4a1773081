/*
 * Exercises VoVFile against its profile on disk. Each test builds a store, saves it into a
 * temporary folder, reads or rewrites the raw bytes with the helpers, and loads them into a new
 * store. Load takes the expected header, per-category element sizes and the word sum that Save
 * reported. It returns 1 for a valid file, -1 for a refused one and 0 when the file could not be
 * opened. The offsets used throughout follow one layout: a 48-byte head, a table of four-byte
 * record offsets counted from the table's end, then records made of a 32-byte head and their
 * elements. Stores that are loaded write themselves back on a later Load or at their end, so tests
 * that need exact bytes scope their stores in blocks.
 */
#include "library/store/tests/StoreTestUtil.h"

#include <gtest/gtest.h>

namespace {

class StoreFile : public ::testing::Test
{
protected:
    // The sub folder does not exist until a save writes the profile, which is why a first Load
    // reports ERROR_PATH_NOT_FOUND rather than a missing file.
    std::string Profile() const { return m_tmp.File("sub\\glidex.pro"); }
    TempFolder m_tmp;
};

TEST_F(StoreFile, EmptyStoreSaves52BytesAndLoadsBack)
{
    // Filled by Save with the file's word sum and later handed to Load as the sum it must find.
    uint32_t sum = 0;
    {
        VoVFile store(kVersion, 0);
        // Load returns 0 for a missing file yet keeps the path, and that is what lets the
        // following Save write there; compare StoreWithoutPathDoesNotSave, where a store that
        // never saw a path cannot save.
        ASSERT_EQ(0, store.Load(Profile().c_str(), nullptr, kSizes, 0)); // creates nothing
        EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), store.GetLoadError());
        ASSERT_EQ(1, store.Save(0, 0, &sum));
    }
    std::vector<uint8_t> b = ReadBytes(Profile());
    // 52 bytes: a 12-byte header, a 16-byte container name, then six words from offset 28 to 52,
    // with no record after them.
    ASSERT_EQ(52u, b.size());
    // The first two words are the ones Save writes for its version and second-word arguments (see
    // SaveOverridesVersionAndSecondWord); the whole 12 bytes are compared as they stand.
    const uint8_t head[12] = {0x02, 0x10, 0x09, 0x01, 0, 0, 0, 0, '.', 'p', 'r', 'o'};
    EXPECT_EQ(0, memcmp(b.data(), head, 12));
    EXPECT_STREQ("VFILE_PROFILE", reinterpret_cast<const char*>(&b[12]));
    // Offset 28 is the container key; Load refuses any other value (the "wrong container key"
    // crafted case).
    EXPECT_EQ(1u, U32At(b, 28));
    EXPECT_EQ(0u, U32At(b, 32));
    // Offset 36 is the container size, file size less the 12-byte header: 52 - 12 = 40.
    EXPECT_EQ(40u, U32At(b, 36));
    // Offset 40 is the record count and 44 the offset table's size in bytes, both 0 for an empty
    // store.
    EXPECT_EQ(0u, U32At(b, 40));
    EXPECT_EQ(0u, U32At(b, 44));
    EXPECT_EQ(0u, U32At(b, 48));
    // Save reports the same word sum that SumOf computes over the file, so callers can pass it
    // straight to Load.
    EXPECT_EQ(SumOf(b), sum);

    VoVFile store(kVersion, 0);
    store.AddApp("keep", kOwner, "C:\\k.exe");
    VFileHeader h = ExpectedHeader();
    EXPECT_EQ(1, store.Load(Profile().c_str(), &h, kSizes, sum));
    EXPECT_NE(nullptr, store.FindEntry(LIST_APP, 0)) << "an empty file leaves lists alone";
}

// The id counters travel in the file's info record, so a crafted file can
// hand every list a counter at the top of its range: adding must then keep
// the counter there, never wrap it to a negative count.
TEST_F(StoreFile, CountersLoadedAtTheirLimitSaturateWhenEntriesAreAdded)
{
    uint32_t sum = 0;
    {
        VoVFile store(kVersion, 0);
        store.Load(Profile().c_str(), nullptr, kSizes, 0);
        // Counters are written with the information record, so that record is added before every
        // counter is raised to the top of its range.
        store.AddProInfo(kVersion);
        for (int32_t& c : store.GetCounters()->counter) c = INT32_MAX;
        ASSERT_EQ(1, store.Save(0, 0, &sum));
    }
    // A loaded store saves itself when it goes, so each case starts from the
    // crafted bytes again.
    const std::vector<uint8_t> crafted = ReadBytes(Profile());
    struct Case
    {
        int32_t type;
        // Adds one entry to the list under test and returns the id the store gave it.
        int32_t (*add)(VoVFile&);
    };
    const Case cases[] = {
        {LIST_APP, [](VoVFile& s) { return s.AddApp("a", kOwner, nullptr); }},
        {LIST_CLASS, [](VoVFile& s) { return s.AddClass("c", kOwner, nullptr); }},
        {LIST_SETLIST, [](VoVFile& s) { return s.AddSetList("l", kOwner); }},
        {LIST_APPSET + 2, [](VoVFile& s) { return s.AddAppSet("r", 88, kVersion, 2, kOwner); }},
    };
    for (const Case& c : cases) {
        // The bytes are rewritten for every case, so additions saved by the previous case's store
        // never reach this load.
        WriteBytes(Profile(), crafted);
        VoVFile store(kVersion, 0);
        VFileHeader h = ExpectedHeader();
        ASSERT_EQ(1, store.Load(Profile().c_str(), &h, kSizes, sum)) << c.type;
        ASSERT_EQ(INT32_MAX, store.GetIdCounter(c.type)) << c.type << ": the file's counter";
        // Ids are still handed out from the lowest free one, 0 then 1, while the counter stays
        // pinned at INT32_MAX instead of wrapping.
        EXPECT_EQ(0, c.add(store)) << c.type;
        EXPECT_EQ(1, c.add(store)) << c.type;
        EXPECT_EQ(INT32_MAX, store.GetIdCounter(c.type)) << c.type;
    }
}

TEST_F(StoreFile, InfoAndOneAppEntrySave940Bytes)
{
    VoVFile store(kVersion, 0);
    store.Load(Profile().c_str(), nullptr, kSizes, 0);
    store.AddProInfo(kVersion);
    ASSERT_EQ(0, store.AddApp("NOTEPAD", kOwner, "C:\\WINDOWS\\NOTEPAD.EXE"));
    uint32_t sum = 0;
    ASSERT_EQ(1, store.Save(0, 0, &sum));
    std::vector<uint8_t> b = ReadBytes(Profile());
    // 940 = 48-byte head + 8-byte table for two records + PROINFO record (32 + 488 = 520) + APP
    // record (32 + 332 = 364).
    ASSERT_EQ(940u, b.size());
    EXPECT_EQ(928u, U32At(b, 36)); // container size: file size - 12
    EXPECT_EQ(2u, U32At(b, 40));
    EXPECT_EQ(8u, U32At(b, 44));
    EXPECT_EQ(0u, U32At(b, 48));
    // Offsets count from the table's end, 48 + 8 = 56: PROINFO at 0 and APP at 520, so they lie at
    // file offsets 56 and 576.
    EXPECT_EQ(520u, U32At(b, 52));
    struct Record
    {
        size_t at;
        const char* name;
        uint32_t key, elementSize;
    };
    // Each record head holds a 16-byte name, the key at +16, a type word at +20 (1 here), the
    // element size at +24 and the element count at +28; elements start at +32.
    const Record records[] = {{56, "VFILE_PROINFO", 11, 488}, {576, "VFILE_APP", 2, 332}};
    for (const Record& r : records) {
        EXPECT_STREQ(r.name, reinterpret_cast<const char*>(&b[r.at]));
        EXPECT_EQ(r.key, U32At(b, r.at + 16));
        EXPECT_EQ(1u, U32At(b, r.at + 20));
        EXPECT_EQ(r.elementSize, U32At(b, r.at + 24));
        EXPECT_EQ(1u, U32At(b, r.at + 28));
    }
    // The information record's one element begins right after its 32-byte head.
    const uint8_t* info = &b[56 + 32];
    EXPECT_STREQ("not usede", reinterpret_cast<const char*>(info));
    EXPECT_STREQ("config", reinterpret_cast<const char*>(info + 32));
    // In an application entry the owner tag sits at 0, a word at 24, the key name at 28 (32
    // bytes), the path text at 60 (260 bytes) and one more word at 328.
    const uint8_t* app = &b[576 + 32];
    EXPECT_STREQ("Veltrane", reinterpret_cast<const char*>(app));
    EXPECT_EQ(1u, U32At(b, 576 + 32 + 24));
    EXPECT_STREQ("NOTEPAD", reinterpret_cast<const char*>(app + 28));
    EXPECT_STREQ("C:\\WINDOWS\\NOTEPAD.EXE", reinterpret_cast<const char*>(app + 60));
    EXPECT_EQ(2u, U32At(b, 576 + 32 + 328));
    // The APP counter travels in the information record.
    EXPECT_EQ(1u, U32At(b, 56 + 32 + 72));
    EXPECT_EQ(SumOf(b), sum);
}

TEST_F(StoreFile, HeaderSizeAndSumDecideValidity)
{
    uint32_t sum = 0;
    {
        VoVFile store(kVersion, 0);
        store.Load(Profile().c_str(), nullptr, kSizes, 0);
        Populate(store);
        ASSERT_EQ(1, store.Save(0, 0, &sum));
    }
    const std::vector<uint8_t> good = ReadBytes(Profile());
    struct Case
    {
        const char* what;
        uint32_t expectedVersion;
        int32_t extraBytes;
        uint32_t sumDelta;
        int32_t result;
    };
    // Only the high 16 bits of the version must agree with the expected header: a version that
    // differs below bit 16 loads, one that differs above it is refused.
    const Case cases[] = {
        {"as saved", kVersion, 0, 0, 1},
        {"expected version differs in low half", 0x0109FFFF, 0, 0, 1},
        {"expected version differs in high half", 0x01081002, 0, 0, -1},
        // One extra byte leaves the word sum as it was: only the size tells.
        {"one byte too long", kVersion, 1, 0, -1},
        {"wrong word sum", kVersion, 0, 1, -1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        b.resize(b.size() + c.extraBytes, 0x55);
        WriteBytes(Profile(), b);
        VoVFile store(kVersion, 0);
        VFileHeader h = ExpectedHeader(c.expectedVersion);
        // The sum is recomputed over each altered file, so a refusal comes only from the field the
        // case changes; sumDelta 1 makes the expected sum miss the file's.
        EXPECT_EQ(c.result, store.Load(Profile().c_str(), &h, kSizes, SumOf(b) + c.sumDelta))
            << c.what;
    }
}

TEST_F(StoreFile, ElementSizesAdaptToTheProgram)
{
    struct Case
    {
        uint32_t storedSize;
        int32_t expectedSize;
    };
    // Stored sizes longer than, shorter than and equal to the 92 bytes the loader expects for
    // category 0.
    const Case cases[] = {{100, 92}, {80, 92}, {92, 92}};
    for (const Case& c : cases) {
        uint32_t sum = 0;
        {
            VoVFile store(kVersion, 0);
            store.Load(Profile().c_str(), nullptr, kSizes, 0);
            store.AddProInfo(kVersion);
            ASSERT_EQ(0, store.AddAppSet("rec", c.storedSize, kVersion, 0, kOwner));
            // Fills the record from byte 72 up to its stored size with 0xAB, as the check below
            // expects.
            MarkRecord(store.FindAppSet(0, 0), 0xAB, c.storedSize);
            ASSERT_EQ(1, store.Save(0, 0, &sum));
        }
        VoVFile store(kVersion, 0);
        VFileHeader h = ExpectedHeader();
        // Only category 0 gets an expected size; the other 15 slots are 0, which leaves those
        // categories alone (see ZeroExpectedSizeLeavesCategoryAlone).
        int32_t sizes[16] = {c.expectedSize};
        ASSERT_EQ(1, store.Load(Profile().c_str(), &h, sizes, sum));
        VoLinkList* list = store.GetList(LIST_APPSET + 0);
        ASSERT_EQ(1, list->GetCount());
        ASSERT_EQ(uint32_t(c.expectedSize), list->GetDataSize(list->GetFirst()));
        const uint8_t* r = static_cast<const uint8_t*>(list->GetData(list->GetFirst()));
        EXPECT_STREQ("rec", reinterpret_cast<const AppSetRecord*>(r)->name);
        // Loaded elements are cut or zero-padded to 92 bytes: stored 80 keeps 0xAB at bytes 72..79
        // and reads 0 at 80..91, while stored 100 keeps 0xAB through byte 91.
        for (uint32_t i = 72; i < uint32_t(c.expectedSize); ++i)
            ASSERT_EQ(i < c.storedSize ? 0xAB : 0, r[i]) << c.storedSize << " byte " << i;
    }
}

// The same bytes of 300 application entries, re-cut into shorter stored
// elements that grow to 332 bytes each on load: a little growth loads, a file
// whose elements are cut to their head would allocate 14 times its size.
TEST_F(StoreFile, ShortElementsGrowOnlyBoundedlyOnLoad)
{
    uint32_t sum = 0;
    {
        VoVFile store(kVersion, 0);
        store.Load(Profile().c_str(), nullptr, kSizes, 0);
        Populate(store);
        // Populate's app entry holds id 0, so these adds return 1..299 and the list has 300
        // entries.
        for (int i = 1; i < 300; ++i)
            ASSERT_EQ(i, store.AddApp("a", kOwner, nullptr));
        ASSERT_EQ(1, store.Save(0, 0, &sum));
    }
    const std::vector<uint8_t> good = ReadBytes(Profile());
    // APP is the second record, so its file offset is the table's end (48 + 4 * count) plus the
    // second table entry, which sits at offset 52.
    const size_t app = 48 + 4 * U32At(good, 40) + U32At(good, 52);
    ASSERT_STREQ("VFILE_APP", reinterpret_cast<const char*>(&good[app]));
    // Element size times count: 300 * 332 = 99600 bytes of elements.
    const uint32_t bytes = U32At(good, app + 24) * U32At(good, app + 28);
    ASSERT_EQ(300u * 332u, bytes);
    struct Case
    {
        uint32_t storedSize;
        int32_t result;
    };
    // Cutting to 166 gives 600 elements that grow to 199200 bytes, twice the stored bytes, and
    // load; cutting to 24 gives 4150 elements that would grow to 1377800 bytes, about 14 times as
    // much, and the file is refused.
    const Case cases[] = {{332, 1}, {166, 1}, {24, -1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        PutU32(b, app + 24, c.storedSize);
        // The count is recomputed so size times count stays 99600 and the record still ends where
        // it did.
        PutU32(b, app + 28, bytes / c.storedSize);
        WriteBytes(Profile(), b);
        VoVFile store(kVersion, 0);
        VFileHeader h = ExpectedHeader();
        EXPECT_EQ(c.result, store.Load(Profile().c_str(), &h, kSizes, SumOf(b))) << c.storedSize;
        if (c.result == 1) {
            EXPECT_EQ(int32_t(bytes / c.storedSize), store.GetList(LIST_APP)->GetCount());
        }
    }
}

TEST_F(StoreFile, ZeroExpectedSizeLeavesCategoryAlone)
{
    uint32_t sum = 0;
    {
        VoVFile store(kVersion, 0);
        store.Load(Profile().c_str(), nullptr, kSizes, 0);
        Populate(store);
        ASSERT_EQ(1, store.Save(0, 0, &sum));
    }
    VoVFile store(kVersion, 0);
    // This store gets category-3 records of its own before any load; ids 0 and 1 show that its
    // list starts empty.
    ASSERT_EQ(0, store.AddAppSet("mine", 200, kVersion, 3, kOwner));
    ASSERT_EQ(1, store.AddAppSet("mine2", 200, kVersion, 3, kOwner));
    // Category 3 expects size 0, so the file's category-3 record is not taken into that list;
    // categories 0-2 and 4 load with the given sizes, and the remaining slots are 0 as well.
    int32_t sizes[16] = {92, 140, 88, 0, 96};
    VFileHeader h = ExpectedHeader();
    ASSERT_EQ(1, store.Load(Profile().c_str(), &h, sizes, sum));
    // The store's own two category-3 records survive, while category 2 holds just the file's one
    // record.
    EXPECT_EQ(2, store.GetList(LIST_APPSET + 3)->GetCount());
    EXPECT_EQ(1, store.GetList(LIST_APPSET + 2)->GetCount());
    // The file's category-3 record is still reported present; category 9 was never saved, and 16
    // lies past the last category.
    EXPECT_EQ(1, store.HasAppSetRecord(RECORD_KEY_APPSET, 3));
    EXPECT_EQ(0, store.HasAppSetRecord(RECORD_KEY_APPSET, 9));
    EXPECT_EQ(0, store.HasAppSetRecord(RECORD_KEY_APPSET, 16));
}

TEST_F(StoreFile, EmptyListDoesNotDropTheListsAfterIt)
{
    uint32_t sum = 0;
    {
        VoVFile store(kVersion, 0);
        store.Load(Profile().c_str(), nullptr, kSizes, 0);
        store.AddProInfo(kVersion);
        store.AddApp("default", kOwner, nullptr);
        // No CLASS entry at all.
        store.AddSetList("default", kOwner);
        store.AddAppSet("default", 96, kVersion, 4, kOwner);
        EXPECT_EQ(0, store.BuildDirectory()) << "not every record could be put";
        ASSERT_EQ(1, store.Save(0, 0, &sum));
    }
    VoVFile store(kVersion, 0);
    VFileHeader h = ExpectedHeader();
    ASSERT_EQ(1, store.Load(Profile().c_str(), &h, kSizes, sum));
    // The records that follow the missing CLASS record are still found and loaded.
    EXPECT_EQ(1, store.HasRecord(store.GetDirectory(), RECORD_KEY_SETLIST, "VFILE_SETLIST"));
    EXPECT_EQ(1, store.HasAppSetRecord(RECORD_KEY_APPSET, 4));
    EXPECT_EQ(0, store.HasRecord(store.GetDirectory(), RECORD_KEY_CLASS, "VFILE_CLASS"));
    EXPECT_EQ(1, store.GetList(LIST_SETLIST)->GetCount());
    EXPECT_EQ(1, store.GetList(LIST_APPSET + 4)->GetCount());
    // The category-4 counter comes back as 1, one past the single record's id 0.
    EXPECT_EQ(1, store.GetIdCounter(LIST_APPSET + 4));
}

TEST_F(StoreFile, RecordNamesOfAllCategoriesFit)
{
    VoVFile store(kVersion, 0);
    // Every category list starts empty, so each add returns id 0.
    for (int32_t n = 0; n < 16; ++n)
        ASSERT_EQ(0, store.AddAppSet("d", 80, kVersion, n, kOwner));
    EXPECT_EQ(0, store.BuildDirectory()); // PROINFO, APP, CLASS, SETLIST empty
    // A record of key RECORD_KEY_APPSET is found for every category from 0 to 15, two-digit ones
    // included.
    for (int32_t n = 0; n < 16; ++n)
        EXPECT_EQ(1, store.HasAppSetRecord(RECORD_KEY_APPSET, n)) << n;
    EXPECT_EQ(0, store.PutRecord(store.GetDirectory(), store.GetList(LIST_APPSET), 5, 1,
                                 "VFILE_APPSET100"));
}

TEST_F(StoreFile, NestedContainerRecordReadsBack)
{
    VoVFile store(kVersion, 0);
    Populate(store);
    store.BuildDirectory();
    const int32_t records = store.GetDirectory()->GetCount();
    ASSERT_EQ(9, records); // information, APP, CLASS, SETLIST, categories 0-4
    VoLinkList outer(17);
    // Wraps the whole directory list into one record of key 7 and type 2, put into outer.
    ASSERT_EQ(1, store.PutRecord(&outer, store.GetDirectory(), 7, 2, "NESTED"));
    ASSERT_EQ(1, outer.GetCount());
    const uint8_t* r = static_cast<const uint8_t*>(outer.GetData(outer.GetFirst()));
    const uint32_t bytes = outer.GetDataSize(outer.GetFirst());
    // With type 2 the word at +24 holds the whole record's size, where type-1 records keep their
    // element size there.
    EXPECT_EQ(2, reinterpret_cast<const VFileRecordHead*>(r)->type);
    uint32_t size;
    memcpy(&size, r + 24, 4);
    EXPECT_EQ(bytes, size) << "a nested container counts from its record's first byte";
    VoLinkList back(17);
    // ReadContainer parses the record's bytes back into one list element per inner record and
    // returns how many it read.
    EXPECT_EQ(records, store.ReadContainer(&back, r, bytes));
    EXPECT_EQ(records, back.GetCount());
    // Putting it again replaces the record of the same key and name.
    ASSERT_EQ(1, store.PutRecord(&outer, store.GetDirectory(), 7, 2, "NESTED"));
    EXPECT_EQ(1, outer.GetCount());
}

TEST_F(StoreFile, CopyElementsHonoursLimitAndRoom)
{
    // Three stored elements of 30 bytes.
    std::vector<uint8_t> stored(8 + 90);
    // Stored form: an element-size word, a count word, then the elements; the element bytes are
    // numbered 0..89 so their positions can be traced.
    PutU32(stored, 0, 30);
    PutU32(stored, 4, 3);
    for (size_t i = 0; i < 90; ++i)
        stored[8 + i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> buffer(200, 0xEE);
    struct Case
    {
        uint64_t storedBytes, room;
        uint32_t expected, limit;
        int32_t result;
    };
    // Result is the number of elements copied. Expected 40 with limit 5 copies the 3 stored;
    // expected 20 with limit 2 stops at 2; 97 bytes cannot hold 8 + 3 * 30; room 119 is one byte
    // short of 3 * 40 = 120; expected size 0 copies nothing.
    const Case cases[] = {
        {98, 200, 30, 3, 3}, {98, 200, 40, 5, 3},
        {98, 200, 20, 2, 2}, {97, 200, 30, 3, 0}, // elements reach past their record
        {98, 119, 40, 3, 0},                      // no room for 3 x 40
        {98, 200, 0, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, VoVFile::CopyElements(stored.data(), c.storedBytes, buffer.data(),
                                                  c.room, c.expected, c.limit))
            << c.storedBytes << " " << c.room << " " << c.expected;
    // Re-copies into 40-byte slots: stored bytes 30..59 land at buffer 40..69, and 70..79 are
    // padding.
    VoVFile::CopyElements(stored.data(), 98, buffer.data(), 200, 40, 3);
    EXPECT_EQ(30, buffer[40]); // second element starts its own 40-byte slot
    EXPECT_EQ(0, buffer[75]);  // and ends in zeros
}

// Crafted damage to a valid file: every case loads as invalid (or, where
// the damage hides a record, as the documented fallback), never crashes.
TEST_F(StoreFile, CraftedFilesAreRefused)
{
    uint32_t sum = 0;
    {
        VoVFile store(kVersion, 0);
        store.Load(Profile().c_str(), nullptr, kSizes, 0);
        Populate(store);
        store.AddApp("NOTEPAD", kOwner, "C:\\WINDOWS\\NOTEPAD.EXE");
        ASSERT_EQ(1, store.Save(0, 0, &sum));
    }
    const std::vector<uint8_t> good = ReadBytes(Profile());
    const uint32_t n = U32At(good, 40);
    // Record data starts after the offset table, at 48 + 4 * count; table entries are offsets from
    // there.
    const size_t data = 48 + 4 * n;
    const size_t firstRecord = data + U32At(good, 48);
    const size_t appRecord = data + U32At(good, 52);
    ASSERT_STREQ("VFILE_APP", reinterpret_cast<const char*>(&good[appRecord]));

    // Each damage gets the file bytes plus the offsets of the first record and of the APP record.
    typedef void (*Damage)(std::vector<uint8_t>&, size_t first, size_t app);
    struct Case
    {
        const char* what;
        Damage damage;
        bool fixSize; // keep the container size equal to file size - 12
    };
    const Case cases[] = {
        {"empty file", [](std::vector<uint8_t>& b, size_t, size_t) { b.clear(); }, false},
        {"header only", [](std::vector<uint8_t>& b, size_t, size_t) { b.resize(12); }, false},
        {"47 bytes", [](std::vector<uint8_t>& b, size_t, size_t) { b.resize(47); }, true},
        {"cut inside the offset table",
         [](std::vector<uint8_t>& b, size_t, size_t) { b.resize(50); }, true},
        {"cut inside the records",
         [](std::vector<uint8_t>& b, size_t, size_t app) { b.resize(app + 40); }, true},
        {"count past the container",
         [](std::vector<uint8_t>& b, size_t, size_t) {
             // Count and table size agree (4 * 0x10000000 = 0x40000000), so only their reach past
             // the container can refuse the file.
             PutU32(b, 40, 0x10000000);
             PutU32(b, 44, 0x40000000);
         },
         true},
        {"table size not four times the count",
         [](std::vector<uint8_t>& b, size_t, size_t) { PutU32(b, 44, 4); }, true},
        {"falling offsets",
         [](std::vector<uint8_t>& b, size_t, size_t) {
             // The first offset lies past the second: 600 followed by 10.
             PutU32(b, 48, 600);
             PutU32(b, 52, 10);
         },
         true},
        {"offset past the end",
         [](std::vector<uint8_t>& b, size_t, size_t) { PutU32(b, 52, 0x7FFFFFF0); }, true},
        {"record shorter than its head",
         [](std::vector<uint8_t>& b, size_t, size_t) {
             // Keeps only 10 bytes of the last record, less than its 32-byte head.
             uint32_t last = U32At(b, 48 + 4 * (U32At(b, 40) - 1));
             b.resize(48 + 4 * U32At(b, 40) + last + 10);
         },
         true},
        {"record elements past the record",
         [](std::vector<uint8_t>& b, size_t first, size_t) { PutU32(b, first + 28, 2); }, true},
        {"huge element count",
         [](std::vector<uint8_t>& b, size_t, size_t app) { PutU32(b, app + 28, 0xFFFFFFFF); },
         true},
        {"huge element size",
         [](std::vector<uint8_t>& b, size_t, size_t app) { PutU32(b, app + 24, 0x80000000); },
         true},
        {"element smaller than its head",
         [](std::vector<uint8_t>& b, size_t, size_t app) {
             // 1 * 600 bytes still fit inside the record, but each 1-byte element is shorter than
             // an entry's head.
             PutU32(b, app + 24, 1);
             PutU32(b, app + 28, 600);
         },
         true},
        {"element size zero",
         [](std::vector<uint8_t>& b, size_t, size_t app) { PutU32(b, app + 24, 0); }, true},
        {"unterminated container name",
         [](std::vector<uint8_t>& b, size_t, size_t) { memset(&b[12], 'X', 16); }, true},
        {"unterminated record name",
         [](std::vector<uint8_t>& b, size_t first, size_t) { memset(&b[first], 'X', 16); }, true},
        {"unterminated owner tag",
         [](std::vector<uint8_t>& b, size_t, size_t app) { memset(&b[app + 32], 'X', 16); }, true},
        {"unterminated key name",
         [](std::vector<uint8_t>& b, size_t, size_t app) { memset(&b[app + 32 + 28], 'K', 32); },
         true},
        {"unterminated path text",
         [](std::vector<uint8_t>& b, size_t, size_t app) { memset(&b[app + 32 + 60], 'T', 260); },
         true},
        {"wrong container key", [](std::vector<uint8_t>& b, size_t, size_t) { PutU32(b, 28, 2); },
         true},
        {"information record of another type",
         [](std::vector<uint8_t>& b, size_t first, size_t) { PutU32(b, first + 20, 2); }, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        c.damage(b, firstRecord, appRecord);
        // Keeping the container size equal to file size - 12 stops the size check from refusing
        // first, so each case reaches the check it aims at; files under 40 bytes cannot be
        // patched.
        if (c.fixSize && b.size() >= 40) PutU32(b, 36, static_cast<uint32_t>(b.size() - 12));
        WriteBytes(Profile(), b);
        VoVFile store(kVersion, 0);
        VFileHeader h = ExpectedHeader();
        EXPECT_EQ(-1, store.Load(Profile().c_str(), &h, kSizes, SumOf(b))) << c.what;
        // A refused file leaves the store not loaded, so its end does not write over the damaged
        // bytes.
        EXPECT_EQ(0, store.IsLoaded()) << c.what;
    }
}

TEST_F(StoreFile, LockedProfileIsNeverOverwritten)
{
    uint32_t sum = 0;
    {
        VoVFile store(kVersion, 0);
        store.Load(Profile().c_str(), nullptr, kSizes, 0);
        Populate(store);
        ASSERT_EQ(1, store.Save(0, 0, &sum));
    }
    const std::vector<uint8_t> before = ReadBytes(Profile());
    // Another program holds the profile without sharing.
    HANDLE h = CreateFileA(Profile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    VoVFile store(kVersion, 0);
    VFileHeader header = ExpectedHeader();
    // An unreadable file makes Load return 0 as a missing one does, but the load error tells the
    // two apart and the store blocks its own saves.
    EXPECT_EQ(0, store.Load(Profile().c_str(), &header, kSizes, sum));
    EXPECT_NE(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), store.GetLoadError());
    EXPECT_NE(0u, store.GetLoadError());
    EXPECT_EQ(1, store.IsSaveBlocked());
    CloseHandle(h);
    // The caller's fallback builds defaults and saves: the profile stays.
    store.AddApp("default", kOwner, nullptr);
    // Save returns 0 while blocked, even though the other handle is already closed, and leaves the
    // file as it was.
    EXPECT_EQ(0, store.Save(0, 0, nullptr));
    EXPECT_EQ(before, ReadBytes(Profile()));
    // Once it can be read, the store works with it again.
    EXPECT_EQ(1, store.Load(Profile().c_str(), &header, kSizes, sum));
    EXPECT_EQ(0, store.IsSaveBlocked());
    EXPECT_EQ(1, store.Save(0, 0, nullptr));
}

TEST_F(StoreFile, ReadsShareWithOtherReaders)
{
    uint32_t sum = 0;
    {
        VoVFile store(kVersion, 0);
        store.Load(Profile().c_str(), nullptr, kSizes, 0);
        Populate(store);
        ASSERT_EQ(1, store.Save(0, 0, &sum));
    }
    // This reader lets others only read; Load still succeeding shows it needs nothing more than
    // read access.
    HANDLE h = CreateFileA(Profile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    VoVFile store(kVersion, 0);
    VFileHeader header = ExpectedHeader();
    EXPECT_EQ(1, store.Load(Profile().c_str(), &header, kSizes, sum));
    CloseHandle(h);
}

TEST_F(StoreFile, FailedSaveKeepsTheOldProfileWhole)
{
    uint32_t sum = 0;
    VoVFile store(kVersion, 0);
    store.Load(Profile().c_str(), nullptr, kSizes, 0);
    Populate(store);
    ASSERT_EQ(1, store.Save(0, 0, &sum));
    const std::vector<uint8_t> before = ReadBytes(Profile());
    // A reader that lets others write but not replace the file: a save in
    // place would truncate and rewrite it under the reader.
    HANDLE h = CreateFileA(Profile().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // Fifty new entries make the next save differ from the bytes on disk.
    for (int i = 0; i < 50; ++i)
        store.AddApp("more", kOwner, "C:\\more.exe");
    uint32_t failedSum = 0;
    // With writes shared but deletion not, Save returns 0 and reports no new sum.
    EXPECT_EQ(0, store.Save(0, 0, &failedSum));
    CloseHandle(h);
    EXPECT_EQ(before, ReadBytes(Profile()));
    uint32_t last = 0;
    EXPECT_EQ(1, store.GetLastSaveSum(&last));
    EXPECT_EQ(sum, last) << "a failed save is no save";
    // No temporary file is left beside the profile.
    WIN32_FIND_DATAA fd;
    // Counts plain files in the profile's folder; directories, such as the dot entries, are
    // skipped.
    HANDLE find = FindFirstFileA((m_tmp.Path() + "\\sub\\*").c_str(), &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    int files = 0;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    EXPECT_EQ(1, files);
    // With the reader gone, the same store saves its additions.
    EXPECT_EQ(1, store.Save(0, 0, nullptr));
    EXPECT_NE(before, ReadBytes(Profile()));
}

TEST_F(StoreFile, LastSaveSumFollowsImplicitSaves)
{
    uint32_t sum = 0;
    VoVFile store(kVersion, 0);
    store.Load(Profile().c_str(), nullptr, kSizes, 0);
    Populate(store);
    ASSERT_EQ(1, store.Save(0, 0, &sum));
    VFileHeader h = ExpectedHeader();
    // Loading the file just saved makes the store loaded, which is what makes the next Load save
    // first.
    ASSERT_EQ(1, store.Load(Profile().c_str(), &h, kSizes, sum));
    // The store is loaded: the next Load saves it first, changing the file.
    store.AddApp("CALC", kOwner, "C:\\WINDOWS\\CALC.EXE");
    ASSERT_EQ(1, store.Load(Profile().c_str(), &h, kSizes, sum));
    uint32_t last = 0;
    ASSERT_EQ(1, store.GetLastSaveSum(&last));
    // The last save sum follows that implicit save, so it matches the file now on disk and no
    // longer the first save's sum.
    EXPECT_EQ(SumOf(ReadBytes(Profile())), last);
    EXPECT_NE(sum, last);
    // The reload reads back the CALC entry next to Populate's app entry.
    EXPECT_EQ(2, store.GetList(LIST_APP)->GetCount());
    VoVFile other(kVersion, 0);
    // A fresh store accepts the file when given the tracked sum.
    EXPECT_EQ(1, other.Load(Profile().c_str(), &h, kSizes, last));
}

// A file put in place of the profile by someone else (an import) is taken as it is once the
// store forgets what it has not saved: neither the next load nor the store's end writes the
// store's own lists over it.
TEST_F(StoreFile, ForgottenUnsavedDataIsNotWrittenOverTheFile)
{
    VFileHeader h = ExpectedHeader();
    const std::string other = m_tmp.File("other.pro");
    uint32_t otherSum = 0;
    {
        VoVFile store(kVersion, 0);
        store.Load(other.c_str(), nullptr, kSizes, 0);
        Populate(store);
        store.AddApp("CALC", kOwner, "C:\\WINDOWS\\CALC.EXE");
        ASSERT_EQ(1, store.Save(0, 0, &otherSum));
    }
    const std::vector<uint8_t> imported = ReadBytes(other);

    for (int reload = 0; reload < 2; ++reload) {
        SCOPED_TRACE(reload ? "reloaded" : "store ended");
        {
            VoVFile store(kVersion, 0);
            store.Load(Profile().c_str(), nullptr, kSizes, 0);
            Populate(store);
            uint32_t sum = 0;
            ASSERT_EQ(1, store.Save(0, 0, &sum));
            // After this Load the store is loaded and would write its lists back at its next Load
            // or at its end.
            ASSERT_EQ(1, store.Load(Profile().c_str(), &h, kSizes, sum));
            ASSERT_EQ(1, store.IsLoaded()) << "the store holds data it has not saved";
            // Replaces the profile behind the store's back.
            WriteBytes(Profile(), imported);
            // Dropping the loaded state keeps both the reload and the store's end from writing.
            store.ForgetUnsaved();
            EXPECT_EQ(0, store.IsLoaded());
            if (reload) {
                // The reload sees the imported file: it needs that file's sum and brings its two
                // app entries.
                EXPECT_EQ(1, store.Load(Profile().c_str(), &h, kSizes, otherSum));
                EXPECT_EQ(2, store.GetList(LIST_APP)->GetCount());
                // Forgotten again so the store's end leaves the imported bytes as they are.
                store.ForgetUnsaved();
            }
        }
        EXPECT_EQ(imported, ReadBytes(Profile()));
    }
}

TEST_F(StoreFile, StoreWithoutPathDoesNotSave)
{
    VoVFile store(kVersion, 0);
    Populate(store);
    // This store never got a path from Load, so Save returns 0 and no save sum exists.
    EXPECT_EQ(0, store.Save(0, 0, nullptr));
    uint32_t last = 7;
    EXPECT_EQ(0, store.GetLastSaveSum(&last));
}

TEST_F(StoreFile, SaveOverridesVersionAndSecondWord)
{
    VoVFile store(kVersion, 0);
    store.Load(Profile().c_str(), nullptr, kSizes, 0);
    // Non-zero arguments replace the version and the second word in the header.
    ASSERT_EQ(1, store.Save(0x02000001, 5, nullptr));
    std::vector<uint8_t> b = ReadBytes(Profile());
    EXPECT_EQ(0x02000001u, U32At(b, 0));
    EXPECT_EQ(5u, U32At(b, 4));
    // Zero arguments keep the version written last rather than falling back to kVersion.
    ASSERT_EQ(1, store.Save(0, 0, nullptr));
    b = ReadBytes(Profile());
    EXPECT_EQ(0x02000001u, U32At(b, 0));
}

} // namespace
