#pragma once
#include <windows.h>
#include <stdint.h>

#include <memory>

#include "library/containers/VoCritSect.h"
#include "scroll/engine/CScrollSender.h"
#include "scroll/engine/IScrollerPort.h"
#include "scroll/engine/ScrollTarget.h"
#include "scroll/engine/SettingRecords.h"

class VoEventThread;
class VoWorkerThread;

// What the boomerang popup paints; read without the lock.
struct HandsFreeDisplay
{
    volatile int32_t verticalLines;
    volatile int32_t horizontalLines;
    volatile int32_t verticalInterval;
    volatile int32_t horizontalInterval;
    volatile int32_t running;
    volatile int32_t paused;
};

// Moves the scroll target: collects wheel lines and hands-free steps and sends
// them every 10 ms through one sender per axis, holding back while too many
// scroll messages are still unprocessed.
class CScroller
{
public:
    // With a port (tests), no thread is started: the test drives Dispatch and
    // Tick itself. Without one, the real senders, clock and hook library are
    // used and both threads run.
    explicit CScroller(IScrollerPort* port = nullptr);
    ~CScroller();
    CScroller(const CScroller&) = delete;
    CScroller& operator=(const CScroller&) = delete;

    void SetThreads(uint32_t threadA, uint32_t threadB);
    // While paused (a twin of the other bitness scrolls for this one) both
    // threads run on but drop their messages and ticks: a thread suspended
    // from outside might hold the heap or the loader lock.
    void SetPaused(int paused);
    int IsPaused() const { return m_paused != 0; }
    // Ends both threads (the plug-in's stop, before the hook library goes);
    // nothing is scrolled afterwards. The destructor does the same.
    void Shutdown();
    int IsHandsFreeRunning() const { return m_hfRunning; }
    const HandsFreeDisplay* GetHandsFreeDisplay() const { return &m_display; }
    uint32_t GetMessageThreadId() const;
    uint32_t GetTickThreadId() const;

    // Posting operations: each returns PostThreadMessage's result.
    int PostTarget(const ScrollTarget* target);
    int PostHitFlags(uint32_t flags);
    int PostButton(int button, int down);
    int PostKey(int key, int down);
    int PostSwitch(int trigger, int slot);
    int PostWheel(int32_t amount);
    int PostLines(uint16_t vMultiplier, uint16_t vCap, uint16_t hMultiplier, uint16_t hCap);
    int PostHandsFreeStart(int axis, int32_t intervalMs);
    int PostHandsFreeOptions(uint32_t options);
    int PostHandsFreeStop();
    int PostStyle(uint32_t style);
    int PostSlowest(int axis, int32_t ms);
    int PostFastest(int axis, int32_t ms);
    int PostFactor(int axis, int32_t factor);
    int PostMaxStep(int axis, int32_t lines);

    // One message of the control message's codes and one tick, under the lock;
    // the threads' callbacks call these, tests call them directly.
    void Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void Tick();

    // 1 when the style makes the scroll method posted wheel messages: wheel
    // messages with either axis posted. Wheel timing is meaningless then.
    static bool IsPostedWheel(uint32_t style);

    // State for callers and tests, read under the lock.
    struct Snapshot
    {
        int32_t pending[2];
        int32_t mode[2];
        int32_t probeDone[2];
        int32_t inFlight;
        uint32_t style;
        uint32_t hitFlags;
        int32_t slotStates[SLOT_COUNT];
        int32_t startArmed, stop, pause, vertical, horizontal;
        int32_t direction[2], interval[2], step[2], linesPerStep[2], stepInterval[2];
        int32_t maxStep[2], fastest[2], slowest[2], factor[2], startInterval[2];
        uint16_t multiplier[2], cap[2];
        uint32_t options;
        int32_t running, paused;
        HWND target;
    };
    Snapshot GetSnapshot();

private:
    class RealPort;

    static int OnScrollerMessage(void* user, uint32_t message, WPARAM wParam, LPARAM lParam);
    static int OnScrollTick(void* user, uint32_t message, WPARAM wParam, LPARAM lParam);
    int Post(WORD code, WORD low, LPARAM lParam);

    void InitTriggers();
    void OnButton(uint8_t button, int down);
    void OnKey(uint8_t key, int down);
    void OnTriggerCode(uint16_t code, int down);
    void UpdateSwitches();
    int AssignSlot(int trigger, int slot);
    void OnWheel(int32_t amount);
    void AddWheelLines(int32_t amount);
    void StartHandsFree(int32_t amount);
    void HandsFreeWheel(int32_t amount);
    void SetDirection(int32_t amount);
    void ShowHandsFree();
    void ChangeSpeed(bool accelerate, int axis);
    void StepHandsFree();
    struct TickWork;
    void PrepareTick(TickWork& work);
    void RunTick(TickWork& work);
    void CommitTick(const TickWork& work);
    static uint32_t ResolveMethod(uint32_t style, int32_t mode[2]);
    void LimitSteps();
    int Throttle(TickWork& work, int32_t amount, int mode);
    int Probe(TickWork& work, int axis);
    void SetTarget(const ScrollTarget* target);
    void TakeTarget(LPARAM sequence);
    void Watch();
    HWND AddressedWindow(int axis) const;
    void CountProcessed(int32_t& inFlight);
    int SendAxis(TickWork& work, int axis);

    std::unique_ptr<RealPort> m_realPort;
    IScrollerPort* m_port;
    std::unique_ptr<VoWorkerThread> m_tickThread;
    std::unique_ptr<VoEventThread> m_messageThread;
    VoCritSect m_lock;

    uint32_t m_threadA;
    uint32_t m_threadB;
    ScrollTarget m_target;
    int32_t m_pending[2];
    uint32_t m_hitFlags;
    uint16_t m_multiplier[2];
    uint16_t m_cap[2];
    int32_t m_startArmed;
    int32_t m_stop;
    int32_t m_pause;
    int32_t m_vertical;
    int32_t m_horizontal;
    int32_t m_slot10;
    int32_t m_slotStates[SLOT_COUNT];
    uint16_t m_triggerCodes[TRIGGER_COUNT];
    int32_t m_slotTriggers[SLOT_COUNT];
    uint32_t m_style;
    int32_t m_mode[2];
    int32_t m_inFlight;
    int32_t m_probeDone[2];
    // The target's topmost window in its own process, looked up once when the
    // target comes: the top-window receiver style and the senders' binding
    // address it, and a window's ancestry does not change under one target.
    HWND m_targetTop;

    int32_t m_direction[2];
    int32_t m_startInterval[2];
    int32_t m_interval[2];
    int32_t m_firstStep[2];
    int32_t m_maxStep[2];
    int32_t m_step[2];
    int32_t m_linesPerStep[2];
    int32_t m_stepInterval[2];
    DWORD m_lastStep[2];
    int32_t m_slowest[2];
    int32_t m_fastest[2];
    int32_t m_factor[2];
    uint32_t m_hfOptions;
    volatile int32_t m_hfRunning;
    int32_t m_hfPaused;

    UINT m_controlMessage;
    HandsFreeDisplay m_display;
    volatile LONG m_paused;
    volatile LONG m_stopping;
    // Counts the targets handed over: a tick whose sends ran while a new
    // target came keeps nothing of them.
    uint32_t m_generation;
    bool m_bindPending;

    // Windows whose scroll messages the hook library counts for us.
    HWND m_watched[2];
    bool m_watchSet;

    // The target handed over by PostTarget: the message carries only the
    // sequence number, so a forged or stale message never reaches memory.
    VoCritSect m_mailLock;
    ScrollTarget m_mailbox;
    bool m_mailHasTarget;
    uint32_t m_mailSequence;
};
