#pragma once
// A factory store (the store a first start builds) in a temporary profile file, a working
// copy of records taken from it, and the five category pages over that copy, hosted in a
// modeless sheet.
#include "library/controls/tests/TestSheet.h"
#include "library/finders/tests/TestProcess.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"
#include "scroll/resources/GlidexPages.h"
#include "scroll/settings/CBmrngSet.h"
#include "scroll/settings/CHfreeSet.h"
#include "scroll/settings/COptionSet.h"
#include "scroll/settings/CSwitchSet.h"
#include "scroll/settings/CWbSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace votest {

// Deleted after the store that saves into it on its destruction.
struct TempProfile
{
    std::string path;
    TempProfile()
    {
        char dir[MAX_PATH], file[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        GetTempFileNameA(dir, "vst", 0, file);
        DeleteFileA(file);
        path = file;
    }
    ~TempProfile() { DeleteFileA(path.c_str()); }
};

inline void QuietNotice(UINT, const char*) {}

class SettingsFixture : public ::testing::Test
{
protected:
    SettingsFixture() : store(SETTINGS_VERSION, 0), access(&store), users(&store), working()
    {
        CSetLoader loader(GetModuleHandleA(nullptr), &store, &access, nullptr, nullptr);
        loader.SetNoticeProc(QuietNotice);
        loader.LoadSetFile(profile.path.c_str(), 0);
    }

    // Copies record id of the category into the working copy.
    bool Take(int32_t category, int32_t id)
    {
        AppSetRecord* slot = CSetAccess::RecordOf(&working, category);
        uint32_t size = kSettingRecordSizes[category];
        return store.CopyEntry(LIST_APPSET + category, id, slot, size) == size;
    }

    // Opens a sheet with one category page over the working copy's record.
    bool Open(int32_t category)
    {
        HINSTANCE self = GetModuleHandleA(nullptr);
        sheet.reset(new TestSheet);
        switch (category) {
        case CATEGORY_WHEEL_BOOSTER:
            page.reset(new CWbSet(&working.wheelBooster, 0, self, &store, &users, 0, 0));
            sheet->Add(page.get(), self, IDD_WHEEL_BOOSTER);
            break;
        case CATEGORY_SWITCH:
            page.reset(new CSwitchSet(&working.switches, 0, self, &store, &users, 0, 0));
            sheet->Add(page.get(), self, IDD_SWITCH);
            break;
        case CATEGORY_HANDS_FREE:
            page.reset(new CHfreeSet(&working.handsFree, 0, self, &store, &users, 0, 0));
            sheet->Add(page.get(), self, IDD_HANDS_FREE);
            break;
        case CATEGORY_OPTION:
            page.reset(new COptionSet(&working.option, 0, self, &store, &users, 0, 0));
            sheet->Add(page.get(), self, IDD_OPTION);
            break;
        default:
            page.reset(new CBmrngSet(&working.boomerang, 0, self, &store, &users, 0, 0));
            sheet->Add(page.get(), self, IDD_BOOMERANG);
            break;
        }
        return sheet->Open();
    }
    bool OpenWith(int32_t category, int32_t id) { return Take(category, id) && Open(category); }

    TempProfile profile;
    VoVFile store;
    CSetAccess access;
    CRecordUsers users;
    EntrySettings working;
    std::unique_ptr<CProppage> page;
    std::unique_ptr<TestSheet> sheet;
};

} // namespace votest
