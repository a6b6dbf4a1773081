#pragma once
#include <windows.h>

#include <stdlib.h>
#include <string>

// Runs the test helper glidex_probe from the build's bin folder.
inline HANDLE StartProbe(const std::string& args)
{
    const char* bin = getenv("VO_BIN_DIR");
    std::string path = std::string("Z:") + (bin ? bin : ".") + "/glidex_probe.exe";
    for (char& c : path)
        if (c == '/') c = '\\';
    std::string cmd = "\"" + path + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// The probe's exit code, or 0xFFFFFFFF when it did not start or end in time.
inline DWORD RunProbe(const std::string& args)
{
    HANDLE p = StartProbe(args);
    if (!p) return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(p, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(p, &code);
    CloseHandle(p);
    return code;
}

// Polls cond every 20 ms, pumping this thread's messages, until it holds or
// timeoutMs passed.
template <typename Cond>
bool WaitFor(Cond cond, DWORD timeoutMs = 15000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (cond()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}
