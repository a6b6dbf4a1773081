// Both builds at once, as on a 64-bit Windows: the 64-bit stand-in host with
// glidex64.dll started first, veltr.exe with glidex.dll second, in one prefix
// and on one display. The 32-bit plug-in hands its processes' notifications
// to the 64-bit one, which scrolls the windows of both bitnesses.
//
// This program is 32-bit; the 64-bit host, plug-in and probe come from the
// 64-bit build tree (VO_TWIN_PRODUCT_DIR, VO_TWIN_BIN_DIR). Without that tree
// the test is skipped and says why.
#include "hook/HookCodes.h"
#include "host/VeltrResource.h"
#include "library/store/VoVFile.h"
#include "scroll/engine/CProfileRegistry.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"
#include "tests/e2e/E2eFixture.h"

#include <tlhelp32.h>

#include <cstdlib>
#include <string>

using namespace e2e;

namespace {

const DWORD kStartMs = 60000;
const DWORD kExitMs = 40000;
const int kDown = -WHEEL_DELTA;
// Lines of one notch as each build's profile says: what a target gets tells
// which plug-in scrolled it.
const int kLines64 = 4;
const int kLines32 = 2;

void NoNotice(UINT, const char*) {}

bool Exists(const std::string& windowsPath)
{
    return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

bool BoxShown(DWORD pid)
{
    for (HWND w = FindWindowA("#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return true;
    }
    return false;
}

bool DebuggerRunning()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry))
        if (Lower(entry.szExeFile) == "winedbg.exe") found = true;
    CloseHandle(snapshot);
    return found;
}

// The plug-in's registry values and a profile whose default entry scrolls
// by sent line messages, `lines` a notch, with no booster extra.
bool SeedPlugin(const char* application, const std::string& pluginPath, int lines)
{
    CProfileRegistry registry(application);
    if (!registry.SetupFirstStart(pluginPath.c_str())) return false;
    char path[MAX_PATH] = "";
    if (!registry.ReadProfilePath(pluginPath.c_str(), path) || !path[0]) return false;
    DeleteFileA(path);
    VoVFile store(int32_t(SETTINGS_VERSION), 0);
    CSetAccess access(&store);
    EntrySettings settings = {};
    CSetLoader loader(GetModuleHandleA(nullptr), &store, &access, &settings, &registry);
    loader.SetNoticeProc(NoNotice);
    loader.LoadSetFile(path, registry.GetExpectedSum());
    if (!access.ReadEntry(nullptr, "default", &settings)) return false;
    settings.wheelBooster.notchInterval = 0;
    settings.wheelBooster.verticalMin = (uint16_t)lines;
    settings.wheelBooster.verticalMax = 8;
    settings.option.style =
        (settings.option.style & ~(ScrollStyle::SCROLL_MESSAGE | ScrollStyle::WHEEL_MESSAGE |
                                   ScrollStyle::POST_VERTICAL | ScrollStyle::POST_HORIZONTAL)) |
        ScrollStyle::LINE;
    if (!access.WriteEntry(nullptr, "default", &settings)) return false;
    uint32_t sum = 0;
    if (!store.Save(0, 0, &sum)) return false;
    registry.SetExpectedSum(sum);
    return true;
}

// One host process started from a product folder.
class Host
{
public:
    Host(std::string folder, const char* exe, const char* notifyClass)
        : m_folder(std::move(folder)), m_exe(exe), m_notifyClass(notifyClass)
    {}
    ~Host()
    {
        if (Running()) {
            PostMessageA(m_main, WM_COMMAND, IDM_VELTR_EXIT, 0);
            if (WaitForSingleObject(m_pi.hProcess, kExitMs) != WAIT_OBJECT_0)
                TerminateProcess(m_pi.hProcess, 1);
        }
        Close();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Started, main window shown, plug-in's notification window made and
    // the loop answering.
    bool Start()
    {
        Close();
        std::string command = "\"" + m_folder + "\\" + m_exe + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                            m_folder.c_str(), &si, &m_pi))
            return false;
        return WaitUntil(
                   [&] {
                       m_main = harness::WindowOfProcess(m_pi.dwProcessId, "VELTR", "Veltranne");
                       return (m_main && Notify()) || !Running();
                   },
                   kStartMs) &&
               Running() && Answers();
    }

    // The host's thread query through its loop: answered within the bound.
    bool Answers() const
    {
        return Running() && HostLoopAnswers(m_main, [this] { return Running(); }, kStartMs);
    }

    // Exit through the tray menu's command: ended with code 0.
    bool Stop()
    {
        if (!Running()) return false;
        PostMessageA(m_main, WM_COMMAND, IDM_VELTR_EXIT, 0);
        DWORD code = 0xDEAD;
        if (WaitForSingleObject(m_pi.hProcess, kExitMs) != WAIT_OBJECT_0) return false;
        GetExitCodeProcess(m_pi.hProcess, &code);
        return code == 0;
    }

    bool Running() const
    {
        return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
    }
    DWORD Pid() const { return m_pi.dwProcessId; }
    HWND Notify() const { return harness::WindowOfProcess(m_pi.dwProcessId, m_notifyClass, "glidex"); }
    // The boomerang of this host, when shown.
    bool PopupShown() const
    {
        HWND popup = harness::WindowOfProcess(m_pi.dwProcessId, "VoPopwndClass", nullptr);
        return popup && IsWindowVisible(popup);
    }

private:
    void Close()
    {
        if (m_pi.hProcess) {
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
        }
        m_pi = {};
        m_main = nullptr;
    }

    std::string m_folder;
    const char* m_exe;
    const char* m_notifyClass;
    PROCESS_INFORMATION m_pi = {};
    HWND m_main = nullptr;
};

class TwinHandOver : public E2eFixture
{
protected:
    void SetUp() override
    {
        E2eFixture::SetUp();
        const char* product = std::getenv("VO_TWIN_PRODUCT_DIR");
        const char* bin = std::getenv("VO_TWIN_BIN_DIR");
        if (!product || !bin || !*product || !*bin)
            GTEST_SKIP() << "VO_TWIN_PRODUCT_DIR / VO_TWIN_BIN_DIR not set: no 64-bit build tree";
        m_twinProduct = WindowsPath("VO_TWIN_PRODUCT_DIR");
        const std::string twinProbe = WindowsPath("VO_TWIN_BIN_DIR") + "\\e2e_probe.exe";
        for (const std::string& f : {m_twinProduct + "\\vo_host64.exe",
                                     m_twinProduct + "\\glidex64.dll", twinProbe})
            if (!Exists(f))
                GTEST_SKIP() << f << " is missing: build the x86_64 tree first (tools/test.sh "
                             << "builds both trees before it tests)";
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vorlanthe\\Veltrane64");
        ASSERT_TRUE(SeedPlugin("Veltrane64", m_twinProduct + "\\glidex64.dll", kLines64));
        ASSERT_TRUE(SeedPlugin("Veltrane", WindowsPath("VO_PRODUCT_DIR") + "\\glidex.dll",
                               kLines32));
        ASSERT_TRUE(m_probe64.Start("twin64", "targets", "VO_TWIN_BIN_DIR"));
        ASSERT_TRUE(m_probe32.Start("twin32", "targets"));
        // Both probes make the same windows in the same places: only their
        // scrolled windows stay, the 64-bit one moved below the other, so the
        // cursor picks one deliberately.
        for (Probe* probe : {&m_probe64, &m_probe32})
            for (uint32_t i = 0; i < kWindowCount; ++i) {
                HWND w = probe->Window(i);
                if (i != kScrolled && w && GetAncestor(w, GA_ROOT) == w) ShowWindow(w, SW_HIDE);
            }
        RECT r;
        HWND scrolled64 = m_probe64.Window(kScrolled);
        GetWindowRect(scrolled64, &r);
        SetWindowPos(scrolled64, HWND_TOP, r.left, r.top + 500, 0, 0,
                     SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void TearDown() override
    {
        m_probe64.Stop();
        m_probe32.Stop();
        EXPECT_FALSE(DebuggerRunning()) << "a process crashed";
        E2eFixture::TearDown();
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vorlanthe\\Veltrane64");
    }

    // One notch down over the probe's scrolled window; true when it got
    // exactly `lines` sent SB_LINEDOWN and an SB_ENDSCROLL, and no more.
    bool NotchScrolls(Probe& probe, int lines)
    {
        const HWND window = probe.Window(kScrolled);
        if (!PointAt(window)) {
            ADD_FAILURE() << "the engine did not take the window";
            return false;
        }
        const uint32_t mark = probe.Mark();
        TurnWheel(kDown);
        const size_t expected = (size_t)lines + 1;
        WaitUntil([&] { return probe.Events(mark, kScrolled, WM_VSCROLL).size() >= expected; },
                  20000);
        const std::vector<Event> events = probe.Events(mark, kScrolled, WM_VSCROLL);
        EXPECT_EQ(expected, events.size());
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_EQ(i + 1 < expected ? (unsigned)SB_LINEDOWN : (unsigned)SB_ENDSCROLL,
                      events[i].wParam & 0xFFFF)
                << "message " << i;
        EXPECT_TRUE(probe.Events(mark, kScrolled, WM_MOUSEWHEEL).empty())
            << "the wheel itself reached the window";
        return events.size() == expected;
    }

    std::string m_twinProduct;
    Probe m_probe64;
    Probe m_probe32;
};

} // namespace

TEST_F(TwinHandOver, ThirtyTwoBitPluginHandsItsNotificationsToTheRunningTwin)
{
    Host host64(m_twinProduct, "vo_host64.exe", "VoHkwnd64_class");
    Host host32(WindowsPath("VO_PRODUCT_DIR"), "veltr.exe", "VoHkwnd32_class");
    ASSERT_TRUE(host64.Start()) << "the 64-bit host did not come up";
    ASSERT_TRUE(host32.Start()) << "veltr.exe did not come up beside it";

    // A 32-bit window scrolls by the 64-bit profile's lines: the 32-bit
    // plug-in's own scroller (its profile says 2) stays out of it.
    EXPECT_TRUE(NotchScrolls(m_probe32, kLines64)) << "32-bit target through the 64-bit plug-in";
    EXPECT_TRUE(NotchScrolls(m_probe32, kLines64)) << "and the next notch alike";
    EXPECT_FALSE(host32.PopupShown()) << "the 32-bit popup stays inactive";

    // veltr.exe goes first: the 64-bit host works on.
    EXPECT_TRUE(host32.Stop()) << "veltr.exe did not exit with 0";
    EXPECT_TRUE(host64.Answers());
    EXPECT_TRUE(NotchScrolls(m_probe64, kLines64)) << "64-bit target after veltr.exe ended";

    // Again both, and now the 64-bit host goes first: nothing 32-bit hangs.
    ASSERT_TRUE(host32.Start()) << "veltr.exe did not come up again";
    EXPECT_TRUE(NotchScrolls(m_probe32, kLines64));
    EXPECT_TRUE(host64.Stop()) << "the 64-bit host did not exit with 0";
    // Its notifications now go nowhere; a wheel turn and a button over the
    // 32-bit window must leave both 32-bit processes answering.
    const POINT at = CentreOf(m_probe32.Window(kScrolled));
    MoveCursor(at.x, at.y);
    TurnWheel(kDown);
    Click(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    EXPECT_TRUE(m_probe32.Reset()) << "the 32-bit probe answers";
    EXPECT_TRUE(host32.Answers()) << "veltr.exe answers";
    EXPECT_TRUE(host32.Stop()) << "veltr.exe did not exit with 0";
    for (DWORD pid : {host64.Pid(), host32.Pid()})
        EXPECT_FALSE(BoxShown(pid)) << "a message box of a host";
}

// Disabled: it cannot pass under Wine 8. A global hook chain there is one
// list for processes of both bitnesses, newest first, and a process that
// cannot load a hook's library (the 32-bit one in a 64-bit process) ends the
// chain at that hook: nothing behind it runs. With veltr.exe started second
// its three hooks head every chain, so no hook runs in any 64-bit process
// and no 64-bit window is ever reported (the block's hit window stays as it
// was while the cursor rests on one). Started the other way round, the
// 64-bit hooks run and the 32-bit processes go unhooked. Windows instead runs
// the other bitness's hook on the thread that installed it and goes on
// along the chain, which is what the hand-off relies on.
TEST_F(TwinHandOver, DISABLED_SixtyFourBitTargetScrollsWhileBothHostsRun)
{
    Host host64(m_twinProduct, "vo_host64.exe", "VoHkwnd64_class");
    Host host32(WindowsPath("VO_PRODUCT_DIR"), "veltr.exe", "VoHkwnd32_class");
    ASSERT_TRUE(host64.Start());
    ASSERT_TRUE(host32.Start());
    EXPECT_TRUE(NotchScrolls(m_probe64, kLines64));
    EXPECT_TRUE(host32.Stop());
    EXPECT_TRUE(host64.Stop());
}
