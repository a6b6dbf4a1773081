/*
 * Runs a loop on its own thread that takes at most one thread message per pass, hands it to the
 * callback, then calls the callback with message 0. It then sleeps the interval, or waits for a
 * posted message while idle. Wake clears the idle flag from any thread and posts WM_NULL to end
 * that wait.
 */
#include "library/threads/VoWorkerThread.h"
#include "library/threads/VoThreadMessages.h"

VoWorkerThread::VoWorkerThread(VoThreadCallback callback, void* user, int32_t intervalMs)
    : VoThread("VoWorkerThread"), m_callback(callback), m_user(user), m_interval(intervalMs),
      m_idle(0)
{
    Start(&VoWorkerThread::ThreadProc, this, 1);
}

VoWorkerThread::~VoWorkerThread()
{
    DrainPostedMessages();
    Stop(1000);
}

void VoWorkerThread::Wake()
{
    // Only the call that clears the flag posts, so several wakes during one idle wait queue a
    // single WM_NULL.
    if (InterlockedExchange(&m_idle, 0)) PostThreadMessageA(GetThreadId(), WM_NULL, 0, 0);
}

unsigned __stdcall VoWorkerThread::ThreadProc(void* p)
{
    VoWorkerThread* self = static_cast<VoWorkerThread*>(p);
    const UINT control = self->GetMessageId();
    if (!control) return 1;
    self->SetRunning(1);
    const HWND threadOnly = reinterpret_cast<HWND>(-1);
    while (self->IsRunning()) {
        MSG msg;
        // The peek comes first so GetMessage never blocks, and the handle -1 limits both calls to
        // messages posted to the thread.
        if (PeekMessageA(&msg, threadOnly, 0, 0, PM_NOREMOVE)) {
            BOOL got = GetMessageA(&msg, threadOnly, 0, 0);
            // GetMessage returns 0 for WM_QUIT and -1 on error; both end the thread at once with
            // no further callback.
            if (got == 0 || got == -1) return 0;
            if (msg.message == control && HIWORD(msg.wParam) == THM_STOP) self->SetRunning(0);
            if (self->m_callback &&
                self->m_callback(self->m_user, msg.message, msg.wParam, msg.lParam))
                self->SetRunning(0);
        }
        // The message-0 call also runs on a pass that has just ended the loop, so the callback
        // always sees a final pass.
        if (self->m_callback && self->m_callback(self->m_user, 0, 0, 0)) self->SetRunning(0);
        if (!self->IsRunning()) break;
        if (self->m_idle)
            // A message already queued ends the wait too, so a wake posted
            // between the peek above and here is never slept through.
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLPOSTMESSAGE,
                                        MWMO_INPUTAVAILABLE);
        else
            Sleep(self->m_interval > 0 ? static_cast<DWORD>(self->m_interval) : 0);
    }
    return 1;
}
