#include "scroll/engine/CSetLoader.h"

#include "scroll/engine/SettingDefaults.h"
#include "scroll/resources/GlidexStrings.h"

#include <string.h>

CSetLoader::CSetLoader(HINSTANCE instance, VoVFile* store, CSetAccess* access,
                       EntrySettings* working, CProfileRegistry* registry)
    : m_instance(instance), m_store(store), m_access(access), m_working(working),
      m_registry(registry), m_notice(ShowNotice), m_rebuilt(0)
{}

void CSetLoader::ShowNotice(UINT, const char* text)
{
    MessageBoxA(nullptr, text, "Veltrane", MB_OK);
}

void CSetLoader::Notice(UINT textId)
{
    char text[256] = "";
    if (LoadStringA(m_instance, textId, text, sizeof text) <= 0) {
        // A module built without the plug-in's resources still says what happened.
        lstrcpynA(text,
                  textId == IDS_PROFILE_RESET ? "設定ファイルは初期化されました。"
                                              : "設定ファイルを新規作成しました。",
                  sizeof text);
    }
    m_notice(textId, text);
}

void CSetLoader::SaveAndKeepSum()
{
    uint32_t sum = 0;
    // A failed save keeps the previous expected sum: the file on disk is still the old one.
    if (m_store->Save(0, 0, &sum) && m_registry) m_registry->SetExpectedSum(sum);
}

int CSetLoader::ResetCategory(int32_t category)
{
    int32_t first = category, last = category;
    if (category == -1) {
        first = 0;
        last = CATEGORY_COUNT - 1;
    } else if (category < 0 || category >= CATEGORY_COUNT) {
        return 1;
    }
    // The records are written through their nodes while the engine may read them.
    CSetAccess::StoreHold hold(m_store);
    for (int32_t c = first; c <= last; ++c) {
        AppSetRecord* r = m_store->FindAppSet(0, c);
        if (!r) continue;
        memset(reinterpret_cast<uint8_t*>(r) + CSetAccess::kDataOffset, 0, CSetAccess::DataSize(c));
        WriteCategoryDefaults(r);
        // Version 0 makes the next version pass write the defaults again and stamp the record.
        r->recordVersion = 0;
    }
    return 1;
}

int CSetLoader::UpgradeRecords(uint32_t version)
{
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c)
        if (!m_store->EnumAppSets(SetRecordDefaults, intptr_t(version), this, c, SETTINGS_OWNER))
            return 0;
    if (m_working) m_access->ReadEntry(nullptr, "default", m_working);
    return 1;
}

void CSetLoader::ProfileShape(VFileHeader* header, int32_t sizes[16])
{
    VoFile::MakeHeader(header, SETTINGS_VERSION, 0, ".pro");
    for (int32_t c = 0; c < 16; ++c)
        sizes[c] = c < CATEGORY_COUNT ? int32_t(kSettingRecordSizes[c]) : 0;
}

int CSetLoader::LoadSetFile(const char* path, uint32_t expectedSum)
{
    VFileHeader header;
    int32_t sizes[16];
    ProfileShape(&header, sizes);

    m_rebuilt = 0;
    m_store->Lock();
    // The load first saves edits the store still holds; that save changes the file's sum, and
    // the kept sum must follow it or the next start would take the file for a damaged one.
    char previous[MAX_PATH];
    lstrcpynA(previous, m_store->GetPath(), sizeof previous);
    uint32_t sumBefore = 0, sumAfter = 0;
    int savedBefore = m_store->GetLastSaveSum(&sumBefore);
    int32_t result = m_store->Load(path, &header, sizes, expectedSum);
    if (result == 1 && m_registry && path && lstrcmpiA(previous, path) == 0 &&
        m_store->GetLastSaveSum(&sumAfter) && (!savedBefore || sumAfter != sumBefore))
        m_registry->SetExpectedSum(sumAfter);
    if (result != 1) {
        // A profile that exists but is held by another program is left alone: the store
        // refuses to save over it, and no new file is written, so there is nothing to tell.
        // Without a path there is no file to write either.
        bool nothingWritten = result == 0 && (m_store->IsSaveBlocked() || !path || !path[0]);
        if (!nothingWritten) Notice(result == 0 ? IDS_PROFILE_CREATED : IDS_PROFILE_RESET);
        m_access->CreateDefaults();
        ResetCategory(-1);
        CreateFactoryPresets(m_access);
        SaveAndKeepSum();
        m_rebuilt = 1;
    }
    UpgradeRecords(SETTINGS_VERSION);
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c) {
        if (m_store->HasAppSetRecord(RECORD_KEY_APPSET, c)) continue;
        m_access->AddRecord(c, "default");
        ResetCategory(c);
    }
    if (m_rebuilt) SaveAndKeepSum();
    m_store->Unlock();
    return 1;
}
