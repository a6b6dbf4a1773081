// Shows each settings page and profile dialog over a factory store and writes what the
// screen shows of it into a bitmap file in the folder given as the argument.
#include "library/controls/tests/TestSheet.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"
#include "scroll/resources/GlidexPages.h"
#include "scroll/settings/CAppSet.h"
#include "scroll/settings/VoOriginSetDialog.h"
#include "scroll/settings/VoProfileDialog.h"

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <thread>

namespace {

// Asks the script that runs this program to take the picture from the X display (the only
// place that also shows the frames Wine draws): writes the window's rectangle into
// <base>.rect and waits for <base>.done.
bool SaveWindow(HWND window, const std::string& base)
{
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    char text[64];
    wsprintfA(text, "%d %d %d %d\n", int(r.left), int(r.top), int(r.right - r.left),
              int(r.bottom - r.top));
    std::string done = base + ".done";
    DeleteFileA(done.c_str());
    HANDLE out =
        CreateFileA((base + ".rect").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD n;
    WriteFile(out, text, DWORD(lstrlenA(text)), &n, nullptr);
    CloseHandle(out);
    for (int i = 0; i < 1500; ++i) {
        if (GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
    return false;
}

void Settle(votest::TestSheet* sheet, int ms)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < DWORD(ms)) {
        if (sheet)
            sheet->Pump();
        else
            Sleep(20);
    }
}

// Captures the modal dialog with the caption once it shows, then cancels it.
void CaptureDialog(const char* caption, std::string path)
{
    HWND dialog = nullptr;
    for (int i = 0; i < 500 && !dialog; ++i) {
        dialog = FindWindowA("#32770", caption);
        if (!dialog) Sleep(20);
    }
    if (!dialog) return;
    SetForegroundWindow(dialog);
    Sleep(1500);
    SaveWindow(dialog, path);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

void Quiet(UINT, const char*) {}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    std::string dir = __argc > 1 ? __argv[1] : ".";
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string profile = std::string(temp) + "settings_shots.pro";
    DeleteFileA(profile.c_str());
    int rc = 0;
    {
        VoVFile store(SETTINGS_VERSION, 0);
        CSetAccess access(&store);
        CSetLoader loader(instance, &store, &access, nullptr, nullptr);
        loader.SetNoticeProc(Quiet);
        loader.LoadSetFile(profile.c_str(), 0);
        EntrySettings working = {};
        // The sheet as the plug-in shows it: the entry page first, then the five categories,
        // here with the "Edit" class entry chosen.
        CAppSet appSet(&working, &access, &store, instance, 0, 0);
        votest::TestSheet sheet;
        sheet.Add(&appSet, instance, IDD_APP_CLASS);
        const int templates[CATEGORY_COUNT] = {IDD_WHEEL_BOOSTER, IDD_SWITCH, IDD_HANDS_FREE,
                                               IDD_OPTION, IDD_BOOMERANG};
        for (int32_t c = 0; c < CATEGORY_COUNT; ++c)
            sheet.Add(appSet.GetCategoryPage(c), instance, templates[c]);
        if (!sheet.Open("Veltrane")) return 1;
        SetWindowPos(sheet.Sheet(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
        HWND list = GetDlgItem(appSet.GetPage(), IDC_AC_LIST);
        ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        const char* names[] = {"app-class",  "wheel-booster", "switch",
                               "hands-free", "option",        "boomerang"};
        for (int i = 0; i < 6; ++i) {
            sheet.Select(i);
            Settle(&sheet, 1500);
            if (!SaveWindow(sheet.Sheet(), dir + "\\settings-" + names[i])) rc = 2;
        }
        HWND owner = sheet.Sheet();
        std::thread profileShot(CaptureDialog, "プロファイルリスト",
                                dir + "\\settings-profile-dialog");
        VoProfileDialog chooser(owner, instance, &store);
        chooser.Show("Edit", store.GetEntryIndex(LIST_SETLIST, 1));
        profileShot.join();
        int32_t ids[16] = {};
        store.GetAppSetIds(2, ids);
        std::thread composeShot(CaptureDialog, "個別設定構成リスト",
                                dir + "\\settings-compose-dialog");
        VoOriginSetDialog composer(owner, instance, &store);
        composer.Show("流し読み", ids);
        composeShot.join();
        // The pages' windows go before their objects.
        sheet.Close();
    }
    DeleteFileA(profile.c_str());
    return rc;
}
