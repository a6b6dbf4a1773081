// A program for the button plug-in's end-to-end tests: one window that
// takes double clicks, made the foreground window, which logs what reaches
// it to a file: keys (with the extended bit), middle-button messages, the
// hook library's carrier with code 0 (a swallowed message), and the
// context menu it opens on a right click.
//
// knobix_sink.exe <log file> <window title> [stamp]
// With "stamp", every key line is followed by "at <performance counter>",
// the moment the window procedure saw the key (the button benchmark).
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;
UINT g_carrier64 = 0;
UINT g_carrier32 = 0;
bool g_stamp = false;

void Log(const char* text)
{
    DWORD written = 0;
    WriteFile(g_log, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
}

LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    char line[64];
    if ((message == g_carrier64 || message == g_carrier32) && wParam == 0) {
        Log("carrier0\n");
        return 0;
    }
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        wsprintfA(line, "key %u %u\n", static_cast<unsigned>(wParam),
                  static_cast<unsigned>((lParam >> 24) & 1));
        if (g_stamp) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            const size_t used = strlen(line);
            std::snprintf(line + used, sizeof line - used, "at %lld\n",
                          static_cast<long long>(now.QuadPart));
        }
        Log(line);
        return 0;
    case WM_MBUTTONDOWN:
        Log("mbuttondown\n");
        return 0;
    case WM_MBUTTONDBLCLK:
        Log("mbuttondblclk\n");
        return 0;
    case WM_RBUTTONDBLCLK:
        Log("rbuttondblclk\n");
        break;
    case WM_CONTEXTMENU: {
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 1, "item");
        Log("menu open\n");
        // TPM_RIGHTBUTTON: a right press outside the menu ends it and goes on
        // to the window, as a second click of a right double click does.
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, static_cast<short>(LOWORD(lParam)),
                       static_cast<short>(HIWORD(lParam)), 0, window, nullptr);
        Log("menu closed\n");
        DestroyMenu(menu);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (__argc < 3) return 2;
    g_stamp = __argc > 3 && lstrcmpA(__argv[3], "stamp") == 0;
    g_log = CreateFileA(__argv[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_log == INVALID_HANDLE_VALUE) return 3;
    g_carrier64 = RegisterWindowMessageA("VO_HPM_REQ64");
    g_carrier32 = RegisterWindowMessageA("VO_HPM_REQ");

    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = SinkProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "KnobixSink";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "KnobixSink", __argv[2], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                  100, 400, 300, nullptr, nullptr, instance, nullptr);
    if (!window) return 4;
    SetForegroundWindow(window);
    SetFocus(window);
    Log("ready\n");

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    CloseHandle(g_log);
    return 0;
}
