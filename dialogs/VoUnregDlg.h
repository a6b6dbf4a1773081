#pragma once

#include "library/registry/VoMutex.h"
#include "library/registry/VoRegistry.h"
#include "library/windows/VoWndBase.h"

#include <windows.h>

// Results of RegErase.
enum RegEraseResult
{
    kRegErased = 0,         // the product key and the then empty maker's key are gone
    kRegEraseFailed = 1,    // the product key is still there
    kRegNothing = 3,        // no maker's key or no product key: nothing changed
    kRegErasedKeptMaker = 4 // the product key is gone; the maker's key keeps other keys
};

// Removes HKEY_CURRENT_USER\Software\Vorlanthe\<productKey> with everything
// under it, then the maker's key when nothing else is left in it.
int RegErase(const char* productKey);

// The registry erasure dialog: asks for confirmation, refuses while the
// product runs (its mutex exists), erases at most once per dialog.
class VoUnregDlg : public VoWndBase
{
public:
    // `position` in screen coordinates.
    VoUnregDlg(HWND owner, POINT position, const char* mutexName, const char* productKey);

    // 1 when the dialog was closed, -1 when it cannot run.
    int Run(HINSTANCE instance);

    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The erasure step behind "削除".
    void Erase();

private:
    HWND owner_;
    VoMutex mutex_;
    VoRegistry registry_;
    POINT position_;
    const char* mutexName_;
    const char* productKey_;
    char caption_[256];
    char text_[256];
    HINSTANCE instance_;
};
