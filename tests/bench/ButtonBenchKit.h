// What the button plug-in's benchmark and its screenshot driver share: the
// scroll plug-in's profile seeded so that no first-start notice blocks the
// host, and the button settings file swapped in for the run.
#pragma once

#include "tests/bench/BenchKit.h"
#include "tests/bench/FreshProfile.h"
#include "tests/harness/ProbeHarness.h"

#include <windows.h>

#include <string>

namespace benchkit {

#ifdef _WIN64
const char kScrollPlugin[] = "glidex64.dll";
const char kSettingsFile[] = "knobix64.txt";
#else
const char kScrollPlugin[] = "glidex.dll";
const char kSettingsFile[] = "knobix.txt";
#endif

// The scroll plug-in's profile as its first start makes it, saved.
inline bool SeedScrollProfile(const std::string& pluginPath)
{
    FreshProfile profile;
    return profile.Load(pluginPath).empty() && profile.Save();
}

inline std::string SettingsPath()
{
    return harness::ButtonSettingsPath(kSettingsFile);
}

inline bool WriteFileText(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok;
}

// The settings file as the run found it, put back at the end.
class SettingsSwap
{
public:
    bool Install(const std::string& text)
    {
        m_path = SettingsPath();
        m_existed = ReadWholeFile(m_path, &m_old);
        return WriteFileText(m_path, text);
    }
    ~SettingsSwap()
    {
        if (m_path.empty()) return;
        if (m_existed)
            WriteFileText(m_path, m_old);
        else
            DeleteFileA(m_path.c_str());
    }

private:
    std::string m_path;
    std::string m_old;
    bool m_existed = false;
};

} // namespace benchkit
