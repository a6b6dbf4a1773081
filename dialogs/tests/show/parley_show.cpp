// Shows one of the dialogs library's dialogs with sample content, so that it
// can be looked at or photographed:
//   parley_show search | name | clsname | unreg
// "search" also opens a sample window and drags the icon onto it with real
// input, so the dialog shows a pick.
#include "dialogs/ParleyResource.h"
#include "dialogs/parley.h"

#include <windows.h>

#include <cstring>

namespace {

HWND g_sample = nullptr;

// A virtual desktop scales absolute input differently from the screen it
// sits on: place the cursor directly.
void MoveTo(int x, int y)
{
    SetCursorPos(x, y);
}

void Button(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

DWORD WINAPI DragOntoSample(void* threadId)
{
    const DWORD owner = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(threadId));
    HWND dialog = nullptr;
    for (int i = 0; i < 500 && !dialog; ++i) {
        Sleep(20);
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(owner, &info) && info.hwndActive) {
            char name[16] = "";
            GetClassNameA(info.hwndActive, name, sizeof(name));
            if (!strcmp(name, "#32770")) dialog = info.hwndActive;
        }
    }
    if (!dialog) return 1;
    SetWindowPos(dialog, HWND_TOP, 360, 40, 0, 0, SWP_NOSIZE);
    Sleep(300);
    RECT icon = {}, sample = {};
    GetWindowRect(GetDlgItem(dialog, IDC_PARLEY_SEARCH_ICON), &icon);
    GetWindowRect(g_sample, &sample);
    MoveTo((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
    Sleep(300);
    Button(MOUSEEVENTF_LEFTDOWN);
    for (int i = 0; i < 250; ++i) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(owner, &info) && info.hwndCapture == dialog) break;
        Sleep(20);
    }
    MoveTo((sample.left + sample.right) / 2, (sample.top + sample.bottom) / 2);
    Sleep(300);
    Button(MOUSEEVENTF_LEFTUP);
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command, int)
{
    char buffer[260] = "EDITVIEWCLASS";
    const POINT corner = {40, 40};
    if (!strcmp(command, "search")) {
        WNDCLASSA sampleClass = {};
        sampleClass.lpfnWndProc = DefWindowProcA;
        sampleClass.hInstance = instance;
        sampleClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        sampleClass.lpszClassName = "VoSampleWindow";
        RegisterClassA(&sampleClass);
        g_sample = CreateWindowExA(0, "VoSampleWindow", "サンプル", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   20, 40, 300, 200, nullptr, nullptr, instance, nullptr);
        CloseHandle(CreateThread(nullptr, 0, DragOntoSample,
                                 reinterpret_cast<void*>(static_cast<ULONG_PTR>(GetCurrentThreadId())),
                                 0, nullptr));
        OpenSearchDialog(WM_APP + 1, nullptr);
    } else if (!strcmp(command, "name")) {
        strcpy(buffer, "新しい名前");
        OpenNameDialog(nullptr, corner, nullptr, 64, buffer);
    } else if (!strcmp(command, "clsname")) {
        OpenCnameChgDialog(nullptr, corner, "クラス名短縮", 260, buffer);
    } else if (!strcmp(command, "unreg")) {
        OpenUnregDialog(nullptr, corner, "Veltrane_VoMutex2.0", "Veltrane");
    } else {
        return 2;
    }
    return 0;
}
