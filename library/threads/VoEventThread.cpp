#include "library/threads/VoEventThread.h"
#include "library/threads/VoThreadMessages.h"

namespace {
// QS_KEY through QS_HOTKEY: every queue event a library thread cares about.
const DWORD kWakeMask = 0xFF;

void DrainCallerQueue()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}
} // namespace

VoEventThread::VoEventThread(VoThreadCallback callback, void* user, const char* name)
    : VoThread(name), m_callback(callback), m_user(user), m_count(0), m_reported(0xFFFF),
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
    DrainCallerQueue();
    RemoveHandle(m_stopEvent);
    Stop(1000);
    if (m_stopEvent) CloseHandle(m_stopEvent);
}

int VoEventThread::AddHandle(HANDLE handle)
{
    int was = IsSuspended();
    SetSuspended(1);
    if (handle && m_count < kMaxHandles) m_slots[m_count++] = handle;
    SetSuspended(was);
    return 1;
}

int VoEventThread::RemoveHandle(HANDLE handle)
{
    int was = IsSuspended();
    SetSuspended(1);
    if (handle) {
        for (uint32_t i = 0; i < m_count; ++i) {
            if (m_slots[i] != handle) continue;
            // The wait covers the first m_count slots, and a NULL among them
            // makes every wait fail: close the gap.
            for (uint32_t j = i + 1; j < m_count; ++j)
                m_slots[j - 1] = m_slots[j];
            m_slots[--m_count] = nullptr;
            break;
        }
    }
    SetSuspended(was);
    return 1;
}

unsigned __stdcall VoEventThread::ThreadProc(void* p)
{
    VoEventThread* self = static_cast<VoEventThread*>(p);
    const UINT control = self->GetMessageId();
    if (!control || !self->m_stopEvent || self->m_slots[0] != self->m_stopEvent) return 1;
    self->SetRunning(1);
    while (self->IsRunning()) {
        HANDLE slots[kMaxHandles];
        const DWORD n = self->m_count;
        for (DWORD i = 0; i < n; ++i)
            slots[i] = self->m_slots[i];
        DWORD r = MsgWaitForMultipleObjects(n, slots, FALSE, INFINITE, kWakeMask);
        if (r == WAIT_FAILED) {
            // A handle in the set went bad (closed by its owner before it was
            // removed). Waiting on the queue alone keeps the thread stoppable
            // without spinning on a wait that fails at once. The failed wait
            // may already have marked waiting messages as seen, so ask for any
            // input, not only new input.
            r = MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, kWakeMask, MWMO_INPUTAVAILABLE);
            if (r == WAIT_FAILED) break;
            r = n;
        }
        if (r == WAIT_OBJECT_0 + n) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == control) {
                    if (HIWORD(msg.wParam) == THM_STOP) self->SetRunning(0);
                } else {
                    DispatchMessageA(&msg);
                }
                if (self->m_callback &&
                    self->m_callback(self->m_user, msg.message, msg.wParam, msg.lParam))
                    self->SetRunning(0);
            }
        } else if (r == WAIT_OBJECT_0) {
            self->SetRunning(0);
        } else if (r > WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + n) {
            const DWORD i = r - WAIT_OBJECT_0;
            const uint16_t k = static_cast<uint16_t>(i + 1);
            if (self->m_reported == k) continue;
            self->m_reported = k;
            if (self->m_callback &&
                self->m_callback(self->m_user, control, MAKEWPARAM(k, THM_HANDLE),
                                 reinterpret_cast<LPARAM>(slots[i])))
                self->SetRunning(0);
            self->m_reported = 0xFFFF;
        }
        // Abandoned-mutex results name no reportable slot: wait again.
    }
    return 1;
}
