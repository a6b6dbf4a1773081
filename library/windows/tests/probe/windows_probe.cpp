// Test helper run as a separate process.
//   windows_probe find CLASS TITLE   exit code: low 32 bits of FindWindowA's answer
//   windows_probe front TITLE        owns a foreground window until WM_CLOSE
#include <windows.h>
#include <string.h>

static LRESULT CALLBACK FrontProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "find") == 0) {
        HWND found = FindWindowA(argv[2], argv[3]);
        return static_cast<int>(reinterpret_cast<UINT_PTR>(found) & 0xFFFFFFFFu);
    }
    if (argc == 3 && strcmp(argv[1], "front") == 0) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = FrontProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VoProbeFront";
        RegisterClassA(&wc);
        HWND w = CreateWindowExA(0, wc.lpszClassName, argv[2], WS_OVERLAPPEDWINDOW, 100, 100, 300,
                                 200, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(w, SW_SHOW);
        SetForegroundWindow(w);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        return 0;
    }
    return 255;
}
