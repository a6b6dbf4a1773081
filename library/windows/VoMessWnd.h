#pragma once
#include <windows.h>

#include "library/threads/VoThread.h"
#include "library/windows/VoBaseWindow.h"

// A top-level tool window of no size on a thread of its own, on which
// notifications and the control message arrive. A real top-level window (not
// message-only), so that other processes find it by class name and title.
class VoMessWnd : public VoBaseWindow
{
public:
    VoMessWnd(VoBaseWindow* owner, HINSTANCE instance, const char* className, const char* title);
    // Closes a window that still exists and waits (bounded) for the thread,
    // so that its code and this object outlive it.
    ~VoMessWnd() override;

    int RunThread(int run);
    VoThread* GetThread() const { return m_thread; }

protected:
    char m_messClass[32];
    char m_messTitle[32];
    VoThread* m_thread;
    HANDLE m_created;

private:
    static unsigned __stdcall ThreadProc(void* self);
};
