// Driving side of the cross-process tests: starts programs from the build's
// bin folder, watches a probe's message log, records hook notifications and
// makes real input. Every wait is a bounded poll.
#pragma once

#include "tests/harness/ProbeProtocol.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace harness {

// Polls `condition` every 10 ms until it holds or `timeoutMs` passed.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);

// A folder the build names in an environment variable (VO_BIN_DIR,
// VO_PRODUCT_DIR) as a Windows path; empty when the variable is not set.
std::string WindowsPath(const char* variable);
// The Windows path of a program in the build's bin folder (VO_BIN_DIR).
std::string BinPath(const char* program);

// The first window of the class and title (null: any) that belongs to the
// process, or null.
HWND WindowOfProcess(DWORD processId, const char* className, const char* title);

// The whole content of a file (shared with writers), empty when it cannot
// be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The button plug-in's settings file of this user, `fileName` in its folder
// under the application data, which is made when missing.
std::string ButtonSettingsPath(const char* fileName);

// Runs a program to its end and returns its exit code (-1 when it could not
// run or did not end in time); its standard output goes to `output`.
int RunProgram(const std::string& commandLine, std::string* output, DWORD timeoutMs = 30000);

// Starts a probe program and waits until it sets `ready` in the mapping it
// shares with the test; the process handle, or null when it could not start
// or ended before it was ready (the handle is closed then).
HANDLE StartProbeProgram(std::string commandLine, const volatile LONG* ready);

class ProbeProcess
{
public:
    ProbeProcess() = default;
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    // Starts vo_probe.exe (from `folder`, a Windows path, or the build's bin
    // folder) and waits until its windows exist; `switches` follow the name
    // on its command line.
    bool Start(const char* name, const char* switches = nullptr, const std::string& folder = {});
    void Stop();

    HWND Top() const { return (HWND)(uintptr_t)m_shared->top; }
    HWND Child() const { return (HWND)(uintptr_t)m_shared->child; }
    HWND Other() const { return (HWND)(uintptr_t)m_shared->other; }
    const probe::Shared& Shared() const { return *m_shared; }

    // Log position to look from, so that a check sees only what came after.
    uint32_t Mark() const { return (uint32_t)m_shared->count; }
    // Events since `mark` matching the window and message (0 = any window).
    std::vector<probe::Event> Events(uint32_t mark, HWND window, UINT message) const;
    bool WaitForEvent(uint32_t mark, HWND window, UINT message, DWORD timeoutMs = 20000) const;

    // Sends a command with a time-out; returns its result, or -1.
    LRESULT Command(probe::Command command, WPARAM wParam = 0) const;

private:
    HANDLE m_process = nullptr;
    HANDLE m_mapping = nullptr;
    probe::Shared* m_shared = nullptr;
};

struct Notification
{
    unsigned code;
    unsigned low;
    LPARAM lParam;
    bool threadNotice; // posted to the recorder's thread, not its window
};

// A message-only window on a thread of its own that records every carrier
// message it or its thread receives.
class NotifyRecorder
{
public:
    explicit NotifyRecorder(UINT carrier);
    ~NotifyRecorder();
    NotifyRecorder(const NotifyRecorder&) = delete;
    NotifyRecorder& operator=(const NotifyRecorder&) = delete;

    HWND Window() const { return m_window; }
    DWORD ThreadId() const { return m_threadId; }

    size_t Mark();
    std::vector<Notification> Since(size_t mark);
    std::vector<Notification> Matching(size_t mark, unsigned code);
    bool WaitFor(size_t mark, unsigned code, DWORD timeoutMs = 20000);
    bool WaitForParam(size_t mark, unsigned code, LPARAM lParam, DWORD timeoutMs = 20000);

private:
    static DWORD WINAPI Run(void* self);

    UINT m_carrier;
    HANDLE m_thread = nullptr;
    HANDLE m_ready = nullptr;
    DWORD m_threadId = 0;
    HWND m_window = nullptr;
    std::mutex m_lock;
    std::vector<Notification> m_log;
};

// Real input through SendInput.
void MoveCursor(int x, int y);
void MouseButton(DWORD flags, DWORD data = 0);
// A button event that carries its own position, as a real mouse's does. Wine
// turns the X server's echo of an earlier cursor move, read late by another
// thread, into a move back to that point; a release sent on its own could then
// land there instead of where the cursor was put.
void MouseButtonAt(int x, int y, DWORD flags);
void Wheel(int delta);
// Centre of a window's rectangle in screen coordinates.
POINT Centre(HWND window);

} // namespace harness
