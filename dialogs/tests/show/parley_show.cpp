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

void MoveTo(int x, int y)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = (x * 65536 + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN);
    in.mi.dy = (y * 65536 + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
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
    Sleep(300);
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
        g_sample = CreateWindowExA(0, "Edit", "サンプル", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                   300, 200, nullptr, nullptr, instance, nullptr);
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
