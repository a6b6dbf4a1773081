#pragma once
#include "library/threads/VoThread.h"

// A VoThread that passes its messages to a callback, one per pass, and calls
// the callback with message 0 after every pass, sleeping the interval between.
class VoWorkerThread : public VoThread
{
public:
    VoWorkerThread(VoThreadCallback callback, void* user, int32_t intervalMs);
    ~VoWorkerThread();

private:
    static unsigned __stdcall ThreadProc(void* self);

    VoThreadCallback m_callback;
    void* m_user;
    int32_t m_interval;
};
