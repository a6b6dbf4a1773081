#include "button/commands/VoLaunch.h"

#include <cstring>
#include <new>

namespace {

struct LaunchJob
{
    VoShellRun launcher;
    LaunchElement element;
};

} // namespace

// What the launcher thread works on, shared by the list and the thread and
// freed by whichever lets go last: a launch still in the shell after Close
// touches only this.
struct LaunchQueue
{
    volatile LONG refs = 2;
    VoCritSect lock;
    HANDLE wake = CreateEventA(nullptr, FALSE, FALSE, nullptr); // a launch, or the close
    HMODULE module = nullptr; // held by the thread until its end
    int closing = 0;
    uint32_t head = 0;
    uint32_t count = 0;
    LaunchJob jobs[VoLaunch::kMaxWaiting];

    ~LaunchQueue()
    {
        if (wake) CloseHandle(wake);
    }
    void Release()
    {
        if (InterlockedDecrement(&refs) == 0) delete this;
    }
};

namespace {

DWORD WINAPI LauncherProc(void* p)
{
    LaunchQueue* queue = static_cast<LaunchQueue*>(p);
    const HMODULE module = queue->module;
    // The foreground step shares input with the foreground window's thread,
    // which needs a message queue on this one.
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    LaunchJob* job = new (std::nothrow) LaunchJob;
    for (bool go = job != nullptr; go;) {
        bool have = false;
        {
            VoCritHold hold(queue->lock);
            if (queue->closing) {
                go = false;
            } else if (queue->count) {
                *job = queue->jobs[queue->head];
                queue->head = (queue->head + 1) % VoLaunch::kMaxWaiting;
                --queue->count;
                have = true;
            }
        }
        if (have)
            VoLaunch::RunWith(job->launcher, job->element);
        else if (go)
            WaitForSingleObject(queue->wake, INFINITE);
    }
    delete job;
    queue->Release();
    // The module stays loaded until this thread has left its code, also
    // when its owner has long gone.
    FreeLibraryAndExitThread(module, 0);
    return 0;
}

} // namespace

VoLaunch::VoLaunch(HWND window)
    : VoCmdList(kKind, "Launch"), m_launcher(window), m_queue(nullptr), m_thread(nullptr),
      m_closed(0)
{
}

VoLaunch::~VoLaunch()
{
    Close(kCloseWaitMs);
}

int32_t VoLaunch::GetLaunchKind(const char* keyword)
{
    static const char* const kKeywords[] = {"EXEC",     "FOLDER",     "LINK",     "URL",
                                            "SYNCEXEC", "SYNCFOLDER", "SYNCLINK", "SYNCURL"};
    if (!keyword) return LK_NONE;
    for (int i = 0; i < 8; ++i)
        if (strcmp(kKeywords[i], keyword) == 0) return i + 1;
    return LK_NONE;
}

int VoLaunch::FindEntry(const char* name, LaunchElement* out)
{
    if (!out) return 0;
    memset(out, 0, sizeof(*out));
    int found = 0;
    VoLockedList& set = ActiveSet();
    set.GetLock().Lock();
    // The last matching record wins: the entry written last in the file.
    for (LinkNode* node = set.GetFirst(); name && node; node = set.GetNext(node)) {
        CmdRecordHead* head = static_cast<CmdRecordHead*>(set.GetData(node));
        const CmdElements* elements = ElementsOf(head);
        if (strcmp(head->name, name) != 0 || elements->elementCount < 1 ||
            elements->elementSize != sizeof(LaunchElement))
            continue;
        memcpy(out, elements->Data(), sizeof(*out));
        found = 1;
    }
    set.GetLock().Unlock();
    out->file[sizeof(out->file) - 1] = '\0';
    out->parameters[sizeof(out->parameters) - 1] = '\0';
    return found;
}

int VoLaunch::Run(const LaunchElement& element)
{
    return RunWith(m_launcher, element);
}

int VoLaunch::RunWith(VoShellRun& launcher, const LaunchElement& element)
{
    switch (element.kind) {
    case LK_EXEC:
        return launcher.Run(element.file, element.parameters);
    case LK_FOLDER:
        return launcher.OpenFolder(element.file);
    case LK_LINK:
        return launcher.OpenLink(element.file, element.parameters);
    case LK_URL:
        return launcher.OpenUrl(element.file);
    default:
        return 0;
    }
}

bool VoLaunch::StartLauncher()
{
    LaunchQueue* queue = new (std::nothrow) LaunchQueue;
    if (!queue) return false;
    // Taken here, before the thread exists: the module cannot go between
    // the thread's start and its first instruction.
    if (!queue->wake ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCSTR>(&LauncherProc), &queue->module)) {
        delete queue;
        return false;
    }
    HANDLE thread = CreateThread(nullptr, 0, LauncherProc, queue, 0, nullptr);
    if (!thread) {
        FreeLibrary(queue->module);
        delete queue;
        return false;
    }
    m_queue = queue;
    m_thread = thread;
    return true;
}

int VoLaunch::Post(const LaunchElement& element)
{
    VoCritHold hold(m_postLock);
    if (m_closed || (!m_queue && !StartLauncher())) return 0;
    {
        VoCritHold queued(m_queue->lock);
        if (m_queue->count >= kMaxWaiting) return 0;
        LaunchJob& job = m_queue->jobs[(m_queue->head + m_queue->count) % kMaxWaiting];
        job.launcher = m_launcher;
        job.element = element;
        ++m_queue->count;
    }
    SetEvent(m_queue->wake);
    return 1;
}

int VoLaunch::Close(DWORD timeoutMs)
{
    LaunchQueue* queue;
    HANDLE thread;
    {
        VoCritHold hold(m_postLock);
        m_closed = 1;
        queue = m_queue;
        thread = m_thread;
        m_queue = nullptr;
        m_thread = nullptr;
    }
    if (!queue) return 1;
    {
        VoCritHold hold(queue->lock);
        queue->closing = 1;
    }
    SetEvent(queue->wake);
    const int ended = WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0 ? 1 : 0;
    CloseHandle(thread);
    queue->Release();
    return ended;
}
