#include "button/engine/VoWhkey.h"

#include "button/commands/VoAction.h"
#include "button/commands/VoLaunch.h"
#include "button/engine/KeyEvent.h"
#include "hook/HookCodes.h"
#include "library/threads/VoThreadMessages.h"

#include <cstring>

namespace {

const int32_t kWheelKeyKind = 19;
const int32_t kEventTag = 19;
const int32_t kActionWheelKey = 8;
const int32_t kActionLaunch = 2;
const int32_t kActionKeyEvent = 5;
const uint32_t kStepsNone = 99;
const uint32_t kMenuReportMs = 300;
const uint32_t kMenuGoneMs = 500;
const int32_t kRightButton = 1;

const WhkeyPort kRealPort = {GetTickCount, nullptr, PostThreadMessageA, PostMessageA};

int32_t ClassOf(int32_t kind)
{
    return kind & ~7;
}

int ButtonOfDown(uint32_t code)
{
    switch (code) {
    case HPM_LBUTTONDOWN: return 0;
    case HPM_RBUTTONDOWN: return 1;
    case HPM_MBUTTONDOWN: return 2;
    case HPM_X1BUTTONDOWN: return 3;
    case HPM_X2BUTTONDOWN: return 4;
    default: return -1;
    }
}

int ButtonOfUp(uint32_t code)
{
    switch (code) {
    case HPM_LBUTTONUP: return 0;
    case HPM_RBUTTONUP: return 1;
    case HPM_MBUTTONUP: return 2;
    case HPM_X1BUTTONUP: return 3;
    case HPM_X2BUTTONUP: return 4;
    default: return -1;
    }
}

bool IsRightLongClick(const ButtonEvent* event)
{
    return ClassOf(event->kind) == GK_LONGCLICK && event->button == kRightButton;
}

// The hook library's double-click limit: a second release within it is a
// double click, so a single click is only certain after it.
uint32_t DoubleClickLimit(uint32_t doubleClickMs)
{
    return doubleClickMs + doubleClickMs / 2;
}

// The second release's notification travels through the target's hook and
// the notification window's queue before it can drop the first click.
const uint32_t kClickDeliveryMs = 50;

// A created event that is never started is a notification that went astray.
const uint32_t kUnstartedLifeFactor = 2;

} // namespace

VoWhkey::VoWhkey(const WhkeyPort* port, UINT doubleClickMs)
    : VoCmdList(kWheelKeyKind, "WheelKey"), port_(port ? *port : kRealPort), notifyMessage_(0),
      notifyThread_(0), clickWait_(0), longClickTime_(0), killMask_(0xFFFFFFFFu),
      chordWindow_(nullptr), chordHit_(nullptr), chordButton_(0), steps_(), stepCount_(9),
      lastStepTime_(0), chordFlags_(0), events_(kEventTag), pressTick_(), pressed_(0),
      current_(nullptr), entryName_(), menuTick_(0), recheckTick_(0), state_(WK_MATCH),
      foreground_(nullptr), menuWindow_(nullptr), menuReported_(1)
{
    const uint32_t dbl = doubleClickMs ? doubleClickMs : GetDoubleClickTime();
    clickWait_ = DoubleClickLimit(dbl) + kClickDeliveryMs;
    longClickTime_ = 3 * dbl;
}

VoWhkey::~VoWhkey()
{
    events_.GetLock().Lock();
    current_ = nullptr;
    while (LinkNode* node = events_.GetFirst())
        events_.Remove(&node);
    events_.GetLock().Unlock();
}

int VoWhkey::SetNotify(UINT messageId, DWORD threadId)
{
    events_.GetLock().Lock();
    notifyMessage_ = messageId;
    notifyThread_ = threadId;
    events_.GetLock().Unlock();
    return 1;
}

void VoWhkey::SetForeground(HWND window)
{
    events_.GetLock().Lock();
    foreground_ = window;
    events_.GetLock().Unlock();
}

void VoWhkey::PostToThreadB(uint16_t code)
{
    if (notifyThread_ && port_.postThread)
        port_.postThread(notifyThread_, notifyMessage_, static_cast<WPARAM>(code) << 16, 0);
}

int VoWhkey::CountBits16(uint16_t value)
{
    int n = 0;
    for (int i = 0; i < 15; ++i)
        if (value & (1u << i)) ++n;
    return n;
}

uint32_t VoWhkey::EncodeWheelPattern(uint32_t count, const int16_t* steps)
{
    uint32_t bits = 0;
    for (uint32_t i = 0; i < count && i < 8; ++i)
        if (steps[i] < 0) bits |= 1u << i;
    return count << 16 | bits;
}

ButtonEvent* VoWhkey::FindEvent(int32_t kind, int32_t withFlag, int32_t withoutFlag)
{
    for (LinkNode* node = events_.GetFirst(); node; node = events_.GetNext(node)) {
        ButtonEvent* event = static_cast<ButtonEvent*>(events_.GetData(node));
        if (event->kind != kind) continue;
        if (withFlag && !(event->flags & withFlag)) continue;
        if (event->flags & withoutFlag) continue;
        return event;
    }
    return nullptr;
}

int VoWhkey::NewEvent(int32_t kind, HWND window)
{
    if (!window) return 0;
    const int32_t button = kind & 7;
    if (button > 4) return 0;
    events_.GetLock().Lock();
    int result = 0;
    const uint32_t now = port_.tick();
    const bool named = button >= 2 && ((~(killMask_ | 3u) >> button) & 1u);
    // The release of a press held past the long-click time is reported as a
    // click too; it is the end of a long press, not a click.
    const bool longPress = ClassOf(kind) == GK_CLICK && (pressed_ & (1u << button)) &&
                           now - pressTick_[button] > longClickTime_;
    if (!named && !longPress && events_.GetCount() < kMaxEvents) {
        if (LinkNode* node = events_.Add(sizeof(ButtonEvent))) {
            ButtonEvent* event = static_cast<ButtonEvent*>(events_.GetData(node));
            event->kind = kind;
            event->window = window;
            event->foreground = foreground_;
            event->startTick = now; // the creation time until the start
            result = 1;
        }
    }
    events_.GetLock().Unlock();
    return result;
}

int VoWhkey::SetEventWindow(int32_t kind, HWND hitWindow)
{
    events_.GetLock().Lock();
    ButtonEvent* event = FindEvent(kind, 0, EV_STARTED | EV_DONE);
    if (event) event->hitWindow = hitWindow;
    events_.GetLock().Unlock();
    return event ? 1 : 0;
}

int VoWhkey::StartEvent(int ready, int32_t kind, LPARAM value)
{
    events_.GetLock().Lock();
    int result = 0;
    if (ButtonEvent* event = FindEvent(kind, 0, EV_STARTED | EV_DONE)) {
        event->startTick = port_.tick();
        switch (ClassOf(kind)) {
        case GK_CLICK:
        case GK_DBLCLICK:
        case GK_LONGCLICK:
            event->button = kind & 7;
            event->pattern = 0;
            break;
        case GK_RNDWHEEL:
            event->button = kind & 7;
            event->pattern = static_cast<int32_t>(value);
            break;
        default:
            event->flags |= EV_DONE;
            events_.GetLock().Unlock();
            return 0;
        }
        event->flags |= EV_STARTED;
        if (ready == 1)
            event->flags |= EV_READY;
        else
            event->flags &= ~EV_READY;
        result = 1;
    }
    events_.GetLock().Unlock();
    return result;
}

int VoWhkey::EndEvent(int32_t kind)
{
    events_.GetLock().Lock();
    if (ButtonEvent* event = FindEvent(kind, EV_STARTED, EV_DONE)) {
        if (event->flags & EV_LONG_REACHED)
            event->flags |= EV_RELEASED | EV_READY;
        else
            event->flags |= EV_DONE;
    }
    events_.GetLock().Unlock();
    return 1;
}

int VoWhkey::OnButton(uint32_t code, LPARAM position, HWND hitWindow)
{
    const int down = ButtonOfDown(code);
    if (down >= 0) {
        const int32_t kind = GK_LONGCLICK + down;
        events_.GetLock().Lock();
        pressed_ |= 1u << down;
        pressTick_[down] = port_.tick();
        HWND foreground = foreground_;
        events_.GetLock().Unlock();
        NewEvent(kind, foreground);
        SetEventWindow(kind, hitWindow);
        return StartEvent(0, kind, position);
    }
    const int up = ButtonOfUp(code);
    if (up < 0) return 0;
    events_.GetLock().Lock();
    pressed_ &= ~(1u << up);
    events_.GetLock().Unlock();
    return EndEvent(GK_LONGCLICK + up);
}

int VoWhkey::OnWheelPattern(uint32_t code, uint32_t word, LPARAM value, HWND hitWindow)
{
    switch (code) {
    case HPM_CHORD_START: {
        const uint16_t flags = static_cast<uint16_t>(word & 0xFFF3);
        chordFlags_ = flags;
        if (CountBits16(flags) == 1) {
            lastStepTime_ = 0xFFFFFFFFu;
            stepCount_ = 0;
            chordWindow_ = reinterpret_cast<HWND>(value);
            chordHit_ = hitWindow;
            chordButton_ = flags & MK_LBUTTON    ? 0
                           : flags & MK_RBUTTON  ? 1
                           : flags & MK_MBUTTON  ? 2
                           : flags & MK_XBUTTON1 ? 3
                           : flags & MK_XBUTTON2 ? 4
                                                 : 0;
        } else {
            lastStepTime_ = 0;
            stepCount_ = kStepsNone;
        }
        return 0;
    }
    case HPM_WHEEL: {
        if (stepCount_ > 8) return 0;
        const int16_t direction = static_cast<int16_t>(word & 0xFFFF) < 0 ? -1 : 1;
        const uint32_t time = static_cast<uint32_t>(value);
        if (lastStepTime_ == 0xFFFFFFFFu) {
            steps_[0] = direction;
            stepCount_ = 1;
        } else {
            const uint32_t elapsed = time - lastStepTime_;
            const bool newStep =
                stepCount_ == 0 || direction != steps_[stepCount_ - 1] || elapsed > kStepRepeatMs;
            if (newStep) {
                if (stepCount_ >= 8)
                    stepCount_ = kStepsNone;
                else
                    steps_[stepCount_++] = direction;
            }
        }
        lastStepTime_ = time;
        return 0;
    }
    case HPM_CHORD_CANCEL:
        lastStepTime_ = 0;
        stepCount_ = kStepsNone;
        return 0;
    case HPM_CHORD_END: {
        int result = 0;
        if (stepCount_ <= 8) {
            const int32_t kind = GK_RNDWHEEL + chordButton_;
            NewEvent(kind, chordWindow_);
            SetEventWindow(kind, chordHit_);
            result = StartEvent(1, kind, static_cast<LPARAM>(EncodeWheelPattern(stepCount_, steps_)));
        }
        lastStepTime_ = 0;
        stepCount_ = kStepsNone;
        return result;
    }
    default:
        return chordButton_;
    }
}

ButtonEvent* VoWhkey::AgeEvents(bool* any)
{
    *any = events_.GetCount() > 0;
    ButtonEvent* ready = nullptr;
    const uint32_t now = port_.tick();
    LinkNode* node = events_.GetFirst();
    while (node) {
        LinkNode* next = events_.GetNext(node);
        ButtonEvent* event = static_cast<ButtonEvent*>(events_.GetData(node));
        if (!(event->flags & EV_STARTED) &&
            now - event->startTick > kUnstartedLifeFactor * longClickTime_)
            event->flags |= EV_DONE;
        if (event->flags & EV_DONE) {
            // The event being worked on stays until its clean-up.
            if (event != current_) events_.Remove(&node);
        } else if (event->flags & EV_STARTED) {
            const uint32_t age = now - event->startTick;
            if (event->flags & EV_READY) {
                if (!ready) ready = event;
            } else if (ClassOf(event->kind) == GK_CLICK) {
                if (age > clickWait_) event->flags |= age > longClickTime_ ? EV_DONE : EV_READY;
                // Taken in this pass: the click has waited long enough.
                if ((event->flags & EV_READY) && !ready) ready = event;
            } else if (ClassOf(event->kind) == GK_LONGCLICK) {
                if (age > longClickTime_) {
                    event->flags |= EV_LONG_REACHED;
                    event->startTick = now;
                }
                if (HitWindow() != event->hitWindow || foreground_ != event->foreground)
                    event->flags |= EV_DONE;
            }
        }
        node = next;
    }
    return ready;
}

bool VoWhkey::FindEntry(const ButtonEvent& event, char* name)
{
    VoLockedList& active = ActiveSet();
    bool found = false;
    active.GetLock().Lock();
    for (LinkNode* node = active.GetFirst(); node; node = active.GetNext(node)) {
        const EngineRecord* record = static_cast<const EngineRecord*>(active.GetData(node));
        if (record->elementSize != sizeof(WheelElement) || record->elementCount < 1) continue;
        const WheelElement* element = reinterpret_cast<const WheelElement*>(record + 1);
        if (element->kind != ClassOf(event.kind) || element->button != event.button) continue;
        if (element->kind == GK_RNDWHEEL && element->pattern != event.pattern) continue;
        // The last match in file order wins.
        memcpy(name, record->name, sizeof record->name);
        name[15] = 0;
        found = true;
    }
    active.GetLock().Unlock();
    return found;
}

int VoWhkey::Execute(const EngineLists& lists, bool* launch, void* element)
{
    *launch = false;
    if (!lists.action) return -1;
    int32_t type = 0;
    char target[32] = {};
    if (!lists.action->FindEntry(kActionWheelKey, entryName_, &type, target)) return -1;
    target[31] = 0;
    if (type == kActionLaunch && lists.launch) {
        // Only copied here: the launch is handed on after the event lock is
        // released.
        *launch = lists.launch->FindEntry(target, static_cast<LaunchElement*>(element)) != 0;
    } else if (type == kActionKeyEvent && lists.keys) {
        lists.keys->QueueNamed(target);
    }
    return 0;
}

void VoWhkey::CleanUp()
{
    ReportMenu(nullptr, -1);
    // Every finished event is marked done, a right-button long click that
    // missed its menu close included, so none is offered twice.
    if (current_) current_->flags |= EV_DONE;
    current_ = nullptr;
}

int VoWhkey::Run(const EngineLists& lists)
{
    LaunchElement launchElement;
    bool launch = false;
    int result = 0;
    events_.GetLock().Lock();
    do {
        bool any = false;
        ButtonEvent* found = AgeEvents(&any);
        if (!any) break;
        int r = found ? 2 : 1;
        if (!current_) current_ = found;
        if (!current_) {
            result = r;
            break;
        }
        const uint32_t now = port_.tick();
        const bool right = current_->button == kRightButton;
        switch (state_) {
        case WK_MATCH:
            if (FindEntry(*current_, entryName_)) {
                if (right) {
                    menuReported_ = 0;
                    PostToThreadB(MKM_FIND_MENU);
                    menuTick_ = now;
                    state_ = WK_CLOSE_MENU;
                    r = 50;
                } else {
                    state_ = WK_WAIT_MENU_GONE;
                    r = kMatchWaitMs;
                }
            } else {
                state_ = WK_GIVE_UP;
                r = 5;
            }
            break;
        case WK_CLOSE_MENU:
            if (menuReported_) {
                if (menuWindow_ && port_.postWindow) port_.postWindow(menuWindow_, WM_KEYDOWN, VK_ESCAPE, 0);
                menuTick_ = now;
                state_ = WK_WAIT_MENU_GONE;
            } else if (now - menuTick_ > kMenuReportMs) {
                state_ = WK_GIVE_UP;
            }
            break;
        case WK_WAIT_MENU_GONE:
            if (menuWindow_ && right) {
                if (now - menuTick_ > kMenuGoneMs) state_ = WK_GIVE_UP;
                r = 50;
            } else {
                // After a closed menu the target needs a moment to take the
                // focus back before the keys come.
                state_ = WK_EXECUTE;
                r = kExecuteWaitMs;
            }
            break;
        case WK_EXECUTE: {
            const int e = Execute(lists, &launch, &launchElement);
            if (e == 0 || IsRightLongClick(current_)) {
                state_ = WK_AFTER_EXECUTE;
                r = 10;
            } else {
                state_ = WK_GIVE_UP;
            }
            break;
        }
        case WK_AFTER_EXECUTE:
            if (!IsRightLongClick(current_)) {
                state_ = WK_FINISH;
                r = 5;
            } else if (current_->flags & EV_RELEASED) {
                menuReported_ = 0;
                PostToThreadB(MKM_FIND_MENU);
                menuTick_ = now;
                state_ = WK_CLOSE_MENU_AGAIN;
                r = 50;
            }
            break;
        case WK_CLOSE_MENU_AGAIN:
            if (menuReported_) {
                if (menuWindow_ && port_.postWindow) port_.postWindow(menuWindow_, WM_KEYDOWN, VK_ESCAPE, 0);
                current_->flags |= EV_MENU_CLOSED;
                state_ = WK_FINISH;
            } else if (now - menuTick_ > kMenuReportMs) {
                state_ = WK_GIVE_UP;
            }
            break;
        case WK_NEXT:
            state_ = WK_MATCH;
            r = 5;
            break;
        default:
            CleanUp();
            state_ = WK_NEXT;
            r = 5;
            break;
        }
        result = r;
    } while (false);
    events_.GetLock().Unlock();
    // On the LAUNCH list's own thread: the shell may take seconds, and this
    // thread must stay free to end when the plug-in stops.
    if (launch && lists.launch) lists.launch->Post(launchElement);
    return result;
}

int VoWhkey::ReportMenu(HWND menu, int mode)
{
    events_.GetLock().Lock();
    const uint32_t now = port_.tick();
    HWND remaining = nullptr;
    if (mode == 1) {
        menuReported_ = 1;
        if (menu) {
            PostToThreadB(MKM_RECHECK_MENU);
            recheckTick_ = now;
            remaining = menu;
        }
    } else if (mode == 0) {
        if (menu) {
            if (now - recheckTick_ <= kMenuGoneMs) {
                PostToThreadB(MKM_RECHECK_MENU);
                remaining = menu;
            } else {
                menuReported_ = 1;
            }
        }
    } else {
        menuReported_ = 1;
    }
    menuWindow_ = remaining;
    events_.GetLock().Unlock();
    return 1;
}

uint32_t VoWhkey::GetKillMask(const EngineLists&)
{
    VoLockedList& active = ActiveSet();
    active.GetLock().Lock();
    uint32_t mask = 0xFFFFFFFFu;
    // Without any active gesture nothing is handled here, so no button may
    // lose its own function.
    if (active.GetCount() == 0) mask = 0;
    for (LinkNode* node = active.GetFirst(); node; node = active.GetNext(node)) {
        const EngineRecord* record = static_cast<const EngineRecord*>(active.GetData(node));
        if (record->elementSize != sizeof(WheelElement) || record->elementCount < 1) continue;
        const WheelElement* element = reinterpret_cast<const WheelElement*>(record + 1);
        if (element->kind == GK_ENABLE) mask = ~static_cast<uint32_t>(element->button);
    }
    active.GetLock().Unlock();
    mask &= ~3u;
    events_.GetLock().Lock();
    killMask_ = mask;
    events_.GetLock().Unlock();
    return mask;
}
