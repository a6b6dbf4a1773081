/*
 * Keeps the plug-in's per-user registry values: the profile file path, the install folder and the
 * word sum the profile is expected to have. The constructor reads the stored sum once into
 * m_expectedSum. Each other method opens the key, does its one read or write and closes it again.
 * Only SetupFirstStart opens with create set; every other call works only on a key that already
 * exists, so an erased key stays a first start. m_work is shared scratch, and DefaultProfilePath
 * returns a pointer into it, so callers copy that path before m_work is set again.
 */
#include "scroll/engine/CProfileRegistry.h"

#include "library/files/VoShellFolder.h"

#include <shlobj.h>
#include <string.h>

CProfileRegistry::CProfileRegistry(const char* application) : m_expectedSum(0)
{
    // A null application falls back to kApplication; the copy is cut to fit the 256-character
    // buffer with its terminator.
    lstrcpynA(m_application, application ? application : kApplication, sizeof m_application);
    if (HKEY key = OpenKey(0)) {
        DWORD sum = 0;
        // The sum is kept only when the query returns the full DWORD size; otherwise the expected
        // sum stays 0.
        if (m_registry.QueryValue(key, kDataSumValue, REG_DWORD, &sum, sizeof sum) == sizeof sum)
            m_expectedSum = sum;
        m_registry.CloseKey(key);
    }
}

HKEY CProfileRegistry::OpenKey(int create)
{
    int flag = create;
    return m_registry.OpenUserAppKey(m_application, nullptr, &flag);
}

int CProfileRegistry::ReadString(const char* name, char* buffer)
{
    if (!buffer) return 0;
    // Emptied first, so every failing path leaves an empty string, as the header promises.
    buffer[0] = 0;
    HKEY key = OpenKey(0);
    if (!key) return 0;
    int length = m_registry.GetString(key, name, buffer);
    m_registry.CloseKey(key);
    // An empty stored value still counts as read (length 0), so ReadProfilePath also checks
    // buffer[0].
    return length >= 0 ? 1 : 0;
}

int CProfileRegistry::WriteString(HKEY key, const char* name, const char* text)
{
    // A value counts as stored only when SetString reports every character of text written.
    return m_registry.SetString(key, name, text) == int(strlen(text)) ? 1 : 0;
}

int CProfileRegistry::ReadDataFile(char* buffer)
{
    return ReadString(kDataFileValue, buffer);
}

int CProfileRegistry::ReadInstallFolder(char* buffer)
{
    return ReadString(kInstallValue, buffer);
}

const char* CProfileRegistry::DefaultProfilePath(const char* title)
{
    VoShellFolder folder;
    // Without the folder the path would be relative to whatever the host's current folder is.
    if (!folder.GetFolderPath(CSIDL_APPDATA)) return nullptr;
    const char* path = folder.MakePath(CSIDL_APPDATA, kProfileFolder, title, ".pro");
    if (!path) return nullptr;
    // The result lives in m_work.m_path and stays valid only until m_work is next set.
    lstrcpynA(m_work.m_path, path, MAX_PATH);
    return m_work.m_path;
}

const char* CProfileRegistry::DefaultPathFor(const char* pluginPath)
{
    // Fails when there is no plug-in path, the path cannot be split, or it has no file name part
    // to use as the title.
    if (!pluginPath || m_work.Set(nullptr, pluginPath) != 0 || !m_work.m_fname[0]) return nullptr;
    char title[256];
    lstrcpynA(title, m_work.m_fname, sizeof title);
    return DefaultProfilePath(title);
}

int CProfileRegistry::IsFirstStart()
{
    HKEY key = OpenKey(0);
    if (!key) return 1;
    m_registry.CloseKey(key);
    return 0;
}

int CProfileRegistry::SetupFirstStart(const char* pluginPath)
{
    const char* profile = DefaultPathFor(pluginPath);
    if (!profile) return 0;
    char path[MAX_PATH];
    lstrcpynA(path, profile, sizeof path);
    // The only call that creates the key; from then on IsFirstStart returns 0.
    HKEY key = OpenKey(1);
    if (!key) return 0;
    int ok = WriteString(key, kDataFileValue, path);
    if (ok) {
        // The first load must find no profile, so that it writes the defaults and presets.
        DeleteFileA(path);
        // The old sum goes with the old file, and 0 matches what the constructor holds when no sum
        // is stored, so the first load compares against nothing stale.
        RegDeleteValueA(key, kDataSumValue);
        m_expectedSum = 0;
        // The plug-in path is split again because DefaultPathFor's result replaced m_work's
        // contents.
        m_work.Set(nullptr, pluginPath);
        char folder[MAX_PATH];
        lstrcpynA(folder, m_work.m_drive, sizeof folder);
        // Joins drive and directory only when they fit with the terminator; a longer path gives 0,
        // with DataFile already written but no Install value.
        if (strlen(folder) + strlen(m_work.m_dir) < sizeof folder) {
            strcat(folder, m_work.m_dir);
            // Install always ends in a separator when there is room for one.
            if (!VoPathname::EndsInSeparator(folder) && strlen(folder) + 1 < sizeof folder)
                strcat(folder, "\\");
            ok = WriteString(key, kInstallValue, folder);
        } else {
            ok = 0;
        }
    }
    m_registry.CloseKey(key);
    return ok;
}

int CProfileRegistry::ReadProfilePath(const char* pluginPath, char* buffer)
{
    if (!buffer) return 0;
    if (ReadDataFile(buffer) && buffer[0]) return 1;
    // A damaged or removed value must not leave the plug-in without a profile: the default
    // path is where the set-up put it, so the user's file is found there again.
    const char* profile = DefaultPathFor(pluginPath);
    if (!profile) return 0;
    lstrcpynA(buffer, profile, MAX_PATH);
    // Only into a key that exists: an erased key stays a first start.
    if (HKEY key = OpenKey(0)) {
        // The write's result is ignored: buffer holds a usable path whether or not it was stored.
        WriteString(key, kDataFileValue, buffer);
        m_registry.CloseKey(key);
    }
    return 1;
}

int CProfileRegistry::SetExpectedSum(uint32_t sum)
{
    // Kept in memory even when the key is missing; only the return value shows the value was not
    // stored.
    m_expectedSum = sum;
    HKEY key = OpenKey(0);
    if (!key) return 0;
    DWORD value = sum;
    int ok = m_registry.SetValue(key, kDataSumValue, REG_DWORD, sizeof value, &value) ? 1 : 0;
    m_registry.CloseKey(key);
    return ok;
}

int CProfileRegistry::KeepSaveSum(VoVFile* store)
{
    uint32_t sum = 0;
    if (!store || !store->GetLastSaveSum(&sum)) return 0;
    return SetExpectedSum(sum);
}
