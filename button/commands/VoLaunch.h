#pragma once

#include "button/commands/VoCmdList.h"
#include "button/commands/VoShellRun.h"
#include "library/containers/VoCritSect.h"

struct LaunchQueue;

// The LAUNCH list and its launcher. The gesture engine hands launches to a
// thread of the list's own (Post): bringing the host to the front and the
// shell's start of a program can take seconds, or wait on a dialog of the
// shell, and neither may hold the engine's thread, nor keep a stop from
// ending that thread without force.
class VoLaunch : public VoCmdList
{
public:
    static constexpr int32_t kKind = 7;

    explicit VoLaunch(HWND window);
    // Close with kCloseWaitMs.
    ~VoLaunch();

    static int32_t GetLaunchKind(const char* keyword);
    // Copies the active entry named exactly `name` (the one written last);
    // 1, or 0 with an empty element.
    int FindEntry(const char* name, LaunchElement* out);
    // Runs an element by its kind on the calling thread; the SYNC kinds and
    // unknown kinds run nothing. The launcher's result.
    int Run(const LaunchElement& element);
    static int RunWith(VoShellRun& launcher, const LaunchElement& element);

    // Queues the element for the launcher thread, which runs the launches
    // one after another, each with the launcher as it is now. 1 when queued;
    // 0 after Close, with kMaxWaiting launches waiting, or without a thread.
    int Post(const LaunchElement& element);
    // Refuses further launches, drops those not yet begun and waits up to
    // timeoutMs for the one in the shell. 1 when the thread ended (or never
    // ran); 0 when a launch outlasted the wait: it then finishes on its own,
    // on a thread that keeps the module loaded and uses nothing of this
    // object.
    int Close(DWORD timeoutMs);

    VoShellRun& Launcher() { return m_launcher; }

    // Longer than the foreground step's 3.1 s at most and a program's start.
    static constexpr DWORD kCloseWaitMs = 5000;
    // More than a person queues while one launch is under way.
    static constexpr uint32_t kMaxWaiting = 4;

private:
    bool StartLauncher();

    VoShellRun m_launcher;
    // Guards the three below: Post runs on the engine's thread, Close on the
    // owner's.
    VoCritSect m_postLock;
    LaunchQueue* m_queue;
    HANDLE m_thread;
    int m_closed;
};
