// Runs one of the library's modal dialogs on the test's thread while a
// driver thread finds it and works it like a user: reads its texts and
// presses its buttons. Every wait is bounded.
#pragma once

#include "tests/harness/ProbeHarness.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace dlgtest {

inline BOOL CALLBACK FindDialogOfThread(HWND window, LPARAM out)
{
    char name[16] = "";
    GetClassNameA(window, name, sizeof(name));
    if (lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

// The visible dialog box ("#32770") of a thread, or null.
inline HWND FindThreadDialog(DWORD threadId)
{
    HWND found = nullptr;
    EnumThreadWindows(threadId, FindDialogOfThread, reinterpret_cast<LPARAM>(&found));
    return found;
}

inline std::string Text(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

inline void Press(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

struct DriveResult
{
    INT_PTR result = 0;
    bool shown = false; // a dialog appeared while the call ran
};

// Calls `call` on this thread; `drive` runs on another thread with the
// dialog as soon as it shows and must end it. A dialog left open after the
// driver is pressed shut, so a failed check never hangs the test.
inline DriveResult RunDialog(const std::function<INT_PTR()>& call,
                             const std::function<void(HWND)>& drive)
{
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> done(false);
    DriveResult outcome;
    std::thread driver([&] {
        HWND dialog = nullptr;
        harness::WaitUntil([&] { return (dialog = FindThreadDialog(thread)) != nullptr || done; },
                           60000);
        if (!dialog || done) return;
        outcome.shown = true;
        drive(dialog);
        if (!harness::WaitUntil([&] { return done.load(); }, 10000)) {
            Press(dialog, IDCANCEL);
            if (!harness::WaitUntil([&] { return done.load(); }, 5000)) Press(dialog, IDOK);
        }
    });
    outcome.result = call();
    done = true;
    driver.join();
    return outcome;
}

} // namespace dlgtest
