// End-to-end fixture: the real host and scroll plug-in from the product
// folder, probe processes with real windows, real input.
//
// How to use it (one host per test; the bitness decides which host and
// plug-in, see Product()):
//
//   class MyE2e : public e2e::E2eFixture {};
//   TEST_F(MyE2e, Something)
//   {
//       // Optional, before the host starts: a class entry of its own for a
//       // window class, starting from the default records.
//       AddClassEntry("VoE2eLineSent", [](EntrySettings& s) { SetStyle(s, ScrollStyle::LINE); });
//       // or the "default" entries themselves:
//       EditDefaultEntry([](EntrySettings& s) { Booster(s).verticalMin = 3; });
//       ASSERT_TRUE(StartProbes());   // Focus() (focus role) and Targets() (targets role)
//       ASSERT_TRUE(StartHost());     // seeds registry + profile, starts, waits for "glidex"
//       ASSERT_TRUE(PointAt(Targets().Window(e2e::kScrolled)));  // cursor on it, engine found it
//       uint32_t mark = Targets().Mark();
//       TurnWheel(-WHEEL_DELTA);      // or PostWheelToFocus(-WHEEL_DELTA)
//       EXPECT_TRUE(WaitUntil([&] { return Targets().Position(e2e::kScrolled) > 50; }));
//       EXPECT_TRUE(StopHost());      // clean exit, exit code 0
//   }
//
// TearDown stops what is left, and fails the test when a message box
// ("#32770") of the host or a probe, or a Wine debugger process, appeared
// at any time the fixture looked (StartHost, PointAt, StopHost, TearDown).
// Every wait is a bounded poll (WaitUntil); bounds are generous because
// 32-bit code runs emulated on the test machine.
#pragma once

#include "scroll/engine/SettingRecords.h"
#include "tests/e2e/E2eProbeProtocol.h"
#include "tests/harness/ProbeHarness.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Polls `condition` every 10 ms until it holds or `timeoutMs` passed.
using harness::WaitUntil;

// A Unix path from the build (VO_BIN_DIR, VO_PRODUCT_DIR) as Wine's Z: path.
using harness::WindowsPath;

// What differs between the two bitnesses' products.
struct ProductInfo
{
    const char* hostExe;     // "veltr.exe" / "vo_host64.exe"
    const char* pluginDll;   // "glidex.dll" / "glidex64.dll"
    const char* notifyClass; // "VoHkwnd32_class" / "VoHkwnd64_class"
    const char* application; // registry key under Software\Vorlanthe
    const char* carrierName; // the hook library's carrier message
};
const ProductInfo& Product();

// Asks a host's main window for its thread through the host's loop, within
// `timeoutMs`; `running` ends the wait early once the host has gone. An answer
// proves the loop serves requests (and so that the start returned).
bool HostLoopAnswers(HWND mainWindow, const std::function<bool()>& running, DWORD timeoutMs);

// One e2e_probe.exe process.
class Probe
{
public:
    Probe() = default;
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // role: "focus" or "targets"; waits until its windows exist. The
    // program comes from the folder the environment variable names (the
    // other bitness's build tree has its own).
    bool Start(const char* name, const char* role, const char* binDirVariable = "VO_BIN_DIR");
    void Stop();
    bool Running() const;

    DWORD ProcessId() const { return m_shared ? m_shared->processId : 0; }
    HWND Window(uint32_t index) const;
    UINT Carrier() const { return m_shared->carrier; }

    // Log position to look from, so that a check sees only what came after.
    uint32_t Mark() const { return (uint32_t)m_shared->count; }
    // Events since `mark` of the window (kWindowCount: any) with the message
    // (0: any).
    std::vector<Event> Events(uint32_t mark, uint32_t window, UINT message = 0) const;
    bool WaitForEvent(uint32_t mark, uint32_t window, UINT message, DWORD timeoutMs = 20000) const;

    // The probe's own reading of a window's position (-1 when it failed).
    int Position(uint32_t window, bool horizontal = false) const;
    bool Focus(uint32_t window) const;
    bool Reset() const;

private:
    LRESULT Command(UINT command, WPARAM wParam, LPARAM lParam) const;

    HANDLE m_process = nullptr;
    HANDLE m_mapping = nullptr;
    Shared* m_shared = nullptr;
};

// A program that is not ours (Wine's notepad or WordPad), started for one
// test and ended with it.
class OutsideProgram
{
public:
    OutsideProgram() = default;
    ~OutsideProgram();
    OutsideProgram(const OutsideProgram&) = delete;
    OutsideProgram& operator=(const OutsideProgram&) = delete;

    bool Start(std::string commandLine, WORD show = SW_SHOWNORMAL);
    // Polls until `match` takes a visible top-level window of the program
    // (true ends the wait); that window, or null after `timeoutMs`.
    HWND WaitForWindow(const std::function<bool(HWND)>& match, DWORD timeoutMs) const;
    HANDLE Process() const { return m_process.hProcess; }

private:
    PROCESS_INFORMATION m_process = {};
};

class E2eFixture : public ::testing::Test
{
public:
    // Record accessors for the edits below.
    static WheelBoosterRecord& Booster(EntrySettings& s);
    static SwitchRecord& Switch(EntrySettings& s);
    static HandsFreeRecord& HandsFree(EntrySettings& s);
    static OptionRecord& Option(EntrySettings& s);
    static BoomerangRecord& Boomerang(EntrySettings& s);
    static void SetStyle(EntrySettings& s, uint32_t style) { Option(s).style = style; }

protected:
    void SetUp() override;
    void TearDown() override;

    // Before StartHost: a window-class entry of its own (records copied from
    // the defaults, then given to `edit`) for windows of `className`.
    void AddClassEntry(const char* className, std::function<void(EntrySettings&)> edit);
    // Before StartHost: changes the records of the "default" entries.
    void EditDefaultEntry(std::function<void(EntrySettings&)> edit);
    // Before StartHost: changes the records of a class entry the profile
    // already has (a factory preset), keeping the rest of them.
    void EditClassEntry(const char* className, std::function<void(EntrySettings&)> edit);

    // Writes the plug-in's registry values and a profile with the pending
    // edits and its kept sum, so that the start shows no notice. StartHost
    // runs it once; a restart after StopHost starts on what the host saved.
    bool SeedProfile();
    // Seeds (first call only), starts the host from the product folder and
    // waits until the plug-in's notification window "glidex" exists and the
    // host's loop answers.
    bool StartHost();
    // Exits the host through its exit command; true when the process ended
    // with code 0 within the bound.
    bool StopHost();
    bool HostRunning() const;
    DWORD HostProcessId() const { return m_host.dwProcessId; }
    HWND HostWindow() const { return m_hostWindow; }
    // The plug-in's notification window of the running host, or null.
    HWND NotifyWindow() const;
    // The profile file the host uses (Windows path).
    const std::string& ProfilePath() const { return m_profilePath; }

    // Focus role ("plain window of one process") and targets role probes.
    bool StartProbes();
    Probe& Focus() { return m_focus; }
    Probe& Targets() { return m_targets; }

    // Moves the cursor (SendInput, absolute) to a neutral point and then to
    // the window's centre (or `at`, screen coordinates), until the engine
    // has taken the window as its scroll target with the cursor in its
    // scroll area (read from the shared hook block); retries the move.
    bool PointAt(HWND window, const POINT* at = nullptr, DWORD timeoutMs = 30000);
    // The hook block's watched window and scroll-area flag.
    bool EngineWatches(HWND window) const;
    // The buttons the hooks swallow for the button plug-in (the hook block's
    // kill mask); 0 also when the block does not exist.
    static uint32_t KillMask();

    // Real input.
    static void MoveCursor(int x, int y);
    static void TurnWheel(int delta);
    static void Key(WORD vk, bool down);
    static void Click(DWORD downFlag, DWORD upFlag);
    // What Windows does with a wheel turn while another window has the focus:
    // the message goes to the focus window, with the cursor position.
    void PostWheelToFocus(int delta);

    // A visible "#32770" box of the host or a probe, or a running Wine
    // debugger; records it so TearDown fails the test. True when one exists.
    bool CheckNoBoxOrCrash();

    static POINT CentreOf(HWND window);

private:
    bool LaunchHost();
    void CloseBoxes();
    void Incident(const std::string& what);

    struct Edit
    {
        std::string className; // empty: the default entries
        std::function<void(EntrySettings&)> edit;
        bool add; // a new class entry, from the default records
    };
    std::vector<Edit> m_edits;
    bool m_seeded = false;
    std::string m_profilePath;
    PROCESS_INFORMATION m_host = {};
    HWND m_hostWindow = nullptr;
    Probe m_focus;
    Probe m_targets;
    std::vector<std::string> m_incidents;
};

} // namespace e2e
