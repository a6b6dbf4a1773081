/*
 * Provides the end-to-end test fixture that starts the host program, with its plug-in and a seeded
 * profile, and drives it with real input. SetUp removes the user's registry key. Queued Add/Edit
 * calls are applied by SeedProfile, which StartHost runs once before launching the host and
 * waiting for its main window, its notification window and an answer from its message loop. Two
 * probe processes share a named memory block with the test, holding their window handles and a log
 * of the messages they received. The test reads the host's hook block through BlockView and sends
 * input with SendInput. Dialog boxes and a running Wine debugger are collected as incidents, and
 * TearDown reports each as a failure.
 */
#include "tests/e2e/E2eFixture.h"

#include "host/VeltrResource.h"
#include "hook/HookStateBlock.h"
#include "library/store/VoVFile.h"
#include "scroll/engine/CProfileRegistry.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"

#include <tlhelp32.h>

#include <cstdlib>
#include <cstring>

namespace e2e {

namespace {

// 32-bit code runs emulated on the test machine: a cold start of the host
// with its plug-in takes seconds there.
const DWORD kStartMs = 60000;
// Wait for the host to end; used by SetUp, by both waits in TearDown and by StopHost.
const DWORD kExitMs = 40000;

// Notice callback for the seeding loader; it drops every notice it is given.
void NoNotice(UINT, const char*) {}

// Records a gtest failure with a common prefix and returns false, so SeedProfile can write "return
// Fail(...)".
bool Fail(const std::string& what)
{
    ADD_FAILURE() << "seeding the profile: " << what;
    return false;
}

// Takes a copy; the cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

// Runs fn on each visible "#32770" window of the given processes.
template <typename F>
void ForEachBox(const std::vector<DWORD>& processes, F fn)
{
    // A null parent with w as the "after" window walks the top-level windows of class "#32770" one
    // after another.
    for (HWND w = FindWindowA("#32770", nullptr); w;
         w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        // The scroll plug-in's settings sheet is a dialog too, but no box: its tabs tell.
        if (FindWindowExA(w, nullptr, "SysTabControl32", nullptr)) continue;
        // A zero id in the list never matches, so a slot for a process that was not started does
        // no harm.
        for (DWORD p : processes)
            if (p && p == pid && IsWindowVisible(w)) fn(w);
    }
}

// Looks for winedbg.exe among all processes by its lower-cased name; if the snapshot fails, no
// debugger is reported.
bool DebuggerRunning()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    bool found = false;
    // Walks every entry without stopping early, so the snapshot handle is closed on one path.
    for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry))
        if (Lower(entry.szExeFile) == "winedbg.exe") found = true;
    CloseHandle(snapshot);
    return found;
}

// The hook block as the host created it; null while it does not exist.
class BlockView
{
public:
    // Opens a mapping created elsewhere, read-only; if it does not exist yet, both handles stay
    // null and Get returns null. Size 0 maps the whole section.
    BlockView()
    {
        m_mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, VO_HOOK_MAPPING_NAME);
        if (m_mapping)
            m_block = (const HookStateBlock*)MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0);
    }
    ~BlockView()
    {
        if (m_block) UnmapViewOfFile(m_block);
        if (m_mapping) CloseHandle(m_mapping);
    }
    // Volatile because another process writes the block while the test reads it, so each field
    // read goes to memory.
    const volatile HookStateBlock* Get() const { return m_block; }

private:
    HANDLE m_mapping = nullptr;
    const HookStateBlock* m_block = nullptr;
};

} // namespace

// Built once, on the first call; the build's bitness picks the 64-bit or 32-bit names.
const ProductInfo& Product()
{
#ifdef _WIN64
    static const ProductInfo info = {"vo_host64.exe", "glidex64.dll", "VoHkwnd64_class",
                                     "Veltrane64", "VO_HPM_REQ64"};
#else
    static const ProductInfo info = {"veltr.exe", "glidex.dll", "VoHkwnd32_class", "Veltrane",
                                     "VO_HPM_REQ"};
#endif
    return info;
}

// ---------------------------------------------------------------------------
// Probe

Probe::~Probe()
{
    Stop();
}

// The mapping name comes from name, so the probe started with the same name can open this block.
// On failure, the handles already made stay set, and Stop (also run by the destructor) releases
// them.
bool Probe::Start(const char* name, const char* role, const char* binDirVariable)
{
    char mappingName[128];
    MappingName(mappingName, name);
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared),
                                   mappingName);
    if (!m_mapping) return false;
    m_shared = (Shared*)MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!m_shared) return false;
    // CreateFileMappingA returns an existing section of the same name with its old contents, so
    // the counter, ready flag and handles are zeroed before the probe starts.
    std::memset(m_shared, 0, sizeof(Shared));
    std::string line =
        "\"" + WindowsPath(binDirVariable) + "\\e2e_probe.exe\" " + name + " " + role;
    m_process = harness::StartProbeProgram(line, &m_shared->ready);
    return m_process != nullptr;
}

void Probe::Stop()
{
    if (m_process) {
        // The control handle is valid only after the probe sets ready; otherwise the probe gets 20
        // s to end by itself and is then killed.
        if (m_shared && m_shared->ready)
            PostMessageA((HWND)(uintptr_t)m_shared->control, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(m_process, 20000) != WAIT_OBJECT_0) TerminateProcess(m_process, 1);
        CloseHandle(m_process);
        m_process = nullptr;
    }
    if (m_shared) UnmapViewOfFile(m_shared);
    m_shared = nullptr;
    if (m_mapping) CloseHandle(m_mapping);
    m_mapping = nullptr;
}

bool Probe::Running() const
{
    return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

// Window handles are stored as integers in the shared block and widened through uintptr_t; an
// index out of range gives null.
HWND Probe::Window(uint32_t index) const
{
    return index < kWindowCount && m_shared ? (HWND)(uintptr_t)m_shared->windows[index] : nullptr;
}

// Reads the count before the barrier, so only events that were written before it are read. mark is
// a count taken earlier: with mark 3 and count 5, only events 3 and 4 are returned. kWindowCount
// as window matches any window, and message 0 matches any message.
std::vector<Event> Probe::Events(uint32_t mark, uint32_t window, UINT message) const
{
    std::vector<Event> found;
    const uint32_t count = (uint32_t)m_shared->count;
    MemoryBarrier();
    for (uint32_t i = mark; i < count && i < kMaxEvents; ++i) {
        const Event& e = m_shared->events[i];
        if ((window == kWindowCount || e.window == window) && (!message || e.message == message))
            found.push_back(e);
    }
    return found;
}

// Polls Events until something past mark shows up or the time runs out.
bool Probe::WaitForEvent(uint32_t mark, uint32_t window, UINT message, DWORD timeoutMs) const
{
    return WaitUntil([&] { return !Events(mark, window, message).empty(); }, timeoutMs);
}

// Returns -1 when there is no shared block, or when the send fails or is not answered within 20 s
// (SMTO_ABORTIFHUNG also gives up on a hung probe).
LRESULT Probe::Command(UINT command, WPARAM wParam, LPARAM lParam) const
{
    DWORD_PTR result = 0;
    if (!m_shared || !SendMessageTimeoutA((HWND)(uintptr_t)m_shared->control, command, wParam,
                                          lParam, SMTO_ABORTIFHUNG, 20000, &result))
        return -1;
    return (LRESULT)result;
}

// Gives -1 if the command fails.
int Probe::Position(uint32_t window, bool horizontal) const
{
    return (int)Command(kCmdPosition, window, horizontal ? 1 : 0);
}

// The probe answers 1 on success; a failed send gives -1 and so false.
bool Probe::Focus(uint32_t window) const
{
    return Command(kCmdFocus, window, 0) == 1;
}

bool Probe::Reset() const
{
    return Command(kCmdReset, 0, 0) == 1;
}

// ---------------------------------------------------------------------------
// OutsideProgram

OutsideProgram::~OutsideProgram()
{
    // Kills the program outright instead of asking it to close, then waits up to 20 s before
    // closing the handles.
    if (!m_process.hProcess) return;
    TerminateProcess(m_process.hProcess, 0);
    WaitForSingleObject(m_process.hProcess, 20000);
    CloseHandle(m_process.hProcess);
    CloseHandle(m_process.hThread);
}

// commandLine is taken by value because CreateProcessA may write into its buffer; &commandLine[0]
// gives it a writable one. show is honoured through STARTF_USESHOWWINDOW.
bool OutsideProgram::Start(std::string commandLine, WORD show)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = show;
    return CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &m_process) != FALSE;
}

namespace {

// Carries the search state through EnumWindows' LPARAM.
struct WindowSearch
{
    DWORD processId;
    const std::function<bool(HWND)>* match;
    HWND found;
};

// Returning FALSE stops the enumeration at the first visible matching window of the process.
BOOL CALLBACK MatchTopWindow(HWND window, LPARAM lParam)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->processId || !IsWindowVisible(window) || !(*search->match)(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

// Enumerates again on each poll, so a window that appears late is still found; gives null on
// timeout or when no process was started.
HWND OutsideProgram::WaitForWindow(const std::function<bool(HWND)>& match, DWORD timeoutMs) const
{
    WindowSearch search = {m_process.dwProcessId, &match, nullptr};
    if (!m_process.hProcess) return nullptr;
    WaitUntil(
        [&] {
            EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

// ---------------------------------------------------------------------------
// Fixture

void E2eFixture::SetUp()
{
    // Nothing may be left of an earlier test's host: the shared hook block
    // and the single-instance mutex would meet it.
    ASSERT_TRUE(WaitUntil([] { return !FindWindowA("VELTR", "Veltranne"); }, kExitMs))
        << "a host from before is still running";
    // A first start for the user: no key, no profile, until SeedProfile.
    RegDeleteKeyA(HKEY_CURRENT_USER,
                  (std::string("Software\\Vorlanthe\\") + Product().application).c_str());
    // Parks the cursor at (2, 1000), the same spot PointAt uses to leave a window.
    MoveCursor(2, 1000);
}

// Boxes are checked first so they are reported. If the exit command does not end the host, open
// boxes are closed, since one may hold the exit, and the host gets a second wait before it is
// killed. Incidents are reported last, once each.
void E2eFixture::TearDown()
{
    CheckNoBoxOrCrash();
    if (HostRunning()) {
        PostMessageA(m_hostWindow, WM_COMMAND, IDM_VELTR_EXIT, 0);
        if (WaitForSingleObject(m_host.hProcess, kExitMs) != WAIT_OBJECT_0) {
            CloseBoxes();
            if (WaitForSingleObject(m_host.hProcess, kExitMs) != WAIT_OBJECT_0)
                TerminateProcess(m_host.hProcess, 1);
        }
    }
    if (m_host.hProcess) {
        CloseHandle(m_host.hProcess);
        CloseHandle(m_host.hThread);
        m_host = {};
    }
    m_focus.Stop();
    m_targets.Stop();
    for (const std::string& incident : m_incidents)
        ADD_FAILURE() << incident;
}

// Edits are queued and applied in order by SeedProfile; the flag true makes SeedProfile create the
// class entry before editing it.
void E2eFixture::AddClassEntry(const char* className, std::function<void(EntrySettings&)> edit)
{
    m_edits.push_back({className, std::move(edit), true});
}

void E2eFixture::EditClassEntry(const char* className, std::function<void(EntrySettings&)> edit)
{
    m_edits.push_back({className, std::move(edit), false});
}

void E2eFixture::EditDefaultEntry(std::function<void(EntrySettings&)> edit)
{
    // An empty class name selects the entry read and written as "default".
    m_edits.push_back({std::string(), std::move(edit), false});
}

// These accessors return references into the settings being edited, so an edit lambda can change
// one record in place.
WheelBoosterRecord& E2eFixture::Booster(EntrySettings& s)
{
    return s.wheelBooster;
}
SwitchRecord& E2eFixture::Switch(EntrySettings& s)
{
    return s.switches;
}
HandsFreeRecord& E2eFixture::HandsFree(EntrySettings& s)
{
    return s.handsFree;
}
OptionRecord& E2eFixture::Option(EntrySettings& s)
{
    return s.option;
}
BoomerangRecord& E2eFixture::Boomerang(EntrySettings& s)
{
    return s.boomerang;
}

// Writes the first-start registry values for the plug-in's path, reads the profile path they give,
// and deletes that file so the loader makes a new one. It then applies the queued edits, saves,
// and stores the save's sum in the registry. Succeeds only once per fixture, through m_seeded.
bool E2eFixture::SeedProfile()
{
    const std::string plugin = WindowsPath("VO_PRODUCT_DIR") + "\\" + Product().pluginDll;
    CProfileRegistry registry(Product().application);
    if (!registry.SetupFirstStart(plugin.c_str())) return Fail("registry values not written");
    char path[MAX_PATH] = "";
    if (!registry.ReadProfilePath(plugin.c_str(), path) || !path[0]) return Fail("no profile path");
    m_profilePath = path;
    DeleteFileA(path);
    {
        // The store saves itself again when it goes: it must be gone, with
        // the same contents, before the host reads the file.
        VoVFile store(int32_t(SETTINGS_VERSION), 0);
        CSetAccess access(&store);
        EntrySettings working = {};
        CSetLoader loader(GetModuleHandleA(nullptr), &store, &access, &working, &registry);
        loader.SetNoticeProc(NoNotice);
        // The file was just deleted, so this load has to create it; the check below fails seeding
        // if it did not.
        loader.LoadSetFile(path, registry.GetExpectedSum());
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            return Fail("the profile was not created");
        for (const Edit& e : m_edits) {
            const char* cls = e.className.empty() ? nullptr : e.className.c_str();
            if (cls && e.add) {
                const int32_t classId = store.AddClass(cls, SETTINGS_OWNER, cls);
                const int32_t listId = store.AddSetList(cls, SETTINGS_OWNER);
                if (classId < 0 || listId < 0) return Fail("no class entry for " + e.className);
                // One record is added per category into 16 slots, so CATEGORY_COUNT must stay at
                // or below 16.
                int32_t ids[16] = {};
                for (int32_t c = 0; c < CATEGORY_COUNT; ++c)
                    if ((ids[c] = access.AddRecord(c, cls)) < 0) return Fail("no record");
                if (!store.SetAppSetIds(listId, ids) || !store.LinkSetList(1, classId, listId))
                    return Fail("class entry not linked");
            }
            EntrySettings settings = {};
            // A null class reads the default entry; the edit is applied to a copy and written back
            // whole.
            if (!access.ReadEntry(nullptr, cls ? cls : "default", &settings))
                return Fail("records not read for " + e.className);
            e.edit(settings);
            if (!access.WriteEntry(nullptr, cls ? cls : "default", &settings))
                return Fail("records not written for " + e.className);
        }
        uint32_t sum = 0;
        if (!store.Save(0, 0, &sum)) return Fail("the profile was not saved");
        // The host compares the file with this sum, so it must come from the last save.
        registry.SetExpectedSum(sum);
    }
    m_seeded = true;
    return true;
}

// Runs the host from the product folder as its working directory. Among the windows of class
// "VELTR", only one owned by the new process counts. Polling stops early if the host ends, and the
// result is true only if a window was found.
bool E2eFixture::LaunchHost()
{
    const std::string folder = WindowsPath("VO_PRODUCT_DIR");
    std::string command = "\"" + folder + "\\" + Product().hostExe + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &si, &m_host))
        return false;
    m_hostWindow = nullptr;
    return WaitUntil(
               [&] {
                   for (HWND w = FindWindowA("VELTR", "Veltranne"); w;
                        w = FindWindowExA(nullptr, w, "VELTR", "Veltranne")) {
                       DWORD pid = 0;
                       GetWindowThreadProcessId(w, &pid);
                       if (pid == m_host.dwProcessId) m_hostWindow = w;
                   }
                   return m_hostWindow != nullptr || !HostRunning();
               },
               kStartMs) &&
           m_hostWindow;
}

// Posts a request to the host's main window with a marker in the high word of wParam and a hidden
// 1x1 receiver window in lParam. A reply to the receiver whose high word carries the same marker
// counts as an answer. The receiver belongs to this thread, so PeekMessageA inside the poll is
// what pumps its messages.
bool HostLoopAnswers(HWND mainWindow, const std::function<bool()>& running, DWORD timeoutMs)
{
    const UINT request = RegisterWindowMessageA("VO_HPM_REQ");
    HWND receiver = CreateWindowA("STATIC", "receiver", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  nullptr, nullptr);
    bool answered = false;
    PostMessageA(mainWindow, request, (WPARAM)0x706A << 16, (LPARAM)receiver);
    WaitUntil(
        [&] {
            MSG msg;
            while (PeekMessageA(&msg, receiver, request, request, PM_REMOVE))
                if ((msg.wParam >> 16) == 0x706A) answered = true;
            return answered || !running();
        },
        timeoutMs);
    DestroyWindow(receiver);
    return answered;
}

// Handles from an earlier start are closed before a new launch. The result is false if any step
// fails or if a box or crash was seen.
bool E2eFixture::StartHost()
{
    if (!m_seeded && !SeedProfile()) {
        ADD_FAILURE() << "the profile could not be seeded";
        return false;
    }
    if (m_host.hProcess) {
        CloseHandle(m_host.hProcess);
        CloseHandle(m_host.hThread);
        m_host = {};
    }
    if (!LaunchHost()) {
        CheckNoBoxOrCrash();
        ADD_FAILURE() << "the host did not show its main window";
        return false;
    }
    // The notification window exists once the plug-in's start registered it;
    // a notice box would hold the start before that.
    if (!WaitUntil([&] { return NotifyWindow() != nullptr || !HostRunning(); }, kStartMs) ||
        !NotifyWindow()) {
        CheckNoBoxOrCrash();
        ADD_FAILURE() << "no notification window \"glidex\" of the host";
        return false;
    }
    // The host enables the hooks after the start returned and then serves
    // its loop: a thread query answered proves both.
    const bool answered =
        HostLoopAnswers(m_hostWindow, [&] { return HostRunning(); }, kStartMs);
    if (!answered) ADD_FAILURE() << "the host's loop did not answer";
    return !CheckNoBoxOrCrash() && answered;
}

// code keeps 0xDEAD when the host did not end, so the exit-code check fails too.
bool E2eFixture::StopHost()
{
    if (!HostRunning()) return false;
    PostMessageA(m_hostWindow, WM_COMMAND, IDM_VELTR_EXIT, 0);
    DWORD code = 0xDEAD;
    bool ended = WaitForSingleObject(m_host.hProcess, kExitMs) == WAIT_OBJECT_0;
    CheckNoBoxOrCrash();
    if (ended) GetExitCodeProcess(m_host.hProcess, &code);
    EXPECT_TRUE(ended) << "the host did not end";
    EXPECT_EQ(0u, code) << "exit code of the host";
    return ended && code == 0;
}

bool E2eFixture::HostRunning() const
{
    return m_host.hProcess && WaitForSingleObject(m_host.hProcess, 0) == WAIT_TIMEOUT;
}

// Looks for the notification window by the product's class and the title "glidex", and only takes
// one owned by the launched host.
HWND E2eFixture::NotifyWindow() const
{
    for (HWND w = FindWindowA(Product().notifyClass, "glidex"); w;
         w = FindWindowExA(nullptr, w, Product().notifyClass, "glidex")) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == m_host.dwProcessId) return w;
    }
    return nullptr;
}

// Replaces every non-alphanumeric character of the test name, so a parameterised name "Scrolls/1"
// gives "f_Scrolls_1" and "t_Scrolls_1". The target probe starts only if the focus probe did.
bool E2eFixture::StartProbes()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->name());
    for (char& c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return m_focus.Start(("f_" + name).c_str(), "focus") &&
           m_targets.Start(("t_" + name).c_str(), "targets");
}

// Opens the block fresh on each call, so it works before the host creates the block. Only the low
// 32 bits of the handle are compared, and the scroll area flag must also be set.
bool E2eFixture::EngineWatches(HWND window) const
{
    BlockView view;
    const volatile HookStateBlock* b = view.Get();
    return b && (uint32_t)b->watchedWindow == (uint32_t)(uintptr_t)window && b->scrollAreaFlag != 0;
}

// Gives 0 while the block does not exist.
uint32_t E2eFixture::KillMask()
{
    BlockView view;
    const volatile HookStateBlock* b = view.Get();
    return b ? b->killMask : 0;
}

// Points at the window's centre unless a point is given. Each round parks the cursor at (2, 1000),
// waits up to 2 s for it to arrive, moves to the point and gives the hooks 5 s, until the engine
// watches the window or timeoutMs runs out.
bool E2eFixture::PointAt(HWND window, const POINT* at, DWORD timeoutMs)
{
    const POINT p = at ? *at : CentreOf(window);
    const DWORD start = GetTickCount();
    bool found = false;
    // A cursor change the hooks saw before they were on is not seen again
    // until the cursor leaves: each round enters the window anew.
    while (!found && GetTickCount() - start < timeoutMs) {
        MoveCursor(2, 1000);
        WaitUntil(
            [] {
                POINT c;
                return GetCursorPos(&c) && c.x == 2 && c.y == 1000;
            },
            2000);
        MoveCursor(p.x, p.y);
        found = WaitUntil([&] { return EngineWatches(window); }, 5000);
    }
    CheckNoBoxOrCrash();
    return found;
}

POINT E2eFixture::CentreOf(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    // Integer centre, e.g. left 100 and right 301 give x 200.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void E2eFixture::MoveCursor(int x, int y)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // Absolute input uses the range 0..65535 across the screen; adding half the width rounds to
    // nearest. On a 1920-wide screen, x 960 gives 62915520 / 1920 = 32768.
    in.mi.dx = (x * 65536 + w / 2) / w;
    in.mi.dy = (y * 65536 + h / 2) / h;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

void E2eFixture::TurnWheel(int delta)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    // A negative delta such as -120 keeps its two's-complement bits in the DWORD, which Windows
    // reads as a signed wheel amount.
    in.mi.mouseData = (DWORD)delta;
    SendInput(1, &in, sizeof in);
}

void E2eFixture::Key(WORD vk, bool down)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
}

// Sends down and up in one SendInput call, so no other input comes between them.
void E2eFixture::Click(DWORD downFlag, DWORD upFlag)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = downFlag;
    in[1].mi.dwFlags = upFlag;
    SendInput(2, in, sizeof(INPUT));
}

void E2eFixture::PostWheelToFocus(int delta)
{
    POINT p = {};
    GetCursorPos(&p);
    // Posts straight to the focus probe's window instead of sending input. The signed delta goes
    // in the high word of wParam, and the current cursor position in lParam.
    PostMessageA(m_focus.Window(kFocus), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)delta),
                 MAKELPARAM(p.x, p.y));
}

// Repeated checks report the same incident only once.
void E2eFixture::Incident(const std::string& what)
{
    for (const std::string& known : m_incidents)
        if (known == what) return;
    m_incidents.push_back(what);
}

void E2eFixture::CloseBoxes()
{
    ForEachBox({m_host.dwProcessId, m_focus.ProcessId(), m_targets.ProcessId()},
               [](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); });
}

// Each box found is logged with its title and dismissed with IDOK, so the process it holds can go
// on. Returns true if a box or a running debugger was seen.
bool E2eFixture::CheckNoBoxOrCrash()
{
    bool seen = false;
    ForEachBox({m_host.dwProcessId, m_focus.ProcessId(), m_targets.ProcessId()}, [&](HWND box) {
        char title[256] = "";
        GetWindowTextA(box, title, sizeof title);
        Incident(std::string("a box appeared: \"") + title + "\"");
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        seen = true;
    });
    if (DebuggerRunning()) {
        Incident("a Wine debugger runs: a process crashed");
        seen = true;
    }
    return seen;
}

} // namespace e2e
