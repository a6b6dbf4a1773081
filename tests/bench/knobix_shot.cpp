// Sets up the picture of a mapped gesture at work for the README, under
// Wine (tools/knobix-screenshot.sh runs it): the host with both plug-ins,
// the button settings file open in Notepad on the left, and on the right a
// second Notepad into which one middle click typed the mapped keys. Once
// the text is there it writes <folder>\shot.rect ("x y w h" of the two
// windows) and waits for <folder>\shot.done before it cleans up.
//   knobix_shot <folder>
// Needs VO_PRODUCT_DIR. Like the benchmark, it belongs in a prefix of its own.
#include "tests/bench/ButtonBenchKit.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using namespace benchkit;

// The README's example, with keys that show in a picture.
const char kSettings[] = "[APP]\r\n"
                         "default = @common\r\n"
                         "\r\n"
                         "[WHEELKEY]\r\n"
                         "@common\r\n"
                         "Keep = ENABLE(1,2,4,5)\r\n"
                         "MidClick = CLICK(3)\r\n"
                         "\r\n"
                         "[KEYEVENT]\r\n"
                         "@common\r\n"
                         "Greet = VK_SHIFT+VK_H, -VK_SHIFT, VK_E, VK_L, VK_L, VK_O\r\n"
                         "\r\n"
                         "[ACTION]\r\n"
                         "@common\r\n"
                         "WHEELKEY::MidClick, KEYEVENT::Greet\r\n";
const char kTyped[] = "Hello";
const RECT kSettingsRect = {10, 10, 470, 370};
const RECT kTypedRect = {480, 10, 810, 370};

// A Notepad started with `arguments`; its window is found by class, as the
// program started may hand over to another process.
struct Notepad
{
    Process process;
    HWND window = nullptr;
    HWND edit = nullptr;

    bool Start(const std::string& arguments, const RECT& at, HWND other)
    {
        // Found on the search path: the one of this program's bitness.
        if (!process.Start("notepad.exe", std::string(),
                           arguments.empty() ? nullptr : arguments.c_str()))
            return false;
        harness::WaitUntil(
            [&] {
                window = nullptr;
                while ((window = FindWindowExA(nullptr, window, "Notepad", nullptr)) != nullptr)
                    if (window != other) return true;
                return false;
            },
            kStartMs);
        if (!window) return false;
        edit = FindWindowExA(window, nullptr, "Edit", nullptr);
        SetWindowPos(window, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                     SWP_NOZORDER);
        return edit != nullptr;
    }
    std::string Text() const
    {
        char text[256] = "";
        DWORD_PTR unused = 0;
        SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, 2000, &unused);
        return text;
    }
    // Ended, not closed: the typed one would ask whether to save.
    void End()
    {
        DWORD pid = 0;
        if (window) GetWindowThreadProcessId(window, &pid);
        HANDLE process = pid ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid) : nullptr;
        if (process) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
        this->process.Kill();
    }
};

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string productUnix = EnvOr("VO_PRODUCT_DIR", "");
    if (argc < 2 || productUnix.empty()) {
        std::printf("usage: knobix_shot <folder>, with VO_PRODUCT_DIR set\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string productDir = WindowsPath(productUnix);
    if (!SeedScrollProfile(productDir + "\\" + kScrollPlugin)) {
        std::printf("the scroll plug-in's profile could not be seeded\n");
        return 1;
    }
    SettingsSwap settings;
    if (!settings.Install(kSettings)) {
        std::printf("the button settings could not be written\n");
        return 1;
    }
    Host host;
    std::string notice;
    if (!host.Start(productDir, &notice)) {
        std::printf("%s did not start %s\n", kHostExe, notice.c_str());
        return 1;
    }
    // A font whose underscores show at Notepad's line height.
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Notepad", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const char face[] = "Tahoma";
        const DWORD tenths = 100;
        RegSetValueExA(key, "lfFaceName", 0, REG_SZ, reinterpret_cast<const BYTE*>(face),
                       sizeof face);
        RegSetValueExA(key, "iPointSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tenths),
                       sizeof tenths);
        RegCloseKey(key);
    }
    Notepad shown, typed;
    if (!shown.Start("\"" + SettingsPath() + "\"", kSettingsRect, nullptr) ||
        !typed.Start(std::string(), kTypedRect, shown.window)) {
        std::printf("Notepad did not come up (error %lu)\n", GetLastError());
        return 1;
    }
    // The typing Notepad in front with the cursor on its text, then the
    // click, repeated until the keys are there (the hooks reach a program
    // once it has taken a message).
    const POINT p = harness::Centre(typed.edit);
    bool done = false;
    for (int attempt = 0; attempt < 5 && !done; ++attempt) {
        harness::WaitUntil(
            [&] {
                if (GetForegroundWindow() == typed.window) return true;
                SetForegroundWindow(typed.window);
                return false;
            },
            10000);
        harness::MoveCursor(p.x, p.y);
        Sleep(200);
        harness::MouseButton(MOUSEEVENTF_MIDDLEDOWN);
        harness::MouseButton(MOUSEEVENTF_MIDDLEUP);
        done = harness::WaitUntil([&] { return typed.Text().find(kTyped) != std::string::npos; },
                                  5000);
    }
    if (!done) {
        std::printf("the middle click typed nothing (\"%s\")\n", typed.Text().c_str());
        return 1;
    }
    // The cursor out of the picture.
    harness::MoveCursor(kTypedRect.right + 200, kTypedRect.bottom + 200);
    Sleep(300);
    const std::string rect = folder + "\\shot.rect";
    FILE* out = std::fopen(rect.c_str(), "w");
    if (!out) return 1;
    std::fprintf(out, "%ld %ld %ld %ld\n", kSettingsRect.left, kSettingsRect.top,
                 kTypedRect.right - kSettingsRect.left, kTypedRect.bottom - kSettingsRect.top);
    std::fclose(out);
    harness::WaitUntil([&] { return Exists(folder + "\\shot.done"); }, 60000);

    typed.End();
    shown.End();
    std::string outcome;
    host.Stop(&outcome);
    std::printf("host stop: %s\n", outcome.c_str());
    return 0;
}
