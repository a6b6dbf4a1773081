#include "library/finders/VoMosCapture.h"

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
    POINT cursor = {};
    GetCursorPos(&cursor);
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
