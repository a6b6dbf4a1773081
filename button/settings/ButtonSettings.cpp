/*
 * Works out the two paths where the button plug-in's settings live, both named after the plug-in
 * file's title, and loads the settings through CCmdParser. LoadSettings reads the settings file
 * first. Only when that read fails and copying is allowed does it place the default copy from
 * BuildDefaultPath there and read again. After a successful read it may select one program's
 * groups in the lists.
 */
#include "button/settings/ButtonSettings.h"

#include "library/files/VoPathname.h"
#include "library/files/VoShellFolder.h"
#include "library/plugin/VoRmfunc.h"

#include <shlobj.h>

#include <cstring>

namespace {

// Every caller passes a buffer of MAX_PATH bytes. Text of MAX_PATH characters or more leaves out
// empty and gives 0, as null or empty text does.
int CopyOut(const char* text, char* out)
{
    if (!text || !*text || strlen(text) >= MAX_PATH) {
        out[0] = '\0';
        return 0;
    }
    strcpy(out, text);
    return 1;
}

} // namespace

int BuildSettingsPath(const char* pluginPath, char* out)
{
    if (!out) return 0;
    out[0] = '\0';
    VoPathname plugin;
    if (!pluginPath || plugin.Set(nullptr, pluginPath) != 0 || !plugin.m_fname[0]) return 0;
    VoShellFolder folder;
    // Without the application-data folder the result would be relative to
    // whatever the current folder happens to be.
    if (!folder.GetFolderPath(CSIDL_APPDATA)) return 0;
    return CopyOut(folder.MakePath(CSIDL_APPDATA, "Vorlanthe\\Tapwarden\\", plugin.m_fname, ".txt"),
                   out);
}

int BuildDefaultPath(const char* pluginPath, char* out)
{
    if (!out) return 0;
    out[0] = '\0';
    VoPathname plugin;
    if (!pluginPath || plugin.Set(nullptr, pluginPath) != 0 || !plugin.m_fname[0]) return 0;
    VoPathname target;
    strcpy(target.m_drive, plugin.m_drive);
    size_t dirLength = strlen(plugin.m_dir);
    // The folder grows by at most a separator, "PRT" and the terminator, which is five bytes. A
    // folder of "\Tools\" becomes "\Tools\PRT".
    if (dirLength + 5 >= sizeof(target.m_dir)) return 0;
    strcpy(target.m_dir, plugin.m_dir);
    if (dirLength && !VoPathname::EndsInSeparator(target.m_dir)) strcat(target.m_dir, "\\");
    strcat(target.m_dir, "PRT");
    strcpy(target.m_fname, plugin.m_fname);
    strcpy(target.m_ext, ".txt");
    if (target.Make() != 0) return 0;
    return CopyOut(target.m_path, out);
}

int LoadSettings(const CmdListSet& lists, const char* settingsPath, const char* pluginPath,
                 int32_t* hotkey, int mayCopyDefault, const char* foregroundName)
{
    int32_t value = 0;
    int loaded = 0;
    {
        CCmdParser parser(lists);
        loaded = parser.Parse(settingsPath, &value);
        if (!loaded && mayCopyDefault && settingsPath && *settingsPath) {
            VoPathname::CreateDirs(settingsPath); // folders along the path; existing ones stay
            char source[MAX_PATH];
            // The copy refuses an existing target: a settings file that is
            // merely locked is never replaced by the default.
            if (BuildDefaultPath(pluginPath, source) &&
                VoPathname::FileCopy(source, settingsPath, TRUE) == 0)
                loaded = parser.Parse(settingsPath, &value);
        }
    }
    if (!loaded) return 0;

    if (foregroundName && *foregroundName && lists.registry) {
        const int32_t* found = lists.registry->FindNamedRecord(foregroundName, 1);
        if (found) {
            int32_t ids[16];
            // Sixteen ids are copied, the most that CCmdParser::AppStep lets an APP line name.
            memcpy(ids, found, sizeof(ids));
            VoCmdList* order[] = {lists.action, lists.keyEvent, lists.launch, lists.wheelKey};
            for (VoCmdList* list : order)
                if (list) list->SelectGroups(ids);
        }
    }
    // The hotkey is written only on success, so a failed read leaves the caller's value as it was.
    if (hotkey) *hotkey = value;
    return 1;
}
