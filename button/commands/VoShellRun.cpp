/*
 * Starts LAUNCH targets through the shell. Each public method picks a verb and a show mode and
 * goes through Launch, which runs the foreground step and then the shell call; SetCalls can
 * replace either call.
 */
#include "button/commands/VoShellRun.h"

#include "library/finders/ForceForeground.h"

#include <shellapi.h>

VoShellRun::VoShellRun(HWND window)
    : m_window(window), m_shellExecute(ShellExecuteA), m_foreground(ForceForeground)
{
}

void VoShellRun::SetCalls(ShellExecuteFn shellExecute, ForegroundFn foreground)
{
    // A null call restores the default, so neither member is ever left null.
    m_shellExecute = shellExecute ? shellExecute : ShellExecuteA;
    m_foreground = foreground ? foreground : ForceForeground;
}

int VoShellRun::Launch(const char* verb, const char* file, const char* parameters, int show)
{
    // An empty file would open the current folder: never what an entry meant.
    if (!file || !*file) return 0;
    m_foreground(m_window);
    if (parameters && !*parameters) parameters = nullptr;
    HINSTANCE result = m_shellExecute(nullptr, verb, file, parameters, nullptr, show);
    // The shell call reports success with a value above 32; anything else becomes 0.
    return reinterpret_cast<INT_PTR>(result) > 32 ? 1 : 0;
}

int VoShellRun::Run(const char* file, const char* parameters)
{
    return Launch("Open", file, parameters, SW_SHOW);
}

int VoShellRun::OpenFolder(const char* folder)
{
    return Launch("open", folder, nullptr, SW_SHOWNORMAL);
}

int VoShellRun::OpenLink(const char* file, const char* parameters)
{
    return Launch("Open", file, parameters, SW_SHOWNORMAL);
}

int VoShellRun::OpenUrl(const char* url)
{
    // A null verb leaves the choice of verb to the shell.
    return Launch(nullptr, url, nullptr, SW_SHOWNORMAL);
}

BOOL IsForegroundVisible()
{
    return IsWindowVisible(GetForegroundWindow());
}
