/*
 * Checks VoVFile in memory, with no file: id allocation and counters, lookups by position, id and
 * name, set-list links, enumeration filters, matching names by file title, choosing a category
 * record for an application and window class, and the store lock. The Resolution fixture builds
 * one store whose records each carry a distinct mark byte, so a resolution result shows which set
 * list it came through. New ids are the lowest free ones, while each list keeps a separate counter
 * that does not always follow them, as the first test traces.
 */
#include "library/store/tests/StoreTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(VoVFileIds, LowestFreeIdAndCounters)
{
    VoVFile store(kVersion, 0);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(i, store.AddApp("a", kOwner, nullptr));
        ASSERT_EQ(i, store.AddClass("c", kOwner, nullptr));
    }
    ASSERT_EQ(1, store.DeleteEntry(LIST_APP, 3));
    ASSERT_EQ(1, store.DeleteEntry(LIST_CLASS, 3));
    // Deleting does not lower the counter: APP stays at 6 while its count drops to 5.
    EXPECT_EQ(6, store.GetIdCounter(LIST_APP));
    EXPECT_EQ(5, store.GetEntryCount(LIST_APP));
    // The lowest free id, 3, is reused; the APP counter still rises to 7, whereas the CLASS
    // counter stays at 6 for a reused id and only grows when id 6 is given.
    EXPECT_EQ(3, store.AddApp("x", kOwner, nullptr));
    EXPECT_EQ(7, store.GetIdCounter(LIST_APP));
    EXPECT_EQ(3, store.AddClass("x", kOwner, nullptr));
    EXPECT_EQ(6, store.GetIdCounter(LIST_CLASS)) << "a reused class id keeps the counter";
    EXPECT_EQ(6, store.AddClass("y", kOwner, nullptr));
    EXPECT_EQ(7, store.GetIdCounter(LIST_CLASS));

    // Entry 0 cannot be deleted and stays findable; an unknown id or list type also returns 0.
    EXPECT_EQ(0, store.DeleteEntry(LIST_APP, 0));
    EXPECT_NE(nullptr, store.FindEntry(LIST_APP, 0));
    EXPECT_EQ(0, store.DeleteEntry(LIST_APP, 99));
    EXPECT_EQ(0, store.DeleteEntry(7, 1));
    EXPECT_EQ(1, store.GetIdCounter(7));
    // Category lists run from LIST_APPSET + 0 to + 15; + 16 has no list.
    EXPECT_EQ(nullptr, store.GetList(LIST_APPSET + 16));
}

TEST(VoVFileIds, IdsFromAFileNeverIndexOutsideTheBitmap)
{
    VoVFile store(kVersion, 0);
    ASSERT_EQ(0, store.AddApp("a", kOwner, nullptr));
    ASSERT_EQ(1, store.AddApp("b", kOwner, nullptr));
    ASSERT_EQ(2, store.AddApp("c", kOwner, nullptr));
    // As a crafted file could bring them: negative and far-out ids.
    static_cast<AppClassEntry*>(store.FindEntry(LIST_APP, 0))->id = -5;
    static_cast<AppClassEntry*>(store.FindEntry(LIST_APP, 1))->id = INT32_MIN;
    static_cast<AppClassEntry*>(store.FindEntry(LIST_APP, 2))->id = 1000000;
    store.GetCounters()->counter[0] = 0x7FFFFFF0;
    // After the rewrite no entry holds 0 or 1, so those are handed out first despite the high
    // counter.
    EXPECT_EQ(0, store.AddApp("d", kOwner, nullptr));
    EXPECT_EQ(1, store.AddApp("e", kOwner, nullptr));
    // Ids 0, 1 and 1000000 lie below the counter; the negative ones do not count.
    EXPECT_EQ(3, store.GetEntryCount(LIST_APP));
}

TEST(VoVFileIds, CountersFromAFileSaturateInsteadOfWrapping)
{
    struct Case
    {
        int32_t type;
        int32_t (*add)(VoVFile&);
    };
    const Case cases[] = {
        {LIST_APP, [](VoVFile& s) { return s.AddApp("a", kOwner, nullptr); }},
        {LIST_SETLIST, [](VoVFile& s) { return s.AddSetList("l", kOwner); }},
        {LIST_APPSET + 2, [](VoVFile& s) { return s.AddAppSet("r", 88, kVersion, 2, kOwner); }},
    };
    for (const Case& c : cases) {
        VoVFile store(kVersion, 0);
        // Counter slots: list types below LIST_APPSET use type - 1, and categories follow in order
        // from slot 3.
        store.GetCounters()->counter[c.type >= LIST_APPSET ? 3 + c.type - LIST_APPSET
                                                           : c.type - 1] = INT32_MAX;
        // The counter at INT32_MAX stays there, yet ids 0 and 1 are still given and both new
        // entries count.
        EXPECT_EQ(0, c.add(store)) << c.type;
        EXPECT_EQ(1, c.add(store)) << c.type;
        EXPECT_EQ(INT32_MAX, store.GetIdCounter(c.type)) << c.type;
        EXPECT_EQ(2, store.GetEntryCount(c.type)) << c.type;
    }
}

TEST(VoVFileIds, PositionsAndLookups)
{
    VoVFile store(kVersion, 0);
    Populate(store);
    ASSERT_EQ(1, store.AddApp("one", kOwner, "C:\\one.exe"));
    ASSERT_EQ(1, store.AddAppSet("r", 140, kVersion, 1, kOwner));
    // GetEntryIndex maps an id to its position in the list, or -1 when no entry has it.
    EXPECT_EQ(1, store.GetEntryIndex(LIST_APP, 1));
    EXPECT_EQ(-1, store.GetEntryIndex(LIST_APP, 5));
    EXPECT_EQ(0, store.GetEntryIndex(LIST_APPSET, 0));
    // GetAppSetIndex and FindAppSet take the id first and the category second; category 16 is out
    // of range.
    EXPECT_EQ(1, store.GetAppSetIndex(1, 1));
    EXPECT_EQ(-1, store.GetAppSetIndex(16, 0));
    // Position 1 holds id 1 here, so both lookups give the same entry; position 2 is past the end.
    EXPECT_EQ(store.FindEntry(LIST_APP, 1), store.GetEntryAt(LIST_APP, 1));
    EXPECT_EQ(nullptr, store.GetEntryAt(LIST_APP, 2));
    EXPECT_EQ(nullptr, store.FindAppSet(0, 16));
    AppSetRecord* r = store.FindAppSet(1, 1);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(1, r->category);
    EXPECT_EQ(kVersion, r->version);
    EXPECT_EQ(kVersion, r->recordVersion);
    // AddAppSet fills in the category, both version fields with the given version, and format 2.
    EXPECT_EQ(2, r->format);
    EXPECT_EQ(-1, store.AddAppSet("bad", 140, kVersion, 16, kOwner));
}

TEST(VoVFileNames, TextsNamesAndIdsByName)
{
    VoVFile store(kVersion, 0);
    Populate(store);
    ASSERT_EQ(1, store.AddClass("Edit", kOwner, "EDIT"));
    ASSERT_EQ(1, store.AddAppSet("Fast", 92, kVersion, 0, kOwner));
    std::string longText(300, 'p');
    // Text is cut to 259 characters plus its terminator.
    EXPECT_EQ(1, store.SetEntryText(LIST_CLASS, 1, longText.c_str()));
    auto* e = static_cast<AppClassEntry*>(store.FindEntry(LIST_CLASS, 1));
    EXPECT_EQ(std::string(259, 'p'), e->text);
    EXPECT_EQ(0, store.SetEntryText(LIST_CLASS, 9, "x"));
    // Set lists take no text, yet the call reports success.
    EXPECT_EQ(1, store.SetEntryText(LIST_SETLIST, 0, "ignored"));
    // A writable buffer shows that calls with the unknown type 77 leave the caller's string as it
    // was.
    char caller[] = "keep me";
    EXPECT_EQ(0, store.SetEntryText(77, 0, caller));
    EXPECT_EQ(0, store.SetEntryName(77, 0, caller));
    EXPECT_STREQ("keep me", caller);

    EXPECT_EQ(1, store.SetEntryName(LIST_CLASS, 1, "Renamed"));
    EXPECT_STREQ("Renamed", e->keyName);
    // Record names are cut to 31 characters.
    EXPECT_EQ(1, store.SetEntryName(LIST_APPSET + 0, 1, std::string(40, 'n').c_str()));
    EXPECT_EQ(std::string(31, 'n'), store.FindAppSet(1, 0)->name);

    // Clearing kind shows that FindIdByName sets it back to ENTRY_KIND_CLASS when it finds the
    // entry.
    e->kind = 0;
    EXPECT_EQ(1, store.FindIdByName("Renamed", LIST_CLASS, kOwner));
    EXPECT_EQ(ENTRY_KIND_CLASS, static_cast<uint32_t>(e->kind));
    // Lookups match case and owner exactly, and a name is searched only in the list asked for.
    EXPECT_EQ(-1, store.FindIdByName("renamed", LIST_CLASS, kOwner));
    EXPECT_EQ(-1, store.FindIdByName("Renamed", LIST_CLASS, "Other"));
    EXPECT_EQ(-1, store.FindIdByName("Renamed", LIST_APPSET, kOwner));
    EXPECT_EQ(std::string(31, 'n'), store.FindAppSet(1, 0)->name);
    // FindAppSetId looks a record name up within one category and owner.
    EXPECT_EQ(1, store.FindAppSetId(std::string(31, 'n').c_str(), 0, kOwner));
    EXPECT_EQ(-1, store.FindAppSetId("default", 16, kOwner));
}

TEST(VoVFileSetLists, IdsOfDeletedRecordsFallBackToZero)
{
    VoVFile store(kVersion, 0);
    Populate(store);
    for (int i = 1; i <= 7; ++i)
        ASSERT_EQ(i, store.AddAppSet("r", 88, kVersion, 2, kOwner));
    // Set list 0 points category 2 at record 7.
    int32_t ids[16] = {0, 0, 7, 0};
    ASSERT_EQ(1, store.SetAppSetIds(0, ids));
    ASSERT_EQ(1, store.DeleteEntry(LIST_APPSET + 2, 7));
    int32_t out[16];
    memset(out, 0xFF, sizeof out);
    // Reading the ids after record 7 is deleted gives 0 in its slot, not the stale 7.
    ASSERT_EQ(1, store.GetAppSetIds(0, out));
    EXPECT_EQ(0, out[2]);
    auto* s = static_cast<SetListEntry*>(store.FindEntry(LIST_SETLIST, 0));
    EXPECT_EQ(0, s->recordIds[2]) << "the set list itself is mended";
    // There is no set list 5, so both calls return 0.
    EXPECT_EQ(0, store.GetAppSetIds(5, out));
    EXPECT_EQ(0, store.SetAppSetIds(5, ids));
    // LinkSetList's first argument picks the app (0) or class (1) side; class entry 0 now points
    // at set list 3.
    EXPECT_EQ(1, store.LinkSetList(1, 0, 3));
    EXPECT_EQ(3, static_cast<AppClassEntry*>(store.FindEntry(LIST_CLASS, 0))->setListId);
    // There is no app entry 4, so nothing is linked.
    EXPECT_EQ(0, store.LinkSetList(0, 4, 3));
}

// Enumeration callback: records each element's id and asks to go on while fewer than limit ids
// have been seen.
int CountUpTo(void* element, intptr_t limit, void* data)
{
    auto* seen = static_cast<std::vector<int32_t>*>(data);
    seen->push_back(static_cast<AppSetRecord*>(element)->id);
    return static_cast<intptr_t>(seen->size()) < limit;
}

TEST(VoVFileEnum, WalksAndFiltersRecords)
{
    VoVFile store(kVersion, 0);
    Populate(store);
    ASSERT_EQ(1, store.AddAppSet("mine", 76, kVersion, 3, kOwner));
    ASSERT_EQ(2, store.AddAppSet("other", 76, kVersion, 3, "Other"));
    ASSERT_EQ(3, store.AddAppSet("old", 76, kVersion, 3, kOwner));
    // Record 3 differs from kVersion in the high half and is skipped; record 4 differs only in the
    // low half and is kept, as on Load.
    store.FindAppSet(3, 3)->version = 0x01081002; // other major version
    ASSERT_EQ(4, store.AddAppSet("lowdiff", 76, kVersion, 3, kOwner));
    store.FindAppSet(4, 3)->version = 0x0109FFFF;
    std::vector<int32_t> seen;
    // Walks category 3 for kOwner: Populate's record 0, "mine" and "lowdiff" pass, while the other
    // owner's record does not.
    EXPECT_EQ(1, store.EnumAppSets(CountUpTo, 100, &seen, 3, kOwner));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 4}), seen);
    seen.clear();
    // A callback that returns 0 ends the walk, and the enumeration then returns 0.
    EXPECT_EQ(0, store.EnumAppSets(CountUpTo, 2, &seen, 3, kOwner));
    EXPECT_EQ(2u, seen.size());
    EXPECT_EQ(0, store.EnumAppSets(CountUpTo, 100, &seen, 16, kOwner));

    store.AddApp("x", kOwner, nullptr);
    seen.clear();
    // EnumEntries walks every APP entry, Populate's and "x".
    EXPECT_EQ(1, store.EnumEntries(LIST_APP, CountUpTo, 100, &seen));
    EXPECT_EQ(2u, seen.size());
    seen.clear();
    EXPECT_EQ(0, store.EnumEntries(LIST_APP, CountUpTo, 1, &seen));
    EXPECT_EQ(0, store.EnumEntries(LIST_APPSET, CountUpTo, 1, &seen));
}

TEST(VoVFileMatch, NamesMatchOnFileTitle)
{
    // The byte strings below are read as code page 932, so the cases only mean what they say under
    // that ANSI code page.
    ASSERT_EQ(932u, GetACP());
    struct Case
    {
        std::string query, stored;
        int match;
    };
    // Names are compared by file title, without folder or extension and ignoring case; a quoted
    // name matches when it is part of the other's title.
    const Case cases[] = {
        {"C:\\WINDOWS\\NOTEPAD.EXE", "d:\\tools\\notepad.com", 1},
        {"\"NOTE\"", "C:\\WINDOWS\\NOTEPAD.EXE", 1},
        {"C:\\WINDOWS\\NOTEPAD.EXE", "\"pad\"", 1},
        {"C:\\WINDOWS\\CALC.EXE", "\"pad\"", 0},
        {"\"\"", "\"\"", 1}, // two quotes alone: compared plainly
        {"\"\"", "C:\\A\\X.EXE", 0},
        {"C:\\WINDOWS\\NOTEPAD.EXE", "C:\\WINDOWS\\WORDPAD.EXE", 0},
        {"Afx:40:8", "AFX:40:8", 1},
        {"EDIT", "edit", 1},
        // Quoted parts keep whole characters: "ソ" (83 5C) holds a byte 5C,
        // "ポ" (83 7C) none of "|"; the search must not start inside a pair.
        {"C:\\ゲーム\\ソポ.EXE", "\"ポ\"", 1},
        {"C:\\ゲーム\\ソポ.EXE", "\"|\"", 0},
        {"C:\\A\\\x83\x5C"
         "B.EXE",
         "\"\\B\"", 0},
        {"C:\\A\\ソ.EXE", "C:\\B\\ソ.DLL", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, VoVFile::MatchName(c.query.c_str(), c.stored.c_str()))
            << c.query << " / " << c.stored;
    // A missing stored name never matches.
    EXPECT_EQ(0, VoVFile::MatchName("X", nullptr));
}

// A store with default entries and one listed application and class, each
// with its own set list and category-0 record, marked to tell them apart.
class Resolution : public ::testing::Test
{
protected:
    // Mark bytes, each written into one record so that Mark can tell which record a resolution
    // returned.
    enum Record : uint8_t
    {
        DEFAULT_RECORD = 0xD0,
        APP_RECORD = 0xA1,
        CLASS_RECORD = 0xC1,
        APP_DEFAULT_RECORD = 0xA0,
        CLASS_DEFAULT_RECORD = 0xC0,
    };
    void SetUp() override { Build(m_store); }
    // Static so that table-driven tests can build fresh stores; ids 1-4 of set lists and records
    // line up because Populate already holds id 0 in each list.
    static void Build(VoVFile& m_store)
    {
        Populate(m_store);
        MarkRecord(m_store.FindAppSet(0, 0), DEFAULT_RECORD, 92);
        // Set lists 1-4 point at records 1-4 of category 0.
        const uint8_t marks[] = {APP_DEFAULT_RECORD, CLASS_DEFAULT_RECORD, APP_RECORD,
                                 CLASS_RECORD};
        for (int i = 1; i <= 4; ++i) {
            ASSERT_EQ(i, m_store.AddSetList("s", kOwner));
            ASSERT_EQ(i, m_store.AddAppSet("r", 92, kVersion, 0, kOwner));
            MarkRecord(m_store.FindAppSet(i, 0), marks[i - 1], 92);
            int32_t ids[16] = {i};
            m_store.SetAppSetIds(i, ids);
        }
        // Default app entry 0 goes to set list 1 and default class entry 0 to set list 2; after
        // the adds below, NOTEPAD goes to 3 and Edit to 4.
        m_store.LinkSetList(0, 0, 1);
        m_store.LinkSetList(1, 0, 2);
        ASSERT_EQ(1, m_store.AddApp("NOTEPAD", kOwner, "C:\\WINDOWS\\NOTEPAD.EXE"));
        ASSERT_EQ(1, m_store.AddClass("Edit", kOwner, "Edit"));
        m_store.LinkSetList(0, 1, 3);
        m_store.LinkSetList(1, 1, 4);
    }
    // Reads the byte just past the record head, where the mark was written; a null record gives 0.
    static int Mark(const AppSetRecord* r)
    {
        return r ? reinterpret_cast<const uint8_t*>(r)[sizeof(AppSetRecord)] : 0;
    }
    static void Disable(VoVFile& store, int32_t type, int32_t id)
    {
        // Sets ENTRY_FLAG_DISABLED on an entry that must exist.
        static_cast<AppClassEntry*>(store.FindEntry(type, id))->flags |= ENTRY_FLAG_DISABLED;
    }
    void Disable(int32_t type, int32_t id) { Disable(m_store, type, id); }
    VoVFile m_store{kVersion, 0};
};

TEST_F(Resolution, EnabledRecordComesFromTheClassSide)
{
    enum AppState
    {
        LISTED,
        UNLISTED,
        DISABLED
    };
    struct Case
    {
        AppState app;
        bool classListed;
        bool defaultAppDisabled;
        int expect;
    };
    // The record always comes from the class side; the app only decides whether there is one: a
    // disabled app, or an unlisted app while default app 0 is disabled, gives none.
    const Case cases[] = {
        {LISTED, true, false, CLASS_RECORD},
        {LISTED, false, false, CLASS_DEFAULT_RECORD},
        {UNLISTED, true, false, CLASS_RECORD},
        {UNLISTED, false, false, CLASS_DEFAULT_RECORD},
        {DISABLED, true, false, 0},
        {DISABLED, false, false, 0},
        {LISTED, true, true, CLASS_RECORD},
        {LISTED, false, true, CLASS_DEFAULT_RECORD},
        {UNLISTED, true, true, 0},
        {UNLISTED, false, true, 0},
        {DISABLED, true, true, 0},
    };
    for (const Case& c : cases) {
        VoVFile s(kVersion, 0);
        Build(s);
        if (c.app == DISABLED) Disable(s, LIST_APP, 1);
        if (c.defaultAppDisabled) Disable(s, LIST_APP, 0);
        // "D:\NOTEPAD.EXE" matches the listed NOTEPAD entry by title though the folder differs;
        // CALC is not listed.
        const char* app = c.app == UNLISTED ? "C:\\X\\CALC.EXE" : "D:\\NOTEPAD.EXE";
        const char* cls = c.classListed ? "EDIT" : "Static";
        EXPECT_EQ(c.expect, Mark(s.ResolveEnabledAppSet(app, cls, 0)))
            << c.app << " " << c.classListed << " " << c.defaultAppDisabled;
        uint8_t copy[92] = {};
        // CopyEnabledAppSet returns the bytes copied, 92 or 0, and the copy carries the mark at
        // byte 72.
        EXPECT_EQ(c.expect ? 92u : 0u, s.CopyEnabledAppSet(app, cls, 0, copy, sizeof copy));
        if (c.expect) {
            EXPECT_EQ(c.expect, copy[72]);
        }
    }
}

TEST_F(Resolution, DisabledClassEntriesAndMissingNames)
{
    Disable(LIST_CLASS, 1);
    // A disabled listed class yields no record; it does not fall back to the class default.
    EXPECT_EQ(0, Mark(m_store.ResolveEnabledAppSet("NOTEPAD", "Edit", 0)));
    EXPECT_EQ(CLASS_DEFAULT_RECORD, Mark(m_store.ResolveEnabledAppSet("NOTEPAD", "Other", 0)));
    Disable(LIST_CLASS, 0);
    EXPECT_EQ(0, Mark(m_store.ResolveEnabledAppSet("NOTEPAD", "Other", 0)));
    // A missing app or class name gives no record.
    EXPECT_EQ(nullptr, m_store.ResolveEnabledAppSet(nullptr, "Edit", 0));
    EXPECT_EQ(nullptr, m_store.ResolveEnabledAppSet("NOTEPAD", nullptr, 0));
}

TEST_F(Resolution, ResolveAppSetIgnoresDisabledAndFallsBack)
{
    Disable(LIST_CLASS, 1);
    // ResolveAppSet ignores the disabled flag, takes the class side when a class is named and the
    // app side when it is null.
    EXPECT_EQ(CLASS_RECORD, Mark(m_store.ResolveAppSet("NOTEPAD", "Edit", 0)));
    EXPECT_EQ(APP_RECORD, Mark(m_store.ResolveAppSet("NOTEPAD", nullptr, 0)));
    EXPECT_EQ(APP_DEFAULT_RECORD, Mark(m_store.ResolveAppSet("CALC", nullptr, 0)));
    // An app entry whose set list names a missing record falls to "default".
    int32_t ids[16] = {42};
    m_store.SetAppSetIds(3, ids);
    EXPECT_EQ(APP_DEFAULT_RECORD, Mark(m_store.ResolveAppSet("NOTEPAD", nullptr, 0)));
    // When the default app's set list also names a missing record, the category's record 0 is
    // used.
    m_store.SetAppSetIds(1, ids);
    EXPECT_EQ(DEFAULT_RECORD, Mark(m_store.ResolveAppSet("NOTEPAD", nullptr, 0)));
    EXPECT_EQ(DEFAULT_RECORD, Mark(m_store.ResolveAppSet(nullptr, nullptr, 0)));
    // Category 16 has no records.
    EXPECT_EQ(nullptr, m_store.ResolveAppSet(nullptr, nullptr, 16));
}

TEST_F(Resolution, ClassListingAndEntriesForPaths)
{
    // Class names are matched regardless of case.
    EXPECT_EQ(1, m_store.IsClassListed("edit"));
    EXPECT_EQ(0, m_store.IsClassListed("Static"));
    int32_t id = 0;
    // Listed already: the same entry comes back, nothing is added.
    AppClassEntry* e = m_store.AddEntryForPath("E:\\apps\\notepad.exe", 1, kOwner, &id);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(1, id);
    EXPECT_EQ(2, m_store.GetList(LIST_APP)->GetCount());

    e = m_store.AddEntryForPath("C:\\Tools\\Calc.exe", 1, kOwner, &id);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(2, id);
    EXPECT_STREQ("Calc", e->keyName);
    EXPECT_STREQ("C:\\Tools\\Calc.exe", e->text);
    EXPECT_EQ(ENTRY_KIND_APP, static_cast<uint32_t>(e->kind));
    EXPECT_EQ(2, e->format);
    // Another path whose title is also "calc" returns the entry just added.
    EXPECT_EQ(e, m_store.AddEntryForPath("D:\\calc.exe", 1, kOwner, &id));
    EXPECT_EQ(3, m_store.GetList(LIST_APP)->GetCount());

    // Classes are keyed on the text before the last dot, so ".8" and ".9" share one entry; key
    // name and text both hold that stem.
    e = m_store.AddEntryForPath("WindowsForms10.Window.8", 0, kOwner, &id);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(2, id);
    EXPECT_STREQ("WindowsForms10.Window", e->keyName);
    EXPECT_STREQ("WindowsForms10.Window", e->text);
    EXPECT_EQ(ENTRY_KIND_CLASS, static_cast<uint32_t>(e->kind));
    EXPECT_EQ(e, m_store.AddEntryForPath("WindowsForms10.Window.9", 0, kOwner, &id));
    EXPECT_EQ(3, m_store.GetList(LIST_CLASS)->GetCount());
    // An empty name adds nothing and sets id to -1.
    EXPECT_EQ(nullptr, m_store.AddEntryForPath("", 0, kOwner, &id));
    EXPECT_EQ(-1, id);
}

TEST(VoVFileLock, NestedLockPairLeavesStoreUnheld)
{
    VoVFile store(kVersion, 0);
    Populate(store);
    // After two Locks and one Unlock the store is not held, so the probe's GetEntryCount returns
    // at once.
    store.Lock();
    store.Lock();
    store.Unlock();
    // Another thread's operation must get through at once.
    struct Probe
    {
        VoVFile* store;
        HANDLE done;
        // GetEntryCount waits for the store lock, so the event is set only once the lock is free.
        static DWORD WINAPI Run(void* p)
        {
            auto* self = static_cast<Probe*>(p);
            self->store->GetEntryCount(LIST_APP);
            SetEvent(self->done);
            return 0;
        }
    } probe{&store, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE t = CreateThread(nullptr, 0, Probe::Run, &probe, 0, nullptr);
    // The 20-second timeouts keep a wrong result from hanging the run.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe.done, 20000));
    WaitForSingleObject(t, 20000);
    CloseHandle(t);

    // While held, the other thread waits until Unlock.
    ResetEvent(probe.done);
    // The manual-reset event was cleared first, so it now signals only this probe's finish.
    store.Lock();
    t = CreateThread(nullptr, 0, Probe::Run, &probe, 0, nullptr);
    // 200 ms without the event shows that the probe is waiting on the lock.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(probe.done, 200));
    store.Unlock();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe.done, 20000));
    WaitForSingleObject(t, 20000);
    CloseHandle(t);
    CloseHandle(probe.done);
}

} // namespace
