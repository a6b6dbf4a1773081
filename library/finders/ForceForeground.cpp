#include "library/finders/ForceForeground.h"

namespace {

// Puts the foreground lock time-out back however ForceForeground leaves.
class LockTimeoutRestorer
{
public:
    LockTimeoutRestorer()
    {
        valid_ = SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &saved_, 0) != FALSE;
    }
    ~LockTimeoutRestorer()
    {
        if (valid_)
            SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                                  reinterpret_cast<void*>(static_cast<ULONG_PTR>(saved_)),
                                  SPIF_SENDCHANGE);
    }
    LockTimeoutRestorer(const LockTimeoutRestorer&) = delete;
    LockTimeoutRestorer& operator=(const LockTimeoutRestorer&) = delete;

    DWORD saved() const { return valid_ ? saved_ : 0; }

private:
    DWORD saved_ = 0;
    bool valid_ = false;
};

DWORD ReadLockTimeout()
{
    DWORD value = 0;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &value, 0);
    return value;
}

} // namespace

void ForceForeground(HWND window)
{
    LockTimeoutRestorer restorer;
    DWORD limit = restorer.saved();
    if (limit > 3000) limit = 3000;

    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
    // The new time-out reaches the system asynchronously on some versions:
    // wait until it reads back as 0, repeating the request meanwhile.
    for (DWORD i = 0; i < limit / 100 + 1; ++i) {
        Sleep(100);
        if (ReadLockTimeout() == 0) break;
        SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
    }

    DWORD self = GetCurrentThreadId();
    DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    if (foregroundThread == self || foregroundThread == 0) {
        SetForegroundWindow(window);
    } else {
        BOOL attached = AttachThreadInput(self, foregroundThread, TRUE);
        SetForegroundWindow(window);
        if (attached) AttachThreadInput(self, foregroundThread, FALSE);
        // Wine drops the foreground when the shared input state is split
        // again; the lock time-out is still 0 here, so asking once more is allowed.
        if (window && GetForegroundWindow() != window) SetForegroundWindow(window);
    }
}
