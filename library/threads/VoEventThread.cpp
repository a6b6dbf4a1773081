#include "library/threads/VoEventThread.h"
#include "library/threads/VoThreadMessages.h"

namespace {
// QS_KEY through QS_HOTKEY: every queue event a library thread cares about.
const DWORD kWakeMask = 0xFF;
} // namespace

VoEventThread::VoEventThread(VoThreadCallback callback, void* user, const char* name)
    : VoThread(name), m_callback(callback), m_user(user), m_count(0), m_waiting(0),
      m_ackWanted(0), m_wake(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      m_left(CreateEventA(nullptr, FALSE, FALSE, nullptr)), m_reported(0xFFFF),
      m_stopEvent(nullptr)
{
    for (HANDLE& slot : m_slots)
        slot = nullptr;
    Start(&VoEventThread::ThreadProc, this, 1);
    m_stopEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    AddHandle(m_stopEvent);
}

VoEventThread::~VoEventThread()
{
    DrainPostedMessages();
    RemoveHandle(m_stopEvent);
    Stop(1000);
    if (m_stopEvent) CloseHandle(m_stopEvent);
    if (m_wake) CloseHandle(m_wake);
    if (m_left) CloseHandle(m_left);
}

uint32_t VoEventThread::GetHandleCount() const
{
    VoCritHold hold(m_setLock);
    return m_count;
}

int VoEventThread::AddHandle(HANDLE handle)
{
    ChangeSet(handle, true);
    return 1;
}

int VoEventThread::RemoveHandle(HANDLE handle)
{
    ChangeSet(handle, false);
    return 1;
}

void VoEventThread::ChangeSet(HANDLE handle, bool add)
{
    if (!handle) return;
    VoCritHold serial(m_changeLock);
    bool changed = false, mustWait = false;
    {
        VoCritHold hold(m_setLock);
        if (add) {
            if (m_count < kMaxHandles) {
                m_slots[m_count++] = handle;
                changed = true;
            }
        } else {
            for (uint32_t i = 0; i < m_count; ++i) {
                if (m_slots[i] != handle) continue;
                // The wait covers the first m_count slots, and a NULL among
                // them makes every wait fail: close the gap.
                for (uint32_t j = i + 1; j < m_count; ++j)
                    m_slots[j - 1] = m_slots[j];
                m_slots[--m_count] = nullptr;
                changed = true;
                break;
            }
        }
        // A thread that its owner holds suspended cannot answer; it takes the
        // new set at its next wait.
        if (changed && m_waiting && m_left && GetHandle() && !IsSuspended()) {
            ResetEvent(m_left);
            m_ackWanted = 1;
            mustWait = true;
        }
    }
    if (!changed) return;
    if (m_wake) SetEvent(m_wake);
    if (!mustWait) return;
    HANDLE both[2] = {m_left, GetHandle()};
    if (WaitForMultipleObjects(2, both, FALSE, kChangeTimeoutMs) == WAIT_TIMEOUT) {
        VoCritHold hold(m_setLock);
        m_ackWanted = 0;
        ResetEvent(m_left);
    }
}

void VoEventThread::LeftWait()
{
    VoCritHold hold(m_setLock);
    m_waiting = 0;
    if (m_ackWanted) {
        m_ackWanted = 0;
        SetEvent(m_left);
    }
}

void VoEventThread::ReportHandle(DWORD i, HANDLE handle)
{
    const uint16_t k = static_cast<uint16_t>(i + 1);
    if (m_reported == k) return;
    m_reported = k;
    if (m_callback &&
        m_callback(m_user, GetMessageId(), MAKEWPARAM(k, THM_HANDLE), reinterpret_cast<LPARAM>(handle)))
        SetRunning(0);
    m_reported = 0xFFFF;
}

void VoEventThread::ServeSignalledHandle()
{
    // The set as it is now: a callback may have removed (and its owner
    // closed) a handle since the wait's copy was taken. Marked as a wait, so
    // a removal from another thread returns only after this look, and its
    // owner never closes a handle under it.
    HANDLE wait[kMaxHandles];
    DWORD n;
    {
        VoCritHold hold(m_setLock);
        n = m_count;
        for (DWORD i = 0; i < n; ++i)
            wait[i] = m_slots[i];
        m_waiting = 1;
    }
    const DWORD r = n ? WaitForMultipleObjects(n, wait, FALSE, 0) : WAIT_TIMEOUT;
    LeftWait();
    if (r >= WAIT_OBJECT_0 + n) return; // none signalled, or a bad handle
    const DWORD i = r - WAIT_OBJECT_0;
    if (wait[i] == m_stopEvent)
        SetRunning(0); // the queue is still emptied first
    else
        ReportHandle(i, wait[i]);
}

unsigned __stdcall VoEventThread::ThreadProc(void* p)
{
    VoEventThread* self = static_cast<VoEventThread*>(p);
    const UINT control = self->GetMessageId();
    {
        VoCritHold hold(self->m_setLock);
        if (!control || !self->m_wake || !self->m_stopEvent ||
            self->m_slots[0] != self->m_stopEvent)
            return 1;
    }
    self->SetRunning(1);
    while (self->IsRunning()) {
        // Count and slots are copied together: a set read half before and
        // half after a change could hold an empty slot or miss a handle.
        HANDLE wait[kMaxHandles + 1];
        DWORD n;
        {
            VoCritHold hold(self->m_setLock);
            n = self->m_count;
            for (DWORD i = 0; i < n; ++i)
                wait[i] = self->m_slots[i];
            self->m_waiting = 1;
        }
        // The wake event sits after the slots, so slot numbers stay as the
        // owner sees them; the queue is reported as n + 1.
        wait[n] = self->m_wake;
        const DWORD wakeResult = WAIT_OBJECT_0 + n;
        const DWORD messageResult = WAIT_OBJECT_0 + n + 1;
        DWORD r = MsgWaitForMultipleObjects(n + 1, wait, FALSE, INFINITE, kWakeMask);
        self->LeftWait();
        if (r == WAIT_FAILED) {
            // A handle in the set went bad (closed by its owner before it was
            // removed). Waiting on the queue and the wake event keeps the
            // thread stoppable without spinning on a wait that fails at once,
            // and a change to the set ends this wait. The failed wait may
            // already have marked waiting messages as seen, so ask for any
            // input, not only new input.
            r = MsgWaitForMultipleObjectsEx(1, &self->m_wake, INFINITE, kWakeMask,
                                            MWMO_INPUTAVAILABLE);
            if (r == WAIT_FAILED) break;
            r = r == WAIT_OBJECT_0 ? wakeResult : messageResult;
        }
        if (r == wakeResult) continue; // the set changed: wait on the new one
        if (r == messageResult) {
            MSG msg;
            bool first = true;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // A callback that keeps posting (a chain of ticks) would
                // hold the thread in this loop; the set gets its turn
                // between messages.
                if (!first) self->ServeSignalledHandle();
                first = false;
                if (msg.message == control) {
                    if (HIWORD(msg.wParam) == THM_STOP) self->SetRunning(0);
                } else {
                    DispatchMessageA(&msg);
                }
                if (self->m_callback &&
                    self->m_callback(self->m_user, msg.message, msg.wParam, msg.lParam))
                    self->SetRunning(0);
            }
        } else if (r < WAIT_OBJECT_0 + n) {
            const DWORD i = r - WAIT_OBJECT_0;
            if (wait[i] == self->m_stopEvent) {
                self->SetRunning(0);
                continue;
            }
            self->ReportHandle(i, wait[i]);
        }
        // Abandoned-mutex results name no reportable slot: wait again.
    }
    return 1;
}
