/*
 * Helpers for Windows UI tests: polling waits, locating binaries and per-user settings files,
 * running programs with captured output, and synthesising mouse input. ProbeProcess creates a
 * named shared-memory block, launches vo_probe.exe with that name, and waits for the probe to set
 * the block's ready flag. After that, tests read the probe's event log from the block and send
 * commands to its window. NotifyRecorder runs its own thread with a message-only window and logs
 * every carrier message under a mutex, so tests can take a Mark and later wait for notifications
 * that arrived after it.
 */
#include "tests/harness/ProbeHarness.h"

#include <shlobj.h>

#include <cstdlib>

namespace harness {

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    // Polls every 10 ms. Unsigned subtraction keeps the elapsed time correct across a tick-count
    // wrap. The final call to condition lets a result that arrived during the last sleep still
    // count.
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start > timeoutMs) return condition();
        Sleep(10);
    }
}

std::string WindowsPath(const char* variable)
{
    // An unset variable yields an empty string.
    const char* value = std::getenv(variable);
    std::string path = value ? value : "";
    // Example: "/opt/vo/bin" becomes "Z:\opt\vo\bin".
    if (!path.empty() && path[0] == '/') {
        // A Unix path from the build: reach it through Wine's Z: drive.
        path = "Z:" + path;
        for (char& c : path)
            if (c == '/') c = '\\';
    }
    return path;
}

std::string BinPath(const char* program)
{
    std::string path = WindowsPath("VO_BIN_DIR");
    // Without VO_BIN_DIR, falls back to the running executable's folder, e.g. "C:\t\tests.exe"
    // gives "C:\t".
    if (path.empty()) {
        char own[MAX_PATH];
        GetModuleFileNameA(nullptr, own, MAX_PATH);
        path = own;
        path.erase(path.find_last_of('\\'));
    }
    return path + "\\" + program;
}

HWND WindowOfProcess(DWORD processId, const char* className, const char* title)
{
    // A null parent enumerates top-level windows. Passing w as the child-after argument resumes
    // the search past each window owned by another process.
    for (HWND w = FindWindowExA(nullptr, nullptr, className, title); w;
         w = FindWindowExA(nullptr, w, className, title)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == processId) return w;
    }
    return nullptr;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // FILE_SHARE_WRITE allows reading a file that another process still has open for writing.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(h, nullptr));
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(h);
    // Trims to the bytes actually read, so a failed or short read shrinks the result.
    bytes.resize(got);
    return bytes;
}

std::string ButtonSettingsPath(const char* fileName)
{
    char appData[MAX_PATH] = {};
    // Each CreateDirectoryA simply fails when the folder already exists, so repeated calls are
    // harmless.
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    std::string folder = std::string(appData) + "\\Vorlanthe";
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\Tapwarden";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + fileName;
}

int RunProgram(const std::string& commandLine, std::string* output, DWORD timeoutMs)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readPipe = nullptr, writePipe = nullptr;
    if (!CreatePipe(&readPipe, &writePipe, &sa, 0)) return -1;
    // Only the write end is inherited by the child.
    SetHandleInformation(readPipe, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writePipe;
    si.hStdError = writePipe;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessA may write into its command-line buffer, so it gets a mutable copy.
    std::string line = commandLine;
    BOOL ok =
        CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The parent's copy of the write end must be closed; otherwise ReadFile below would never see
    // end-of-pipe.
    CloseHandle(writePipe);
    if (!ok) {
        CloseHandle(readPipe);
        return -1;
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // The pipe ends when the program (and every inheritor) closes it.
    while (ReadFile(readPipe, buffer, sizeof buffer, &got, nullptr) && got)
        text.append(buffer, got);
    CloseHandle(readPipe);
    // The timeout only starts after output ends. If the process hasn't exited by then, it is
    // killed and -1 is returned.
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (output) *output = text;
    return (int)code;
}

ProbeProcess::~ProbeProcess()
{
    Stop();
}

// Returns a process handle owned by the caller only once *ready becomes nonzero. If the probe
// exits first or the wait times out, the process is killed and nullptr is returned.
HANDLE StartProbeProgram(std::string commandLine, const volatile LONG* ready)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    const bool started =
        WaitUntil(
            [&] { return *ready != 0 || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }) &&
        *ready != 0;
    if (started) return pi.hProcess;
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    return nullptr;
}

bool ProbeProcess::Start(const char* name, const char* switches, const std::string& folder)
{
    char mappingName[128];
    probe::MappingName(mappingName, sizeof mappingName, name);
    // The mapping must exist before the probe starts so it can open the block by name. On a failed
    // return, the handles are left for Stop to release.
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                   sizeof(probe::Shared), mappingName);
    if (!m_mapping) return false;
    m_shared = (probe::Shared*)MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!m_shared) return false;
    const std::string program =
        folder.empty() ? BinPath("vo_probe.exe") : folder + "\\vo_probe.exe";
    std::string line = "\"" + program + "\" " + name;
    if (switches) line += std::string(" ") + switches;
    m_process = StartProbeProgram(line, &m_shared->ready);
    return m_process != nullptr;
}

void ProbeProcess::Stop()
{
    if (m_process) {
        // Top() is asked to close only after the probe reported ready; otherwise the wait below
        // ends in TerminateProcess after 10 s.
        if (m_shared && m_shared->ready) PostMessageA(Top(), WM_CLOSE, 0, 0);
        if (WaitForSingleObject(m_process, 10000) != WAIT_OBJECT_0) TerminateProcess(m_process, 1);
        CloseHandle(m_process);
        m_process = nullptr;
    }
    if (m_shared) UnmapViewOfFile(m_shared);
    m_shared = nullptr;
    if (m_mapping) CloseHandle(m_mapping);
    m_mapping = nullptr;
}

std::vector<probe::Event> ProbeProcess::Events(uint32_t mark, HWND window, UINT message) const
{
    std::vector<probe::Event> found;
    // count is read once. The barrier keeps the entry reads from moving before it, so only entries
    // published up to that count are scanned. mark is an index into the log, capped at kMaxEvents.
    const uint32_t count = (uint32_t)m_shared->count;
    MemoryBarrier();
    for (uint32_t i = mark; i < count && i < probe::kMaxEvents; ++i) {
        const probe::Event& e = m_shared->events[i];
        // A null window matches any window; handles are compared as 32-bit values.
        if (e.message == message && (!window || e.window == (uint32_t)(uintptr_t)window))
            found.push_back(e);
    }
    return found;
}

bool ProbeProcess::WaitForEvent(uint32_t mark, HWND window, UINT message, DWORD timeoutMs) const
{
    return WaitUntil([&] { return !Events(mark, window, message).empty(); }, timeoutMs);
}

LRESULT ProbeProcess::Command(probe::Command command, WPARAM wParam) const
{
    DWORD_PTR result = 0;
    // Returns -1 if the probe window is hung or doesn't answer within 20 s.
    if (!SendMessageTimeoutA(Top(), command, wParam, 0, SMTO_ABORTIFHUNG, 20000, &result))
        return -1;
    return (LRESULT)result;
}

NotifyRecorder::NotifyRecorder(UINT carrier) : m_carrier(carrier)
{
    m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, Run, this, 0, &m_threadId);
    // Blocks until the thread has its window and queue, so early posts to m_threadId aren't lost.
    WaitForSingleObject(m_ready, 10000);
}

NotifyRecorder::~NotifyRecorder()
{
    PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(m_thread, 10000);
    CloseHandle(m_thread);
    CloseHandle(m_ready);
}

DWORD WINAPI NotifyRecorder::Run(void* p)
{
    NotifyRecorder* self = static_cast<NotifyRecorder*>(p);
    self->m_window = CreateWindowExA(0, "STATIC", "recorder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     nullptr, nullptr);
    MSG msg;
    // Forces the thread's message queue to exist before ready is signalled; PostThreadMessageA
    // fails on a thread without one.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(self->m_ready);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == self->m_carrier) {
            std::lock_guard<std::mutex> hold(self->m_lock);
            // The high and low 16 bits of wParam fill the first two fields. The last field records
            // whether the message was posted to the thread rather than a window.
            self->m_log.push_back({(unsigned)((msg.wParam >> 16) & 0xFFFF),
                                   (unsigned)(msg.wParam & 0xFFFF), msg.lParam,
                                   msg.hwnd == nullptr});
            // Carrier messages are logged only, never dispatched.
            continue;
        }
        DispatchMessageA(&msg);
    }
    DestroyWindow(self->m_window);
    return 0;
}

size_t NotifyRecorder::Mark()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The current log length, to pass to Since, Matching or WaitFor so only later notifications
    // count.
    return m_log.size();
}

std::vector<Notification> NotifyRecorder::Since(size_t mark)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A mark at or beyond the end gives an empty result rather than an invalid range.
    if (mark >= m_log.size()) return {};
    return std::vector<Notification>(m_log.begin() + mark, m_log.end());
}

std::vector<Notification> NotifyRecorder::Matching(size_t mark, unsigned code)
{
    std::vector<Notification> found;
    for (const Notification& n : Since(mark))
        if (n.code == code) found.push_back(n);
    return found;
}

bool NotifyRecorder::WaitFor(size_t mark, unsigned code, DWORD timeoutMs)
{
    return WaitUntil([&] { return !Matching(mark, code).empty(); }, timeoutMs);
}

bool NotifyRecorder::WaitForParam(size_t mark, unsigned code, LPARAM lParam, DWORD timeoutMs)
{
    return WaitUntil(
        [&] {
            for (const Notification& n : Matching(mark, code))
                if (n.lParam == lParam) return true;
            return false;
        },
        timeoutMs);
}

void MouseButtonAt(int x, int y, DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // Absolute coordinates use a 0..65535 scale, with rounding. Example: x=960 on a 1920-wide
    // screen gives (62914560+960)/1920 = 32768.
    in.mi.dx = (x * 65536 + w / 2) / w;
    in.mi.dy = (y * 65536 + h / 2) / h;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    SendInput(1, &in, sizeof in);
}

void MoveCursor(int x, int y)
{
    MouseButtonAt(x, y, 0);
}

void MouseButton(DWORD flags, DWORD data)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    in.mi.mouseData = data;
    SendInput(1, &in, sizeof in);
}

void Wheel(int delta)
{
    // A negative delta wraps to a large DWORD, which SendInput reads back as signed. One wheel
    // notch is 120.
    MouseButton(MOUSEEVENTF_WHEEL, (DWORD)delta);
}

POINT Centre(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    // Screen coordinates, directly usable with MouseButtonAt and MoveCursor.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace harness
