/*
 * Shows the about dialog modally on the test thread while a second thread finds it, records its
 * caption and version line into Seen, and closes it by Escape, Enter, the OK button or a posted
 * IDCANCEL. The dialog's return value tells which way it ended. With AboutBoxInfo, ShowAboutBox
 * fills the version control from the title and the given file's version; without it, the dialog
 * procedure gets lParam 0 and the template's text stays. The watcher must run on its own thread
 * because the modal call blocks until the dialog ends.
 */
#include "host/AboutBox.h"
#include "host/VeltrResource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM out)
{
    char cls[16] = "";
    GetClassNameA(window, cls, sizeof cls);
    // "#32770" is the system dialog class; returning FALSE stops the enumeration at the first
    // visible dialog.
    if (strcmp(cls, "#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
    }
    return TRUE;
}

// The dialog of one thread, once it is visible, or null after the time-out.
HWND WaitForDialog(DWORD threadId, DWORD timeoutMs)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(20)) {
        HWND found = nullptr;
        EnumThreadWindows(threadId, FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
        if (found) return found;
    }
    return nullptr;
}

std::string OwnPath()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

struct Seen
{
    bool found = false;
    std::string caption;
    std::string line;
};

// Runs the about box on this thread while another thread reads it and closes
// it with `close`; returns the dialog's result.
INT_PTR RunAboutBox(const AboutBoxInfo* info, const std::function<void(HWND)>& close, Seen& seen)
{
    // Taken before the thread starts, since the watcher must search this thread's windows, not its
    // own.
    DWORD self = GetCurrentThreadId();
    std::thread watcher([&] {
        HWND dialog = WaitForDialog(self, 20000);
        if (!dialog) {
            // Never leave the modal loop running: end it through the thread.
            PostThreadMessageA(self, WM_QUIT, 0, 0);
            return;
        }
        seen.found = true;
        char text[128] = "";
        GetWindowTextA(dialog, text, sizeof text);
        seen.caption = text;
        GetDlgItemTextA(dialog, IDC_VELTR_ABOUT_VERSION, text, sizeof text);
        seen.line = text;
        close(dialog);
    });
    INT_PTR result;
    if (info) {
        result = ShowAboutBox(GetModuleHandleA(nullptr), IDD_VELTR_ABOUTBOX, nullptr, *info);
    } else {
        result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_VELTR_ABOUTBOX),
                                 nullptr, AboutDialogProc, 0);
    }
    // Joined only after the modal call returns; the join also orders the watcher's writes to seen
    // before the caller reads them.
    watcher.join();
    return result;
}

void PressKey(HWND dialog, WPARAM key)
{
    // Keys reach the dialog's modal loop through IsDialogMessage.
    HWND ok = GetDlgItem(dialog, IDOK);
    // The key-down carries repeat count 1, and 0xC0000001 sets the previous-state and transition
    // bits of a key-up. IsDialogMessage turns Escape into IDCANCEL and Enter into the default
    // button's IDOK.
    PostMessageA(ok, WM_KEYDOWN, key, 1);
    PostMessageA(ok, WM_KEYUP, key, 0xC0000001);
}

TEST(AboutBox, ShowsTitleAndVersionAndClosesWithOkOrEscape)
{
    const std::string path = OwnPath();
    AboutBoxInfo info{"Veltranne", path.c_str(), IDC_VELTR_ABOUT_VERSION};
    struct Case
    {
        const char* how;
        std::function<void(HWND)> close;
        INT_PTR result;
    } cases[] = {
        {"Escape", [](HWND d) { PressKey(d, VK_ESCAPE); }, IDCANCEL},
        {"Enter", [](HWND d) { PressKey(d, VK_RETURN); }, IDOK},
        {"OK button", [](HWND d) { PostMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); }, IDOK},
    };
    for (const Case& c : cases) {
        Seen seen;
        EXPECT_EQ(c.result, RunAboutBox(&info, c.close, seen)) << c.how;
        ASSERT_TRUE(seen.found) << c.how;
        EXPECT_EQ("バージョン情報", seen.caption);
        // Title and version text are joined by two spaces.
        EXPECT_EQ("Veltranne  Version 2.0j", seen.line);
    }
}

TEST(AboutBox, LineIsTruncatedToItsBufferAndTemplateTextKeptWithoutInfo)
{
    const std::string path = OwnPath();
    const std::string longTitle(60, 'T');
    AboutBoxInfo info{longTitle.c_str(), path.c_str(), IDC_VELTR_ABOUT_VERSION};
    auto cancel = [](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); };

    Seen seen;
    EXPECT_EQ(IDCANCEL, RunAboutBox(&info, cancel, seen));
    ASSERT_TRUE(seen.found);
    // The 60-character title alone fills the line, cut to 47 characters, so no version text shows.
    EXPECT_EQ(std::string(47, 'T'), seen.line);

    Seen plain;
    EXPECT_EQ(IDCANCEL, RunAboutBox(nullptr, cancel, plain));
    ASSERT_TRUE(plain.found);
    EXPECT_EQ("veltr Version 1.0", plain.line);
}

} // namespace
