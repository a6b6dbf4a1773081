#pragma once
#include <windows.h>

#include "library/windows/VoMessWnd.h"

// A plug-in's notification window: the hook library posts its notifications
// here, and once the gate is open every carrier message goes to the callback
// on the window's own thread. Class name and title identify the plug-in, so
// that other processes (the other bitness's plug-in) find it.
class CHookMess : public VoMessWnd
{
public:
    typedef int (*Callback)(void* user, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Starts the window's thread at once; the window exists when
    // WaitForWindow returns it.
    CHookMess(Callback callback, void* user, HINSTANCE instance, const char* className,
              const char* title);
    // Closes the gate and the window and joins the thread (bounded) before
    // the callback's user data may go.
    ~CHookMess() override;

    // The window once its thread has created it; null when the thread could
    // not create it within timeoutMs. Callers must not register a null window.
    HWND WaitForWindow(DWORD timeoutMs = kWindowTimeoutMs);
    void SetGate(int open) { InterlockedExchange(&m_gate, open ? 1 : 0); }
    int IsGateOpen() const { return m_gate != 0; }
    // Ends the window and its thread; safe to call more than once.
    void Shutdown();

    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // A cold start (first process of a session, loaded disk) can take seconds.
    static const DWORD kWindowTimeoutMs = 5000;

private:
    Callback m_callback;
    void* m_user;
    UINT m_legacyCarrier; // the 32-bit hook library's carrier, 64-bit builds only
    volatile LONG m_gate;
};
