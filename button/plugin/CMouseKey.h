#pragma once

#include "button/commands/VoAction.h"
#include "button/commands/VoLaunch.h"
#include "button/engine/KeyEvent.h"
#include "button/engine/VoWhkey.h"
#include "button/settings/CCmdParser.h"
#include "button/settings/VoDirWatch.h"
#include "library/containers/VoCritSect.h"
#include "library/files/VoPathname.h"
#include "library/finders/VoFindModule.h"
#include "library/plugin/VoRmfunc.h"
#include "library/windows/CHookMess.h"

#include <windows.h>

#include <memory>

#ifdef _WIN64
#define KNOBIX_HOOK_CLASS "VoHkwnd64_class"
#else
#define KNOBIX_HOOK_CLASS "VoHkwnd32_class"
#endif
#define KNOBIX_HOOK_TITLE "knobix"

// The button plug-in's main object: owns the four command lists, the two
// engines, the settings watcher, the notification window and the hook
// library from the host's start request to its stop request. The
// notification window's thread records gestures and switches applications;
// thread B reloads the settings and runs the gesture engine; the host's
// thread starts, stops and opens the settings. Loading and switching are
// serialised by one lock, since the APP entries have none of their own.
class CMouseKey : public VoRmfunc, public VoPathname, public VoFindModule
{
public:
    explicit CMouseKey(HWND hostWindow);
    ~CMouseKey() override;

    int32_t OnCallback(intptr_t first, intptr_t second) override;
    int OnHostMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    int OnThreadMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    int Query(PluginRequest* request) override;
    int OpenSettings(PluginRequest* request) override;
    int Stop(PluginRequest* request) override;
    int Start(PluginRequest* request) override;
    int Transfer(PluginRequest* request) override;

    static int OnHookMessage(void* user, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int SwitchApplication(HWND window);
    int ReadForeground(HWND window);
    int ApplyAppEntry(const char* title);
    // Loads the settings file into the lists; 1, or 0 when nothing could be read.
    int LoadSettings(int mayCopyDefault);

    static void SetModuleInstance(HINSTANCE instance);
    // Stands in for ShellExecuteA in tests of the open-settings command.
    typedef HINSTANCE(WINAPI* ShellExecuteFn)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    static void SetShellExecute(ShellExecuteFn fn);

    HWND GetNotifyWindow() const { return notifyWindow_; }
    const char* GetForegroundTitle() const { return foregroundModule_.m_fname; }
    int32_t GetHotkey() const { return hotkey_; }
    // Gestures the engine holds, finished or not.
    int32_t PendingGestures() { return whkey_.PendingEvents(); }
    // The LAUNCH list, whose launcher a test replaces.
    VoLaunch& LaunchList() { return launch_; }

private:
    void LoadHookLibrary();
    void ReleaseHookLibrary();
    // Starts a chain of engine ticks unless one is under way: each tick
    // posts the next while the engine has a live gesture, so a second
    // chain would only double the ticks.
    void PostTick();
    // Computed and set under the switch lock, so a mask from before a
    // reload or a switch never overwrites a newer one.
    void ApplyKillMask();
    void ApplyDefault();
    FARPROC HookExport(const char* name) const;
    // Thread B, after a signal of the watch or its retry timer: loads a
    // changed file, starts a lost watch again, and sets the timer for the
    // next look while something waits.
    void ServeWatch(HANDLE signalled);
    // Takes the watch and its timer out of thread B's wait and closes them.
    void CloseWatch();

    KeyEvent keys_;
    VoAction action_;
    VoWhkey whkey_;
    VoLaunch launch_;
    VoDirWatch watch_;
    CmdListSet parserLists_;
    EngineLists engineLists_;
    UINT controlMessage_;
    HMODULE hookLibrary_;
    int32_t hotkey_;
    std::unique_ptr<CHookMess> hookMess_;
    HWND twin_;
    VoPathname foregroundModule_;
    VoPathname foregroundClass_;
    char ownPath_[MAX_PATH];

    HWND host_;
    HWND notifyWindow_;
    // The watch, its timer and the two flags below: thread B changes the
    // wait set for them while the host's thread may be closing them.
    VoCritSect watchLock_;
    bool watching_; // the watch's handle is in thread B's wait
    bool watchClosed_;
    HANDLE retryTimer_;
    VoCritSect switchLock_;
    // 1 from a tick's post until thread B takes it.
    volatile LONG tickPending_;
};
