#pragma once
// One export or import of the scroll plug-in's profile file, on the host's thread: the file
// dialog, the user's confirmation and the copy. An import is checked by the settings store's
// own load before it replaces the profile, and it replaces it by a rename, so the profile is
// never half written nor anything but a file the store can load.
#include "library/containers/VoLock.h"
#include "library/files/VoFileselect.h"
#include "library/files/VoRegFile.h"
#include "scroll/engine/CProfileRegistry.h"

#include <windows.h>
#include <stdint.h>

class CProfileTransfer : public VoFileselect
{
public:
    // instance: the module whose string table holds the texts. registry: the plug-in's own
    // object, whose expected word sum the next load of the profile compares. profilePath: the
    // profile file the engine loads and saves. Nothing given is owned.
    CProfileTransfer(HINSTANCE instance, CProfileRegistry* registry, const char* profilePath);
    CProfileTransfer(const CProfileTransfer&) = delete;
    CProfileTransfer& operator=(const CProfileTransfer&) = delete;

    // 1 when a chosen file now is the profile; 0 when the dialog was cancelled, the user
    // declined, or the file was refused or could not be copied (an error box has said so).
    int ImportProfile(HWND owner);
    // 0 when the dialog was cancelled, else 1 (also when the user declined).
    int ExportProfile(HWND owner);

    // The largest file an import reads: a profile of many thousand entries stays far below.
    static const DWORD kMaxProfileBytes = 32u << 20;

private:
    // Caption and tail from the string table, then the message: the chosen path in quotes,
    // which the tail closes, and the rest of the tail.
    void Compose(UINT tailId);
    void ShowError(HWND owner, UINT tailId);
    // Copies the chosen file beside the profile and checks it there; the staged file's name
    // and word sum come back. 0 when it could not be copied (*copied 0) or is no profile.
    int Stage(char* staged, uint32_t* sum, int* copied);
    int IsLoadableProfile(const char* path, uint32_t sum);

    HINSTANCE m_instance;
    CProfileRegistry* m_registry;
    VoPathname m_work;
    VoLock m_lock;
    VoRegFile m_file;
    char m_filter[260];
    char m_caption[32];
    char m_message[520];
    char m_tail[260];
    char m_profilePath[MAX_PATH];
    char m_initialFolder[MAX_PATH];
};
