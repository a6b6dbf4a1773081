#include "button/commands/VoLaunch.h"
#include "button/commands/VoShellRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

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
        launch.Launcher().SetCalls(FakeShellExecute, FakeForeground);
    }
    HWND host = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    VoLaunch launch{host};
};

LaunchElement Element(int32_t kind, const char* file, const char* parameters)
{
    LaunchElement element = {};
    element.kind = kind;
    snprintf(element.file, sizeof(element.file), "%s", file);
    snprintf(element.parameters, sizeof(element.parameters), "%s", parameters);
    return element;
}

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
        EXPECT_EQ(std::vector<HWND>{host}, g_foreground);
    }
}

TEST_F(ShellRunTest, SyncAndUnknownKindsRunNothingAndFailuresReadZero)
{
    for (int32_t kind : {0, 5, 6, 7, 8, 9, -1})
        EXPECT_EQ(0, launch.Run(Element(kind, "x.exe", "")));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(g_foreground.empty());

    g_result = 2; // file not found
    EXPECT_EQ(0, launch.Run(Element(LK_EXEC, "missing.exe", "")));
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

    EXPECT_EQ(0, run.Run((folder + "no_such_program.exe").c_str(), ""));
}
