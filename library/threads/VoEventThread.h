#pragma once
#include "library/containers/VoCritSect.h"
#include "library/threads/VoThread.h"

// A VoThread that waits at once on its message queue and on up to four
// handles (slot 0: its own stop event) and hands everything to a callback.
//
// The wait set may change while the thread runs (a file watcher adds and
// removes its change handle): AddHandle and RemoveHandle change it under a
// lock and wake the thread, and when the thread sat in a wait on the old set
// they return only after it has left that wait. Its next wait is on the new
// set, so the caller may close a removed handle as soon as RemoveHandle
// returns. The thread itself may change the set from its callback.
//
// A queue that never empties (a callback that posts its own next message)
// does not starve the handles: between queued messages the set is looked at
// without waiting, and a signalled handle is reported there.
class VoEventThread : public VoThread
{
public:
    VoEventThread(VoThreadCallback callback, void* user, const char* name);
    ~VoEventThread();

    int AddHandle(HANDLE handle);
    int RemoveHandle(HANDLE handle);
    uint32_t GetHandleCount() const;
    HANDLE GetStopEvent() const { return m_stopEvent; }

    static const uint32_t kMaxHandles = 4;
    // How long a change waits for the thread to leave its old wait. The
    // thread leaves at once unless it was suspended or killed; the bound
    // keeps the owner from hanging on such a thread.
    static const DWORD kChangeTimeoutMs = 5000;

private:
    static unsigned __stdcall ThreadProc(void* self);
    void ChangeSet(HANDLE handle, bool add);
    // Marks the end of a wait on the copied set and answers a waiting change.
    void LeftWait();
    // Slot i of the copied set was signalled: the THM_HANDLE callback.
    void ReportHandle(DWORD i, HANDLE handle);
    // Between two queued messages: reports a handle of the current set that
    // is signalled now (the stop event ends the loop), waiting for none.
    void ServeSignalledHandle();

    VoThreadCallback m_callback;
    void* m_user;

    // Guards the set: slots, count and the wait bookkeeping below. Never held
    // across a wait or a callback.
    mutable VoCritSect m_setLock;
    HANDLE m_slots[kMaxHandles];
    uint32_t m_count;
    int32_t m_waiting;   // the thread is in a wait on a copy of the set
    int32_t m_ackWanted; // a change waits for that wait to end
    // One change at a time, so two changers never share an acknowledgement.
    VoCritSect m_changeLock;
    HANDLE m_wake; // auto-reset: ends the thread's wait after a change
    HANDLE m_left; // auto-reset: the thread has left the wait a change waits on

    uint16_t m_reported;
    HANDLE m_stopEvent;
};
