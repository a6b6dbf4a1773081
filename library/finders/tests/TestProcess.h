#pragma once

// Helpers for tests that start the build's helper programs and wait on what
// they do: paths in the build's bin folder, an owned child process and
// bounded polling.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace votest {

// A file in the build's bin folder as a Windows path (the Unix path on Wine's Z: drive).
inline std::string BinPath(const char* file)
{
    const char* bin = std::getenv("VO_BIN_DIR");
    std::string path = std::string("Z:") + (bin ? bin : ".") + "/" + file;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Polls the condition every 20 ms until it holds or the time is up.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 20000)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start > timeoutMs) return condition();
        Sleep(20);
    }
}

// A child process that is ended when the test leaves, whatever happens.
class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess()
    {
        if (info_.hProcess) {
            if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(info_.hProcess, 1);
            CloseHandle(info_.hProcess);
            CloseHandle(info_.hThread);
        }
    }

    bool Start(const std::string& program, const std::string& arguments)
    {
        std::string line = "\"" + program + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        return CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &info_) != FALSE;
    }
    bool WaitExit(DWORD timeoutMs = 20000)
    {
        return info_.hProcess && WaitForSingleObject(info_.hProcess, timeoutMs) == WAIT_OBJECT_0;
    }
    DWORD id() const { return info_.dwProcessId; }

private:
    PROCESS_INFORMATION info_ = {};
};

} // namespace votest
