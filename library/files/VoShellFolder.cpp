/*
 * Sets the full path from a shell known folder and joins subfolder, name and extension under it,
 * with COM held for the object's life. m_owner, m_token and m_flags go straight to the folder
 * query.
 */
#include "library/files/VoShellFolder.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <string>

VoShellFolder::VoShellFolder()
    : m_owner(nullptr), m_token(nullptr), m_flags(0), m_comInit(SUCCEEDED(CoInitialize(nullptr)))
{}

VoShellFolder::~VoShellFolder()
{
    if (m_comInit) CoUninitialize();
}

VoShellFolder* VoShellFolder::GetFolderPath(int csidl)
{
    char folder[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(m_owner, csidl, m_token, m_flags, folder))) return nullptr;
    // lstrcpynA copies at most 259 characters plus the terminator.
    lstrcpynA(m_path, folder, MAX_PATH);
    return this;
}

const char* VoShellFolder::MakePath(int csidl, const char* subPath, const char* name,
                                    const char* extension)
{
    std::string out;
    if (GetFolderPath(csidl)) {
        out = m_path;
        // A separator is added only when the folder path does not already end in one.
        if (!out.empty() && !EndsInSeparator(out.c_str())) out += '\\';
    }
    if (subPath) out += subPath;
    // This makes "sub" and "sub\" both end in one backslash; with neither folder nor sub path,
    // nothing is added.
    if (!out.empty() && !EndsInSeparator(out.c_str())) out += '\\';
    if (name) out += name;
    if (extension) out += extension;
    // Building in a std::string lets the length be checked before m_path is touched.
    if (out.size() >= sizeof m_path) {
        m_path[0] = 0;
        return nullptr;
    }
    memcpy(m_path, out.c_str(), out.size() + 1);
    return m_path;
}
