// End to end: the real host with both plug-ins from the product folder, a
// sink program in front, real mouse input; what the sink receives is what a
// user's program would.
#include "tests/e2e/E2eFixture.h"
#include "tests/harness/ProbeHarness.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef _WIN64
const char kSettingsFile[] = "knobix64.txt";
#else
const char kSettingsFile[] = "knobix.txt";
#endif

const DWORD kGestureMs = 30000;

// Moves every file of `from` that `to` lacks into `to`, then removes `from`.
// The settings folder also holds the other bitness's file: a folder set
// aside with it in it must give it back, or it is lost and, left behind,
// stops the next run's move.
bool PutBackAndRemove(const std::string& from, const std::string& to)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::string name = std::string("\\") + found.cFileName;
            if (!MoveFileA((from + name).c_str(), (to + name).c_str()))
                DeleteFileA((from + name).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryA(from.c_str()) ||
           GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES;
}

class KnobixE2e : public e2e::E2eFixture
{
protected:
    void TearDown() override
    {
        StopSink();
        E2eFixture::TearDown();
    }

    static std::string SettingsPath() { return harness::ButtonSettingsPath(kSettingsFile); }
    // Writes the settings text the way an editor saves it.
    static void WriteSettings(const std::string& text)
    {
        std::ofstream out(SettingsPath(), std::ios::binary | std::ios::trunc);
        out << text;
    }

    static std::string SinkProgram() { return e2e::WindowsPath("VO_BIN_DIR") + "\\knobix_sink.exe"; }
    // program: the sink's executable, or a copy of it under another name.
    bool StartSink(const char* title, const std::string& program = SinkProgram())
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        m_log = std::string(temp) + "knobix_sink_" + title + ".log";
        DeleteFileA(m_log.c_str());
        std::string line = "\"" + program + "\" \"" + m_log + "\" " + title;
        STARTUPINFOA si = {sizeof si};
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &m_sink))
            return false;
        if (!e2e::WaitUntil([&] { return Log().find("ready") != std::string::npos; }, 30000))
            return false;
        m_window = nullptr;
        e2e::WaitUntil([&] { return (m_window = FindWindowA("KnobixSink", title)) != nullptr; },
                       10000);
        return m_window != nullptr;
    }
    void StopSink()
    {
        if (!m_sink.hProcess) return;
        if (m_window) PostMessageA(m_window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(m_sink.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(m_sink.hProcess, 1);
        CloseHandle(m_sink.hProcess);
        CloseHandle(m_sink.hThread);
        m_sink = {};
    }
    std::string Log() const
    {
        std::ifstream in(m_log, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool LogHas(const std::string& what, DWORD timeoutMs = kGestureMs) const
    {
        return e2e::WaitUntil([&] { return Log().find(what) != std::string::npos; }, timeoutMs);
    }
    // The sink in front with the cursor on it, as a user would have it.
    // The host's start may take the foreground back, so it is asked for
    // until the sink holds it.
    void Front()
    {
        const POINT p = CentreOf(m_window);
        MoveCursor(p.x, p.y);
        ASSERT_TRUE(e2e::WaitUntil(
            [&] {
                if (GetForegroundWindow() == m_window) return true;
                SetForegroundWindow(m_window);
                return false;
            },
            20000));
    }
    void MiddleClick() { Click(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP); }
    static void SideClick()
    {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_MOUSE;
        in[0].mi.dwFlags = MOUSEEVENTF_XDOWN;
        in[1].mi.dwFlags = MOUSEEVENTF_XUP;
        in[0].mi.mouseData = in[1].mi.mouseData = XBUTTON1;
        SendInput(2, in, sizeof(INPUT));
    }
    // The key lines the sink logged, in order.
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);)
            if (line.compare(0, 4, "key ") == 0) keys.push_back(line);
        return keys;
    }

    PROCESS_INFORMATION m_sink = {};
    HWND m_window = nullptr;
    std::string m_log;
};

std::string MiddleClickTypes(const char* key)
{
    return std::string("[CONFIG]\r\nKEYEVENT::HOTKEY = \"VK_Q\"\r\n"
                       "[APP]\r\ndefault = @common\r\n"
                       "[WHEELKEY]\r\n@common\r\nMid = CLICK(3)\r\n"
                       "[KEYEVENT]\r\n@common\r\nTyped = ") +
           key +
           "\r\n"
           "[ACTION]\r\n@common\r\nWHEELKEY::Mid, KEYEVENT::Typed\r\n";
}

TEST_F(KnobixE2e, MiddleClickTypesTheMappedKeysAndFollowsEdits)
{
    WriteSettings(MiddleClickTypes("VK_A"));
    ASSERT_TRUE(StartSink("SinkOne"));
    ASSERT_TRUE(StartHost());
    Front();

    MiddleClick();
    EXPECT_TRUE(LogHas("key 65 0")) << Log();
    // The mapped button is the plug-in's: the sink sees the swallowed
    // message, never the button itself.
    EXPECT_TRUE(LogHas("carrier0")) << Log();
    EXPECT_EQ(std::string::npos, Log().find("mbuttondown")) << Log();

    // An editor's save changes the mapping at once; an extended key keeps
    // its bit on the way.
    // The save reaches the plug-in through its folder watcher; until the
    // reload a click still types the old key, so the click is repeated,
    // each time once the previous one has typed, until the new key comes.
    // A click whose key was still queued when the reload came is dropped
    // with the old settings: then the next click is made without its key.
    ASSERT_TRUE(LogHas("key 65 0")) << Log();
    WriteSettings(MiddleClickTypes("VK_RIGHT"));
    std::string last;
    const DWORD start = GetTickCount();
    while (last != "key 39 1" && GetTickCount() - start < 120000) {
        const size_t typed = Keys().size();
        Front();
        MiddleClick();
        if (!e2e::WaitUntil([&] { return Keys().size() > typed; }, 10000)) continue;
        last = Keys().back();
        ASSERT_TRUE(last == "key 65 0" || last == "key 39 1") << Log();
    }
    EXPECT_EQ("key 39 1", last) << Log();

    EXPECT_TRUE(StopHost());
}

TEST_F(KnobixE2e, SaveWhileAButtonIsHeldIsLoadedAtOnce)
{
    // A held button keeps the engine ticking for as long as it is down (it
    // may become a long click); an editor's save in that time is loaded at
    // once, not when the button comes up.
    WriteSettings(MiddleClickTypes("VK_A"));
    ASSERT_TRUE(StartSink("SinkHeld"));
    ASSERT_TRUE(StartHost());
    uint32_t before = 0;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (before = KillMask()) != 0; }, kGestureMs));
    Front();

    auto carriers = [&] {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find("carrier0"); at != std::string::npos;
             at = log.find("carrier0", at + 1))
            ++n;
        return n;
    };
    const size_t seen = carriers();
    INPUT down = {};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_MIDDLEDOWN;
    SendInput(1, &down, sizeof down);
    // The hooks have taken the press once the sink got its stand-in.
    ASSERT_TRUE(e2e::WaitUntil([&] { return carriers() > seen; }, kGestureMs)) << Log();

    // The new settings give the middle button back (ENABLE), which the
    // hook block's kill mask shows.
    WriteSettings("[APP]\r\ndefault = @common\r\n"
                  "[WHEELKEY]\r\n@common\r\nKeep = ENABLE(3)\r\nSide = CLICK(4)\r\n"
                  "[KEYEVENT]\r\n@common\r\nMark = VK_B\r\n"
                  "[ACTION]\r\n@common\r\nWHEELKEY::Side, KEYEVENT::Mark\r\n");
    uint32_t after = before;
    const bool loaded =
        e2e::WaitUntil([&] { return (after = KillMask()) != before && after != 0; }, 5000);
    INPUT up = down;
    up.mi.dwFlags = MOUSEEVENTF_MIDDLEUP;
    SendInput(1, &up, sizeof up);
    EXPECT_TRUE(loaded) << "kill mask still 0x" << std::hex << after;

    // The new mapping types; the released middle button no longer does.
    SideClick();
    EXPECT_TRUE(LogHas("key 66 0")) << Log();
    EXPECT_EQ(std::string::npos, Log().find("key 65")) << Log();
    EXPECT_TRUE(StopHost());
}

// Settings whose only effect is the hook block's kill mask: the button
// named by ENABLE keeps its function.
std::string Enable(int button)
{
    return "[APP]\r\ndefault = @common\r\n[WHEELKEY]\r\n@common\r\nKeep = ENABLE(" +
           std::to_string(button) + ")\r\n";
}
// The kill mask of Enable(button): every button but left, right and that one.
uint32_t MaskOfEnable(int button)
{
    return ~(1u << (button - 1)) & ~3u;
}

TEST_F(KnobixE2e, SaveTheEditorStillHeldIsLoadedOnceItLetsGo)
{
    WriteSettings(Enable(3));
    ASSERT_TRUE(StartHost());
    ASSERT_TRUE(e2e::WaitUntil([&] { return KillMask() == MaskOfEnable(3); }, kGestureMs))
        << std::hex << KillMask();

    // The editor writes the file and keeps it open without read sharing:
    // the plug-in hears of the save but cannot read it.
    HANDLE editor = CreateFileA(SettingsPath().c_str(), GENERIC_WRITE, 0, nullptr,
                                TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, editor);
    const std::string text = Enable(4);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(editor, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    FlushFileBuffers(editor);
    // Meanwhile the old mapping stays (a failed read changes nothing).
    EXPECT_FALSE(e2e::WaitUntil([&] { return KillMask() != MaskOfEnable(3); }, 2000))
        << std::hex << KillMask();
    CloseHandle(editor);

    EXPECT_TRUE(e2e::WaitUntil([&] { return KillMask() == MaskOfEnable(4); }, kGestureMs))
        << "the save was never loaded: kill mask 0x" << std::hex << KillMask();
    EXPECT_TRUE(StopHost());
}

TEST_F(KnobixE2e, SettingsFolderMadeAgainIsWatchedAgain)
{
    WriteSettings(Enable(3));
    ASSERT_TRUE(StartHost());
    ASSERT_TRUE(e2e::WaitUntil([&] { return KillMask() == MaskOfEnable(3); }, kGestureMs))
        << std::hex << KillMask();

    // A sync tool replaces the folder: its file goes, the folder leaves the
    // path (moved aside, as a delete to the recycle bin does, or deleted on
    // a system where a deleted folder leaves at once while handles stay
    // open), and a new folder comes with a changed file.
    const std::string file = SettingsPath();
    const std::string folder = file.substr(0, file.find_last_of('\\'));
    const std::string away = folder + ".old";
    // A folder an earlier run could not remove yet would stop the move.
    ASSERT_TRUE(PutBackAndRemove(away, folder));
    ASSERT_TRUE(DeleteFileA(file.c_str()));
    ASSERT_TRUE(MoveFileA(folder.c_str(), away.c_str()));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    WriteSettings(Enable(4));

    EXPECT_TRUE(e2e::WaitUntil([&] { return KillMask() == MaskOfEnable(4); }, kGestureMs))
        << "the new folder's file was never loaded: kill mask 0x" << std::hex << KillMask();
    // The watch is on the new folder: a later save applies too.
    WriteSettings(Enable(5));
    EXPECT_TRUE(e2e::WaitUntil([&] { return KillMask() == MaskOfEnable(5); }, kGestureMs))
        << "a save in the new folder was never loaded: kill mask 0x" << std::hex << KillMask();
    EXPECT_TRUE(StopHost());
    // The folder set aside goes once no handle holds it any more.
    EXPECT_TRUE(e2e::WaitUntil([&] { return PutBackAndRemove(away, folder); }, kGestureMs));
}

TEST_F(KnobixE2e, EnabledButtonKeepsItsFunctionAndTypesNothing)
{
    WriteSettings(MiddleClickTypes("VK_A") +
                  "[WHEELKEY]\r\n@common\r\nKeep = ENABLE(3)\r\nSide = CLICK(4)\r\n"
                  "[KEYEVENT]\r\n@common\r\nMark = VK_B\r\n"
                  "[ACTION]\r\n@common\r\nWHEELKEY::Side, KEYEVENT::Mark\r\n");
    ASSERT_TRUE(StartSink("SinkTwo"));
    ASSERT_TRUE(StartHost());
    Front();
    MiddleClick();
    EXPECT_TRUE(LogHas("mbuttondown")) << Log();
    // A mapped side-button click after it goes through the same click wait
    // and key queue: once its key is there, a key of the middle click
    // would have come before it.
    SideClick();
    ASSERT_TRUE(LogHas("key 66 0")) << Log();
    EXPECT_EQ(std::string::npos, Log().find("key 65")) << Log();
    EXPECT_TRUE(StopHost());
}

TEST_F(KnobixE2e, EachProgramGetsItsOwnAppEntryOrTheDefault)
{
    WriteSettings("[APP]\r\ndefault = @common\r\nKNOBIX_SINK = @sink\r\n"
                  "[WHEELKEY]\r\n@common\r\nMid = CLICK(3)\r\n@sink\r\nMid = CLICK(3)\r\n"
                  "[KEYEVENT]\r\n@common\r\nTyped = VK_D\r\n@sink\r\nTyped = VK_S\r\n"
                  "[ACTION]\r\n@common\r\nWHEELKEY::Mid, KEYEVENT::Typed\r\n"
                  "@sink\r\nWHEELKEY::Mid, KEYEVENT::Typed\r\n");
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string other = std::string(temp) + "knobix_other.exe";
    ASSERT_TRUE(CopyFileA(SinkProgram().c_str(), other.c_str(), FALSE));
    ASSERT_TRUE(StartHost());

    // The program with an entry of its own gets that entry...
    ASSERT_TRUE(StartSink("SinkOwn"));
    Front();
    MiddleClick();
    EXPECT_TRUE(LogHas("key 83 0")) << Log();
    StopSink();

    // ...and one without gets the default entry.
    ASSERT_TRUE(StartSink("SinkOther", other));
    Front();
    MiddleClick();
    EXPECT_TRUE(LogHas("key 68 0")) << Log();
    EXPECT_EQ(std::string::npos, Log().find("key 83")) << Log();
    StopSink();
    DeleteFileA(other.c_str());
    EXPECT_TRUE(StopHost());
}

TEST_F(KnobixE2e, LaunchEntryRunsItsProgramWithItsParameters)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string marker = std::string(temp) + "knobix_launched.txt";
    DeleteFileA(marker.c_str());
    WriteSettings("[APP]\r\ndefault = @common\r\n"
                  "[WHEELKEY]\r\n@common\r\nMid = CLICK(3)\r\n"
                  "[LAUNCH]\r\n@common\r\nRun = EXEC, \"" +
                  e2e::WindowsPath("VO_BIN_DIR") + "\\launch_marker.exe\" \"" + marker +
                  "\"\r\n"
                  "[ACTION]\r\n@common\r\nWHEELKEY::Mid, LAUNCH::Run\r\n");
    ASSERT_TRUE(StartSink("SinkLaunch"));
    ASSERT_TRUE(StartHost());
    Front();
    MiddleClick();
    // The marker program writes its file only when it ran with the file's
    // name as its parameter.
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, kGestureMs));
    DeleteFileA(marker.c_str());
    EXPECT_TRUE(StopHost());
}

// Shift as every program sees it: the state the user's next keys get.
bool ShiftDown()
{
    return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
}

TEST_F(KnobixE2e, HostExitDuringAPauseLeavesNoKeyHeld)
{
    WriteSettings(MiddleClickTypes("VK_SHIFT+VK_Q:40000, VK_W"));
    ASSERT_TRUE(StartSink("SinkExit"));
    ASSERT_TRUE(StartHost());
    Front();
    MiddleClick();
    // Q is typed with Shift held, which stays down through the pause.
    ASSERT_TRUE(LogHas("key 81 0")) << Log();
    EXPECT_TRUE(ShiftDown());
    EXPECT_TRUE(StopHost());
    EXPECT_TRUE(e2e::WaitUntil([] { return !ShiftDown(); }, 5000));
    EXPECT_EQ(std::string::npos, Log().find("key 87")) << Log();
    if (ShiftDown()) Key(VK_SHIFT, false); // the desktop as the next test expects it
}

TEST_F(KnobixE2e, SaveTakesBackAnEntryThatIsStillTyping)
{
    // The longest pause a step can ask for, with Shift held through it.
    WriteSettings(MiddleClickTypes("VK_SHIFT+VK_A:99999999999999999999, VK_B"));
    ASSERT_TRUE(StartSink("SinkTakeBack"));
    ASSERT_TRUE(StartHost());
    uint32_t before = 0;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (before = KillMask()) != 0; }, kGestureMs));
    Front();
    MiddleClick();
    ASSERT_TRUE(LogHas("key 65 0")) << Log();
    EXPECT_TRUE(ShiftDown());

    // The corrected settings; the X2 button they give back shows in the
    // kill mask once they are loaded.
    WriteSettings(MiddleClickTypes("VK_C") + "[WHEELKEY]\r\n@common\r\nKeep = ENABLE(5)\r\n");
    ASSERT_TRUE(e2e::WaitUntil([&] { return KillMask() != before && KillMask() != 0; }, kGestureMs));
    EXPECT_TRUE(e2e::WaitUntil([] { return !ShiftDown(); }, 5000));
    // The new mapping types at once, and the rest of the old entry never.
    Front();
    MiddleClick();
    EXPECT_TRUE(LogHas("key 67 0")) << Log();
    EXPECT_EQ(std::string::npos, Log().find("key 66")) << Log();
    EXPECT_TRUE(StopHost());
    if (ShiftDown()) Key(VK_SHIFT, false);
}

// The settings for a right-button gesture that types R.
std::string RightGestureTypesR(const char* gesture)
{
    return std::string("[APP]\r\ndefault = @common\r\n"
                       "[WHEELKEY]\r\n@common\r\nRight = ") +
           gesture +
           "\r\n"
           "[KEYEVENT]\r\n@common\r\nTyped = VK_R\r\n"
           "[ACTION]\r\n@common\r\nWHEELKEY::Right, KEYEVENT::Typed\r\n";
}

// The sink's log up to its first R: the menu its right click opened must
// have been closed before the key came, or the key would have gone to the
// menu instead of the program.
void ExpectMenuClosedBeforeKey(const std::string& log)
{
    const size_t key = log.find("key 82 0");
    ASSERT_NE(std::string::npos, key) << log;
    const std::string before = log.substr(0, key);
    const size_t opened = before.rfind("menu open");
    ASSERT_NE(std::string::npos, opened) << "the right click opened no menu: " << log;
    EXPECT_NE(std::string::npos, before.find("menu closed", opened)) << log;
}

TEST_F(KnobixE2e, RightGesturesCloseTheContextMenuBeforeTheirKeys)
{
    struct Case
    {
        const char* what;
        const char* gesture;
        std::function<void()> make;
    };
    const auto rightDown = [] { harness::MouseButton(MOUSEEVENTF_RIGHTDOWN); };
    const auto rightUp = [] { harness::MouseButton(MOUSEEVENTF_RIGHTUP); };
    const Case cases[] = {
        {"right double click", "DBLCLICK(2)",
         [&] {
             // The first click's menu opens at the cursor; the second press
             // lands just outside it, still within the double-click square.
             POINT p = CentreOf(m_window);
             Click(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
             ASSERT_TRUE(LogHas("menu open", 10000)) << Log();
             MoveCursor(p.x - 1, p.y - 1);
             Click(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
             EXPECT_TRUE(LogHas("rbuttondblclk", 10000)) << Log();
         }},
        // Up, then down, turned while the right button is held.
        {"right-button wheel gesture", "RNDWHEEL(2):AV",
         [&] {
             rightDown();
             Sleep(50);
             TurnWheel(WHEEL_DELTA);
             Sleep(400);
             TurnWheel(-WHEEL_DELTA);
             Sleep(50);
             rightUp();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(RightGestureTypesR(c.gesture));
        ASSERT_TRUE(StartSink("SinkRight"));
        ASSERT_TRUE(StartHost());
        Front();
        c.make();
        EXPECT_TRUE(LogHas("key 82 0")) << Log();
        ExpectMenuClosedBeforeKey(Log());
        // Nothing is left open in front of the program.
        EXPECT_TRUE(LogHas("menu closed", 5000)) << Log();
        EXPECT_TRUE(StopHost());
        StopSink();
    }
}

// A menu window on screen that this test did not open.
HWND VisibleMenu()
{
    HWND menu = nullptr;
    while ((menu = FindWindowExA(nullptr, menu, "#32768", nullptr)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(menu, &pid);
        if (IsWindowVisible(menu) && pid != GetCurrentProcessId()) return menu;
    }
    return nullptr;
}

TEST_F(KnobixE2e, SettingsHotkeyOpensTheHostsMenu)
{
    // The host's own key is Z; the settings name Q.
    WriteSettings(MiddleClickTypes("VK_A"));
    ASSERT_TRUE(StartHost());
    ASSERT_EQ(nullptr, VisibleMenu());
    const WORD keys[4] = {VK_LWIN, 'Q', 'Q', VK_LWIN};
    INPUT in[4] = {};
    for (int i = 0; i < 4; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = keys[i];
        in[i].ki.dwFlags = (i >= 2 ? KEYEVENTF_KEYUP : 0) | (keys[i] == VK_LWIN ? KEYEVENTF_EXTENDEDKEY : 0);
    }
    ASSERT_EQ(4u, SendInput(4, in, sizeof(INPUT)));
    HWND menu = nullptr;
    EXPECT_TRUE(e2e::WaitUntil([&] { return (menu = VisibleMenu()) != nullptr; }, kGestureMs));
    if (menu) {
        Key(VK_ESCAPE, true);
        Key(VK_ESCAPE, false);
        EXPECT_TRUE(e2e::WaitUntil([&] { return VisibleMenu() == nullptr; }, kGestureMs));
    }
    EXPECT_TRUE(StopHost());
}

} // namespace
