#include "button/settings/VoDirWatch.h"

#include <cstring>

VoDirWatch::VoDirWatch()
    : m_handle(INVALID_HANDLE_VALUE), m_lastTime(0), m_watching(0), m_lastSize(0)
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
    if (m_watching) ReadFileState(&m_lastTime, &m_lastSize);
    if (!m_watching || !m_folder.m_path[0]) return 0;
    m_handle = FindFirstChangeNotificationA(m_folder.m_path, FALSE, FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                                        FILE_NOTIFY_CHANGE_FILE_NAME |
                                                                        FILE_NOTIFY_CHANGE_SIZE);
    return m_handle != INVALID_HANDLE_VALUE ? 1 : 0;
}

int VoDirWatch::ReadFileState(uint64_t* time, uint64_t* size)
{
    if (!m_watching) return 0;
    // Asked of the file itself, so the name matches whatever its case.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(m_file.m_path, GetFileExInfoStandard, &data)) return 0;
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
    int result = 0;
    uint64_t time = 0;
    uint64_t size = 0;
    if (ReadFileState(&time, &size) && (time != m_lastTime || size != m_lastSize)) {
        m_lastTime = time;
        m_lastSize = size;
        result = 1;
    }
    return result;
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
