#pragma once
// The scroll plug-in's settings sheet: loads the profile file into the engine's store, shows the
// settings pages modally on the host's thread, and saves the store whenever the sheet closes,
// Cancel included, keeping the save's word sum as the expected sum of the next load. The engine's
// start makes one only to load the settings.
#include "library/controls/VoPropSheet.h"
#include "library/store/VoVFile.h"
#include "scroll/engine/CProfileRegistry.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"
#include "scroll/engine/SettingRecords.h"
#include "scroll/settings/CAppSet.h"

#include <windows.h>
#include <prsht.h>
#include <stdint.h>

class CSetSheet
{
public:
    static constexpr uint32_t kPageCount = 6;

    // threadId, messageId: the engine's thread B and the control message it listens on, which
    // the pages use to tell the engine about applied changes. Nothing given is owned.
    CSetSheet(HINSTANCE instance, HWND owner, VoVFile* store, uint32_t threadId, uint32_t messageId,
              CProfileRegistry* registry);
    CSetSheet(const CSetSheet&) = delete;
    CSetSheet& operator=(const CSetSheet&) = delete;

    // Loads, shows the sheet until it is closed, saves; always 1.
    int Run(const char* path, uint32_t expectedSum);
    // The sheet's window while it is shown, else null.
    HWND IsOpen() const;
    // The settings load; always 1.
    int LoadSetFile(const char* path, uint32_t expectedSum);

    // How the load tells the user about a rebuilt file (tests silence it).
    void SetNoticeProc(SetNoticeFn proc) { m_loader.SetNoticeProc(proc); }
    EntrySettings* GetWorkingCopy() { return &m_working; }
    CAppSet* GetAppSet() { return &m_appSet; }

private:
    // Fills the page descriptors; 0 when a template is missing from the module.
    int DescribePages();

    VoPropSheet m_sheet;
    PROPSHEETPAGEA_V2 m_pages[kPageCount];
    HINSTANCE m_instance;
    HWND m_owner;
    CSetAccess m_access;
    EntrySettings m_working;
    CAppSet m_appSet;
    VoVFile* m_store;
    CProfileRegistry* m_registry;
    CSetLoader m_loader;
};
