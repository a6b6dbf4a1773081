#include "scroll/engine/CProfileTransfer.h"

#include "library/store/VoVFile.h"
#include "library/ui/VoMsgBox.h"
#include "scroll/engine/CSetLoader.h"
#include "scroll/engine/SettingRecords.h"
#include "scroll/resources/GlidexStrings.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The dialog appends its all-files entry to this one.
const char kFilter[] = "PROファイル(*.pro)|*.pro|";

struct Text
{
    UINT id;
    const char* text;
};
// What a module built without the plug-in's string table still says.
const Text kFallbacks[] = {
    {IDS_CAPTION, "Veltrane"},
    {IDS_IMPORT_CONFIRM, "\"の\r\n設定ファイルを関連付けますか？"},
    {IDS_EXPORT_CONFIRM, "\"に\r\n設定ファイルをエクスポートしますか？"},
    {IDS_IMPORT_INVALID,
     "\"\r\nは設定ファイルとして読み込めません。\r\n今の設定はそのまま残ります。"},
    {IDS_IMPORT_NOT_COPIED,
     "\"\r\nを設定ファイルにコピーできませんでした。\r\n今の設定はそのまま残ります。"},
    {IDS_EXPORT_NOT_COPIED, "\"\r\nに設定ファイルをエクスポートできませんでした。"},
};

void LoadText(HINSTANCE instance, UINT id, char* buffer, int size)
{
    if (LoadStringA(instance, id, buffer, size) > 0) return;
    buffer[0] = 0;
    for (const Text& t : kFallbacks)
        if (t.id == id) lstrcpynA(buffer, t.text, size);
}

// Appends as much of text as fits, keeping the terminator.
void Append(char* buffer, size_t size, const char* text)
{
    const size_t used = strlen(buffer);
    if (used + 1 < size) lstrcpynA(buffer + used, text, int(size - used));
}

} // namespace

CProfileTransfer::CProfileTransfer(HINSTANCE instance, CProfileRegistry* registry,
                                   const char* profilePath)
    : m_instance(instance), m_registry(registry), m_work(), m_lock(), m_file()
{
    lstrcpynA(m_filter, kFilter, sizeof m_filter);
    m_caption[0] = 0;
    m_message[0] = 0;
    m_tail[0] = 0;
    lstrcpynA(m_profilePath, profilePath ? profilePath : "", sizeof m_profilePath);
    if (!m_registry || !m_registry->ReadInstallFolder(m_initialFolder)) m_initialFolder[0] = 0;
}

void CProfileTransfer::Compose(UINT tailId)
{
    LoadText(m_instance, IDS_CAPTION, m_caption, sizeof m_caption);
    LoadText(m_instance, tailId, m_tail, sizeof m_tail);
    // Every tail closes the quote around the path: it is opened here.
    lstrcpynA(m_message, "\"", sizeof m_message);
    Append(m_message, sizeof m_message, m_chosen.m_path);
    Append(m_message, sizeof m_message, m_tail);
}

void CProfileTransfer::ShowError(HWND owner, UINT tailId)
{
    Compose(tailId);
    VoMsgBox box;
    box.Error(owner, m_message, 0);
}

int CProfileTransfer::IsLoadableProfile(const char* path, uint32_t sum)
{
    // Exactly what every load of the profile expects (the settings load's header and sizes),
    // checked by the store's own load, so that nothing the engine would take for a damaged
    // file, and rebuild over the user's settings, becomes the profile.
    VFileHeader header;
    int32_t sizes[16];
    CSetLoader::ProfileShape(&header, sizes);
    VoVFile store(int32_t(SETTINGS_VERSION), 0);
    int ok = store.Load(path, &header, sizes, sum) == 1;
    // A container without records loads too, into nothing: the information record and the
    // default entries, which no save of the store leaves out, must be there.
    ok = ok && store.SyncCounters(1) && store.FindEntry(LIST_APP, 0) &&
         store.FindEntry(LIST_CLASS, 0) && store.FindEntry(LIST_SETLIST, 0);
    // Record 0 of a category is where every unresolved look-up ends, and the pages edit it as
    // the default: a category the file holds without it would show and write another
    // record's data. A category the file leaves out is given its default by the load.
    for (int32_t c = 0; ok && c < CATEGORY_COUNT; ++c)
        ok = !store.HasAppSetRecord(RECORD_KEY_APPSET, c) || store.FindAppSet(0, c);
    // The check must not write the file back.
    store.Discard();
    return ok;
}

int CProfileTransfer::Stage(char* staged, uint32_t* sum, int* copied)
{
    *copied = 0;
    staged[0] = 0;
    if (m_work.Set(nullptr, m_profilePath) != 0 || !m_work.m_fname[0]) return 0;
    char folder[MAX_PATH];
    lstrcpynA(folder, m_work.m_drive, sizeof folder);
    Append(folder, sizeof folder, m_work.m_dir);
    if (!folder[0]) return 0;
    VoPathname::CreateDirs(m_profilePath);
    // Beside the profile, so that it replaces the profile by a rename on one volume.
    if (!GetTempFileNameA(folder, "vop", 0, staged)) {
        staged[0] = 0;
        return 0;
    }
    if (m_work.FileCopy(m_chosen.m_path, staged, FALSE) != 0) {
        DeleteFileA(staged);
        return 0;
    }
    *copied = 1;

    int ok = 0;
    m_lock.Lock();
    DWORD size = 0;
    if (m_file.GetDataSize(staged, &size) && size <= kMaxProfileBytes) {
        void* buffer = malloc(size ? size : 1);
        if (buffer) {
            ok = VoFile::ReadSummed(staged, buffer, size, sum);
            free(buffer);
        }
    }
    m_lock.Unlock();
    ok = ok && IsLoadableProfile(staged, *sum);
    if (!ok) DeleteFileA(staged);
    return ok;
}

int CProfileTransfer::ImportProfile(HWND owner)
{
    if (!ChooseOpenFile(owner, m_filter, sizeof m_filter, "pro", m_initialFolder)) return 0;
    Compose(IDS_IMPORT_CONFIRM);
    VoMsgBox box;
    if (box.Info(owner, m_message, m_caption, 1) != IDOK) return 0;

    char staged[MAX_PATH];
    uint32_t sum = 0;
    int copied = 0;
    if (!Stage(staged, &sum, &copied)) {
        ShowError(owner, copied ? IDS_IMPORT_INVALID : IDS_IMPORT_NOT_COPIED);
        return 0;
    }
    if (!MoveFileExA(staged, m_profilePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(staged);
        ShowError(owner, IDS_IMPORT_NOT_COPIED);
        return 0;
    }
    // The next load compares this sum: without it the imported file would be taken for a
    // damaged one and rebuilt.
    if (m_registry) m_registry->SetExpectedSum(sum);
    return 1;
}

int CProfileTransfer::ExportProfile(HWND owner)
{
    if (!ChooseSaveFile(owner, m_filter, sizeof m_filter, "pro", m_initialFolder)) return 0;
    Compose(IDS_EXPORT_CONFIRM);
    VoMsgBox box;
    if (box.Info(owner, m_message, m_caption, 1) != IDOK) return 1;
    if (!m_profilePath[0] || m_work.FileCopy(m_profilePath, m_chosen.m_path, FALSE) != 0)
        ShowError(owner, IDS_EXPORT_NOT_COPIED);
    return 1;
}
