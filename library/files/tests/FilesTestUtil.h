/*
 * Gives each test its own empty folder under the system temporary folder. When the object goes out
 * of scope, the folder and everything in it are deleted.
 */
#pragma once

#include <windows.h>

#include <string>

// A fresh folder under the temporary folder, removed with its files.
class TempFolder
{
public:
    TempFolder()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH];
        // GetTempFileNameA creates a uniquely named empty file; deleting it and making a folder of
        // that name reuses the unique name.
        GetTempFileNameA(base, "vof", 0, name);
        DeleteFileA(name);
        CreateDirectoryA(name, nullptr);
        m_path = name;
    }
    ~TempFolder() { Remove(m_path); }
    std::string File(const std::string& name) const { return m_path + "\\" + name; }
    const std::string& Path() const { return m_path; }

private:
    static void Remove(const std::string& folder)
    {
        WIN32_FIND_DATAA fd;
        // Subfolders are emptied first because RemoveDirectoryA removes only an empty folder. "."
        // and ".." are skipped so the walk never climbs back up.
        HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::string n = fd.cFileName;
                if (n == "." || n == "..") continue;
                std::string full = folder + "\\" + n;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(full);
                else
                    DeleteFileA(full.c_str());
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryA(folder.c_str());
    }
    std::string m_path;
};
