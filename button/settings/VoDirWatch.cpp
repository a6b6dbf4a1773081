#include "button/settings/VoDirWatch.h"

#include <cstring>

namespace {
const DirWatchPort kRealPort = {FindFirstChangeNotificationA, GetFileAttributesExA};
} // namespace

VoDirWatch::VoDirWatch(const DirWatchPort* port)
    : m_port(port ? *port : kRealPort), m_handle(INVALID_HANDLE_VALUE), m_lastTime(0),
      m_watching(0), m_lastSize(0), m_seenTime(0), m_seenSize(0), m_pending(0), m_missing(0),
      m_lost(0), m_folderId(), m_folderIdValid(0), m_retryDelayMs(kRetryFirstMs), m_retrySpentMs(0)
{
}

VoDirWatch::~VoDirWatch()
{
    Stop();
}

int VoDirWatch::Start(const char* filePath)
{
    Stop();
    m_file.Set(nullptr, filePath);
    m_folder.Set(nullptr, filePath);
    m_folder.m_fname[0] = '\0';
    m_folder.m_ext[0] = '\0';
    m_folder.Make();
    m_watching = m_file.m_fname[0] ? 1 : 0;
    m_pending = m_missing = m_lost = 0;
    ResetRetries();
    if (m_watching) ReadFileState(&m_lastTime, &m_lastSize);
    if (!m_watching || !m_folder.m_path[0]) return 0;
    return Arm();
}

int VoDirWatch::Arm()
{
    // Read before the handle is made: a folder put in place between the two
    // then differs from the one recorded, and the next Check finds the watch
    // lost. Read after, it would be taken for the folder the handle watches,
    // which is no longer at the path, and no save would be heard again.
    m_folderIdValid = ReadFolderId(&m_folderId);
    m_handle = m_port.findFirstChange(m_folder.m_path, FALSE,
                                      FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME |
                                          FILE_NOTIFY_CHANGE_SIZE);
    if (m_handle == INVALID_HANDLE_VALUE) return 0;
    // A folder that came only while the handle was made.
    if (!m_folderIdValid) m_folderIdValid = ReadFolderId(&m_folderId);
    return 1;
}

int VoDirWatch::Restart()
{
    if (!m_watching || !m_folder.m_path[0]) return 0;
    Stop();
    if (!Arm()) return 0;
    m_lost = 0;
    return 1;
}

int VoDirWatch::ReadFolderId(FolderId* id) const
{
    // Nothing but attributes, shared every way: the folder stays free to be
    // renamed or deleted by anyone.
    HANDLE folder = CreateFileA(m_folder.m_path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL read = GetFileInformationByHandle(folder, &info);
    CloseHandle(folder);
    if (!read || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    id->volume = info.dwVolumeSerialNumber;
    id->high = info.nFileIndexHigh;
    id->low = info.nFileIndexLow;
    return 1;
}

int VoDirWatch::ReadFileState(uint64_t* time, uint64_t* size)
{
    if (!m_watching) return 0;
    // Asked of the file itself, so the name matches whatever its case.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!m_port.fileAttributes(m_file.m_path, GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    *time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
            data.ftLastWriteTime.dwLowDateTime;
    *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return 1;
}

int VoDirWatch::ReadFileTime(uint64_t* time)
{
    uint64_t size = 0;
    uint64_t value = 0;
    if (!ReadFileState(&value, &size)) return 0;
    if (time) *time = value;
    return 1;
}

int VoDirWatch::Check()
{
    // Re-armed before the file is read: a save that lands after the read
    // signals again instead of being lost.
    if (m_handle != INVALID_HANDLE_VALUE) FindNextChangeNotification(m_handle);
    if (!m_watching || m_lost) return 0;
    uint64_t time = 0;
    uint64_t size = 0;
    const int found = ReadFileState(&time, &size);
    // The folder is judged after the file is read: a folder put in place
    // during the read would otherwise have its file taken as a change of the
    // watched one, and the handle would go on watching the folder gone.
    if (m_handle != INVALID_HANDLE_VALUE && FolderReplaced()) {
        ResetRetries();
        m_lost = 1;
        m_pending = 0;
        return 0;
    }
    if (!found) {
        // Between a delete and a rename of a save, or the folder's content
        // going before the folder itself: looked at again.
        if (!m_missing) ResetRetries();
        m_missing = 1;
        m_pending = 0;
        return 0;
    }
    m_missing = 0;
    if (time == m_lastTime && size == m_lastSize) {
        m_pending = 0;
        return 0;
    }
    if (!m_pending || time != m_seenTime || size != m_seenSize) ResetRetries();
    m_seenTime = time;
    m_seenSize = size;
    m_pending = 1;
    return 1;
}

int VoDirWatch::FolderReplaced() const
{
    // A folder deleted or moved away takes the notification with it; one
    // made in its place is another folder, which the handle never sees.
    FolderId now;
    if (!ReadFolderId(&now)) return 1;
    return m_folderIdValid && (now.volume != m_folderId.volume || now.high != m_folderId.high ||
                               now.low != m_folderId.low);
}

void VoDirWatch::Accept()
{
    if (!m_pending) return;
    m_lastTime = m_seenTime;
    m_lastSize = m_seenSize;
    m_pending = 0;
}

void VoDirWatch::ResetRetries()
{
    m_retryDelayMs = kRetryFirstMs;
    m_retrySpentMs = 0;
}

DWORD VoDirWatch::NextRetryMs()
{
    if (!m_watching || !(m_lost || m_pending || m_missing)) {
        ResetRetries();
        return 0;
    }
    // A save that stays unreadable is left for the next signal, but a lost
    // watch has no handle to signal: it keeps looking, slowly, until the
    // folder is back, however long a sync tool takes to make it again.
    if (m_retrySpentMs >= kRetryBudgetMs) return m_lost ? kLostRetryMs : 0;
    const DWORD delay = m_retryDelayMs;
    m_retrySpentMs += delay;
    m_retryDelayMs = delay * 2 < kRetryMaxMs ? delay * 2 : kRetryMaxMs;
    return delay;
}

int VoDirWatch::Stop()
{
    if (m_handle != INVALID_HANDLE_VALUE) {
        FindCloseChangeNotification(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
    return 1;
}

int VoDirWatch::SamePath(const char* a, const char* b)
{
    if (!a || !b) return 0;
    char left[MAX_PATH * 2];
    char right[MAX_PATH * 2];
    if (strlen(a) >= sizeof(left) || strlen(b) >= sizeof(right)) return 0;
    strcpy(left, a);
    strcpy(right, b);
    CharUpperBuffA(left, static_cast<DWORD>(strlen(left)));
    CharUpperBuffA(right, static_cast<DWORD>(strlen(right)));
    return lstrcmpA(left, right) == 0 ? 1 : 0;
}
