#pragma once
#include <windows.h>
#include <stdint.h>

// Callback of event and worker threads; nonzero ends the thread's loop.
typedef int (*VoThreadCallback)(void* user, uint32_t message, WPARAM wParam, LPARAM lParam);

typedef unsigned(__stdcall* VoThreadProc)(void* arg);

// One system thread steered by the registered control message. Threads are
// started suspended and resumed by their owner once set up.
class VoThread
{
public:
    explicit VoThread(const char* name);
    // Neither stops the thread nor closes its handle.
    ~VoThread();
    VoThread(const VoThread&) = delete;
    VoThread& operator=(const VoThread&) = delete;

    HANDLE Start(VoThreadProc proc, void* arg, int suspended);
    int SetSuspended(int suspend);
    int IsSuspended() const { return m_suspended; }
    int IsRunning() const { return m_running; }
    void SetRunning(int running) { m_running = running; }
    uint32_t GetThreadId() const { return m_threadId; }
    UINT GetMessageId() const { return m_valid ? m_messageId : 0; }
    HANDLE GetHandle() const { return m_thread; }
    // Ends the thread: a thread that was never resumed is let go to end
    // without running its procedure; any other gets the stop message and is
    // terminated when it has not ended within timeoutMs.
    int Stop(DWORD timeoutMs);

    // How long a resume waits for the new thread to make its message queue,
    // and a stop for a never-resumed thread to end.
    static const DWORD kReadyTimeoutMs = 10000;

protected:
    // Empties the calling thread's queue of posted messages before a stop.
    // Only posted ones: a pending paint of a visible window owned by the
    // caller is never removed by PeekMessage, so draining "every message"
    // would spin for as long as the window stays invalid.
    static void DrainPostedMessages();

private:
    static unsigned __stdcall Trampoline(void* self);

    int32_t m_valid;
    UINT m_messageId;
    HANDLE m_thread;
    uint32_t m_threadId;
    volatile int32_t m_suspended;
    int32_t m_resumed;            // the thread has been let run at least once
    volatile LONG m_cancelled;    // a stop came before the first resume
    volatile int32_t m_running;
    char m_name[32];
    VoThreadProc m_proc;
    void* m_arg;
    HANDLE m_ready;
};
