#pragma once

#include "library/ime/VoIme.h"

// The IME commands of the key-event engine: they change the IME of the
// window that the hook library's IME state names, inside that window's own
// process, through the hook library's request record and the two carrier
// messages (one for the hook library of each bitness). Virtual so that a
// test can stand in for another program's IME.
class KeyEventIme : public VoIme
{
public:
    KeyEventIme() = default;
    virtual ~KeyEventIme() = default;

    // Opens (1) or closes (0) the IME. Returns 1.
    virtual int SetOpen(int open);
    // Turns the IME on in the given conversion mode (9: native full-shape). Returns 1.
    virtual int SetMode(uint32_t mode);
    // 1: reads the target's state into the saved record; 0: restores it.
    // Returns the last send's result.
    virtual int SaveRestore(int save);

    // The thread that the hook library answers requests to.
    void SetNoticeThread(DWORD threadId) { noticeThread_ = threadId; }

    // How long one request may wait for a hung target.
    static constexpr UINT kSendTimeoutMs = 500;

private:
    LRESULT SendRequest(HWND window, uint16_t code);

    DWORD noticeThread_ = 0;
};
