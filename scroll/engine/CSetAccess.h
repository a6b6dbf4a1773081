#pragma once
// The scroll plug-in's access to its five setting categories in the settings store: the records
// that apply to one application or window-class entry, named records, and the fresh store with
// its "default" entries.
#include "library/store/VoVFile.h"
#include "scroll/engine/SettingRecords.h"

#include <stdint.h>

// Every operation that writes through the store's node pointers holds the store lock for the
// whole of it: the engine's threads read the same records meanwhile.
class CSetAccess
{
public:
    explicit CSetAccess(VoVFile* store);

    // 1, or 0 at the first category without any record (the categories before it are copied).
    int ReadEntry(const char* appKey, const char* className, EntrySettings* settings);
    // The data parts of the working copy into the records that apply; heads stay as they are.
    int WriteEntry(const char* appKey, const char* className, const EntrySettings* settings);
    // The records of the profile (set list) setListId, each record its profile does not name,
    // or the whole profile when it is missing, read as the category's record 0: the records
    // one entry uses, whatever other entries share its text. 0 when a record 0 is missing.
    int ReadProfile(int32_t setListId, EntrySettings* settings);
    // The data parts of the working copy into the records that ReadProfile reads.
    int WriteProfile(int32_t setListId, const EntrySettings* settings);
    // Data part of the category's record 0 into record id; 0 when id is 0 or a record is
    // missing, 1 (nothing copied) for a category outside 0-4.
    int CopyDefault(int32_t id, int32_t category);
    // A new record with the category's defaults copied from record 0; its id, or -1.
    int32_t AddRecord(int32_t category, const char* name);
    // Empties the store, adds the "default" entries, profile and records and saves; 0 at the
    // first failed step, the save included.
    int CreateDefaults();

    VoVFile* GetStore() const { return m_store; }

    // Offset of the data part in every record, and its length per category (0 outside 0-4).
    static constexpr uint32_t kDataOffset = sizeof(AppSetRecord);
    static uint32_t DataSize(int32_t category);
    // The category's record inside the working copy, or null outside 0-4.
    static AppSetRecord* RecordOf(EntrySettings* settings, int32_t category);

    // Holds the store lock for a scope (nests with the store's own holds).
    class StoreHold
    {
    public:
        explicit StoreHold(VoVFile* store) : m_store(store) { m_store->Enter(); }
        ~StoreHold() { m_store->Leave(); }
        StoreHold(const StoreHold&) = delete;
        StoreHold& operator=(const StoreHold&) = delete;

    private:
        VoVFile* m_store;
    };

private:
    VoVFile* m_store;
};

// Adds the named records, profiles and window-class entries the plug-in brings along to a store
// that CSetAccess::CreateDefaults has just built and whose record 0 of each category holds the
// defaults. A failed addition skips that element; returns 1.
int CreateFactoryPresets(CSetAccess* access);
