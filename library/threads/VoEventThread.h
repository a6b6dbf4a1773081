#pragma once
#include "library/threads/VoThread.h"

// A VoThread that waits at once on its message queue and on up to four
// handles (slot 0: its own stop event) and hands everything to a callback.
class VoEventThread : public VoThread
{
public:
    VoEventThread(VoThreadCallback callback, void* user, const char* name);
    ~VoEventThread();

    int AddHandle(HANDLE handle);
    int RemoveHandle(HANDLE handle);
    uint32_t GetHandleCount() const { return m_count; }
    HANDLE GetStopEvent() const { return m_stopEvent; }

    static const uint32_t kMaxHandles = 4;

private:
    static unsigned __stdcall ThreadProc(void* self);

    VoThreadCallback m_callback;
    void* m_user;
    HANDLE m_slots[kMaxHandles];
    uint32_t m_count;
    uint16_t m_reported;
    HANDLE m_stopEvent;
};
