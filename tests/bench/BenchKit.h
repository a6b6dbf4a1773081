// What the benchmarks share: the clock, /proc readings of Wine's Linux
// processes, statistics, a child process, and the product's host started
// from its product folder and stopped through its exit command.
#pragma once

#include "host/VeltrResource.h"
#include "tests/harness/ProbeHarness.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchkit {

#ifdef _WIN64
const char kHostExe[] = "vo_host64.exe";
const char kNotifyClass[] = "VoHkwnd64_class";
const int kBits = 64;
#else
const char kHostExe[] = "veltr.exe";
const char kNotifyClass[] = "VoHkwnd32_class";
const int kBits = 32;
#endif
// The scroll plug-in's notification window: the host is up once it exists.
const char kNotifyTitle[] = "glidex";
const char kHostClass[] = "VELTR";
const char kHostTitle[] = "Veltranne";
const char kNoticeCaption[] = "Veltrane";
// The host's thread query: its answer shows the start is over and the loop runs.
const WORD kQueryThread = 0x706A;

// 32-bit code is emulated on some test machines: bounds are generous, and
// cost nothing when the condition comes early.
const DWORD kStartMs = 60000;
const DWORD kExitMs = 60000;

// ---------------------------------------------------------------- clock

inline double Frequency()
{
    static double frequency = 0;
    if (frequency == 0) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        frequency = (double)f.QuadPart;
    }
    return frequency;
}

inline int64_t Qpc()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

inline double Ms(int64_t ticks)
{
    return (double)ticks * 1000.0 / Frequency();
}

inline int64_t Ticks(double ms)
{
    return (int64_t)(ms * Frequency() / 1000.0);
}

// ---------------------------------------------------------------- paths

inline std::string EnvOr(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

inline std::string WindowsPath(const std::string& unixPath)
{
    std::string path = unixPath;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// ---------------------------------------------------------------- /proc

// Whole file through Wine's Z: drive; /proc files report no size, so read
// until the end.
inline bool ReadWholeFile(const std::string& path, std::string* out)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    out->clear();
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        out->append(buffer, got);
    CloseHandle(file);
    return true;
}

// USER_HZ from the auxiliary vector (AT_CLKTCK); 0 when it cannot be read.
// Wine's server opens files for its clients, so "self" is the wineserver
// here: USER_HZ is the same for every process.
inline long ClockTicksPerSecond()
{
    std::string auxv;
    if (!ReadWholeFile("Z:\\proc\\self\\auxv", &auxv)) return 0;
    // The server may be a 64-bit process under a 32-bit client: try both
    // entry widths.
    const uint64_t* wide = reinterpret_cast<const uint64_t*>(auxv.data());
    for (size_t i = 0; i + 1 < auxv.size() / 8 && wide[i]; i += 2)
        if (wide[i] == 17 && wide[i + 1] > 0 && wide[i + 1] < 100000) return (long)wide[i + 1];
    const uint32_t* narrow = reinterpret_cast<const uint32_t*>(auxv.data());
    for (size_t i = 0; i + 1 < auxv.size() / 4 && narrow[i]; i += 2)
        if (narrow[i] == 17 && narrow[i + 1] > 0 && narrow[i + 1] < 100000)
            return (long)narrow[i + 1];
    return 0;
}

inline std::string EnvironOf(const std::string& pid, const char* name)
{
    std::string text;
    if (!ReadWholeFile("Z:\\proc\\" + pid + "\\environ", &text)) return std::string();
    const std::string key = std::string(name) + "=";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\0', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, key.size(), key) == 0)
            return text.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return std::string();
}

// Linux processes of this Wine prefix whose command line contains `needle`
// in its first `words` arguments.
inline std::vector<std::string> FindProcesses(const std::vector<std::string>& needles, int words)
{
    std::vector<std::string> found;
    // "self" is the wineserver of this prefix (it opens the file for us).
    const std::string prefix = EnvironOf("self", "WINEPREFIX");
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
        const std::string pid = data.cFileName;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline;
        if (!ReadWholeFile("Z:\\proc\\" + pid + "\\cmdline", &cmdline)) continue;
        std::string head;
        int taken = 0;
        for (size_t at = 0; at < cmdline.size() && taken < words; ++taken) {
            size_t end = cmdline.find('\0', at);
            if (end == std::string::npos) end = cmdline.size();
            head += cmdline.substr(at, end - at) + " ";
            at = end + 1;
        }
        bool match = false;
        for (const std::string& needle : needles)
            match = match || head.find(needle) != std::string::npos;
        if (!match) continue;
        if (!prefix.empty() && EnvironOf(pid, "WINEPREFIX") != prefix) continue;
        found.push_back(pid);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

struct CpuSample
{
    bool ok = false;
    unsigned long long ticks = 0; // utime + stime
    long threads = 0;
};

inline CpuSample SampleCpuAt(const std::string& statPath)
{
    CpuSample s;
    std::string stat;
    if (!ReadWholeFile(statPath, &stat)) return s;
    // The command name may hold spaces and parentheses: fields count from the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return s;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size()) {
        size_t end = stat.find(' ', at);
        if (end == std::string::npos) end = stat.size();
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    // fields[0] is field 3 (state); utime 14, stime 15, num_threads 20.
    if (fields.size() < 18) return s;
    s.ticks = std::strtoull(fields[11].c_str(), nullptr, 10) +
              std::strtoull(fields[12].c_str(), nullptr, 10);
    s.threads = std::strtol(fields[17].c_str(), nullptr, 10);
    s.ok = true;
    return s;
}

inline CpuSample SampleCpu(const std::string& pid)
{
    return SampleCpuAt("Z:\\proc\\" + pid + "\\stat");
}

struct ThreadCpu
{
    std::string tid;
    std::string name;
    unsigned long long ticks;
};

// Every thread of the process with its CPU ticks so far.
inline std::vector<ThreadCpu> SampleThreads(const std::string& pid)
{
    std::vector<ThreadCpu> threads;
    const std::string tasks = "Z:\\proc\\" + pid + "\\task\\";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((tasks + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return threads;
    do {
        const std::string tid = data.cFileName;
        if (tid.empty() || tid.find_first_not_of("0123456789") != std::string::npos) continue;
        const CpuSample c = SampleCpuAt(tasks + tid + "\\stat");
        if (!c.ok) continue;
        std::string name;
        ReadWholeFile(tasks + tid + "\\comm", &name);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\0'))
            name.pop_back();
        threads.push_back({tid, name, c.ticks});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return threads;
}

// ---------------------------------------------------------------- statistics

inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank.
    size_t rank = (size_t)(p / 100.0 * (double)v.size() + 0.999999);
    if (rank < 1) rank = 1;
    if (rank > v.size()) rank = v.size();
    return v[rank - 1];
}

inline double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---------------------------------------------------------------- processes

class Process
{
public:
    Process() = default;
    ~Process() { Kill(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Start(const std::string& exe, const std::string& folder, const char* arguments = nullptr)
    {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::string command = "\"" + exe + "\"";
        if (arguments) command += std::string(" ") + arguments;
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                            folder.empty() ? nullptr : folder.c_str(), &si, &m_info))
            return false;
        return true;
    }
    DWORD Id() const { return m_info.dwProcessId; }
    bool Running() const
    {
        return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
    }
    // Exit code, or -1 when it did not end in time.
    long Wait(DWORD ms)
    {
        if (!m_info.hProcess) return -1;
        if (WaitForSingleObject(m_info.hProcess, ms) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_info.hProcess, &code);
        return (long)code;
    }
    void Kill()
    {
        if (!m_info.hProcess) return;
        if (Running()) {
            TerminateProcess(m_info.hProcess, 1);
            WaitForSingleObject(m_info.hProcess, 5000);
        }
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
        m_info = PROCESS_INFORMATION{};
    }

private:
    PROCESS_INFORMATION m_info = {};
};

// ---------------------------------------------------------------- the host

class Host
{
public:
    ~Host() { Stop(nullptr); }

    // Starts the host from the product folder; 1 started, 0 failed. A notice
    // box that blocks the start is dismissed and reported in `notice`.
    bool Start(const std::string& folder, std::string* notice)
    {
        m_request = RegisterWindowMessageA("VO_HPM_REQ");
        if (!m_process.Start(folder + "\\" + kHostExe, folder)) return false;
        const DWORD pid = m_process.Id();
        bool up = harness::WaitUntil(
            [&] {
                if (HWND box = harness::WindowOfProcess(pid, "#32770", kNoticeCaption)) {
                    char text[256] = "";
                    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                        char cls[32];
                        GetClassNameA(c, cls, sizeof cls);
                        if (!lstrcmpiA(cls, "Static") && GetWindowTextA(c, text, sizeof text) > 0)
                            break;
                    }
                    *notice = *notice + (notice->empty() ? "" : "; ") + "notice box \"" + text +
                              "\" dismissed";
                    PostMessageA(box, WM_COMMAND, IDOK, 0);
                }
                m_main = harness::WindowOfProcess(pid, kHostClass, kHostTitle);
                m_notify = harness::WindowOfProcess(pid, kNotifyClass, kNotifyTitle);
                return (m_main && m_notify) || !m_process.Running();
            },
            kStartMs);
        if (!up || !m_main || !m_notify) return false;
        return Barrier();
    }

    // Posts the thread query and waits for the answer: the host's start is
    // over (hooks enabled) once its loop answers.
    bool Barrier()
    {
        HWND receiver = CreateWindowA("STATIC", "bench receiver", WS_POPUP, 0, 0, 1, 1, nullptr,
                                      nullptr, nullptr, nullptr);
        if (!receiver) return false;
        bool answered = false;
        PostMessageA(m_main, m_request, (WPARAM)kQueryThread << 16, (LPARAM)receiver);
        harness::WaitUntil(
            [&] {
                MSG msg;
                while (PeekMessageA(&msg, receiver, m_request, m_request, PM_REMOVE))
                    if (HIWORD(msg.wParam) == kQueryThread) answered = true;
                return answered || !m_process.Running();
            },
            kStartMs);
        DestroyWindow(receiver);
        return answered;
    }

    DWORD ProcessId() const { return m_process.Id(); }
    bool Running() const { return m_process.Running(); }

    // Exit through the tray's exit command; killed when it does not end.
    // `outcome` tells which.
    void Stop(std::string* outcome)
    {
        if (!m_process.Running()) {
            m_process.Kill();
            return;
        }
        if (m_main) PostMessageA(m_main, WM_COMMAND, IDM_VELTR_EXIT, 0);
        const int64_t t0 = Qpc();
        const long code = m_process.Wait(kExitMs);
        char text[96];
        if (code < 0)
            std::snprintf(text, sizeof text, "did not exit within %lu s: terminated",
                          kExitMs / 1000);
        else
            std::snprintf(text, sizeof text, "exited with code %ld after %.0f ms", code,
                          Ms(Qpc() - t0));
        if (outcome) *outcome = text;
        m_process.Kill();
        m_main = m_notify = nullptr;
    }

private:
    Process m_process;
    UINT m_request = 0;
    HWND m_main = nullptr;
    HWND m_notify = nullptr;
};

// The machine's load averages as /proc shows them; figures depend on them.
inline std::string LoadAverage()
{
    std::string text;
    if (!ReadWholeFile("Z:\\proc\\loadavg", &text)) return "unknown";
    size_t end = 0;
    for (int spaces = 0; end < text.size() && spaces < 3; ++end)
        if (text[end] == ' ') ++spaces;
    return text.substr(0, end ? end - 1 : 0);
}

inline long Processors()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return (long)info.dwNumberOfProcessors;
}

inline std::string WineVersion()
{
    typedef const char*(__cdecl * VersionFn)();
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    VersionFn f = ntdll ? reinterpret_cast<VersionFn>(
                              reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                        : nullptr;
    return f ? std::string("Wine ") + f() : std::string("not Wine");
}

// The verdict word of a goal.
inline const char* Met(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace benchkit
