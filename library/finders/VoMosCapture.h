#pragma once

#include "library/finders/VoFindModule.h"

#include <windows.h>
#include <cstdint>

// Picks a window of any program with the mouse: Start captures the mouse for
// a window of ours and shows the drag cursor; End, at the button release,
// takes the window under the cursor and reports it to that window with the
// message id given at construction (wParam MAKEWPARAM(1, 14), lParam the
// picked window). One capture at a time, on the capture window's thread.
class VoMosCapture : public VoFindModule
{
public:
    enum
    {
        kPickedCode = 14,
        kReportTimeoutMs = 3000
    };

    VoMosCapture(UINT message, HINSTANCE instance, uint16_t cursorId);

    // 1 when the capture started, 0 when one already runs.
    int Start(HWND window);
    // Called on the release message: picks the window under the point where
    // the button went up. 1 when a capture ended and was reported, 0 when
    // none ran.
    int End();
    // The picked window's application key ("DEFAULT" when its path cannot
    // be found) and upper-cased class name. 1 when a window was picked and
    // no capture runs, else 0.
    int GetPicked(char* module, int moduleSize, char* className, int classSize);

    // Whether a report carrying `picked` is this object's own, sent by End
    // while it runs. Any program can send the same message to the capture
    // window; only the own report may set a pick.
    bool IsOwnReport(LPARAM picked) const
    {
        return reporting_ && reinterpret_cast<HWND>(picked) == picked_;
    }

    HWND GetPickedWindow() const { return picked_; }
    bool IsCapturing() const { return capturing_ != 0; }
    UINT GetMessageId() const { return message_; }

private:
    UINT message_;
    HINSTANCE instance_;
    uint16_t cursorId_;
    HCURSOR previousCursor_;
    HWND captureWindow_;
    HWND picked_;
    int32_t capturing_;
    bool reporting_;
};
