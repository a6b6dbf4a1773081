#pragma once
#include "library/threads/VoThread.h"

// A VoThread that passes its messages to a callback, one per pass, and calls
// the callback with message 0 after every pass, sleeping the interval between.
class VoWorkerThread : public VoThread
{
public:
    VoWorkerThread(VoThreadCallback callback, void* user, int32_t intervalMs);
    ~VoWorkerThread();

    // While idle the thread waits for its next message instead of calling
    // back every interval: an owner with nothing to do costs no wake-ups.
    // The callback sets it from the thread; Wake ends it from any thread.
    void SetIdle(int idle) { InterlockedExchange(&m_idle, idle ? 1 : 0); }
    // Ends the idle wait, or the sleep between two passes, at once: work that
    // the owner just handed over is done now, not at the next interval.
    void Wake();
    int IsIdle() const { return m_idle != 0; }

private:
    static unsigned __stdcall ThreadProc(void* self);

    VoThreadCallback m_callback;
    void* m_user;
    int32_t m_interval;
    volatile LONG m_idle;
    // Auto-reset: a wake is one event, however many came during a pass.
    HANDLE m_wake;
};
