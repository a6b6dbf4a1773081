#include "library/finders/VoMosCapture.h"

#include <windowsx.h>

VoMosCapture::VoMosCapture(UINT message, HINSTANCE instance, uint16_t cursorId)
    : message_(message), instance_(instance), cursorId_(cursorId), previousCursor_(nullptr),
      captureWindow_(nullptr), picked_(nullptr), capturing_(0), reporting_(false)
{
}

int VoMosCapture::Start(HWND window)
{
    if (capturing_) return 0;
    picked_ = nullptr;
    captureWindow_ = window;
    SetForegroundWindow(window);
    previousCursor_ = SetCursor(LoadCursorA(instance_, MAKEINTRESOURCEA(cursorId_)));
    SetCapture(window);
    capturing_ = 1;
    return 1;
}

int VoMosCapture::End()
{
    if (!capturing_ || !captureWindow_) return 0;
    // Where the button went up, not where the cursor is by the time the
    // release is handled: a busy thread sees the release late, and the
    // cursor may have moved on to another window.
    const DWORD released = GetMessagePos();
    POINT cursor = {GET_X_LPARAM(released), GET_Y_LPARAM(released)};
    SetCursor(previousCursor_);
    ReleaseCapture();
    capturing_ = 0;
    picked_ = WindowFromPoint(cursor);
    // The capture window belongs to this thread, so the send is a direct
    // call; the time-out only matters for a window that is not ours.
    DWORD_PTR result = 0;
    reporting_ = true;
    SendMessageTimeoutA(captureWindow_, message_, MAKEWPARAM(1, kPickedCode),
                        reinterpret_cast<LPARAM>(picked_), SMTO_ABORTIFHUNG, kReportTimeoutMs,
                        &result);
    reporting_ = false;
    captureWindow_ = nullptr;
    return 1;
}

int VoMosCapture::GetPicked(char* module, int moduleSize, char* className, int classSize)
{
    if (!picked_ || capturing_) return 0;
    return GetModuleAndClass(picked_, module, moduleSize, className, classSize);
}
