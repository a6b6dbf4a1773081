/*
 * Keeps a path both whole and split into drive, directory, name and extension, converting in
 * either direction, and adds thin helpers over the Win32 file calls. Split and Make act on the
 * object passed in, or on this one when given null. Set stores the text and then calls Split, so
 * the parts follow the last Set. Every scan over path text steps over two-byte characters with
 * IsLeadAt, so a trail byte equal to a backslash, slash or dot is never treated as one.
 */
#include "library/files/VoPathname.h"

#include <cerrno>
#include <cstring>

VoPathname::VoPathname()
{
    Clear();
}

void VoPathname::Clear()
{
    m_path[0] = 0;
    m_drive[0] = 0;
    m_dir[0] = 0;
    m_fname[0] = 0;
    m_ext[0] = 0;
}

bool VoPathname::EndsInSeparator(const char* s)
{
    // The flag is reset on every two-byte character, so "dir\表" gives false even though its last
    // byte is 0x5C.
    bool last = false;
    for (const char* c = s; *c;) {
        if (IsLeadAt(c)) {
            last = false;
            c += 2;
        } else {
            last = (*c == '\\' || *c == '/');
            ++c;
        }
    }
    return last;
}

namespace {

// Copies and terminates only when length plus the terminator fits. In the 3-byte drive field "C:"
// fits, but a 3-byte part would not.
bool CopyPart(char* field, size_t room, const char* from, size_t length)
{
    if (length >= room) return false;
    memcpy(field, from, length);
    field[length] = 0;
    return true;
}

} // namespace

int VoPathname::Split(VoPathname* p)
{
    VoPathname* t = p ? p : this;
    const char* s = t->m_path;
    const char* rest = s;
    size_t driveLength = 0;
    // A drive is taken only when the second byte is a colon and the first is not a lead byte;
    // "C:\a\b.txt" gives drive "C:" and leaves "\a\b.txt" to scan.
    if (s[0] != 0 && !IsDBCSLeadByte(static_cast<BYTE>(s[0])) && s[1] == ':') {
        driveLength = 2;
        rest = s + 2;
    }
    // The last real separator ends the directory; the last dot after it
    // starts the extension.
    const char* lastSep = nullptr;
    const char* lastDot = nullptr;
    const char* end = rest;
    for (const char* c = rest; *c;) {
        if (IsLeadAt(c)) {
            c += 2;
        } else {
            if (*c == '\\' || *c == '/') {
                lastSep = c;
                // A dot seen before a separator is forgotten, so "a.b\c" has no extension.
                lastDot = nullptr;
            } else if (*c == '.') {
                lastDot = c;
            }
            ++c;
        }
        end = c;
    }
    const char* nameStart = lastSep ? lastSep + 1 : rest;
    // For "\a\b.txt" the name starts after the second backslash and the extension at the dot,
    // giving dir "\a\", name "b" and ext ".txt". With no dot, the name runs to the end.
    const char* nameEnd = lastDot ? lastDot : end;
    // The parts are built in a temporary object first, so a part that does not fit cannot leave
    // the real fields half updated.
    VoPathname parts;
    bool ok = CopyPart(parts.m_drive, sizeof parts.m_drive, s, driveLength) &&
              CopyPart(parts.m_dir, sizeof parts.m_dir, rest, nameStart - rest) &&
              CopyPart(parts.m_fname, sizeof parts.m_fname, nameStart, nameEnd - nameStart) &&
              CopyPart(parts.m_ext, sizeof parts.m_ext, nameEnd, end - nameEnd);
    if (!ok) {
        t->m_drive[0] = t->m_dir[0] = t->m_fname[0] = t->m_ext[0] = 0;
        return ERANGE;
    }
    strcpy(t->m_drive, parts.m_drive);
    strcpy(t->m_dir, parts.m_dir);
    strcpy(t->m_fname, parts.m_fname);
    strcpy(t->m_ext, parts.m_ext);
    return 0;
}

int VoPathname::Make(VoPathname* p)
{
    VoPathname* t = p ? p : this;
    // Building in a 1024-byte buffer lets oversized parts be detected before m_path is written.
    char out[1024];
    size_t n = 0;
    auto append = [&](const char* s) {
        size_t l = strlen(s);
        if (n + l < sizeof out) {
            memcpy(out + n, s, l);
            n += l;
        } else {
            // Once n equals the buffer size, every later append also fails its test, so the
            // overflow mark sticks.
            n = sizeof out; // marks the result as too long
        }
    };
    if (t->m_drive[0]) {
        // Only the drive letter is used and the colon is always added, so "C" and "C:" both give
        // "C:".
        char drive[3] = {t->m_drive[0], ':', 0};
        append(drive);
    }
    if (t->m_dir[0]) {
        append(t->m_dir);
        // EndsInSeparator keeps a directory that ends in a 0x5C trail byte from counting as
        // already ending in a backslash.
        if (!EndsInSeparator(t->m_dir)) append("\\");
    }
    append(t->m_fname);
    if (t->m_ext[0]) {
        // The extension is accepted with or without its dot: "txt" and ".txt" both give
        // "name.txt".
        if (t->m_ext[0] != '.') append(".");
        append(t->m_ext);
    }
    // This allows at most 259 characters plus the terminator, and it also catches the 1024
    // overflow mark.
    if (n >= sizeof t->m_path) {
        t->m_path[0] = 0;
        return ERANGE;
    }
    memcpy(t->m_path, out, n);
    t->m_path[n] = 0;
    return 0;
}

int VoPathname::Set(VoPathname* p, const char* text)
{
    VoPathname* t = p ? p : this;
    if (!text) {
        t->Clear();
        return 0;
    }
    size_t l = strlen(text);
    if (l >= sizeof t->m_path) {
        t->Clear();
        return ERANGE;
    }
    // The copy includes the terminator.
    memcpy(t->m_path, text, l + 1);
    return t->Split(nullptr);
}

int VoPathname::CreateDir(const char* path)
{
    // Returns 1 only when CreateDirectoryA makes the folder; if the path opens as something
    // existing, 0 is returned without creating anything.
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return 0;
    }
    return CreateDirectoryA(path, nullptr) ? 1 : 0;
}

int VoPathname::CreateDirs(const char* path)
{
    VoPathname local;
    // Set refuses text of 260 characters or more, which makes the result 0.
    if (local.Set(nullptr, path) != 0) return 0;
    char prefix[MAX_PATH];
    size_t n = strlen(local.m_drive);
    memcpy(prefix, local.m_drive, n);
    const char* d = local.m_dir;
    if (*d == 0) return 0;
    // The leading separator of an absolute path names the drive's root.
    prefix[n++] = *d++;
    int created = 0;
    // Each backslash closes a prefix to create in turn: for "C:\a\b\c.txt" the calls get "C:\",
    // "C:\a\" and "C:\a\b\". The n + 2 limit leaves room for a two-byte character and the
    // terminator.
    while (*d && n + 2 < sizeof prefix) {
        if (IsLeadAt(d)) {
            prefix[n++] = *d++;
            prefix[n++] = *d++;
            continue;
        }
        char c = *d++;
        prefix[n++] = c;
        if (c == '\\') {
            prefix[n] = 0;
            if (CreateDir(prefix)) created = 1;
        }
    }
    // Returns 1 if at least one folder was made, and 0 when none were.
    return created;
}

DWORD VoPathname::FileCopy(const char* source, const char* target, BOOL failIfExists)
{
    // Returns 0 on success, else the system error code.
    return CopyFileA(source, target, failIfExists) ? 0 : GetLastError();
}

int VoPathname::ReadWholeFile(const char* path, void* buffer, DWORD count)
{
    HANDLE h =
        CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    DWORD got = 0;
    BOOL ok = ReadFile(h, buffer, count, &got, nullptr);
    CloseHandle(h);
    // A short read counts as failure, so the file must hold at least count bytes. Share mode 0
    // also makes the open fail while another handle holds the file.
    return ok && got == count ? 1 : 0;
}

int VoPathname::WriteWholeFile(const char* path, const void* buffer, DWORD count)
{
    HANDLE h =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    DWORD put = 0;
    BOOL ok = WriteFile(h, buffer, count, &put, nullptr);
    // A failing close also makes the result 0.
    if (!CloseHandle(h)) ok = FALSE;
    return ok && put == count ? 1 : 0;
}

int VoPathname::QueryFileSize(const char* path, DWORD* size)
{
    *size = 0;
    HANDLE h =
        CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER li;
    BOOL ok = GetFileSizeEx(h, &li);
    CloseHandle(h);
    if (!ok) return 0;
    *size = li.LowPart;
    return 1;
}
