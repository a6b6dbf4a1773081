/*
 * Exercises the finders library against real windows. Some tests create windows on the test's own
 * thread. Others start finders_probe.exe as a child process, wait for its windows and end it by
 * posting WM_CLOSE, which quits its message loop. Windows are queried through VoFindModule,
 * VoFindWindow and ForceForeground. The OsVersion tests check the pure mapping from platform and
 * version to a code, and that the live query agrees with it. The foreground test changes a
 * session-wide setting and puts it back at the end.
 */
#include "library/finders/ForceForeground.h"
#include "library/finders/OsVersion.h"
#include "library/finders/VoFindModule.h"
#include "library/finders/tests/TestProcess.h"

#include <gtest/gtest.h>

#include <string>

using votest::BinPath;
using votest::ChildProcess;
using votest::WaitFor;

namespace {

// Upper-cases a copy in place, so paths compare with the finder's upper-cased output; an empty
// string passes length 0 and comes back unchanged.
std::string Upper(std::string text)
{
    CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Keeps the last FindWindowA result, so this returns null when WaitFor gives up; callers assert on
// it.
HWND WaitForWindow(const char* className, const char* title)
{
    HWND window = nullptr;
    WaitFor([&] { return (window = FindWindowA(className, title)) != nullptr; });
    return window;
}

// A plain top-level window of the test's own thread.
HWND MakeWindow(const char* className, DWORD style, HWND parent)
{
    // Every window made here is titled "vo-local". For non-child styles the parent becomes the
    // owner, which the climb tests rely on.
    return CreateWindowExA(0, className, "vo-local", style, 0, 0, 200, 100, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

} // namespace

TEST(OsVersion, CodeFollowsPlatformAndVersion)
{
    // Each row pairs a platform id and version with the code OsVersionCodeOf must give. The last
    // row's platform 7 is none of the three named platforms and must give 0.
    struct Case
    {
        DWORD platform, major, minor;
        int32_t code;
    } cases[] = {
        {VER_PLATFORM_WIN32s, 3, 1, 0x100},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x200},
        {VER_PLATFORM_WIN32_NT, 4, 0, 0x400},
        {VER_PLATFORM_WIN32_NT, 5, 0, 0x800},
        {VER_PLATFORM_WIN32_NT, 5, 1, 0xA00},
        {VER_PLATFORM_WIN32_NT, 5, 2, 0xB00},
        {VER_PLATFORM_WIN32_NT, 6, 0, 0xC00},
        {VER_PLATFORM_WIN32_NT, 6, 1, 0xD00},
        {VER_PLATFORM_WIN32_NT, 10, 0, 0xC00},
        {VER_PLATFORM_WIN32_NT, 6, 3, 0xD00},
        {7, 6, 1, 0},
    };
    for (const Case& c : cases) {
        // The streamed text names the failing row.
        EXPECT_EQ(c.code, OsVersionCodeOf(c.platform, c.major, c.minor))
            << c.platform << " " << c.major << "." << c.minor;
    }
}

TEST(OsVersion, FillsTheCallersRecord)
{
    OSVERSIONINFOA info;
    // Filling with 0xCC shows that the function sets dwOSVersionInfoSize itself instead of relying
    // on the caller.
    memset(&info, 0xCC, sizeof(info));
    int32_t code = GetOsVersionCode(&info);
    // 148 is sizeof(OSVERSIONINFOA): five DWORDs plus the 128-byte service-pack string.
    EXPECT_EQ(148u, info.dwOSVersionInfoSize);
    EXPECT_EQ(VER_PLATFORM_WIN32_NT, info.dwPlatformId);
    EXPECT_EQ(OsVersionCodeOf(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion), code);
    EXPECT_GE(code, 0x400);
    // A null record still yields the same code.
    EXPECT_EQ(code, GetOsVersionCode(nullptr));
}

TEST(FindModule, ShellProcessWindowsAreNamedAfterTheirRootClass)
{
    // The probe copied under the shell's executable name.
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(sizeof(temp), temp));
    // The process id in the folder name keeps concurrent test processes apart.
    std::string folder = std::string(temp) + "vo_finders_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string explorer = folder + "\\explorer.exe";
    // FALSE lets the copy overwrite one left by an earlier run.
    ASSERT_TRUE(CopyFileA(BinPath("finders_probe.exe").c_str(), explorer.c_str(), FALSE));

    // Each root class the probe registers, and the base name the finder must build for a window
    // under it; the unknown class VoOtherRoot gets "EXPLORER?".
    struct Case
    {
        const char* rootClass;
        const char* name;
    } cases[] = {
        {"CabinetWClass", "CABINETWCLASS"},
        {"ExploreWClass", "EXPLORER"},
        {"IEFrame", "IEXPLORE"},
        {"Progman", "PROGMAN"},
        {"WorkerW", "WORKERW"},
        {"Shell_TrayWnd", "SHELL_TRAYWND"},
        {"VoOtherRoot", "EXPLORER?"},
    };
    const char* title = "vo-shell-probe";
    std::string arguments = title;
    // The probe makes one window per class, in this order, all with the first argument as title.
    for (const Case& c : cases)
        arguments += std::string(" ") + c.rootClass;
    {
        ChildProcess probe;
        ASSERT_TRUE(probe.Start(explorer, arguments));
        // The windows appear in argument order, so once VoOtherRoot, the last, exists, all the
        // others do.
        ASSERT_NE(nullptr, WaitForWindow("VoOtherRoot", title));

        VoFindModule finder;
        char module[MAX_PATH];
        for (const Case& c : cases) {
            HWND window = FindWindowA(c.rootClass, title);
            ASSERT_NE(nullptr, window) << c.rootClass;
            // Returns the owning process id and writes the upper-cased folder plus a name from the
            // root class, e.g. CabinetWClass gives <FOLDER>\CABINETWCLASS.EXE.
            EXPECT_EQ(probe.id(), finder.GetWindowModule(window, module, sizeof(module)));
            EXPECT_EQ(Upper(folder) + "\\" + c.name + ".EXE", module) << c.rootClass;
        }

        // A child takes the name of its root window's class, not its own.
        HWND cabinet = FindWindowA("CabinetWClass", title);
        HWND child = FindWindowExA(cabinet, nullptr, "Static", "vo-probe-child");
        ASSERT_NE(nullptr, child);
        char className[64];
        // Returns 1 with the child's own class upper-cased, while the module name still comes from
        // the cabinet root.
        EXPECT_EQ(1, finder.GetModuleAndClass(child, module, sizeof(module), className,
                                              sizeof(className)));
        EXPECT_STREQ("STATIC", className);
        EXPECT_EQ(Upper(folder) + "\\CABINETWCLASS.EXE", module);

        // Toolhelp gives the executable's own name, without the shell naming.
        char name[MAX_PATH];
        EXPECT_NE(0, finder.GetProcessPathToolhelp(probe.id(), name, sizeof(name)));
        std::string exe = Upper(name);
        // Only the last 12 characters, the length of "EXPLORER.EXE", are compared because the
        // folder varies; the conditional keeps substr in range for a shorter result.
        EXPECT_EQ("EXPLORER.EXE", exe.substr(exe.size() >= 12 ? exe.size() - 12 : 0));

        // WM_CLOSE to any probe window quits its loop and ends the process with all its windows.
        PostMessageA(cabinet, WM_CLOSE, 0, 0);
        EXPECT_TRUE(probe.WaitExit());
    }
    // The probe has exited, so its executable can be deleted; the folder must be empty before it
    // can be removed.
    DeleteFileA(explorer.c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST(FindModule, OtherProgramsKeepTheirPathAndGoneWindowsFallBack)
{
    const char* title = "vo-plain-probe";
    ChildProcess probe;
    std::string program = BinPath("finders_probe.exe");
    ASSERT_TRUE(probe.Start(program, std::string(title) + " VoPlainProbe"));
    HWND window = WaitForWindow("VoPlainProbe", title);
    ASSERT_NE(nullptr, window);

    VoFindModule finder;
    char module[MAX_PATH];
    char className[64];
    EXPECT_EQ(probe.id(), finder.GetWindowModule(window, module, sizeof(module)));
    // Outside the shell naming, the module is the executable's full path, upper-cased.
    EXPECT_EQ(Upper(program), module);
    char psapiPath[MAX_PATH];
    EXPECT_NE(0, finder.GetProcessPathPsapi(probe.id(), psapiPath, sizeof(psapiPath)));
    // The psapi path may differ in case, so both sides are upper-cased.
    EXPECT_EQ(Upper(program), Upper(psapiPath));

    // A small buffer gets a cut, terminated path.
    char small[8];
    EXPECT_EQ(probe.id(), finder.GetWindowModule(window, small, sizeof(small)));
    // An 8-byte buffer receives the first 7 characters and a terminator; the process id is still
    // returned.
    EXPECT_EQ(Upper(program).substr(0, 7), small);

    PostMessageA(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(probe.WaitExit());
    // The stale text proves that the calls overwrite the buffer.
    strcpy(module, "stale");
    // After the probe exits, the handle names no window: id 0 and an empty path.
    EXPECT_EQ(0u, finder.GetWindowModule(window, module, sizeof(module)));
    EXPECT_STREQ("", module);
    strcpy(className, "stale");
    EXPECT_EQ(
        1, finder.GetModuleAndClass(window, module, sizeof(module), className, sizeof(className)));
    // For a gone window GetModuleAndClass still returns 1, with module "DEFAULT" and an empty
    // class.
    EXPECT_STREQ("DEFAULT", module);
    EXPECT_STREQ("", className);
    // A process that does not exist yields nothing by either path.
    EXPECT_EQ(0, finder.GetProcessPathPsapi(0xFFFFFFF0u, module, sizeof(module)));
    // The buffer is cleared rather than left holding "DEFAULT".
    EXPECT_STREQ("", module);
    EXPECT_EQ(0, finder.GetProcessPathToolhelp(0xFFFFFFF0u, module, sizeof(module)));
    EXPECT_STREQ("", module);
}

TEST(WindowClimbs, ClimbsStopAtFramesRootsAndProcessBoundaries)
{
    VoFindWindow finder;
    // Chain under test: frame, an owned captioned popup dialog, a child pane, and a child button.
    HWND frame = MakeWindow("Static", WS_OVERLAPPEDWINDOW, nullptr);
    HWND dialog = MakeWindow("Static", WS_POPUPWINDOW | WS_CAPTION, frame);
    HWND pane = MakeWindow("Static", WS_CHILD, dialog);
    HWND control = MakeWindow("Button", WS_CHILD, pane);
    ASSERT_TRUE(frame && dialog && pane && control);

    // A top-level window without an owner is its own top, frame and root.
    EXPECT_EQ(frame, finder.GetFrameWindow(frame));
    EXPECT_EQ(frame, finder.GetRootWindow(frame));
    EXPECT_EQ(frame, finder.GetProcessTopWindow(frame));
    // The dialog's popup frame bits stop the frame climb; the root goes on to the owner.
    EXPECT_EQ(dialog, finder.GetFrameWindow(control));
    EXPECT_EQ(frame, finder.GetRootWindow(control));
    EXPECT_EQ(frame, finder.GetProcessTopWindow(control));
    // Without any frame style on the way the climb ends at the root.
    HWND bare = MakeWindow("Static", WS_POPUP, nullptr);
    HWND inner = MakeWindow("Static", WS_CHILD, bare);
    EXPECT_EQ(bare, finder.GetFrameWindow(inner));

    // A child hosted in another process's window: its process top is itself.
    const char* title = "vo-parent-probe";
    ChildProcess probe;
    ASSERT_TRUE(probe.Start(BinPath("finders_probe.exe"), std::string(title) + " VoParentProbe"));
    HWND foreign = WaitForWindow("VoParentProbe", title);
    ASSERT_NE(nullptr, foreign);
    // A window of this thread whose parent belongs to the probe process.
    HWND guest = MakeWindow("Static", WS_CHILD, foreign);
    ASSERT_NE(nullptr, guest);
    HWND guestChild = MakeWindow("Static", WS_CHILD, guest);
    // The process-top climb stops at guest because its parent is in another process; the root
    // climb crosses into foreign.
    EXPECT_EQ(guest, finder.GetProcessTopWindow(guestChild));
    EXPECT_EQ(foreign, finder.GetRootWindow(guestChild));
    // The window is destroyed on the thread that created it, before its parent goes away with the
    // probe.
    DestroyWindow(guest);
    PostMessageA(foreign, WM_CLOSE, 0, 0);
    EXPECT_TRUE(probe.WaitExit());

    // Class names are upper-cased and cut to the caller's buffer.
    char small[4];
    // A 4-byte buffer is expected to hold "ST".
    EXPECT_STREQ("ST", finder.GetUpperClassName(inner, small, sizeof(small)));
    // With a null buffer of size 0 the full name still comes back through the return value.
    EXPECT_STREQ("BUTTON", finder.GetUpperClassName(control, nullptr, 0));
    char empty[8] = "stale";
    // A null window clears the buffer to an empty string.
    EXPECT_STREQ("", finder.GetUpperClassName(nullptr, empty, sizeof(empty)));

    // Destroying bare and frame also destroys their children and owned windows.
    DestroyWindow(bare);
    DestroyWindow(frame);
}

TEST(ForceForeground, BringsWindowsForwardAndRestoresTheLockTimeout)
{
    DWORD original = 0;
    // Saved for restoring at the end, because the timeout is a setting of the whole session.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &original, 0));
    const DWORD kLong = 200000;
    auto setTimeout = [](DWORD value) {
        // SPI_SETFOREGROUNDLOCKTIMEOUT takes the value itself in pvParam, hence the cast rather
        // than an address.
        return SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                                     reinterpret_cast<void*>(static_cast<ULONG_PTR>(value)), 0);
    };
    auto readTimeout = [] {
        DWORD value = 0;
        SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &value, 0);
        return value;
    };

    const char* title = "vo-foreground-probe";
    ChildProcess probe;
    ASSERT_TRUE(probe.Start(BinPath("finders_probe.exe"), std::string(title) + " VoFgProbe"));
    HWND foreign = WaitForWindow("VoFgProbe", title);
    ASSERT_NE(nullptr, foreign);
    HWND own = MakeWindow("Static", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    // Destroyed at once, to give a stale handle.
    HWND gone = MakeWindow("Static", WS_OVERLAPPEDWINDOW, nullptr);
    DestroyWindow(gone);

    // The cases run in order: the third relies on the second having brought the probe's window to
    // the front.
    struct Case
    {
        const char* what;
        HWND window;
        bool becomesForeground;
    } cases[] = {
        {"own window", own, true},
        {"other process's window", foreign, true},
        {"own window while another process is in front", own, true},
        {"destroyed window", gone, false},
        {"null window", nullptr, false},
    };
    VoFindWindow finder;
    for (const Case& c : cases) {
        // Each case starts from the long timeout, so a restore by ForceForeground shows up as that
        // same value.
        ASSERT_TRUE(setTimeout(kLong));
        ASSERT_EQ(kLong, readTimeout());
        DWORD start = GetTickCount();
        ForceForeground(c.window);
        // Every case, including null and destroyed windows, takes at least 90 ms; unsigned
        // subtraction of tick counts holds across wraparound.
        EXPECT_GE(GetTickCount() - start, 90u) << c.what;
        EXPECT_EQ(kLong, readTimeout()) << c.what;
        if (c.becomesForeground) {
            // The foreground change may land later, so it is polled.
            EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == c.window; })) << c.what;
            EXPECT_EQ(1, finder.IsForeground(c.window)) << c.what;
        }
    }
    HWND ownChild = MakeWindow("Static", WS_CHILD, own);
    ForceForeground(own);
    // A child of the foreground window counts as foreground.
    EXPECT_EQ(1, finder.IsForeground(ownChild));
    EXPECT_EQ(0, finder.IsForeground(foreign));

    setTimeout(original);
    DestroyWindow(own);
    PostMessageA(foreign, WM_CLOSE, 0, 0);
    EXPECT_TRUE(probe.WaitExit());
}
