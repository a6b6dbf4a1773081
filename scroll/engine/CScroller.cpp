#include "scroll/engine/CScroller.h"

#include <mmsystem.h>
#include <string.h>

#include "hook/grapnel.h"
#include "library/finders/VoFindWindow.h"
#include "library/threads/VoEventThread.h"
#include "library/threads/VoThreadMessages.h"
#include "library/threads/VoWorkerThread.h"
#include "scroll/engine/EngineCodes.h"
#include "scroll/engine/ScrollHookCalls.h"
#include "scroll/engine/ScrollerCodes.h"

namespace {

const int32_t kTickMs = 10;
const int32_t kMaxInFlightPosition = 20;
const int32_t kMaxInFlightLines = 2;
// Divides the interval at each acceleration: below 2 the speed could never
// rise (1) or the division would fault (0), whatever a profile says.
const int32_t kLowestFactor = 2;
const int32_t kPostedFastestMs = 50;
const int32_t kSentFastestMs = 10;

int Sign(int32_t v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int32_t Abs(int32_t v)
{
    return v < 0 ? -v : v;
}

using Hold = VoCritHold;

// The range of a wheel multiplier and cap, as the settings page offers it.
const uint16_t kMinLines = 1;
const uint16_t kMaxLines = 20;

// Into 1-20, and at most `upper` (the cap, for a multiplier; itself 1-20).
uint16_t ClampLines(uint16_t value, uint16_t upper)
{
    if (value < kMinLines) value = kMinLines;
    if (value > kMaxLines) value = kMaxLines;
    return value > upper ? upper : value;
}

} // namespace

// The production port: two real senders, the system clock and the hook
// library's scroll watch, found in the process by name because the engine
// only runs where the host has loaded the hook library.
class CScroller::RealPort : public IScrollerPort
{
public:
    RealPort() : m_senders{CScrollSender(0), CScrollSender(1)}, m_get(nullptr), m_set(nullptr) {}

    DWORD Now() override { return timeGetTime(); }
    uint32_t GetScrollWatch() override
    {
        Resolve();
        return m_get ? m_get() : 0;
    }
    void SetScrollWatch(int threadId, HWND vertical, HWND horizontal, HWND move1, HWND move2,
                        int value, int flags) override
    {
        Resolve();
        if (m_set) m_set(threadId, vertical, horizontal, move1, move2, value, flags);
    }
    int PostToThread(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return threadId ? PostThreadMessageA(threadId, message, wParam, lParam) : 0;
    }
    HWND GetProcessTopWindow(HWND window) override { return m_find.GetProcessTopWindow(window); }
    int IsForeground(HWND window) override { return m_find.IsForeground(window); }
    POINT GetCursor() override
    {
        POINT p = {0, 0};
        GetCursorPos(&p);
        return p;
    }
    int Bind(int axis, HWND top, HWND receiver, HWND bar, int read) override
    {
        return m_senders[axis].Bind(top, receiver, bar, axis, read);
    }
    int GetPosition(int axis, SCROLLINFO* info) override
    {
        return m_senders[axis].GetPosition(axis, info);
    }
    int PositionScroll(int axis, int amount, uint32_t style) override
    {
        return axis ? m_senders[1].PositionScrollH(amount, style)
                    : m_senders[0].PositionScrollV(amount, style);
    }
    int LineScroll(int axis, int amount, uint32_t style) override
    {
        return axis ? m_senders[1].LineScrollH(amount, style)
                    : m_senders[0].LineScrollV(amount, style);
    }
    int MessageScroll(int axis, int vertical, int horizontal, uint32_t style) override
    {
        return m_senders[axis].MessageScroll(vertical, horizontal, style);
    }
    int WheelScroll(int axis, int amount, POINT cursor, uint32_t style) override
    {
        return m_senders[axis].WheelScroll(amount, cursor, style);
    }

private:
    typedef uint32_t(__cdecl* GetWatchFn)(void);
    typedef void(__cdecl* SetWatchFn)(int, HWND, HWND, HWND, HWND, int, int);

    void Resolve()
    {
        if (m_get && m_set) return;
        m_get = HookLibraryExport<GetWatchFn>("GetScrollWatch");
        m_set = HookLibraryExport<SetWatchFn>("SetScrollWatch");
    }

    CScrollSender m_senders[2];
    VoFindWindow m_find;
    GetWatchFn m_get;
    SetWatchFn m_set;
};

CScroller::CScroller(IScrollerPort* port)
    : m_port(port), m_threadA(0), m_threadB(0), m_target(), m_pending{0, 0},
      m_hitFlags(0), m_multiplier{3, 5}, m_cap{20, 20}, m_startArmed(0), m_stop(0), m_pause(0),
      m_vertical(0), m_horizontal(0), m_slot10(0), m_slotStates(), m_triggerCodes(),
      m_slotTriggers(), m_style(ScrollStyle::INFO_TO_BAR), m_mode{0, 0},
      m_inFlight(0), m_probeDone{0, 0}, m_targetTop(nullptr), m_direction{0, 0}, m_startInterval{300, 300},
      m_interval{300, 300}, m_firstStep{1, 1}, m_maxStep{16, 16}, m_step{1, 1},
      m_linesPerStep{0, 0}, m_stepInterval{300, 300},
      m_lastStep{0, 0}, m_slowest{10000, 10000}, m_fastest{10, 10}, m_factor{4, 4}, m_hfOptions(0),
      m_hfRunning(0), m_hfPaused(0),
      m_controlMessage(RegisterWindowMessageA(VO_CONTROL_MESSAGE_NAME)),
      m_display(), m_paused(0), m_stopping(0), m_generation(0), m_bindPending(false),
      m_watched{nullptr, nullptr}, m_watchSet(false), m_mailbox(),
      m_mailHasTarget(false), m_mailSequence(0)
{
    InitTriggers();
    if (m_port) return;
    m_realPort.reset(new RealPort);
    m_port = m_realPort.get();
    m_tickThread.reset(new VoWorkerThread(&CScroller::OnScrollTick, this, kTickMs));
    m_messageThread.reset(
        new VoEventThread(&CScroller::OnScrollerMessage, this, "CScrollerThread"));
    m_tickThread->SetSuspended(0);
    m_messageThread->SetSuspended(0);
}

CScroller::~CScroller()
{
    // The threads call back into this object: they end before any member goes.
    Shutdown();
}

void CScroller::Shutdown()
{
    // A tick busy with a slow target gives up between its sends.
    InterlockedExchange(&m_stopping, 1);
    m_messageThread.reset();
    m_tickThread.reset();
}

void CScroller::SetThreads(uint32_t threadA, uint32_t threadB)
{
    Hold hold(m_lock);
    m_threadA = threadA;
    m_threadB = threadB;
}

void CScroller::SetPaused(int paused)
{
    InterlockedExchange(&m_paused, paused ? 1 : 0);
    // A resting tick thread looks at the flag again at its next message.
    if (!paused && m_tickThread) m_tickThread->Wake();
}

uint32_t CScroller::GetMessageThreadId() const
{
    return m_messageThread ? m_messageThread->GetThreadId() : 0;
}

uint32_t CScroller::GetTickThreadId() const
{
    return m_tickThread ? m_tickThread->GetThreadId() : 0;
}

bool CScroller::IsPostedWheel(uint32_t style)
{
    return ScrollStyle::IsPostedWheel(style);
}

// ---- posting ----

int CScroller::Post(WORD code, WORD low, LPARAM lParam)
{
    return m_port->PostToThread(GetMessageThreadId(), m_controlMessage, MAKEWPARAM(low, code),
                                lParam);
}

int CScroller::PostTarget(const ScrollTarget* target)
{
    uint32_t sequence;
    {
        Hold hold(m_mailLock);
        m_mailHasTarget = target != nullptr;
        if (target)
            m_mailbox = *target;
        else
            memset(&m_mailbox, 0, sizeof m_mailbox);
        // Sequence 0 is never handed out: it stands for no target.
        if (++m_mailSequence == 0) m_mailSequence = 1;
        sequence = m_mailSequence;
    }
    return Post(SCM_SET_TARGET, 0, static_cast<LPARAM>(sequence));
}

int CScroller::PostHitFlags(uint32_t flags)
{
    return Post(SCM_HIT_FLAGS, 0, static_cast<LPARAM>(flags));
}

int CScroller::PostButton(int button, int down)
{
    return Post(SCM_BUTTON, down ? 1 : 0, button);
}

int CScroller::PostKey(int key, int down)
{
    return Post(SCM_KEY, down ? 1 : 0, key);
}

int CScroller::PostSwitch(int trigger, int slot)
{
    return Post(SCM_SWITCH, 0, static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(trigger, slot))));
}

int CScroller::PostWheel(int32_t amount)
{
    return Post(SCM_WHEEL, 0, static_cast<LPARAM>(amount));
}

int CScroller::PostLines(uint16_t vMultiplier, uint16_t vCap, uint16_t hMultiplier, uint16_t hCap)
{
    const int v =
        Post(SCM_LINES, 0, static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(vMultiplier, vCap))));
    const int h =
        Post(SCM_LINES, 1, static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(hMultiplier, hCap))));
    return v && h;
}

int CScroller::PostHandsFreeStart(int axis, int32_t intervalMs)
{
    return Post(SCM_HF_START, axis == 1 ? 1 : 0, intervalMs);
}

int CScroller::PostHandsFreeOptions(uint32_t options)
{
    return Post(SCM_HF_OPTIONS, 0, static_cast<LPARAM>(options));
}

int CScroller::PostHandsFreeStop()
{
    return Post(SCM_HF_STOP, 0, 0);
}

int CScroller::PostStyle(uint32_t style)
{
    return Post(SCM_STYLE, 0, static_cast<LPARAM>(style));
}

int CScroller::PostSlowest(int axis, int32_t ms)
{
    return Post(SCM_HF_SLOWEST, axis == 1 ? 1 : 0, ms);
}

int CScroller::PostFastest(int axis, int32_t ms)
{
    return Post(SCM_HF_FASTEST, axis == 1 ? 1 : 0, ms);
}

int CScroller::PostFactor(int axis, int32_t factor)
{
    return Post(SCM_HF_FACTOR, axis == 1 ? 1 : 0, factor);
}

int CScroller::PostMaxStep(int axis, int32_t lines)
{
    return Post(SCM_HF_MAXSTEP, axis == 1 ? 1 : 0, lines);
}

// ---- message thread ----

int CScroller::OnScrollerMessage(void* user, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    static_cast<CScroller*>(user)->Dispatch(message, wParam, lParam);
    return 0;
}

int CScroller::OnScrollTick(void* user, uint32_t, WPARAM, LPARAM)
{
    static_cast<CScroller*>(user)->Tick();
    return 0;
}

void CScroller::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_controlMessage || message != m_controlMessage || m_paused) return;
    Hold hold(m_lock);
    const WORD low = LOWORD(wParam);
    // Axis words of the hands-free values: only 1 means horizontal.
    const int hfAxis = low == 1 ? 1 : 0;
    const int32_t value = static_cast<int32_t>(lParam);
    switch (HIWORD(wParam)) {
    case SCM_ACCEL:
    case SCM_DECEL:
        if (lParam == 0 || lParam == 1)
            ChangeSpeed(HIWORD(wParam) == SCM_ACCEL, static_cast<int>(lParam));
        break;
    case SCM_SET_TARGET:
        TakeTarget(lParam);
        break;
    case SCM_HIT_FLAGS:
        m_hitFlags = static_cast<uint32_t>(lParam);
        break;
    case SCM_BUTTON:
        OnButton(static_cast<uint8_t>(lParam), low);
        break;
    case SCM_KEY:
        OnKey(static_cast<uint8_t>(lParam), low);
        break;
    case SCM_SWITCH:
        AssignSlot(LOWORD(lParam), HIWORD(lParam));
        break;
    case SCM_WHEEL:
        OnWheel(value);
        break;
    case SCM_LINES: {
        // The values come from a profile anyone can edit: one notch must not
        // send thousands of messages to another process.
        const int axis = low ? 1 : 0;
        m_cap[axis] = ClampLines(HIWORD(lParam), kMaxLines);
        m_multiplier[axis] = ClampLines(LOWORD(lParam), m_cap[axis]);
        break;
    }
    case SCM_HF_START:
        m_startInterval[hfAxis] = value;
        break;
    case SCM_HF_OPTIONS:
        m_hfOptions = static_cast<uint32_t>(lParam);
        break;
    case SCM_HF_STOP:
        m_slotStates[SLOT_STOP_REQUEST] = 1;
        UpdateSwitches();
        break;
    case SCM_STYLE:
        m_style = static_cast<uint32_t>(lParam);
        break;
    case SCM_HF_SLOWEST:
        m_slowest[hfAxis] = value;
        break;
    case SCM_HF_FASTEST:
        m_fastest[hfAxis] = value;
        break;
    case SCM_HF_FACTOR:
        m_factor[hfAxis] = value < kLowestFactor ? kLowestFactor : value;
        break;
    case SCM_HF_MAXSTEP:
        m_maxStep[hfAxis] = value;
        break;
    default:
        break;
    }
    // Any message may have brought work; a sleeping tick runs at once.
    if (m_tickThread) m_tickThread->Wake();
}

// ---- switches ----

void CScroller::InitTriggers()
{
    static const uint16_t kCodes[TRIGGER_COUNT] = {0x0004, 0x0000, 0x0002, 0x0102, 0x0202, 0x0302,
                                                   0x0402, 0x1001, 0x1101, 0x1B01, 0x6002};
    static const int32_t kSlots[SLOT_COUNT] = {2, 9, 0, 0, 3, 7, 10, 1, 8, 4, 0};
    memcpy(m_triggerCodes, kCodes, sizeof kCodes);
    memcpy(m_slotTriggers, kSlots, sizeof kSlots);
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (m_slotTriggers[slot] == TRIGGER_ALWAYS) m_slotStates[slot] = 1;
}

void CScroller::OnTriggerCode(uint16_t code, int down)
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const int32_t trigger = m_slotTriggers[slot];
        if (trigger >= 0 && trigger < TRIGGER_COUNT && m_triggerCodes[trigger] == code)
            m_slotStates[slot] = down ? 1 : 0;
    }
    UpdateSwitches();
}

void CScroller::OnButton(uint8_t button, int down)
{
    OnTriggerCode(TriggerCode::Make(button, TriggerCode::KIND_BUTTON), down);
}

void CScroller::OnKey(uint8_t key, int down)
{
    OnTriggerCode(TriggerCode::Make(key, TriggerCode::KIND_KEY), down);
}

void CScroller::UpdateSwitches()
{
    m_startArmed = m_slotStates[SLOT_ARM] || (m_slotStates[SLOT_ARM_BACKROLL] &&
                                              !(m_hfOptions & HandsFreeOption::NO_BACKROLL));
    m_pause = m_slotStates[SLOT_PAUSE];
    m_hfPaused = m_pause;
    m_display.paused = m_pause;
    m_stop = m_slotStates[0] || m_slotStates[1] || m_slotStates[2] || m_slotStates[3];
    m_vertical = m_slotStates[SLOT_VERTICAL];
    m_horizontal = m_slotStates[SLOT_HORIZONTAL];
    m_slot10 = m_slotStates[SLOT_SPARE_10];
    if (m_stop) {
        m_hfRunning = 0;
        m_display.running = 0;
        for (int slot = 0; slot <= 3; ++slot)
            m_slotStates[slot] = 0;
    }
}

int CScroller::AssignSlot(int trigger, int slot)
{
    if (trigger < 0 || trigger >= TRIGGER_COUNT || slot < 0 || slot >= SLOT_COUNT) return 0;
    m_slotTriggers[slot] = trigger;
    if (trigger == TRIGGER_ALWAYS) m_slotStates[slot] = 1;
    if (trigger == TRIGGER_BACKROLL) OnButton(TriggerCode::BACKROLL_BUTTON, 0);
    return 1;
}

// ---- wheel and hands-free ----

void CScroller::OnWheel(int32_t amount)
{
    const bool target = m_target.window != nullptr;
    if (m_hfRunning) {
        if (target) HandsFreeWheel(amount);
        return;
    }
    if (m_startArmed && target &&
        (!(m_hfOptions & HandsFreeOption::ACTIVE_ONLY) || m_port->IsForeground(m_target.window))) {
        StartHandsFree(amount);
        return;
    }
    AddWheelLines(amount);
}

namespace {
int32_t Capped(int32_t amount, uint16_t multiplier, uint16_t cap)
{
    const int64_t v = static_cast<int64_t>(amount) * multiplier;
    if (v > cap) return cap;
    if (v < -static_cast<int64_t>(cap)) return -static_cast<int32_t>(cap);
    return static_cast<int32_t>(v);
}
} // namespace

void CScroller::AddWheelLines(int32_t amount)
{
    if (m_vertical) {
        m_pending[0] += Capped(amount, m_multiplier[0], m_cap[0]);
        m_pending[1] = 0;
    }
    if (m_horizontal) {
        m_pending[1] += Capped(amount, m_multiplier[1], m_cap[1]);
        m_pending[0] = 0;
    }
}

void CScroller::ShowHandsFree()
{
    m_display.verticalLines = m_linesPerStep[0];
    m_display.horizontalLines = m_linesPerStep[1];
    m_display.verticalInterval = m_stepInterval[0];
    m_display.horizontalInterval = m_stepInterval[1];
    m_display.running = m_hfRunning;
}

void CScroller::StartHandsFree(int32_t amount)
{
    const int d = Sign(amount);
    const int run = m_horizontal ? 1 : 0;
    for (int axis = 0; axis < 2; ++axis) {
        m_direction[axis] = d;
        m_step[axis] = m_firstStep[axis];
        m_interval[axis] = m_startInterval[axis];
        m_stepInterval[axis] = m_startInterval[axis];
    }
    m_linesPerStep[run] = d * m_step[run];
    m_direction[1 - run] = 0;
    m_linesPerStep[1 - run] = 0;
    // The times of the last step stay: the first step falls on the next tick.
    m_hfRunning = 1;
    ShowHandsFree();
}

void CScroller::HandsFreeWheel(int32_t amount)
{
    if (m_pause) {
        SetDirection(amount);
        return;
    }
    const int axis = m_horizontal ? 1 : 0;
    // Speed changes run after the current message, on the message thread.
    Post(Sign(amount) != m_direction[axis] ? SCM_DECEL : SCM_ACCEL, 0, axis);
}

void CScroller::SetDirection(int32_t amount)
{
    const int axis = m_horizontal ? 1 : 0;
    m_direction[axis] = Sign(amount);
    m_linesPerStep[axis] = amount < 0 ? -m_step[axis] : m_step[axis];
    ShowHandsFree();
}

void CScroller::ChangeSpeed(bool accelerate, int axis)
{
    const int32_t factor = m_factor[axis] < kLowestFactor ? kLowestFactor : m_factor[axis];
    if (accelerate) {
        m_interval[axis] /= factor;
        if (m_interval[axis] < m_fastest[axis]) {
            m_interval[axis] = m_fastest[axis];
            const int64_t doubled = static_cast<int64_t>(m_step[axis]) * 2;
            m_step[axis] =
                static_cast<int32_t>(doubled > m_maxStep[axis] ? m_maxStep[axis] : doubled);
        }
    } else if (m_step[axis] > m_firstStep[axis]) {
        m_step[axis] /= 2;
    } else {
        const int64_t slower = static_cast<int64_t>(m_interval[axis]) * factor;
        if (slower > m_slowest[axis]) {
            m_interval[axis] = m_slowest[axis];
            if (!(m_hfOptions & HandsFreeOption::NO_REVERSE_AT_SLOWEST))
                SetDirection(-m_direction[axis]);
        } else {
            m_interval[axis] = static_cast<int32_t>(slower);
        }
    }
    m_stepInterval[axis] = m_interval[axis];
    m_linesPerStep[axis] = m_step[axis] * m_direction[axis];
    ShowHandsFree();
}

void CScroller::StepHandsFree()
{
    if (!m_hfRunning) return;
    const DWORD now = m_port->Now();
    for (int axis = 0; axis < 2; ++axis) {
        const DWORD due = m_stepInterval[axis] > 0 ? static_cast<DWORD>(m_stepInterval[axis]) : 0;
        if (now - m_lastStep[axis] < due) continue;
        m_lastStep[axis] = now;
        // A paused step falls due and is dropped, so releasing the pause does
        // not release a burst.
        if (!m_pause) m_pending[axis] += m_linesPerStep[axis];
    }
}

// ---- the tick ----

// What one tick does, worked out under the scroller lock and carried out
// without it: the senders read and send to another process, and a target
// that stops answering must hold up neither the message thread nor the stop.
// Only the tick's thread touches the senders.
struct CScroller::TickWork
{
    ScrollTarget target;
    HWND top;
    uint32_t style;
    int32_t pending[2];
    int32_t mode[2];
    int32_t probeDone[2];
    int32_t inFlight;
    uint32_t generation;
    bool bind;
    bool clearPosted; // the probe found the post bits meaningless
    bool send;
};

void CScroller::Tick()
{
    if (m_paused || m_stopping) {
        if (m_tickThread) m_tickThread->SetIdle(1);
        return;
    }
    TickWork work;
    {
        Hold hold(m_lock);
        StepHandsFree();
        PrepareTick(work);
    }
    RunTick(work);
    Hold hold(m_lock);
    CommitTick(work);
    // With nothing in flight and no hands-free steps to make, ticking would
    // only poll: the tick thread sleeps until a message brings work.
    if (m_tickThread && !m_hfRunning && m_inFlight == 0 && !m_bindPending)
        m_tickThread->SetIdle(1);
}

void CScroller::CountProcessed(int32_t& inFlight)
{
    const uint32_t c = m_port->GetScrollWatch();
    inFlight -= static_cast<int32_t>(HIWORD(c)) + static_cast<int32_t>(LOWORD(c));
    // Scroll messages the user's own dragging made are counted as well; they
    // must not open the throttle for a burst of ours.
    if (inFlight < 0) inFlight = 0;
}

void CScroller::PrepareTick(TickWork& w)
{
    static const UINT_PTR kAxisFlag[2] = {TARGET_VERTICAL, TARGET_HORIZONTAL};
    CountProcessed(m_inFlight);
    w.target = m_target;
    w.top = m_targetTop;
    w.generation = m_generation;
    w.bind = m_bindPending;
    m_bindPending = false;
    w.clearPosted = false;
    w.send = false;
    for (int axis = 0; axis < 2; ++axis) {
        w.pending[axis] = (m_target.flags & kAxisFlag[axis]) ? m_pending[axis] : 0;
        if (w.pending[axis]) w.send = true;
    }
    // Held-back lines are dropped: a lagging target must not get a burst later.
    m_pending[0] = m_pending[1] = 0;
    if (!m_target.window || !w.send) {
        w.send = false;
        return;
    }
    LimitSteps();
    Watch();
    w.style = m_style;
    w.inFlight = m_inFlight;
    for (int axis = 0; axis < 2; ++axis) {
        w.mode[axis] = m_mode[axis];
        w.probeDone[axis] = m_probeDone[axis];
    }
}

void CScroller::RunTick(TickWork& w)
{
    if (w.bind) {
        const HWND top = w.target.window ? w.top : nullptr;
        const int read = w.target.window && !(w.target.flags & TARGET_NO_BAR) ? 1 : 0;
        m_port->Bind(0, top, w.target.verticalReceiver, w.target.verticalBar, read);
        if (!m_stopping)
            m_port->Bind(1, top, w.target.horizontalReceiver, w.target.horizontalBar, read);
    }
    if (!w.send) return;
    int32_t sent = 0;
    for (int axis = 1; axis >= 0 && !m_stopping; --axis) {
        if (!w.pending[axis]) continue;
        const int n = SendAxis(w, axis);
        if (n < 0) break; // the probe moved the window: this tick's lines are spent
        // The hook library sees only scroll messages processed: wheel messages
        // would stay in flight for ever and keep the tick from resting. The
        // wheel sender paces itself by its own send callbacks.
        if (w.mode[axis] != 3) sent += n;
    }
    w.inFlight += sent;
}

void CScroller::CommitTick(const TickWork& w)
{
    // A target handed over meanwhile starts afresh: nothing of this tick is
    // its.
    if (!w.send || w.generation != m_generation) return;
    m_inFlight = w.inFlight;
    for (int axis = 0; axis < 2; ++axis) {
        m_mode[axis] = w.mode[axis];
        m_probeDone[axis] = w.probeDone[axis];
    }
    if (w.clearPosted) m_style &= ~(ScrollStyle::POST_VERTICAL | ScrollStyle::POST_HORIZONTAL);
}

// -1 when the probe itself scrolled the window, else the messages sent.
int CScroller::SendAxis(TickWork& w, int axis)
{
    if (!w.probeDone[axis]) {
        if (Probe(w, axis) == 1) return -1;
        if (!w.probeDone[axis] || m_stopping) return 0;
    }
    const uint32_t style = ResolveMethod(w.style, w.mode);
    const int32_t pending = w.pending[axis];
    int n;
    switch (w.mode[axis]) {
    case 0:
        n = Throttle(w, pending, 0);
        return n ? m_port->PositionScroll(axis, n, style) : 0;
    case 1:
        n = Throttle(w, pending, 1);
        return n ? m_port->LineScroll(axis, n, style) : 0;
    case 2:
        n = Throttle(w, pending, 2);
        if (!n) return 0;
        return axis ? m_port->MessageScroll(1, 0, n, style) : m_port->MessageScroll(0, n, 0, style);
    default:
        return m_port->WheelScroll(axis, pending, m_port->GetCursor(), style);
    }
}

uint32_t CScroller::ResolveMethod(uint32_t style, int32_t mode[2])
{
    using namespace ScrollStyle;
    uint32_t resolved = style & 0x7EE;
    if (style & WHEEL_MESSAGE) {
        mode[0] = mode[1] = 3;
        resolved &= ~INFO_TO_BAR;
    } else if (style & (SCROLL_MESSAGE | LINE)) {
        mode[0] = mode[1] = (style & SCROLL_MESSAGE) ? 2 : 1;
        resolved &= ~INFO_TO_BAR;
    }
    return resolved;
}

void CScroller::LimitSteps()
{
    using namespace ScrollStyle;
    int32_t postedLimit = 8, sentLimit = 16;
    if (m_style & WHEEL_MESSAGE) {
        postedLimit = 1;
        sentLimit = 3;
    } else if (m_style & (SCROLL_MESSAGE | LINE)) {
        postedLimit = 3;
        sentLimit = 6;
    }
    static const uint32_t kPostBit[2] = {POST_VERTICAL, POST_HORIZONTAL};
    for (int axis = 0; axis < 2; ++axis) {
        const bool posted = (m_style & kPostBit[axis]) != 0;
        const int32_t limit = posted ? postedLimit : sentLimit;
        if (m_maxStep[axis] > limit) m_maxStep[axis] = limit;
        const int32_t fastest = posted ? kPostedFastestMs : kSentFastestMs;
        if (m_fastest[axis] < fastest) m_fastest[axis] = fastest;
    }
}

int CScroller::Throttle(TickWork& w, int32_t amount, int mode)
{
    CountProcessed(w.inFlight);
    const int32_t inFlight = w.inFlight;
    if (mode == 1 || mode == 2) return inFlight > kMaxInFlightLines ? 0 : amount;
    if (inFlight >= kMaxInFlightPosition) return 0;
    if (inFlight + Abs(amount) < kMaxInFlightPosition) return amount;
    return (kMaxInFlightPosition - inFlight) * Sign(amount);
}

int CScroller::Probe(TickWork& w, int axis)
{
    using namespace ScrollStyle;
    if (w.style & NO_PROBE) {
        w.probeDone[axis] = 1;
        return 0;
    }
    uint32_t style = ResolveMethod(w.style, w.mode);
    if (w.mode[axis] != 0) {
        w.probeDone[axis] = 1;
        return 0;
    }
    SCROLLINFO before = {};
    const int p0 = m_port->GetPosition(axis, &before);
    const int d = w.pending[axis] < 0 ? -1 : 1;
    if (!(w.style & (LINE | SCROLL_MESSAGE | WHEEL_MESSAGE))) {
        w.style &= ~(POST_VERTICAL | POST_HORIZONTAL);
        w.clearPosted = true;
        // The probe reads the position right after its own step: a posted
        // step would not have arrived yet and every target would look deaf.
        style &= ~(POST_VERTICAL | POST_HORIZONTAL);
    }
    if (m_stopping) return 0;
    w.inFlight += m_port->PositionScroll(axis, d, style);
    SCROLLINFO after = {};
    const int p1 = m_stopping ? -1 : m_port->GetPosition(axis, &after);
    if (p0 == -1 || p1 == -1) {
        // Without scroll information neither position nor line scrolling can
        // send anything: stop probing rather than probe at every tick.
        w.probeDone[axis] = 1;
        return 0;
    }
    if (p1 != p0) {
        w.probeDone[axis] = 1;
        return 1;
    }
    const int page = static_cast<int>(after.nPage);
    const int last = after.nMax - (page > 1 ? page - 1 : 0);
    if ((d < 0 && p0 <= after.nMin) || (d > 0 && p0 >= last)) {
        w.probeDone[axis] = 0;
        return 0;
    }
    if (m_threadB)
        m_port->PostToThread(m_threadB, m_controlMessage, MAKEWPARAM(0, RCM_PROBE_FAILED),
                             axis ? 0x10000 : 0x1);
    w.mode[axis] = 1;
    w.probeDone[axis] = 1;
    return 0;
}

// ---- target ----

void CScroller::TakeTarget(LPARAM sequence)
{
    ScrollTarget copy;
    bool has;
    {
        Hold hold(m_mailLock);
        // 0 asks for no target, as a null record always did. Otherwise only
        // the newest hand-over counts; anything else is stale or forged.
        if (sequence == 0) {
            has = false;
            memset(&copy, 0, sizeof copy);
        } else if (static_cast<uint32_t>(sequence) != m_mailSequence ||
                   static_cast<LPARAM>(static_cast<uint32_t>(sequence)) != sequence) {
            return;
        } else {
            copy = m_mailbox;
            has = m_mailHasTarget;
        }
    }
    SetTarget(has ? &copy : nullptr);
}

HWND CScroller::AddressedWindow(int axis) const
{
    using namespace ScrollStyle;
    HWND receiver = axis ? m_target.horizontalReceiver : m_target.verticalReceiver;
    // Only scroll messages follow the receiver bits; position and line
    // messages always go to the receiver, and wheel messages are not counted.
    if ((m_style & (SCROLL_MESSAGE | WHEEL_MESSAGE)) != SCROLL_MESSAGE) return receiver;
    HWND chosen = receiver;
    switch (m_style & (RECEIVER_TOP | RECEIVER_PARENT)) {
    case RECEIVER_TOP:
        chosen = m_targetTop;
        break;
    case RECEIVER_PARENT:
        chosen = receiver ? GetParent(receiver) : nullptr;
        break;
    default:
        break;
    }
    return chosen ? chosen : receiver;
}

void CScroller::Watch()
{
    if (!m_target.window) return;
    HWND vertical = AddressedWindow(0);
    HWND horizontal = AddressedWindow(1);
    if (m_watchSet && vertical == m_watched[0] && horizontal == m_watched[1]) return;
    m_watched[0] = vertical;
    m_watched[1] = horizontal;
    m_watchSet = true;
    const int value = (!(m_style & ScrollStyle::POST_VERTICAL) ? 1 << 16 : 0) |
                      (!(m_style & ScrollStyle::POST_HORIZONTAL) ? 1 : 0);
    m_port->SetScrollWatch(static_cast<int>(GetMessageThreadId()), vertical, horizontal,
                           m_target.verticalBar ? m_target.verticalBar : m_target.verticalReceiver,
                           m_target.horizontalBar ? m_target.horizontalBar
                                                  : m_target.horizontalReceiver,
                           value, (m_style & ScrollStyle::WATCH_MOVES) ? 1 : 0);
    // The hook library restarts its counts: what is in flight to the windows
    // watched before is never counted now.
    m_inFlight = 0;
}

void CScroller::SetTarget(const ScrollTarget* target)
{
    // The senders take the target on the tick's thread, outside the lock:
    // binding reads the target's bars, which may belong to a hung process.
    ++m_generation;
    m_bindPending = true;
    if (target) {
        m_target = *target;
        m_targetTop = m_target.window ? m_port->GetProcessTopWindow(m_target.window) : nullptr;
        m_watchSet = false;
        Watch();
    } else {
        // The scroll watch stays as it was: no window of it gets messages now.
        memset(&m_target, 0, sizeof m_target);
        m_targetTop = nullptr;
    }
    m_inFlight = 0;
    m_hitFlags = 0;
    m_mode[0] = m_mode[1] = 0;
    m_probeDone[0] = m_probeDone[1] = 0;
    if (!m_hfRunning) return;
    for (int axis = 0; axis < 2; ++axis) {
        if (m_interval[axis] < m_fastest[axis]) m_interval[axis] = m_fastest[axis];
        if (m_interval[axis] > m_slowest[axis]) m_interval[axis] = m_slowest[axis];
        if (m_step[axis] > m_maxStep[axis]) m_step[axis] = m_maxStep[axis];
        m_stepInterval[axis] = m_interval[axis];
        m_linesPerStep[axis] = m_direction[axis] * m_step[axis];
    }
    ShowHandsFree();
}

CScroller::Snapshot CScroller::GetSnapshot()
{
    Hold hold(m_lock);
    Snapshot s = {};
    for (int a = 0; a < 2; ++a) {
        s.pending[a] = m_pending[a];
        s.mode[a] = m_mode[a];
        s.probeDone[a] = m_probeDone[a];
        s.direction[a] = m_direction[a];
        s.interval[a] = m_interval[a];
        s.step[a] = m_step[a];
        s.linesPerStep[a] = m_linesPerStep[a];
        s.stepInterval[a] = m_stepInterval[a];
        s.maxStep[a] = m_maxStep[a];
        s.fastest[a] = m_fastest[a];
        s.slowest[a] = m_slowest[a];
        s.factor[a] = m_factor[a];
        s.startInterval[a] = m_startInterval[a];
        s.multiplier[a] = m_multiplier[a];
        s.cap[a] = m_cap[a];
    }
    s.inFlight = m_inFlight;
    s.style = m_style;
    s.hitFlags = m_hitFlags;
    memcpy(s.slotStates, m_slotStates, sizeof s.slotStates);
    s.startArmed = m_startArmed;
    s.stop = m_stop;
    s.pause = m_pause;
    s.vertical = m_vertical;
    s.horizontal = m_horizontal;
    s.options = m_hfOptions;
    s.running = m_hfRunning;
    s.paused = m_hfPaused;
    s.target = m_target.window;
    return s;
}
