#include "dialogs/ParleyResource.h"
#include "dialogs/VoSearchDialog.h"
#include "dialogs/parley.h"
#include "dialogs/tests/DialogDriver.h"
#include "library/finders/tests/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using dlgtest::Press;
using dlgtest::RunDialog;
using dlgtest::Text;

namespace {

const UINT kNotify = WM_APP + 0x40;

std::string Upper(std::string text)
{
    if (!text.empty()) CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

HWND WaitForWindow(const char* className, const char* title)
{
    HWND window = nullptr;
    harness::WaitUntil([&] { return (window = FindWindowA(className, title)) != nullptr; }, 30000);
    return window;
}

POINT CentreOfItem(HWND dialog, int id)
{
    return harness::Centre(GetDlgItem(dialog, id));
}

bool HasCapture(HWND dialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) &&
           info.hwndCapture == dialog;
}

// Absolute input lands within a pixel of the point asked for.
bool CursorNear(POINT point)
{
    POINT at = {};
    return GetCursorPos(&at) && abs(at.x - point.x) <= 1 && abs(at.y - point.y) <= 1;
}

// Drags the search icon with real input onto `target` and waits until the
// dialog shows the pick.
void DragIconOnto(HWND dialog, POINT target)
{
    HWND text = GetDlgItem(dialog, IDC_PARLEY_SEARCH_TEXT);
    POINT icon = CentreOfItem(dialog, IDC_PARLEY_SEARCH_ICON);
    harness::MoveCursor(icon.x, icon.y);
    harness::WaitUntil([&] { return CursorNear(icon); }, 30000);
    harness::MouseButtonAt(icon.x, icon.y, MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(harness::WaitUntil([&] { return HasCapture(dialog); }, 60000))
        << "pressing the icon did not start the capture";
    harness::MoveCursor((icon.x + target.x) / 2, (icon.y + target.y) / 2);
    harness::MoveCursor(target.x, target.y);
    harness::WaitUntil([&] { return CursorNear(target); }, 30000);
    harness::MouseButtonAt(target.x, target.y, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(harness::WaitUntil([&] { return !Text(text).empty(); }, 60000))
        << "the release did not report a window";
}

} // namespace

// The icon dragged onto a window of another program shows that program's
// path, module name and the window's class; "登録" returns the window.
TEST(SearchDialog, DragOntoAnotherProgramsWindowShowsAndReturnsIt)
{
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(sizeof(temp), temp));
    const std::string folder =
        std::string(temp) + "vo_parley_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string explorer = folder + "\\explorer.exe";
    ASSERT_TRUE(CopyFileA(votest::BinPath("finders_probe.exe").c_str(), explorer.c_str(), FALSE));

    struct Case
    {
        std::string program;
        const char* className;
        std::string path;   // upper-cased, as the dialog shows it
        const char* module; // file name without folder and extension
    } cases[] = {
        {votest::BinPath("finders_probe.exe"), "VoDragTarget",
         Upper(votest::BinPath("finders_probe.exe")), "FINDERS_PROBE"},
        // The shell's folder windows get the name of their root class.
        {explorer, "CabinetWClass", Upper(folder) + "\\CABINETWCLASS.EXE", "CABINETWCLASS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const char* title = "vo-parley-target";
        votest::ChildProcess probe;
        ASSERT_TRUE(probe.Start(c.program, std::string(title) + " " + c.className));
        HWND target = WaitForWindow(c.className, title);
        ASSERT_NE(nullptr, target);
        RECT targetRect = {};
        GetWindowRect(target, &targetRect);
        const POINT drop = {(targetRect.left + targetRect.right) / 2, targetRect.bottom - 30};

        std::string shown;
        auto outcome = RunDialog(
            [&] { return reinterpret_cast<INT_PTR>(OpenSearchDialog(kNotify, nullptr)); },
            [&](HWND dialog) {
                // Clear of the target, so the drop lands on the other program.
                SetWindowPos(dialog, HWND_TOP, targetRect.right + 40, targetRect.top, 0, 0,
                             SWP_NOSIZE);
                EXPECT_EQ("ウィンドウ検索", Text(dialog));
                DragIconOnto(dialog, drop);
                shown = Text(GetDlgItem(dialog, IDC_PARLEY_SEARCH_TEXT));
                Press(dialog, IDOK);
            });
        EXPECT_EQ(target, reinterpret_cast<HWND>(outcome.result));
        EXPECT_EQ("パス名：" + c.path + "\r\nモジュール名：" + c.module + "\r\nクラス名：" +
                      Upper(c.className) + "\r\n",
                  shown);
        PostMessageA(target, WM_CLOSE, 0, 0);
        EXPECT_TRUE(probe.WaitExit());
    }
    DeleteFileA(explorer.c_str());
    RemoveDirectoryA(folder.c_str());
}

// Without a pick "登録" returns 0. The pick message sent by anyone else (here
// another thread; another program is no different) plants nothing.
TEST(SearchDialog, ForeignReportsPickNothing)
{
    HWND planted = GetDesktopWindow();
    auto outcome = RunDialog(
        [&] { return reinterpret_cast<INT_PTR>(OpenSearchDialog(kNotify, nullptr)); },
        [&](HWND dialog) {
            DWORD_PTR answer = 0;
            EXPECT_NE(0, SendMessageTimeoutA(dialog, kNotify, MAKEWPARAM(1, 14),
                                             reinterpret_cast<LPARAM>(planted), SMTO_NORMAL,
                                             10000, &answer));
            EXPECT_EQ("", Text(GetDlgItem(dialog, IDC_PARLEY_SEARCH_TEXT)));
            Press(dialog, IDOK);
        });
    EXPECT_TRUE(outcome.shown);
    EXPECT_EQ(0, outcome.result);

    outcome = RunDialog([&] { return reinterpret_cast<INT_PTR>(OpenSearchDialog(kNotify, nullptr)); },
                        [&](HWND dialog) { Press(dialog, IDCANCEL); });
    EXPECT_EQ(0, outcome.result);
}

// A dialog that cannot be created (here: a module without its template) is
// no picked window.
TEST(SearchDialog, DialogThatCannotRunReturnsNoWindow)
{
    VoSearchDialog dialog(nullptr, kNotify, GetModuleHandleA(nullptr));
    EXPECT_EQ(nullptr, dialog.Run());
}
