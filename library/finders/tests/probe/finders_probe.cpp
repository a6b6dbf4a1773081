// Test helper: opens one visible top-level window per class name given on the
// command line, all titled with the first argument, and a "Static" child
// titled "vo-probe-child" inside the first. Closing any window ends it.
#include <windows.h>

namespace {

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const char* title = argv[1];
    for (int i = 2; i < argc; ++i) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = ProbeProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = argv[i];
        if (!RegisterClassA(&windowClass)) return 3;
        HWND window = CreateWindowExA(0, argv[i], title, WS_OVERLAPPEDWINDOW, 40 * i, 40 * i, 300,
                                      200, nullptr, nullptr, instance, nullptr);
        if (!window) return 4;
        if (i == 2) {
            CreateWindowExA(0, "Static", "vo-probe-child", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20,
                            window, nullptr, instance, nullptr);
        }
        ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
