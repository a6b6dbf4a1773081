#include "button/engine/KeyEventIme.h"

#include "hook/HookCodes.h"

namespace {

HWND WindowOf(const ImeStatus& record)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(record.window));
}

} // namespace

LRESULT KeyEventIme::SendRequest(HWND window, uint16_t code)
{
    // A hook of either bitness may be the one running in the target, so the
    // request goes once with each carrier; a hung target costs at most the
    // time-out per send, never the key thread.
    DWORD_PTR result = 0;
    const WPARAM wParam = static_cast<WPARAM>(code) << 16;
    if (!window || !IsWindow(window)) return 0;
    if (firstMessage_)
        SendMessageTimeoutA(window, firstMessage_, wParam, static_cast<LPARAM>(noticeThread_),
                            SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
    if (secondMessage_)
        SendMessageTimeoutA(window, secondMessage_, wParam, static_cast<LPARAM>(noticeThread_),
                            SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

int KeyEventIme::SetOpen(int open)
{
    try {
        GetIme(&current_);
        current_.openStatus = open ? 1 : 0;
        SetIme(&current_);
        SendRequest(WindowOf(current_), HPM_IME_SET);
        return 1;
    } catch (...) {
        return 0;
    }
}

int KeyEventIme::SetMode(uint32_t mode)
{
    try {
        GetIme(&current_);
        current_.conversion = (current_.conversion & ~0x2u) | mode;
        current_.openStatus = 1;
        SetIme(&current_);
        SendRequest(WindowOf(current_), HPM_IME_SET);
        return 1;
    } catch (...) {
        return 0;
    }
}

int KeyEventIme::SaveRestore(int save)
{
    try {
        if (save == 1) {
            GetIme(&saved_);
            return static_cast<int>(SendRequest(WindowOf(saved_), HPM_IME_GET));
        }
        SetIme(&saved_);
        return static_cast<int>(SendRequest(WindowOf(saved_), HPM_IME_SET));
    } catch (...) {
        return 0;
    }
}
