#include "library/threads/VoWorkerThread.h"
#include "library/threads/VoThreadMessages.h"

VoWorkerThread::VoWorkerThread(VoThreadCallback callback, void* user, int32_t intervalMs)
    : VoThread("VoWorkerThread"), m_callback(callback), m_user(user), m_interval(intervalMs),
      m_idle(0), m_wake(CreateEventA(nullptr, FALSE, FALSE, nullptr))
{
    Start(&VoWorkerThread::ThreadProc, this, 1);
}

VoWorkerThread::~VoWorkerThread()
{
    DrainPostedMessages();
    Stop(1000);
    if (m_wake) CloseHandle(m_wake);
}

void VoWorkerThread::Wake()
{
    InterlockedExchange(&m_idle, 0);
    // An event, not a message: the thread needs no trip through its queue
    // to learn that it has work, and a wake never counts as one of the
    // messages it takes one per pass.
    if (m_wake)
        SetEvent(m_wake);
    else
        PostThreadMessageA(GetThreadId(), WM_NULL, 0, 0);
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
        if (PeekMessageA(&msg, threadOnly, 0, 0, PM_NOREMOVE)) {
            BOOL got = GetMessageA(&msg, threadOnly, 0, 0);
            if (got == 0 || got == -1) return 0;
            if (msg.message == control && HIWORD(msg.wParam) == THM_STOP) self->SetRunning(0);
            if (self->m_callback &&
                self->m_callback(self->m_user, msg.message, msg.wParam, msg.lParam))
                self->SetRunning(0);
        }
        if (self->m_callback && self->m_callback(self->m_user, 0, 0, 0)) self->SetRunning(0);
        if (!self->IsRunning()) break;
        const DWORD interval = self->m_interval > 0 ? static_cast<DWORD>(self->m_interval) : 0;
        const DWORD wakes = self->m_wake ? 1 : 0;
        if (self->m_idle)
            // A message already queued ends the wait too, so one posted
            // between the peek above and here is never slept through; a wake
            // set meanwhile stays signalled.
            MsgWaitForMultipleObjectsEx(wakes, &self->m_wake, INFINITE, QS_ALLPOSTMESSAGE,
                                        MWMO_INPUTAVAILABLE);
        else if (wakes)
            // The interval, cut short by a wake; queued messages keep their
            // pace of one a pass.
            WaitForSingleObject(self->m_wake, interval);
        else
            Sleep(interval);
    }
    return 1;
}
