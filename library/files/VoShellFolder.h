#pragma once

#include "library/files/VoPathname.h"

// A path inside one of the shell's known folders; COM stays initialised on
// the constructing thread while the object lives.
class VoShellFolder : public VoPathname
{
public:
    VoShellFolder();
    ~VoShellFolder();
    VoShellFolder(const VoShellFolder&) = delete;
    VoShellFolder& operator=(const VoShellFolder&) = delete;

    // This object with the folder's path as full path, or null.
    VoShellFolder* GetFolderPath(int csidl);
    // folder\subPath\name+extension in the full path, returned; without the
    // folder the result is relative. A result that would not fit in 259
    // characters is refused: null, full path empty.
    const char* MakePath(int csidl, const char* subPath, const char* name, const char* extension);

    HWND m_owner;
    HANDLE m_token;
    DWORD m_flags;

private:
    bool m_comInit;
};
