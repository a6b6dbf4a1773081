// The settings eraser: one confirmation dialog; "続行" opens the dialogs
// library's registry erasure for this build's product, as often as the user
// likes; "中止" ends the program.
#include "dialogs/parley.h"
#include "eraser/RegwipeResource.h"

#include <windows.h>

namespace {

#if defined(_WIN64)
const char kMutexName[] = "Veltrane_Vo64Mutex2.0";
const char kProductKey[] = "Veltrane64";
#else
const char kMutexName[] = "Veltrane_VoMutex2.0";
const char kProductKey[] = "Veltrane";
#endif

INT_PTR CALLBACK RegwipeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(dialog, "Veltrane");
        char text[255] = "";
        LoadStringA(GetModuleHandleA(nullptr), IDS_REGWIPE_TEXT, text, sizeof(text));
        SetDlgItemTextA(dialog, IDC_REGWIPE_TEXT, text);
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // The erasure dialog reports its own outcome; this one stays open.
            POINT corner = {5, 5};
            OpenUnregDialog(dialog, corner, kMutexName, kProductKey);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            SendMessageA(dialog, WM_CLOSE, 0, 0);
            return 1;
        }
        break;
    case WM_CLOSE:
        EndDialog(dialog, 1);
        return 1;
    }
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return static_cast<int>(
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_REGWIPE), nullptr, RegwipeProc, 0));
}
