// The host program end to end: veltr.exe runs from a folder of its own with
// stand-in plug-ins that log every request they get.
#include "hook/HookStateBlock.h"
#include "host/VeltrResource.h"
#include "tests/harness/ProbeHarness.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using harness::WaitUntil;

namespace {
const DWORD kStartMs = 40000; // 32-bit code is emulated on the test machine
const DWORD kExitMs = 40000;

std::string WindowsBinDir()
{
    const char* bin = std::getenv("VO_BIN_DIR");
    std::string path = std::string("Z:") + (bin ? bin : "");
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

const char* const kStubVariables[] = {"START", "KEY", "SETKEY", "MODAL"};

void ClearStubSettings()
{
    for (const char* name : {"GLIDEX", "KNOBIX"})
        for (const char* what : kStubVariables)
            SetEnvironmentVariableA(("VO_STUB_" + std::string(name) + "_" + what).c_str(), nullptr);
}

void PressWinWith(WORD key)
{
    INPUT in[4] = {};
    WORD keys[4] = {VK_LWIN, key, key, VK_LWIN};
    for (int i = 0; i < 4; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = keys[i];
        in[i].ki.dwFlags =
            (i >= 2 ? KEYEVENTF_KEYUP : 0) | (keys[i] == VK_LWIN ? KEYEVENTF_EXTENDEDKEY : 0);
    }
    SendInput(4, in, sizeof(INPUT));
}

// Whether some other program holds Win + key: this thread cannot take it.
bool HotKeyHeldElsewhere(UINT key)
{
    if (RegisterHotKey(nullptr, 0x7000, MOD_WIN, key)) {
        UnregisterHotKey(nullptr, 0x7000);
        return false;
    }
    return true;
}

HWND VisibleMenu()
{
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

class HostProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearStubSettings();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_bin = WindowsBinDir();
        CreateDirectoryA((m_bin + "\\veltr-e2e").c_str(), nullptr);
        m_folder = m_bin + "\\veltr-e2e\\" + name;
        CreateDirectoryA(m_folder.c_str(), nullptr);
        DeleteFileA((m_folder + "\\glidex.dll").c_str());
        DeleteFileA((m_folder + "\\knobix.dll").c_str());
        ASSERT_TRUE(
            CopyFileA((m_bin + "\\veltr.exe").c_str(), (m_folder + "\\veltr.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((m_bin + "\\grapnel.dll").c_str(),
                              (m_folder + "\\grapnel.dll").c_str(), FALSE));
        m_log = m_folder + "\\requests.log";
        DeleteFileA(m_log.c_str());
        SetEnvironmentVariableA("VO_STUB_LOG", m_log.c_str());
    }

    void TearDown() override
    {
        for (PROCESS_INFORMATION& pi : m_processes) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        ClearStubSettings();
    }

    void AddStubs()
    {
        ASSERT_TRUE(CopyFileA((m_bin + "\\stub_glidex.dll").c_str(),
                              (m_folder + "\\glidex.dll").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((m_bin + "\\stub_knobix.dll").c_str(),
                              (m_folder + "\\knobix.dll").c_str(), FALSE));
    }

    static void Stub(const char* name, const char* what, const char* value)
    {
        SetEnvironmentVariableA(("VO_STUB_" + std::string(name) + "_" + what).c_str(), value);
    }

    // Starts a veltr.exe from the test folder; its index.
    size_t Launch()
    {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::string command = "\"" + m_folder + "\\veltr.exe\"";
        EXPECT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   m_folder.c_str(), &si, &pi));
        m_processes.push_back(pi);
        return m_processes.size() - 1;
    }

    // The hidden main window of the process.
    HWND MainWindowOf(size_t index)
    {
        HWND found = nullptr;
        WaitUntil(
            [&] {
                for (HWND w = FindWindowA("VELTR", "Veltranne"); w;
                     w = FindWindowExA(nullptr, w, "VELTR", "Veltranne")) {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    if (pid == m_processes[index].dwProcessId) found = w;
                }
                return found != nullptr;
            },
            kStartMs);
        return found;
    }

    // Starts the host and waits until its plug-ins' start requests came in.
    HWND StartHost(int expectedStarts)
    {
        const size_t index = Launch();
        HWND window = MainWindowOf(index);
        EXPECT_TRUE(window);
        EXPECT_TRUE(WaitUntil([&] { return Count(" START ") == expectedStarts; }, kStartMs));
        // The stubs log on entry: the start is over once the loop answers.
        if (window) {
            EXPECT_GE(Barrier(window), 0);
        }
        return window;
    }

    DWORD WaitExit(size_t index, DWORD timeoutMs = kExitMs)
    {
        DWORD code = 0xDEAD;
        if (WaitForSingleObject(m_processes[index].hProcess, timeoutMs) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_processes[index].hProcess, &code);
        return code;
    }

    std::vector<std::string> Lines() const
    {
        std::ifstream in(m_log.substr(0)); // the test runs under Wine: Windows paths open
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    int Count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : Lines())
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }

    bool WaitLine(const std::string& part, int count = 1)
    {
        return WaitUntil([&] { return Count(part) >= count; }, kStartMs);
    }

    // Lines whose text starts with one of the words after the plug-in name.
    std::vector<std::string> Filtered(const std::vector<std::string>& words) const
    {
        std::vector<std::string> out;
        for (const std::string& line : Lines())
            for (const std::string& w : words)
                if (line.find(" " + w) != std::string::npos) out.push_back(line);
        return out;
    }

    // Posts a thread query behind whatever was posted before and waits for the
    // reply, so everything posted earlier has been dispatched. The reply's
    // thread id, or -1 when none came.
    long long Barrier(HWND host)
    {
        const UINT request = RegisterWindowMessageA("VO_HPM_REQ");
        HWND receiver = CreateWindowA("STATIC", "receiver", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      nullptr, nullptr);
        long long thread = -1;
        PostMessageA(host, request, static_cast<WPARAM>(0x706A) << 16, (LPARAM)receiver);
        WaitUntil(
            [&] {
                MSG msg;
                while (PeekMessageA(&msg, receiver, request, request, PM_REMOVE))
                    if (msg.wParam == 0x706A0000u) thread = (long long)msg.lParam;
                return thread >= 0;
            },
            kStartMs);
        DestroyWindow(receiver);
        return thread;
    }

    void ExitAndExpectZero(HWND host, size_t index = 0)
    {
        PostMessageA(host, WM_COMMAND, IDM_VELTR_EXIT, 0);
        EXPECT_EQ(0u, WaitExit(index));
    }

    std::string m_bin;
    std::string m_folder;
    std::string m_log;
    std::vector<PROCESS_INFORMATION> m_processes;
};

std::string Hex8(HWND window)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", (unsigned long)(uintptr_t)window);
    return text;
}
} // namespace

// Icons of the notification area: Wine's tray shows each as a window of its own.
int TrayIconCount()
{
    int count = 0;
    for (HWND tray = FindWindowA(nullptr, "Wine System Tray"); tray;
         tray = FindWindowExA(nullptr, tray, nullptr, "Wine System Tray"))
        for (HWND icon = GetWindow(tray, GW_CHILD); icon; icon = GetWindow(icon, GW_HWNDNEXT))
            if (IsWindowVisible(icon)) ++count;
    return count;
}

bool SharedBlockExists()
{
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, VO_HOOK_MAPPING_NAME);
    if (mapping) CloseHandle(mapping);
    return mapping != nullptr;
}

// The programs that hold a handle to the block (a hooked program's hook
// library keeps one for as long as the library stays loaded in it), found
// through the system's handle list, which also shows programs of the other
// bitness.
std::string ProgramsHoldingTheBlock()
{
    struct HandleEntry
    {
        ULONG processId;
        UCHAR type, flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    struct HandleList
    {
        ULONG count;
        HandleEntry entries[1];
    };
    struct ObjectName
    {
        USHORT length, maximumLength;
        PWSTR buffer;
        WCHAR text[512];
    };
    using QuerySystem = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    using QueryObject = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto querySystem = reinterpret_cast<QuerySystem>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
    auto queryObject = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryObject")));
    const ULONG kSystemHandleInformation = 16, kObjectNameInformation = 1;
    std::vector<char> buffer(1 << 22);
    auto* list = reinterpret_cast<HandleList*>(buffer.data());
    ULONG size = 0;
    if (!querySystem || !queryObject ||
        querySystem(kSystemHandleInformation, list, (ULONG)buffer.size(), &size) != 0)
        return " (the handle list cannot be read)";
    std::vector<DWORD> holders;
    for (ULONG i = 0; i < list->count; ++i) {
        const HandleEntry& e = list->entries[i];
        if (e.processId == GetCurrentProcessId()) continue;
        HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, e.processId);
        if (!process) continue;
        HANDLE copy;
        if (DuplicateHandle(process, (HANDLE)(ULONG_PTR)e.handle, GetCurrentProcess(), &copy, 0,
                            FALSE, DUPLICATE_SAME_ACCESS)) {
            ObjectName name = {};
            ULONG length;
            if (queryObject(copy, kObjectNameInformation, &name, sizeof name, &length) == 0 &&
                name.buffer && wcsstr(name.buffer, L"\\" VO_HOOK_MAPPING_NAME))
                holders.push_back(e.processId);
            CloseHandle(copy);
        }
        CloseHandle(process);
    }
    std::string names;
    HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (processes == INVALID_HANDLE_VALUE) return names;
    PROCESSENTRY32 process = {};
    process.dwSize = sizeof process;
    for (BOOL more = Process32First(processes, &process); more;
         more = Process32Next(processes, &process))
        for (DWORD id : holders)
            if (id == process.th32ProcessID) names += std::string(" ") + process.szExeFile;
    CloseHandle(processes);
    return names;
}

// A dialog box of the given process, or null.
HWND DialogOf(DWORD processId)
{
    for (HWND w = FindWindowA("#32770", nullptr); w;
         w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == processId && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

TEST_F(HostProcess, StartsWithoutPluginsServesItsWindowAndExitsCleanly)
{
    const int iconsBefore = TrayIconCount();
    // A program an earlier test hooked may still be on its way out.
    ASSERT_TRUE(WaitUntil([] { return !SharedBlockExists(); }, kStartMs))
        << "a block of an earlier run is still there, held by:" << ProgramsHoldingTheBlock();
    HWND host = StartHost(0);
    ASSERT_TRUE(host);
    EXPECT_FALSE(IsWindowVisible(host));
    EXPECT_TRUE(WaitUntil([&] { return TrayIconCount() == iconsBefore + 1; }, kStartMs));
    EXPECT_TRUE(SharedBlockExists());
    EXPECT_FALSE(HotKeyHeldElsewhere('Z')) << "no plug-in chose a key, so none is held";
    EXPECT_EQ(0, Barrier(host)) << "no plug-in: the thread query answers 0";

    // Alt with '?' or '/' reaches the hidden window's accelerators: the about
    // box (an ASCII accelerator with Alt matches the system key-down).
    const DWORD pid = m_processes[0].dwProcessId;
    for (WPARAM key : {WPARAM('?'), WPARAM('/')}) {
        PostMessageA(host, WM_SYSKEYDOWN, key, 0x20000000);
        HWND about = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (about = DialogOf(pid)) != nullptr; }, kStartMs)) << key;
        PostMessageA(about, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntil([&] { return DialogOf(pid) == nullptr; }, kStartMs));
    }

    ExitAndExpectZero(host);
    EXPECT_TRUE(WaitUntil([&] { return TrayIconCount() == iconsBefore; }, kStartMs));
    EXPECT_FALSE(SharedBlockExists());
}

TEST_F(HostProcess, PluginsGetTheStartBlockAndStopInSlotOrder)
{
    AddStubs();
    HWND host = StartHost(2);
    ASSERT_TRUE(host);
    EXPECT_FALSE(IsWindowVisible(host));
    const DWORD thread = GetWindowThreadProcessId(host, nullptr);
    const std::vector<std::string> starts = Filtered({"START"});
    ASSERT_EQ(2u, starts.size());
    for (int i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "glidex" : "knobix";
        const std::string expected = name + " START size=308 key=90 hwnd=" + Hex8(host) +
                                     " tid=" + std::to_string(thread) + " path=" + m_folder + "\\" +
                                     name + ".dll";
        EXPECT_EQ(expected, starts[i]);
    }
    // The thread query names the first plug-in's thread A.
    EXPECT_EQ(0x1111, Barrier(host));
    ExitAndExpectZero(host);
    const std::vector<std::string> expected = {"glidex STOP size=4", "glidex DETACH",
                                               "knobix STOP size=4", "knobix DETACH"};
    EXPECT_EQ(expected, Filtered({"STOP", "DETACH"}));
}

// How each stub starts, and what the host must do with it.
struct StartCase
{
    const char* glidexStart;
    const char* glidexKey;
    const char* knobixKey;
    const char* firstItem;  // plug-in reached by command 32773
    const char* secondItem; // by 32774, or null
    UINT heldKey;           // the Win+key the host holds
    UINT freeKey;           // a key it must not hold
    std::vector<std::string> stops;
};

class HostStartCases : public HostProcess, public ::testing::WithParamInterface<StartCase>
{};

TEST_P(HostStartCases, CommandsHotkeyAndStopFollowTheStartedPlugins)
{
    const StartCase& c = GetParam();
    AddStubs();
    Stub("GLIDEX", "START", c.glidexStart);
    if (c.glidexKey) Stub("GLIDEX", "KEY", c.glidexKey);
    if (c.knobixKey) Stub("KNOBIX", "KEY", c.knobixKey);
    HWND host = StartHost(2);
    ASSERT_TRUE(host);
    EXPECT_TRUE(HotKeyHeldElsewhere(c.heldKey));
    EXPECT_FALSE(HotKeyHeldElsewhere(c.freeKey));

    PostMessageA(host, WM_COMMAND, IDM_VELTR_PLUGIN_FIRST + 1, 0);
    PostMessageA(host, WM_COMMAND, IDM_VELTR_PLUGIN_FIRST, 0);
    PostMessageA(host, WM_COMMAND, IDM_VELTR_EXPORT, 0);
    PostMessageA(host, WM_COMMAND, IDM_VELTR_IMPORT, 0);
    EXPECT_GE(Barrier(host), 0);
    std::vector<std::string> expected;
    if (c.secondItem) expected.push_back(std::string(c.secondItem) + " SETTINGS size=272 key=90");
    expected.push_back(std::string(c.firstItem) + " SETTINGS size=272 key=90");
    expected.push_back(std::string(c.firstItem) + " TRANSFER size=8 mode=0");
    expected.push_back(std::string(c.firstItem) + " TRANSFER size=8 mode=1");
    EXPECT_EQ(expected, Filtered({"SETTINGS size", "TRANSFER"}));

    ExitAndExpectZero(host);
    // A plug-in whose start failed stays loaded to the end without a stop
    // request (its detach comes last, with the process); every other one is
    // stopped and unloaded, in slot order, before the process ends.
    std::vector<std::string> stops = Filtered({"STOP", "DETACH"});
    EXPECT_EQ(c.stops.size() / 2, Filtered({"STOP"}).size());
    ASSERT_GE(stops.size(), c.stops.size());
    stops.resize(c.stops.size());
    EXPECT_EQ(c.stops, stops);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, HostStartCases,
    ::testing::Values(
        // Both start; the last plug-in's key wins.
        StartCase{"ok",
                  nullptr,
                  "81",
                  "glidex",
                  "knobix",
                  'Q',
                  'Z',
                  {"glidex STOP size=4", "glidex DETACH", "knobix STOP size=4", "knobix DETACH"}},
        // A failed start: no slot, no item, its key ignored; the other takes slot 0.
        StartCase{"fail",
                  "81",
                  nullptr,
                  "knobix",
                  nullptr,
                  'Z',
                  'Q',
                  {"knobix STOP size=4", "knobix DETACH"}},
        // Started without settings: no slot and no key, but stopped and unloaded.
        StartCase{"nosettings",
                  "81",
                  nullptr,
                  "knobix",
                  nullptr,
                  'Z',
                  'Q',
                  {"glidex STOP size=4", "glidex DETACH", "knobix STOP size=4", "knobix DETACH"}}));

TEST_F(HostProcess, SecondStartIsRefusedAndTheFirstRunsOn)
{
    HWND first = StartHost(0);
    ASSERT_TRUE(first);
    const size_t second = Launch();
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            box = FindWindowA("#32770", "Veltrane_VoMutex2.0");
            return box != nullptr;
        },
        kStartMs));
    // The box may be found before its text is set: wait for the text.
    std::string text;
    EXPECT_TRUE(WaitUntil(
        [&] {
            text = "|";
            for (HWND child = GetWindow(box, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                char buffer[128] = "";
                GetWindowTextA(child, buffer, sizeof buffer);
                text += std::string(buffer) + "|";
            }
            return text.find("|It was already started.|") != std::string::npos;
        },
        kStartMs))
        << text;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, WaitExit(second));
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(first, FindWindowA("VELTR", "Veltranne"));
    ExitAndExpectZero(first);
}

TEST_F(HostProcess, HotkeyFollowsTheKeyASettingsRequestReturns)
{
    AddStubs();
    Stub("KNOBIX", "SETKEY", "81");
    HWND host = StartHost(2);
    ASSERT_TRUE(host);
    EXPECT_TRUE(HotKeyHeldElsewhere('Z'));
    PostMessageA(host, WM_COMMAND, IDM_VELTR_PLUGIN_FIRST + 1, 0);
    ASSERT_GE(Barrier(host), 0);
    EXPECT_TRUE(HotKeyHeldElsewhere('Q'));
    EXPECT_FALSE(HotKeyHeldElsewhere('Z'));

    PressWinWith('Q');
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = VisibleMenu()) != nullptr; }, kStartMs));
    PostMessageA(host, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitUntil([] { return VisibleMenu() == nullptr; }, kStartMs));
    ExitAndExpectZero(host);
}

TEST_F(HostProcess, CommandsDuringARunningSettingsRequestAreHeldBack)
{
    AddStubs();
    Stub("KNOBIX", "MODAL", "1");
    HWND host = StartHost(2);
    ASSERT_TRUE(host);
    PostMessageA(host, WM_COMMAND, IDM_VELTR_PLUGIN_FIRST + 1, 0);
    HWND modal = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (modal = FindWindowA("VoStubModal", "knobix")) != nullptr; },
                          kStartMs));
    // The plug-in's own loop dispatches these to the host window.
    PostMessageA(host, WM_COMMAND, IDM_VELTR_PLUGIN_FIRST, 0);
    PostMessageA(host, WM_COMMAND, IDM_VELTR_EXPORT, 0);
    PostMessageA(host, WM_COMMAND, IDM_VELTR_EXIT, 0);
    EXPECT_EQ(0x1111, Barrier(host));
    EXPECT_TRUE(IsWindow(host)) << "exit must wait for the running plug-in call";
    EXPECT_EQ(std::vector<std::string>{"knobix SETTINGS size=272 key=90"},
              Filtered({"SETTINGS", "TRANSFER", "STOP"}));

    // Closing the plug-in's window ends its call; the held exit follows.
    PostMessageA(modal, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, WaitExit(0));
    const std::vector<std::string> expected = {"knobix SETTINGS size=272 key=90",
                                               "knobix SETTINGS-END", "glidex STOP size=4",
                                               "knobix STOP size=4"};
    EXPECT_EQ(expected, Filtered({"SETTINGS", "TRANSFER", "STOP"}));
}

// A polite task kill (WM_CLOSE) during a plug-in's modal settings request is
// held back like the tray's exit command and ends the host once the call
// returns.
TEST_F(HostProcess, CloseDuringARunningSettingsRequestWaitsForTheCall)
{
    AddStubs();
    Stub("GLIDEX", "MODAL", "1");
    HWND host = StartHost(2);
    ASSERT_TRUE(host);
    PostMessageA(host, WM_COMMAND, IDM_VELTR_PLUGIN_FIRST, 0);
    HWND modal = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (modal = FindWindowA("VoStubModal", "glidex")) != nullptr; },
                          kStartMs));
    PostMessageA(host, WM_CLOSE, 0, 0);
    EXPECT_EQ(0x1111, Barrier(host));
    EXPECT_TRUE(IsWindow(host)) << "WM_CLOSE must wait for the running plug-in call";
    EXPECT_TRUE(IsWindow(modal));

    PostMessageA(modal, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, WaitExit(0));
    const std::vector<std::string> expected = {"glidex SETTINGS size=272 key=90",
                                               "glidex SETTINGS-END", "glidex STOP size=4",
                                               "knobix STOP size=4"};
    EXPECT_EQ(expected, Filtered({"SETTINGS", "STOP"}));
}

// At the end of the session the process may be ended as soon as WM_ENDSESSION
// returns: the plug-ins have had their stop by then. A cancelled end changes
// nothing.
TEST_F(HostProcess, EndOfSessionStopsThePluginsBeforeItReturns)
{
    AddStubs();
    HWND host = StartHost(2);
    ASSERT_TRUE(host);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(host, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_BLOCK,
                                    kExitMs, &answer));
    EXPECT_GE(Barrier(host), 0);
    EXPECT_EQ(0, Count(" STOP "));

    ASSERT_TRUE(SendMessageTimeoutA(host, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK,
                                    kExitMs, &answer));
    const std::vector<std::string> expected = {"glidex STOP size=4", "knobix STOP size=4"};
    EXPECT_EQ(expected, Filtered({"STOP"})) << "stopped before WM_ENDSESSION returned";
    EXPECT_EQ(0u, WaitExit(0));
    EXPECT_EQ(expected, Filtered({"STOP"})) << "each plug-in stops once";
}

// A window of the companion program, on a thread of its own; a hung one
// stops answering until released.
class Companion
{
public:
    explicit Companion(bool hung) : m_hung(hung)
    {
        m_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this] { Run(); });
        WaitUntil([this] { return m_window.load() != nullptr; }, 10000);
    }
    ~Companion()
    {
        SetEvent(m_release);
        if (HWND w = m_window.load()) PostMessageA(w, WM_CLOSE, 0, 0);
        m_thread.join();
        CloseHandle(m_release);
    }
    bool Exists() const { return m_window.load() != nullptr; }
    bool GotClose() const { return m_closes.load() > 0; }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        Companion* self = reinterpret_cast<Companion*>(GetWindowLongPtrA(w, GWLP_USERDATA));
        if (m == WM_CLOSE && self) {
            ++self->m_closes;
            DestroyWindow(w);
            self->m_window = nullptr;
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    void Run()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "pelox32Class";
        RegisterClassA(&wc);
        HWND w = CreateWindowA("pelox32Class", "pelox32", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
        SetWindowLongPtrA(w, GWLP_USERDATA, (LONG_PTR)this);
        m_window = w;
        if (m_hung) WaitForSingleObject(m_release, 60000);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        if (HWND left = m_window.exchange(nullptr)) DestroyWindow(left);
    }

    bool m_hung;
    HANDLE m_release;
    std::atomic<HWND> m_window{nullptr};
    std::atomic<int> m_closes{0};
    std::thread m_thread;
};

class CompanionCases : public HostProcess, public ::testing::WithParamInterface<bool>
{};

TEST_P(CompanionCases, ExitClosesTheCompanionWindowWaitingTwoSecondsAtMost)
{
    const bool hung = GetParam();
    Companion companion(hung);
    ASSERT_TRUE(companion.Exists());
    HWND host = StartHost(0);
    ASSERT_TRUE(host);
    const DWORD begin = GetTickCount();
    ExitAndExpectZero(host);
    const DWORD took = GetTickCount() - begin;
    if (hung) {
        // About 2 s of waiting on top of an emulated exit; without a bound
        // the host would wait for the hung window for ever.
        EXPECT_LT(took, 12000u);
        EXPECT_FALSE(companion.GotClose());
    } else {
        EXPECT_TRUE(companion.GotClose());
    }
}

INSTANTIATE_TEST_SUITE_P(Companion, CompanionCases, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Hung" : "Answering";
                         });
