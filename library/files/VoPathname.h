#pragma once

#include <windows.h>

// A path kept whole and split into its parts, all in the system code page.
// Splitting and joining walk whole characters, so a Shift-JIS trail byte of
// 0x5C (as in "表" or "ソ") is never taken for a backslash.
class VoPathname
{
public:
    VoPathname();

    // Splits the full path of `p` (or of this object) into its parts. 0 on
    // success; when a part does not fit its field every part is emptied and
    // an error code returned.
    int Split(VoPathname* p = nullptr);
    // Builds the full path from the parts. 0 on success; a result longer
    // than 259 characters is refused and leaves the full path empty.
    int Make(VoPathname* p = nullptr);
    // Takes `text` as the full path and splits it. A text longer than 259
    // characters is refused (all parts emptied, error returned): cutting it
    // could name a different file. A null text empties all parts.
    int Set(VoPathname* p, const char* text);

    static int CreateDir(const char* path);
    static int CreateDirs(const char* path);
    static DWORD FileCopy(const char* source, const char* target, BOOL failIfExists);
    static int ReadWholeFile(const char* path, void* buffer, DWORD count);
    static int WriteWholeFile(const char* path, const void* buffer, DWORD count);
    static int QueryFileSize(const char* path, DWORD* size);

    // True when the byte at `s` starts a two-byte character of the system
    // code page (and its trail byte is present).
    static bool IsLeadAt(const char* s)
    {
        return s[0] != 0 && s[1] != 0 && IsDBCSLeadByte(static_cast<BYTE>(s[0]));
    }
    // True when `s` ends in a real backslash or slash, not in a trail byte.
    static bool EndsInSeparator(const char* s);

    char m_path[MAX_PATH];
    char m_drive[3];
    char m_dir[256];
    char m_fname[256];
    char m_ext[256];

private:
    void Clear();
};
