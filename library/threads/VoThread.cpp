#include "library/threads/VoThread.h"
#include "library/threads/VoThreadMessages.h"

#include <process.h>
#include <string.h>

VoThread::VoThread(const char* name)
    : m_valid(0), m_messageId(0), m_thread(nullptr), m_threadId(0), m_suspended(1), m_resumed(0),
      m_cancelled(0), m_running(0), m_proc(nullptr), m_arg(nullptr), m_ready(nullptr)
{
    m_name[0] = '\0';
    if (name) {
        strncpy(m_name, name, sizeof(m_name) - 1);
        m_name[sizeof(m_name) - 1] = '\0';
    }
    m_messageId = RegisterWindowMessageA(VO_CONTROL_MESSAGE_NAME);
    if (m_messageId) m_valid = 1;
}

VoThread::~VoThread()
{
    m_valid = 0;
    if (m_ready) CloseHandle(m_ready);
}

unsigned __stdcall VoThread::Trampoline(void* p)
{
    VoThread* self = static_cast<VoThread*>(p);
    if (self->m_cancelled) return 0;
    VoThreadProc proc = self->m_proc;
    void* arg = self->m_arg;
    // Owners post to the thread as soon as the resume returns, and a post to a
    // thread without a message queue is lost (ERROR_INVALID_THREAD_ID): make
    // the queue before anyone is told the thread is ready.
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    SetEvent(self->m_ready);
    return proc(arg);
}

HANDLE VoThread::Start(VoThreadProc proc, void* arg, int suspended)
{
    if (!proc || m_thread) return nullptr;
    if (!m_ready) m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_ready) return nullptr;
    m_proc = proc;
    m_arg = arg;
    unsigned id = 0;
    uintptr_t h = _beginthreadex(nullptr, 0, &VoThread::Trampoline, this,
                                 suspended ? CREATE_SUSPENDED : 0, &id);
    if (!h) return nullptr;
    m_thread = reinterpret_cast<HANDLE>(h);
    m_threadId = id;
    m_suspended = suspended ? 1 : 0;
    m_resumed = suspended ? 0 : 1;
    if (!suspended) {
        HANDLE both[2] = {m_ready, m_thread};
        WaitForMultipleObjects(2, both, FALSE, kReadyTimeoutMs);
    }
    return m_thread;
}

int VoThread::SetSuspended(int suspend)
{
    if (m_thread) {
        if (m_suspended == 0 && suspend) {
            if (SuspendThread(m_thread) == static_cast<DWORD>(-1)) return 0;
            // SuspendThread only requests the stop; reading the context waits
            // until the thread really stands, before the caller edits what it
            // reads.
            CONTEXT ctx = {};
            ctx.ContextFlags = CONTEXT_CONTROL;
            GetThreadContext(m_thread, &ctx);
        } else if (m_suspended == 1 && !suspend) {
            if (ResumeThread(m_thread) == static_cast<DWORD>(-1)) return 0;
            m_resumed = 1;
            // Bounded: a thread that ends before making its queue signals
            // through its handle instead.
            HANDLE both[2] = {m_ready, m_thread};
            WaitForMultipleObjects(2, both, FALSE, kReadyTimeoutMs);
        }
    }
    m_suspended = suspend ? 1 : 0;
    return 1;
}

int VoThread::Stop(DWORD timeoutMs)
{
    if (!m_thread) return 0;
    if (m_suspended && !m_resumed) {
        // It has run none of its procedure and holds nothing: let it go to
        // an immediate end rather than kill it. Killing a thread that never
        // ran can take the whole process down (seen under emulation), and
        // its procedure may expect an owner that is going away.
        InterlockedExchange(&m_cancelled, 1);
        if (ResumeThread(m_thread) != static_cast<DWORD>(-1)) {
            m_suspended = 0;
            if (timeoutMs < kReadyTimeoutMs) timeoutMs = kReadyTimeoutMs;
        }
    }
    PostThreadMessageA(m_threadId, m_messageId, MAKEWPARAM(0, THM_STOP), 0);
    int result = 1;
    if (WaitForSingleObject(m_thread, timeoutMs) == WAIT_TIMEOUT) {
        DWORD code = 0;
        GetExitCodeThread(m_thread, &code);
        TerminateThread(m_thread, code);
        result = 0;
    }
    CloseHandle(m_thread);
    // A second Stop (or a destructor after an explicit Stop) must not close a
    // handle value the system may have given to something else.
    m_thread = nullptr;
    return result;
}

void VoThread::DrainPostedMessages()
{
    // The bound covers a queue that is refilled as fast as it is drained (a
    // timer of the caller's own); what is left then is the caller's to read.
    const int kMaxDrained = 10000;
    MSG msg;
    for (int i = 0; i < kMaxDrained; ++i) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) break;
    }
}
