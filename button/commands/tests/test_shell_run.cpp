/*
 * Tests the launcher: VoLaunch takes LaunchElement records and hands them to a shell-execute call
 * and a foreground call, which the tests swap for fakes through Launcher().SetCalls. The fakes
 * record each call in globals that every test clears first. Checks cover the verb, parameters and
 * show mode chosen per kind, and kinds that run nothing. One test starts a real helper program and
 * reads back the arguments it received. The threaded tests post launches to a slow fake shell to
 * check their order, that they run one at a time off the caller's thread, and what Close does to
 * queued and running work.
 */
#include "button/commands/VoLaunch.h"
#include "button/commands/VoShellRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The has flags tell a null pointer from an empty string, so a test can require that empty
// parameters reach the shell as null.
struct ShellCall
{
    bool hasVerb;
    std::string verb;
    std::string file;
    bool hasParameters;
    std::string parameters;
    bool hasFolder;
    HWND owner;
    int show;
};

std::vector<ShellCall> g_calls;
std::vector<HWND> g_foreground;
INT_PTR g_result = 42;

// Copies each string into the record before returning, then answers with g_result, which the tests
// set to choose success or failure.
HINSTANCE WINAPI FakeShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                  LPCSTR folder, INT show)
{
    g_calls.push_back({verb != nullptr, verb ? verb : "", file ? file : "", parameters != nullptr,
                       parameters ? parameters : "", folder != nullptr, owner, show});
    return reinterpret_cast<HINSTANCE>(g_result);
}

void FakeForeground(HWND window)
{
    g_foreground.push_back(window);
}

class ShellRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_foreground.clear();
        g_result = 42;
        // Runs before each test and again per case in the table test, so every case sees only its
        // own calls.
        launch.Launcher().SetCalls(FakeShellExecute, FakeForeground);
    }
    HWND host = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    VoLaunch launch{host};
};

// snprintf cuts text to the field's size and always ends it with a terminator.
LaunchElement Element(int32_t kind, const char* file, const char* parameters)
{
    LaunchElement element = {};
    element.kind = kind;
    snprintf(element.file, sizeof(element.file), "%s", file);
    snprintf(element.parameters, sizeof(element.parameters), "%s", parameters);
    return element;
}

// find_last_of gives npos when there is no backslash, and npos + 1 wraps to 0, so the result is
// then an empty string.
std::string ExeFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

} // namespace

TEST_F(ShellRunTest, EachKindCallsTheShellWithItsVerbAndSeparateParameters)
{
    const struct
    {
        int32_t kind;
        bool hasVerb;
        const char* verb;
        bool passesParameters;
        int show;
    } cases[] = {
        {LK_EXEC, true, "Open", true, SW_SHOW},
        {LK_FOLDER, true, "open", false, SW_SHOWNORMAL},
        {LK_LINK, true, "Open", true, SW_SHOWNORMAL},
        {LK_URL, false, "", false, SW_SHOWNORMAL},
    };
    for (const auto& c : cases) {
        // Without this reset, g_calls would hold every earlier case's call and the size check
        // would fail from the second case on.
        SetUp();
        // A parameter text that a command interpreter would act on reaches the
        // shell untouched and apart from the file.
        EXPECT_EQ(1, launch.Run(Element(c.kind, "C:\\a b\\x.exe", "\"q\" & del x | y")));
        ASSERT_EQ(1u, g_calls.size()) << c.kind;
        const ShellCall& call = g_calls[0];
        EXPECT_EQ(c.hasVerb, call.hasVerb);
        EXPECT_EQ(c.verb, call.verb);
        EXPECT_EQ("C:\\a b\\x.exe", call.file);
        EXPECT_EQ(c.passesParameters, call.hasParameters);
        if (c.passesParameters) {
            EXPECT_EQ("\"q\" & del x | y", call.parameters);
        }
        EXPECT_FALSE(call.hasFolder);
        EXPECT_EQ(nullptr, call.owner);
        EXPECT_EQ(c.show, call.show);
        // The host window goes only to the foreground call; the shell's owner stays null.
        EXPECT_EQ(std::vector<HWND>{host}, g_foreground);
    }
}

TEST_F(ShellRunTest, SyncAndUnknownKindsRunNothingAndFailuresReadZero)
{
    // Kind 0, 5 to 9 and -1 all return 0 before either fake is called.
    for (int32_t kind : {0, 5, 6, 7, 8, 9, -1})
        EXPECT_EQ(0, launch.Run(Element(kind, "x.exe", "")));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(g_foreground.empty());

    g_result = 2; // file not found
    EXPECT_EQ(0, launch.Run(Element(LK_EXEC, "missing.exe", "")));
    // A return of 2 reads as failure and 33 as success, as ShellExecute counts values above 32 as
    // success. The failed call still reached the shell, hence two recorded calls.
    g_result = 33;
    EXPECT_EQ(1, launch.Run(Element(LK_EXEC, "x.exe", "")));
    EXPECT_EQ(2u, g_calls.size());
    // An empty argument text is no parameters at all.
    EXPECT_FALSE(g_calls[1].hasParameters);
}

TEST(VoShellRunReal, ExecStartsTheProgramWithItsArguments)
{
    std::string folder = ExeFolder();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string out = std::string(temp) + "vo_launch_marker.txt";
    DeleteFileA(out.c_str());

    VoShellRun run(nullptr);
    std::string parameters = "\"" + out + "\" first \"two words\"";
    ASSERT_EQ(1, run.Run((folder + "launch_marker.exe").c_str(), parameters.c_str()));
    std::string text;
    // Polls for up to 600 × 100 ms, about 60 s, because the helper writes its file some time after
    // Run returns.
    for (int i = 0; i < 600 && text.empty(); ++i) {
        FILE* file = fopen(out.c_str(), "rb");
        if (file) {
            char buffer[256] = {};
            fread(buffer, 1, sizeof(buffer) - 1, file);
            fclose(file);
            text = buffer;
        }
        if (text.empty()) Sleep(100);
    }
    EXPECT_EQ("[first][two words]", text);
    DeleteFileA(out.c_str());

    // A program that does not exist makes the real shell fail, and Run returns 0.
    EXPECT_EQ(0, run.Run((folder + "no_such_program.exe").c_str(), ""));
}

namespace {

// A shell that takes its time (until released, at most sleepMs), recording
// on which thread and in which order it ran and whether it got to its end.
struct SlowShell
{
    DWORD sleepMs = 0;
    // Manual-reset events: entered is set once any launch reaches the shell, and release lets
    // every waiting launch return before sleepMs.
    HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    volatile LONG ended = 0;
    volatile DWORD thread = 0;
    std::vector<std::string> files; // in the order they reached the shell
    volatile LONG inside = 0;
    // Set when a second call enters while another is still inside; it stays 0 only if launches
    // never overlap.
    volatile LONG overlapped = 0;
    ~SlowShell()
    {
        CloseHandle(entered);
        CloseHandle(release);
    }
};
SlowShell* g_slow = nullptr;

HINSTANCE WINAPI SlowShellExecute(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    SlowShell* s = g_slow;
    if (InterlockedIncrement(&s->inside) > 1) InterlockedExchange(&s->overlapped, 1);
    s->thread = GetCurrentThreadId();
    s->files.push_back(file ? file : "");
    SetEvent(s->entered);
    // Returns after the release event or after sleepMs, whichever comes first.
    WaitForSingleObject(s->release, s->sleepMs);
    InterlockedDecrement(&s->inside);
    InterlockedIncrement(&s->ended);
    return reinterpret_cast<HINSTANCE>(42);
}

void NoForeground(HWND) {}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        // The unsigned subtraction stays correct when the tick count wraps around.
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

// The thread's exit code once it has ended; STILL_ACTIVE while it runs.
DWORD ExitCodeOf(HANDLE thread, DWORD waitMs)
{
    WaitForSingleObject(thread, waitMs);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    return code;
}

} // namespace

TEST(VoLaunchThread, PostedLaunchesRunInOrderOneAtATimeOffTheCallersThread)
{
    SlowShell slow;
    slow.sleepMs = 5000;
    g_slow = &slow;
    {
        VoLaunch launch(nullptr);
        launch.Launcher().SetCalls(SlowShellExecute, NoForeground);
        for (const char* file : {"one.exe", "two.exe", "three.exe"})
            EXPECT_EQ(1, launch.Post(Element(LK_EXEC, file, "")));
        // The shell holds every launch until released: a caller that had
        // waited for one would find it ended.
        EXPECT_EQ(0, slow.ended) << "the caller waited for the shell";
        SetEvent(slow.release);
        EXPECT_TRUE(WaitUntil([&] { return slow.ended == 3; }, 10000));
        // The fake ran on a thread other than the test's own.
        EXPECT_NE(GetCurrentThreadId(), slow.thread);
        EXPECT_EQ((std::vector<std::string>{"one.exe", "two.exe", "three.exe"}), slow.files);
        EXPECT_EQ(0, slow.overlapped);

        // Once closed, nothing more is taken.
        EXPECT_EQ(1, launch.Close(VoLaunch::kCloseWaitMs));
        // After Close, Post returns 0 and four.exe never reaches the shell.
        EXPECT_EQ(0, launch.Post(Element(LK_EXEC, "four.exe", "")));
    }
    EXPECT_EQ(3, slow.ended);
    g_slow = nullptr;
}

TEST(VoLaunchThread, ALaunchThatOutlastsTheCloseFinishesOnItsOwn)
{
    SlowShell slow;
    slow.sleepMs = 1500;
    g_slow = &slow;
    HANDLE thread = nullptr;
    {
        VoLaunch launch(nullptr);
        launch.Launcher().SetCalls(SlowShellExecute, NoForeground);
        ASSERT_EQ(1, launch.Post(Element(LK_EXEC, "slow.exe", "")));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(slow.entered, 10000));
        // The thread id is taken from inside the shell, so the launching thread can still be
        // awaited after VoLaunch is destroyed.
        thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, slow.thread);
        ASSERT_NE(nullptr, thread);
        // A queued launch that has not begun is dropped by the close.
        ASSERT_EQ(1, launch.Post(Element(LK_EXEC, "queued.exe", "")));
        // The shell holds slow.exe for 1500 ms, longer than the 100 ms Close waits, so Close
        // returns 0.
        EXPECT_EQ(0, launch.Close(100));
        EXPECT_EQ(0, slow.ended);
    } // the list is gone while its launch is still in the shell
    // The launch ends as it would have, and its thread with it, unforced.
    EXPECT_EQ(0u, ExitCodeOf(thread, 10000));
    CloseHandle(thread);
    EXPECT_EQ(1, slow.ended);
    // queued.exe never reached the shell, because Close dropped it before it began.
    EXPECT_EQ((std::vector<std::string>{"slow.exe"}), slow.files);
    g_slow = nullptr;
}
