// Test helper run as a separate process.
//   glidex_probe post CLASS TITLE WPARAM:LPARAM...  finds the window and posts
//       the carrier message once per pair (hex numbers), in order; exit code 1
//       when the window was found and every post succeeded, else 0
//   glidex_probe find CLASS TITLE   exit code: low 32 bits of FindWindowA's answer
//   glidex_probe front TITLE        owns a foreground window until WM_CLOSE
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "hook/HookCodes.h"

static LRESULT CALLBACK FrontProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "post") == 0) {
        HWND target = FindWindowA(argv[2], argv[3]);
        if (!target) return 0;
        const UINT carrier = RegisterWindowMessageA(VO_CARRIER_NAME);
        for (int i = 4; i < argc; ++i) {
            char* rest = nullptr;
            WPARAM w = static_cast<WPARAM>(strtoull(argv[i], &rest, 16));
            if (!rest || *rest != ':') return 0;
            LPARAM l = static_cast<LPARAM>(strtoull(rest + 1, nullptr, 16));
            if (!PostMessageA(target, carrier, w, l)) return 0;
        }
        return 1;
    }
    if (argc == 4 && strcmp(argv[1], "find") == 0) {
        HWND found = FindWindowA(argv[2], argv[3]);
        return static_cast<int>(reinterpret_cast<UINT_PTR>(found) & 0xFFFFFFFFu);
    }
    if (argc == 3 && strcmp(argv[1], "front") == 0) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = FrontProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GlidexProbeFront";
        RegisterClassA(&wc);
        HWND w = CreateWindowExA(0, wc.lpszClassName, argv[2], WS_OVERLAPPEDWINDOW, 500, 400, 300,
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
