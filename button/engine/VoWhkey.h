#pragma once

#include "button/commands/VoCmdList.h"
#include "button/engine/ButtonEngineCodes.h"
#include "library/containers/VoLockedList.h"

#include <windows.h>
#include <cstdint>

class KeyEvent;
class VoAction;
class VoLaunch;
class VoRmfunc;

// The lists an engine step may read and run: any of them may be absent.
struct EngineLists
{
    VoRmfunc* registry;
    KeyEvent* keys;
    VoLaunch* launch;
    VoAction* action;
};

// The calls the gesture engine makes outside itself, so that a test can run
// it on a fake clock and watch what it posts.
struct WhkeyPort
{
    DWORD(WINAPI* tick)();
    // The window under the cursor (the hook library's GetHitWnd); may be null.
    HWND (*hitWindow)();
    BOOL(WINAPI* postThread)(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL(WINAPI* postWindow)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// One pending gesture.
struct ButtonEvent
{
    int32_t kind;
    int32_t button;
    int32_t pattern;
    int32_t flags;
    uint32_t startTick;
    HWND window;
    HWND hitWindow;
    HWND foreground;
};

enum ButtonEventFlag : int32_t
{
    EV_STARTED = 0x01,
    EV_READY = 0x02,
    EV_DONE = 0x04,
    EV_RELEASED = 0x10,
    EV_MENU_CLOSED = 0x20,
    EV_LONG_REACHED = 0x40,
};

enum WhkeyState : int32_t
{
    WK_FINISH = 0,
    WK_MATCH = 1,
    WK_CLOSE_MENU = 2,
    WK_EXECUTE = 3,
    WK_GIVE_UP = 5,
    WK_WAIT_MENU_GONE = 6,
    WK_AFTER_EXECUTE = 7,
    WK_CLOSE_MENU_AGAIN = 8,
    WK_NEXT = 9,
};

// The WHEELKEY list and the engine that turns the hook library's button and
// wheel notifications into gestures (click, double click, long click, a
// wheel pattern turned with one button held) and runs the ACTION that names
// the matching entry. The recording operations run on the notification
// window's thread, Run and ReportMenu on thread B; the event list's lock
// guards the events and the engine's state; the wheel recorder belongs to
// the notification thread alone.
class VoWhkey : public VoCmdList
{
public:
    // port null: the real calls. doubleClickMs 0: the system's setting.
    explicit VoWhkey(const WhkeyPort* port = nullptr, UINT doubleClickMs = 0);
    ~VoWhkey();
    VoWhkey(const VoWhkey&) = delete;
    VoWhkey& operator=(const VoWhkey&) = delete;

    int OnButton(uint32_t code, LPARAM position, HWND hitWindow);
    int OnWheelPattern(uint32_t code, uint32_t word, LPARAM value, HWND hitWindow = nullptr);
    int NewEvent(int32_t kind, HWND window);
    int SetEventWindow(int32_t kind, HWND hitWindow);
    int StartEvent(int ready, int32_t kind, LPARAM value);
    int EndEvent(int32_t kind);
    // One step of the engine; the milliseconds thread B waits before the
    // next, 0 when nothing is pending.
    int Run(const EngineLists& lists);
    int ReportMenu(HWND menu, int mode);
    uint32_t GetKillMask(const EngineLists& lists);
    int SetNotify(UINT messageId, DWORD threadId);
    void SetForeground(HWND window);
    void SetHitWindowSource(HWND (*hitWindow)()) { port_.hitWindow = hitWindow; }

    static uint32_t EncodeWheelPattern(uint32_t count, const int16_t* steps);
    static int CountBits16(uint16_t value);

    uint32_t ClickWait() const { return clickWait_; }
    uint32_t LongClickTime() const { return longClickTime_; }
    int32_t State() const { return state_; }
    int32_t PendingEvents() { return events_.GetCount(); }

    // More pending events than a person can make: notifications from
    // elsewhere must not grow the list without bound.
    static constexpr int32_t kMaxEvents = 64;
    static constexpr uint32_t kStepRepeatMs = 300;
    // The pauses a gesture takes from its match to its action: after the
    // match, and before the action.
    static constexpr int kMatchWaitMs = 5;
    static constexpr int kExecuteWaitMs = 10;

private:
    ButtonEvent* FindEvent(int32_t kind, int32_t withFlag, int32_t withoutFlag);
    ButtonEvent* AgeEvents(bool* any);
    bool FindEntry(const ButtonEvent& event, char* name);
    int Execute(const EngineLists& lists, bool* launch, void* element);
    void CleanUp();
    void PostToThreadB(uint16_t code);
    HWND HitWindow() const { return port_.hitWindow ? port_.hitWindow() : nullptr; }

    WhkeyPort port_;
    UINT notifyMessage_;
    DWORD notifyThread_;
    uint32_t clickWait_;
    uint32_t longClickTime_;
    uint32_t killMask_;
    // The wheel recorder (notification thread only).
    HWND chordWindow_;
    HWND chordHit_;
    uint16_t chordButton_;
    int16_t steps_[8];
    uint32_t stepCount_;
    uint32_t lastStepTime_;
    uint16_t chordFlags_;
    // Events and everything below: under the event lock.
    VoLockedList events_;
    // Press time of each button still held; a release after the long-click
    // time is no click, whatever became of its long click.
    uint32_t pressTick_[5];
    uint32_t pressed_;
    ButtonEvent* current_;
    char entryName_[16];
    uint32_t menuTick_;
    uint32_t recheckTick_;
    int32_t state_;
    HWND foreground_;
    HWND menuWindow_;
    int32_t menuReported_;
};
