#pragma once
// Loading the profile file into the settings store: a missing or invalid file is rebuilt with
// the defaults and the factory presets, every record passes the version rule, and a category
// the file lacks gets a default record. The settings sheet and the engine's start each run it
// through the sheet object, which owns one loader over its store, accessor and working copy.
#include "library/store/VoVFile.h"
#include "scroll/engine/CProfileRegistry.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/SettingRecords.h"

#include <windows.h>

// Tells the user what happened to the profile file; waits until the user has read it.
// textId is the string-table entry, text its text.
typedef void (*SetNoticeFn)(UINT textId, const char* text);

class CSetLoader
{
public:
    // instance: the module whose string table holds the notices. Nothing here is owned.
    CSetLoader(HINSTANCE instance, VoVFile* store, CSetAccess* access, EntrySettings* working,
               CProfileRegistry* registry);
    CSetLoader(const CSetLoader&) = delete;
    CSetLoader& operator=(const CSetLoader&) = delete;

    // Always 1. Takes the store's long hold and ends it on return, also a hold the caller had.
    int LoadSetFile(const char* path, uint32_t expectedSum);
    // The version pass over the five categories, then the working copy from the "default"
    // class entry; 0 when a walk fails.
    int UpgradeRecords(uint32_t version);
    // Record 0 of the category (of all five for -1) back to the defaults with record version 0.
    int ResetCategory(int32_t category);

    // The message box by default; tests put their own here.
    void SetNoticeProc(SetNoticeFn proc) { m_notice = proc ? proc : ShowNotice; }
    // 1 when the last load rebuilt the store.
    int WasRebuilt() const { return m_rebuilt; }

    static void ShowNotice(UINT textId, const char* text);
    // What every load of the profile expects: its header and the five categories' element sizes.
    static void ProfileShape(VFileHeader* header, int32_t sizes[16]);

private:
    void Notice(UINT textId);
    void SaveAndKeepSum();

    HINSTANCE m_instance;
    VoVFile* m_store;
    CSetAccess* m_access;
    EntrySettings* m_working;
    CProfileRegistry* m_registry;
    SetNoticeFn m_notice;
    int m_rebuilt;
};
