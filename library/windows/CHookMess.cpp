#include "library/windows/CHookMess.h"

namespace {
const DWORD kJoinTimeoutMs = 5000;
} // namespace

CHookMess::CHookMess(Callback callback, void* user, HINSTANCE instance, const char* className,
                     const char* title)
    : VoMessWnd(nullptr, instance, className, title), m_callback(callback), m_user(user),
      m_legacyCarrier(0), m_gate(0)
{
#ifdef _WIN64
    m_legacyCarrier = RegisterWindowMessageA("VO_HPM_REQ");
#endif
    RunThread(1);
}

CHookMess::~CHookMess()
{
    Shutdown();
}

void CHookMess::Shutdown()
{
    SetGate(0);
    if (!m_thread || m_thread->GetThreadId() == GetCurrentThreadId()) return;
    HWND window = m_hwnd;
    if (window && IsWindow(window)) {
        DWORD_PTR unused = 0;
        SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 1000, &unused);
    }
    m_thread->Stop(m_thread->IsSuspended() ? 0 : kJoinTimeoutMs);
    // Classes outlive their windows and even the module that registered them:
    // without this a plug-in stopped and started again in the same process
    // could not create its window a second time. Fails harmlessly while
    // another window of the class exists.
    UnregisterClassA(m_messClass, m_instance);
}

HWND CHookMess::WaitForWindow(DWORD timeoutMs)
{
    HANDLE both[2] = {m_created, m_thread->GetHandle()};
    const DWORD count = both[1] ? 2 : 1;
    if (!m_created || WaitForMultipleObjects(count, both, FALSE, timeoutMs) != WAIT_OBJECT_0)
        return nullptr;
    HWND window = m_hwnd;
    return window && IsWindow(window) ? window : nullptr;
}

LRESULT CHookMess::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_gate && m_callback) {
        const UINT control = m_thread->GetMessageId();
        if ((control && msg == control) || (m_legacyCarrier && msg == m_legacyCarrier))
            m_callback(m_user, hwnd, msg, wParam, lParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
