// The main object in process, without a host: what its notification
// window's callback does with carriers that any process may send, how its
// stop treats a launch in progress, and what the host learns of a failed
// open-settings command.
#include "button/plugin/CMouseKey.h"
#include "hook/HookCodes.h"
#include "library/plugin/RfEntryDispatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

struct CarrierCase
{
    const char* what;
    uint32_t code;
    uint32_t low;
    int32_t gestures; // gestures the engine holds afterwards
};

TEST(CMouseKeyCarrier, OnlyKnownCodesWithAButtonIndexBecomeGestures)
{
    // A forged index past the five buttons would land in the next gesture
    // kind: 9 as a click is a right double click.
    const CarrierCase cases[] = {
        {"middle click", HPM_CLICK_WND, 2, 1},
        {"click of button 9", HPM_CLICK_WND, 9, 0},
        {"click of button 5", HPM_CLICK_WND, 5, 0},
        {"right double click", HPM_DBLCLICK_WND, 1, 1},
        {"double click of button 10", HPM_DBLCLICK_WND, 10, 0},
        {"unknown code", 0x1107, 2, 0},
        {"no code", 0, 2, 0},
    };
    HWND window = GetDesktopWindow();
    for (const CarrierCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMouseKey plugin(nullptr);
        const WPARAM wParam = static_cast<WPARAM>(c.code) << 16 | c.low;
        CMouseKey::OnHookMessage(&plugin, nullptr, 0, wParam, reinterpret_cast<LPARAM>(window));
        EXPECT_EQ(c.gestures, plugin.PendingGestures());
    }
}


// A shell that takes longer than a thread's stop waits (1 s, after the stop
// has closed the notification window), and records whether it got to its
// end and on which thread it ran.
HANDLE g_shellEntered = nullptr;
volatile LONG g_shellEnded = 0;
volatile DWORD g_shellThread = 0;

HINSTANCE WINAPI SlowShell(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)
{
    g_shellThread = GetCurrentThreadId();
    SetEvent(g_shellEntered);
    Sleep(4000);
    InterlockedExchange(&g_shellEnded, 1);
    return reinterpret_cast<HINSTANCE>(42);
}

void NoForeground(HWND) {}

DWORD ExitCodeOf(HANDLE thread)
{
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    return code;
}

TEST(CMouseKeyStop, StopDuringALaunchWaitsForItAndEndsNoThreadByForce)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string settings = std::string(temp) + "knobix_stop_launch.txt";
    {
        std::ofstream out(settings, std::ios::binary | std::ios::trunc);
        out << "[APP]\r\ndefault = @common\r\n"
               "[WHEELKEY]\r\n@common\r\nMid2 = DBLCLICK(3)\r\n"
               "[LAUNCH]\r\n@common\r\nRun = EXEC, \"slow.exe\"\r\n"
               "[ACTION]\r\n@common\r\nWHEELKEY::Mid2, LAUNCH::Run\r\n";
    }
    g_shellEntered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_shellEnded = 0;
    g_shellThread = 0;

    // Threads and lists as the start makes them, without the hook library:
    // until the start names the settings file, the path the attach takes
    // from the start block is what a load reads.
    CMouseKey* plugin = new CMouseKey(nullptr);
    plugin->LaunchList().Launcher().SetCalls(SlowShell, NoForeground);
    PluginStartInfo start = {};
    start.object = plugin;
    lstrcpynA(start.path, settings.c_str(), sizeof start.path);
    PluginRequest request = {RF_START, 0, kPluginStartSize, &start};
    ASSERT_EQ(0, plugin->Attach(&request));
    plugin->ResumeThreads();
    ASSERT_EQ(1, plugin->LoadSettings(0));
    plugin->SwitchApplication(nullptr);
    HANDLE threadB = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE,
                                plugin->threadB()->GetThreadId());
    ASSERT_NE(nullptr, threadB);

    // A middle double click, as the hook library reports one.
    const LPARAM window = reinterpret_cast<LPARAM>(GetDesktopWindow());
    const uint32_t codes[] = {HPM_DBLCLICK_WND, HPM_DBLCLICK_HIT, HPM_DBLCLICK_POS};
    for (uint32_t code : codes)
        CMouseKey::OnHookMessage(plugin, nullptr, 0, static_cast<WPARAM>(code) << 16 | 2, window);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_shellEntered, 20000));
    HANDLE shellThread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, g_shellThread);
    ASSERT_NE(nullptr, shellThread);

    intptr_t zero = 0;
    PluginRequest stop = {RF_STOP, 0, kPluginStopSize, &zero};
    EXPECT_EQ(RF_ERR_COMMAND, plugin->Stop(&stop));
    EXPECT_EQ(1, g_shellEnded) << "the stop cut the launch off";
    // Ended, each by returning: a forced end leaves STILL_ACTIVE as the code.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(threadB, 0));
    EXPECT_EQ(1u, ExitCodeOf(threadB)) << "thread B was terminated";
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(shellThread, 10000));
    EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), ExitCodeOf(shellThread))
        << "the launch's thread was terminated";
    delete plugin;
    CloseHandle(threadB);
    CloseHandle(shellThread);
    CloseHandle(g_shellEntered);
    DeleteFileA(settings.c_str());
}

HINSTANCE WINAPI ShellCannotOpen(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)
{
    return reinterpret_cast<HINSTANCE>(2); // file not found
}

TEST(CMouseKeyEntry, SettingsFileTheShellCannotOpenReachesTheHostAsMinusOne)
{
    CMouseKey::SetShellExecute(ShellCannotOpen);
    CMouseKey plugin(nullptr);
    PluginSettingsInfo info = {};
    info.hotkeyKey = 90;
    PluginRequest request = {RF_SETTINGS, 0, kPluginSettingsSize, &info};
    // Inside the plug-in the shell's failure is -2; the host only learns
    // that the command failed.
    EXPECT_EQ(-2, plugin.OpenSettings(&request));
    VoRmfunc* object = &plugin;
    EXPECT_EQ(0, RfEntryDispatch(&request, object, nullptr));
    EXPECT_EQ(RF_ERR_FAILED, request.result);
    EXPECT_EQ(90, info.hotkeyKey);
    CMouseKey::SetShellExecute(nullptr);
}

} // namespace
