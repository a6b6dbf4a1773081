#pragma once

#include <windows.h>

// Starts what a LAUNCH entry names through the shell, after bringing the
// host's main window to the foreground (so the started program may take the
// foreground in turn). File and parameters always travel as separate
// arguments: nothing here goes through a command interpreter.
class VoShellRun
{
public:
    using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    using ForegroundFn = void (*)(HWND);

    explicit VoShellRun(HWND window = nullptr);

    int Run(const char* file, const char* parameters);
    int OpenFolder(const char* folder);
    int OpenLink(const char* file, const char* parameters);
    int OpenUrl(const char* url);

    // Seam for tests: the shell call and the foreground step.
    void SetCalls(ShellExecuteFn shellExecute, ForegroundFn foreground);

private:
    int Launch(const char* verb, const char* file, const char* parameters, int show);

    HWND m_window;
    ShellExecuteFn m_shellExecute;
    ForegroundFn m_foreground;
};

// Nonzero when the foreground window is visible.
BOOL IsForegroundVisible();
