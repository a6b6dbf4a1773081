#include "library/windows/VoMessWnd.h"

#include <string.h>

namespace {
const DWORD kJoinTimeoutMs = 5000;
const DWORD kCreateTimeoutMs = 10000;

void CopyName(char* dest, size_t size, const char* src)
{
    strncpy(dest, src ? src : "", size - 1);
    dest[size - 1] = '\0';
}
} // namespace

VoMessWnd::VoMessWnd(VoBaseWindow* owner, HINSTANCE instance, const char* className,
                     const char* title)
    : VoBaseWindow(owner, instance), m_thread(nullptr), m_created(nullptr)
{
    QuitOnDestroy();
    CopyName(m_messClass, sizeof(m_messClass), className);
    CopyName(m_messTitle, sizeof(m_messTitle), title);
    m_created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = new VoThread("VoMessWnd");
    m_thread->Start(&VoMessWnd::ThreadProc, this, 1);
}

VoMessWnd::~VoMessWnd()
{
    if (m_thread->GetThreadId() != GetCurrentThreadId()) {
        if (m_hwnd && IsWindow(m_hwnd)) {
            // The derived part is already gone: unbind before the window hears
            // anything more, let the default procedure destroy it, and end the
            // loop here since no WM_DESTROY reaches the object now.
            RemovePropA(m_hwnd, VO_WNDBASE_PROP);
            DWORD_PTR unused = 0;
            SendMessageTimeoutA(m_hwnd, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 1000, &unused);
            PostThreadMessageA(m_thread->GetThreadId(), WM_QUIT, 0, 0);
        }
        m_thread->Stop(m_thread->IsSuspended() ? 0 : kJoinTimeoutMs);
    }
    delete m_thread;
    if (m_created) CloseHandle(m_created);
}

int VoMessWnd::RunThread(int run)
{
    int result = m_thread->SetSuspended(run ? 0 : 1);
    // The owner registers the window with others right after this returns.
    if (run && result) {
        HANDLE both[2] = {m_created, m_thread->GetHandle()};
        WaitForMultipleObjects(2, both, FALSE, kCreateTimeoutMs);
    }
    return result;
}

unsigned __stdcall VoMessWnd::ThreadProc(void* p)
{
    VoMessWnd* self = static_cast<VoMessWnd*>(p);
    // Shown by SW_SHOWNA, not by WS_VISIBLE, which activates: a window of no
    // size still must not take the foreground from the user's window.
    WindowCreateInfo info = {self->m_instance,
                             self->m_messClass,
                             self->m_messTitle,
                             nullptr,
                             WS_POPUP | WS_BORDER | WS_SYSMENU,
                             WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                             SW_SHOWNA,
                             static_cast<VoBaseWindow*>(self)};
    int created = self->Create(&info);
    SetEvent(self->m_created);
    if (created) {
        self->m_thread->SetRunning(1);
        self->RunMessageLoop();
        self->m_thread->SetRunning(0);
    }
    return 1;
}
