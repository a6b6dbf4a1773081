// A program with one hidden or shown main window of its own class, an
// optional single-instance mutex and the usual message loop.
#pragma once

#include "host/AppResourceIds.h"
#include "host/VoHostMutex.h"
#include "library/containers/VoStrList.h"
#include "library/files/VoPathname.h"

#include <windows.h>

#include <cstddef>

class VoApp
{
public:
    VoApp();
    ~VoApp();
    VoApp(const VoApp&) = delete;
    VoApp& operator=(const VoApp&) = delete;

    // 0 when another instance holds the mutex.
    int Init(HINSTANCE instance, const char* mutexName, const AppResourceIds* ids);
    ATOM RegisterWindowClass(WNDPROC procedure);
    int CreateMainWindow(DWORD style, DWORD exStyle, int show, void* creationData);
    int Create(HINSTANCE instance, const char* mutexName, const AppResourceIds* ids, DWORD style,
               DWORD exStyle, int show, void* creationData);
    // The message loop; the wParam of WM_QUIT.
    int Run();

    // The executable's drive and directory with the trailing backslash, cut to
    // `size` characters at most (empty when it does not fit).
    int GetModuleFolder(char* buffer, size_t size = MAX_PATH);

    HINSTANCE GetInstance() const { return m_instance; }
    HWND GetMainWindow() const { return m_mainWindow; }
    HICON GetSmallIcon() const { return m_smallIcon; }
    const char* GetModulePath() const { return m_modulePath.m_path; }
    DWORD GetMainThreadId() const;
    // Copies the title, cut to the buffer.
    void GetTitle(char* buffer, size_t size) const;
    int GetResourceId(int selector) const;

protected:
    VoPathname m_workPath;
    VoStrList m_strings;
    HINSTANCE m_instance = nullptr;
    HWND m_mainWindow = nullptr;
    const AppResourceIds* m_ids = nullptr;
    char m_title[256] = "";
    char m_className[64] = "";
    HICON m_icon = nullptr;
    HICON m_smallIcon = nullptr;
    HMENU m_menu = nullptr;
    HACCEL m_accelerators = nullptr;
    VoPathname m_modulePath;
    VoHostMutex* m_mutex = nullptr;
};
