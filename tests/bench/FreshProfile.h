// The scroll plug-in's profile as its first start makes it, for the
// benchmarks that start the real host: the plug-in's registry values written
// and the profile loaded the way the plug-in loads it (a fresh prefix gets
// the defaults), ready to be changed and then saved with its kept sum, so
// that no first-start notice box blocks the host.
#pragma once

#include "scroll/engine/CProfileRegistry.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"
#include "scroll/engine/SettingRecords.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace benchkit {

class FreshProfile
{
public:
    FreshProfile() : m_store(static_cast<int32_t>(SETTINGS_VERSION), 0), m_access(&m_store) {}
    FreshProfile(const FreshProfile&) = delete;
    FreshProfile& operator=(const FreshProfile&) = delete;

    // Empty when the profile is loaded, else what failed.
    std::string Load(const std::string& pluginPath)
    {
        m_keyExisted = !m_registry.IsFirstStart();
        if (!m_registry.SetupFirstStart(pluginPath.c_str()))
            return "registry values could not be written";
        char path[MAX_PATH] = "";
        if (!m_registry.ReadProfilePath(pluginPath.c_str(), path)) return "no profile path";
        m_path = path;
        EntrySettings working;
        std::memset(&working, 0, sizeof working);
        CSetLoader loader(GetModuleHandleA(nullptr), &m_store, &m_access, &working, &m_registry);
        loader.SetNoticeProc(&Silent);
        loader.LoadSetFile(path, m_registry.GetExpectedSum());
        return std::string();
    }
    bool Save() { return m_store.Save(0, 0, nullptr) && m_registry.KeepSaveSum(&m_store); }

    VoVFile& Store() { return m_store; }
    CSetAccess& Access() { return m_access; }
    const std::string& Path() const { return m_path; }
    // The plug-in's registry key was there before Load.
    bool KeyExisted() const { return m_keyExisted; }

private:
    static void Silent(UINT, const char*) {}

    CProfileRegistry m_registry;
    VoVFile m_store;
    CSetAccess m_access;
    std::string m_path;
    bool m_keyExisted = false;
};

} // namespace benchkit
