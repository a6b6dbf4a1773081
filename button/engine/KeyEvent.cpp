#include "button/engine/KeyEvent.h"

#include "hook/HookCodes.h"
#include "library/threads/VoThreadMessages.h"

#include <cstring>
#include <new>

namespace {

const int32_t kKeyEventKind = 9;
const int32_t kPieceTag = 2;
const int32_t kAllBits = -1;
const int32_t kBitApplied = 0x2;
const int32_t kBitComposed = 0x4;
// The longest pause a step may ask for; the value field is 16 bits anyway.
const uint32_t kMaxStepPause = 0xFFFF;

int RealForegroundVisible()
{
    HWND foreground = GetForegroundWindow();
    return foreground && IsWindowVisible(foreground) ? 1 : 0;
}

const KeyEventPort kRealPort = {keybd_event, GetTickCount, RealForegroundVisible};

KeyStep* StepsOf(EngineRecord* record)
{
    return reinterpret_cast<KeyStep*>(record + 1);
}

const KeyStep* StepsOf(const EngineRecord* record)
{
    return reinterpret_cast<const KeyStep*>(record + 1);
}

bool IsImeStep(const KeyStep& step)
{
    return (step.flags & KS_EXTENDED) && step.code >= VKX_IMEON && step.code <= VKX_IMERET;
}

} // namespace

// A queued piece: the generation it was queued under and whether it is the
// engine's own restore of the IME, then the entry's name and header with the
// run of steps.
struct KeyEvent::QueuedPiece
{
    LONG generation;
    int32_t restore;
    EngineRecord record;
};

KeyEvent::KeyEvent(const KeyEventPort* port, KeyEventIme* ime)
    : VoCmdList(kKeyEventKind, "KeyEvent"), port_(port ? *port : kRealPort), queue_(kPieceTag),
      names_(), ownIme_(), ime_(ime ? ime : &ownIme_), held_(), heldCount_(0), index_(-1),
      thread_(nullptr), threadId_(0), messageId_(0), waitBits_(kAllBits), lastTick_(0),
      restorePending_(0), noRestore_(0), usesIme_(0), imeSaved_(0), imeTimer_(0),
      pauseTimer_(CreateWaitableTimerA(nullptr, FALSE, nullptr)), pausing_(false),
      awaitingNotice_(false), stopped_(false), generation_(0), seenGeneration_(0), suspended_(0)
{
    lastTick_ = port_.tick();
    thread_ = new (std::nothrow) VoEventThread(&KeyEvent::ThreadCallback, this, "KeyEvent");
    if (thread_) {
        threadId_ = thread_->GetThreadId();
        messageId_ = thread_->GetMessageId();
        thread_->AddHandle(pauseTimer_);
        thread_->SetSuspended(0);
        // A first pass with nothing queued: the thread is known to run.
        PostThreadMessageA(threadId_, messageId_, 0, 0);
    }
}

KeyEvent::~KeyEvent()
{
    // The thread types from the queue and the held keys: it ends first.
    Shutdown();
    queue_.GetLock().Lock();
    while (LinkNode* node = queue_.GetFirst())
        queue_.Remove(&node);
    queue_.GetLock().Unlock();
    if (pauseTimer_) CloseHandle(pauseTimer_);
}

void KeyEvent::Shutdown()
{
    if (!thread_) return;
    thread_->RemoveHandle(pauseTimer_);
    // The stop message ends any pause at once; the thread lets go of its
    // held keys on it.
    delete thread_;
    thread_ = nullptr;
    threadId_ = 0;
    // A thread that had to be ended could not: what it still held is let go
    // from here. The thread is gone, so its record of held keys is ours.
    if (heldCount_ < 0 || heldCount_ > kMaxHeld) heldCount_ = kMaxHeld;
    ReleaseHeld();
}

int KeyEvent::BindIme(UINT controlMessage, HMODULE hookLibrary)
{
    const DWORD thread = GetThreadId();
    ime_->SetNoticeThread(thread);
    ime_->Bind(controlMessage, hookLibrary, thread);
    return 1;
}

int KeyEvent::Suspend(int flag)
{
    if (!thread_) return 0;
    InterlockedExchange(&suspended_, flag ? 1 : 0);
    if (flag) {
        // What was queued before is dropped even when a resume comes before
        // the thread has looked.
        InterlockedIncrement(&generation_);
        PostCode(KEM_ABANDON, 0);
    }
    return 1;
}

void KeyEvent::Abandon()
{
    InterlockedIncrement(&generation_);
    PostCode(KEM_ABANDON, 0);
}

const EngineRecord* KeyEvent::FindEntry(const char* name)
{
    if (!name) return nullptr;
    VoLockedList& active = ActiveSet();
    const EngineRecord* found = nullptr;
    active.GetLock().Lock();
    for (LinkNode* node = active.GetFirst(); node; node = active.GetNext(node)) {
        const EngineRecord* record = static_cast<const EngineRecord*>(active.GetData(node));
        if (strncmp(record->name, name, sizeof record->name) == 0) found = record;
    }
    active.GetLock().Unlock();
    return found;
}

int KeyEvent::QueueNamed(const char* name)
{
    VoLockedList& active = ActiveSet();
    active.GetLock().Lock();
    const int queued = Queue(FindEntry(name));
    active.GetLock().Unlock();
    return queued;
}

KeyEvent::QueuedPiece* KeyEvent::AppendPiece(const EngineRecord* entry, const KeyStep* steps,
                                             uint32_t count, LONG generation)
{
    LinkNode* node = queue_.Add(sizeof(QueuedPiece) + count * sizeof(KeyStep));
    if (!node) return nullptr;
    QueuedPiece* piece = static_cast<QueuedPiece*>(queue_.GetData(node));
    piece->generation = generation;
    piece->restore = 0;
    EngineRecord& record = piece->record;
    memcpy(record.name, entry->name, sizeof record.name);
    record.index = entry->index;
    record.group = entry->group;
    record.elementSize = sizeof(KeyStep);
    record.elementCount = count;
    memcpy(StepsOf(&record), steps, count * sizeof(KeyStep));
    return piece;
}

int KeyEvent::Queue(const EngineRecord* entry)
{
    if (!entry) return -1;
    const uint32_t count = entry->elementSize == sizeof(KeyStep) ? entry->elementCount : 0;
    const KeyStep* steps = StepsOf(entry);
    // The queue's lock alone: suspending the key thread could stop it while
    // it holds the heap or this very lock.
    queue_.GetLock().Lock();
    if (suspended_) {
        queue_.GetLock().Unlock();
        return 0;
    }
    const LONG generation = generation_;
    usesIme_ = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (IsImeStep(steps[i])) usesIme_ = 1;
    int pieces = 0;
    uint32_t begin = 0;
    for (uint32_t i = 0; i <= count; ++i) {
        const bool extended = i < count && (steps[i].flags & KS_EXTENDED);
        if (i < count && !extended) continue;
        // The ordinary steps before this point, then the extended step alone;
        // each piece whole, however long the entry.
        for (int part = 0; part < 2; ++part) {
            const uint32_t from = part == 0 ? begin : i;
            const uint32_t n = part == 0 ? i - begin : (extended ? 1 : 0);
            if (n == 0) continue;
            QueuedPiece* piece = AppendPiece(entry, steps + from, n, generation);
            if (!piece) continue;
            if (usesIme_) {
                KeyStep* copy = StepsOf(&piece->record);
                if (from == 0) copy[0].flags |= KS_IME_FIRST;
                if (from + n == count) copy[n - 1].flags |= KS_IME_LAST;
            }
            ++pieces;
        }
        begin = i + 1;
    }
    Kick();
    queue_.GetLock().Unlock();
    return pieces;
}

void KeyEvent::PostCode(uint16_t code, LPARAM lParam)
{
    if (threadId_)
        PostThreadMessageA(threadId_, messageId_, static_cast<WPARAM>(code) << 16, lParam);
}

void KeyEvent::Kick()
{
    PostCode(KEM_NEXT_STEP, kQueuePauseMs);
}

void KeyEvent::StartPause(uint32_t waitMs)
{
    CancelPause();
    const uint32_t ms = waitMs < kMaxStepPause ? waitMs : kMaxStepPause;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(ms) * 10000; // relative, in 100 ns
    if (pauseTimer_ && SetWaitableTimer(pauseTimer_, &due, 0, nullptr, nullptr, FALSE)) {
        pausing_ = true;
        return;
    }
    // Without a timer the pause is skipped rather than slept: a sleeping
    // thread could not be stopped.
    PostCode(0, 0);
}

void KeyEvent::CancelPause()
{
    pausing_ = false;
    if (!pauseTimer_) return;
    CancelWaitableTimer(pauseTimer_);
    // A due time already reached leaves the timer signalled; taken here, it
    // cannot end the next pause early.
    WaitForSingleObject(pauseTimer_, 0);
}

void KeyEvent::ArmImeWait()
{
    // A thread timer: its WM_TIMER lands in this thread's queue and counts as
    // "any other message", which continues the run.
    DisarmImeWait();
    imeTimer_ = SetTimer(nullptr, 0, kImeWaitMs, nullptr);
}

void KeyEvent::DisarmImeWait()
{
    if (imeTimer_) KillTimer(nullptr, imeTimer_);
    imeTimer_ = 0;
}

int KeyEvent::ThreadCallback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    KeyEvent* self = static_cast<KeyEvent*>(user);
    try {
        return self ? self->OnThreadMessage(message, wParam, lParam) : 0;
    } catch (...) {
        return 0;
    }
}

bool KeyEvent::IsStale(const QueuedPiece* piece) const
{
    // A restore of the IME is the engine's own, not the settings': a reload
    // does not keep the user's IME from coming back.
    return suspended_ || (!piece->restore && piece->generation != generation_);
}

void KeyEvent::AppendRestore()
{
    const KeyStep step = {KS_EXTENDED, VKX_IMERET, 0};
    EngineRecord name = {};
    memcpy(name.name, "IMERET", 7);
    if (QueuedPiece* piece = AppendPiece(&name, &step, 1, generation_)) piece->restore = 1;
}

void KeyEvent::DropWork(bool restoreIme)
{
    // index_ is -1 between pieces and kAbandoned when a run just stopped.
    const bool underWay = index_ != -1;
    bool endRun = false, entryGone = false;
    queue_.GetLock().Lock();
    // Read under the lock: a piece queued meanwhile carries this value or a
    // later one, and an Abandon after this read is seen at its own wake-up.
    seenGeneration_ = generation_;
    LinkNode* node = queue_.GetFirst();
    if (node) {
        // The head is the piece under way, or the next piece of an entry
        // between its pieces; a piece queued since the Abandon runs on.
        const QueuedPiece* head = static_cast<QueuedPiece*>(queue_.GetData(node));
        entryGone = IsStale(head);
        // A restore under way has sent its request: nothing is left to do.
        endRun = underWay && (entryGone || head->restore);
    }
    for (bool first = true; node; first = false) {
        LinkNode* next = queue_.GetNext(node);
        if ((first && endRun) || IsStale(static_cast<QueuedPiece*>(queue_.GetData(node))))
            queue_.Remove(&node);
        node = next;
    }
    if (entryGone) {
        // The IME is given back as the entry found it; that types nothing.
        if (restoreIme && (restorePending_ || (imeSaved_ && !noRestore_))) AppendRestore();
        restorePending_ = 0;
        imeSaved_ = 0;
    }
    const bool more = queue_.GetFirst() != nullptr;
    queue_.GetLock().Unlock();
    if (underWay && !endRun) return;
    CancelPause();
    DisarmImeWait();
    awaitingNotice_ = false;
    ReleaseHeld();
    index_ = -1;
    // A kick that came while the old work ran was not taken: the pieces
    // queued since then start as a fresh entry would.
    if (more) StartPause(kQueuePauseMs);
}

int KeyEvent::OnThreadMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (stopped_) return 1;
    const UINT control = GetMessageId();
    const uint16_t code = message == control ? HIWORD(wParam) : 0;
    if (message == control && code == THM_STOP) {
        // The thread's last message: nothing it pressed outlives it.
        CancelPause();
        DisarmImeWait();
        ReleaseHeld();
        stopped_ = true;
        return 1;
    }
    if (suspended_) {
        if (pausing_ || awaitingNotice_ || heldCount_ || index_ != -1 || queue_.GetCount())
            DropWork(false);
        return 0;
    }
    if (seenGeneration_ != generation_) {
        // Whatever woke the thread belonged to the dropped work; a piece
        // queued since has its own pause started.
        DropWork(true);
        return 0;
    }
    if (code == KEM_ABANDON) return 0;

    const bool pauseOver = code == THM_HANDLE && reinterpret_cast<HANDLE>(lParam) == pauseTimer_;
    const bool timer = message == WM_TIMER && imeTimer_ && static_cast<UINT_PTR>(wParam) == imeTimer_;
    const bool notice = code == HPM_IME_APPLIED || code == HPM_IME_ENDCOMPOSITION;
    if (pausing_) {
        if (!pauseOver) return 0;
    } else if (awaitingNotice_) {
        if (!notice && !timer) return 0;
    } else {
        // Idle: a queue's kick starts the pause before the first key; any
        // other message of the run continues it at once. Reports of a pause
        // or a wait that is over mean nothing now.
        if (message == WM_TIMER || code == THM_HANDLE) return 0;
        if (code == KEM_NEXT_STEP) {
            StartPause(static_cast<uint32_t>(lParam));
            return 0;
        }
    }

    const DWORD now = port_.tick();
    if (waitBits_ != kAllBits && now - lastTick_ > kNoticeWindowMs) waitBits_ = kAllBits;
    if (code == HPM_IME_APPLIED) {
        if (waitBits_ & kBitApplied) return 0;
        waitBits_ |= kBitApplied;
    } else if (code == HPM_IME_ENDCOMPOSITION) {
        if (waitBits_ & kBitComposed) return 0;
        waitBits_ |= kBitComposed;
    }
    pausing_ = false;
    DisarmImeWait();
    awaitingNotice_ = false;
    lastTick_ = now;
    RunPass();
    return 0;
}

void KeyEvent::RunPass()
{
    if (index_ == -1) ReleaseHeld();

    queue_.GetLock().Lock();
    LinkNode* head = queue_.GetFirst();
    QueuedPiece* piece = head ? static_cast<QueuedPiece*>(queue_.GetData(head)) : nullptr;
    queue_.GetLock().Unlock();
    if (!piece) {
        index_ = -1;
        return;
    }
    // Only this thread removes pieces, so the head stays while it runs.
    index_ = RunSteps(piece, index_ == -1 ? 0 : index_ + 1);
    if (index_ == kAbandoned) {
        // A suspended engine sends nothing, not even the IME's restore.
        DropWork(!suspended_);
        return;
    }
    uint32_t wait = 1;
    if (index_ == -1) {
        queue_.GetLock().Lock();
        if (restorePending_) {
            restorePending_ = 0;
            AppendRestore();
        }
        queue_.Remove(&head);
        queue_.GetLock().Unlock();
    } else {
        const KeyStep& stop = StepsOf(&piece->record)[index_];
        if (stop.flags & KS_STOP) {
            // Waits for the hook library's notice, but never for ever: a
            // target that does not answer must not keep the rest of the entry
            // for a later, unrelated moment.
            ArmImeWait();
            awaitingNotice_ = true;
            return;
        }
        wait = stop.value;
    }
    StartPause(wait);
}

DWORD KeyEvent::ExtendedFlag(int code) const
{
    return names_.IsExtended(code) ? KEYEVENTF_EXTENDEDKEY : 0;
}

void KeyEvent::Press(uint8_t code, DWORD flags)
{
    port_.keybd(code, 0, ExtendedFlag(code) | flags, 0);
}

void KeyEvent::ReleaseHeld()
{
    for (int32_t i = heldCount_ - 1; i >= 0; --i)
        Press(held_[i], KEYEVENTF_KEYUP);
    heldCount_ = 0;
}

int KeyEvent::RunSteps(QueuedPiece* piece, int i)
{
    KeyStep* steps = StepsOf(&piece->record);
    const int count = static_cast<int>(piece->record.elementCount);
    for (; i < count; ++i) {
        // A reload or a suspension between two steps ends the piece there.
        if (IsStale(piece)) return kAbandoned;
        KeyStep& step = steps[i];
        if (step.flags & KS_IME_FIRST) {
            ime_->SaveRestore(1);
            noRestore_ = 0;
            imeSaved_ = 1;
        }
        // One kind per step: an extended step never types its index as a key.
        if (step.flags == 0) {
        } else if (step.flags & KS_EXTENDED) {
            const int r = HandleVkx(&step);
            if (r != 0 && r != -1) {
                waitBits_ = kAllBits;
                step.value = static_cast<uint16_t>(r);
                step.flags = static_cast<uint8_t>((step.flags | KS_NUMBER) & ~KS_STOP);
            }
        } else if (step.flags & KS_RELEASE_ALL) {
            ReleaseHeld();
        } else if (step.flags & KS_PRESS) {
            if (step.code == VK_F4 && !port_.foregroundVisible()) {
                bool altHeld = false;
                for (int32_t k = 0; k < heldCount_; ++k)
                    if (held_[k] == VK_MENU) altHeld = true;
                if (altHeld) {
                    // Alt+F4 on an invisible foreground window would close a
                    // program the user cannot see.
                    Press(VK_MENU, KEYEVENTF_KEYUP);
                    Press(VK_MENU, 0);
                    Press(VK_MENU, KEYEVENTF_KEYUP);
                    return -1;
                }
            }
            Press(step.code, 0);
            if (step.flags & KS_RELEASE)
                Press(step.code, KEYEVENTF_KEYUP);
            else if (heldCount_ < kMaxHeld)
                held_[heldCount_++] = step.code;
        } else {
            Press(step.code, KEYEVENTF_KEYUP);
            int32_t kept = 0;
            for (int32_t k = 0; k < heldCount_; ++k)
                if (held_[k] != step.code) held_[kept++] = held_[k];
            heldCount_ = kept;
        }
        restorePending_ = (step.flags & KS_IME_LAST) ? 1 : 0;
        if (restorePending_) {
            imeSaved_ = 0; // from here the restore is pending on its own
            waitBits_ &= ~kBitComposed;
            step.flags = static_cast<uint8_t>((step.flags | KS_STOP) & ~KS_NUMBER);
            if (noRestore_) restorePending_ = 0;
        }
        if (step.flags & (KS_NUMBER | KS_STOP)) return i;
    }
    return -1;
}

int KeyEvent::HandleVkx(KeyStep* step)
{
    int r = 0;
    switch (step->code) {
    case VKX_IMEON:
    case VKX_IMEOFF:
        ime_->SetOpen(step->code == VKX_IMEON ? 1 : 0);
        break;
    case VKX_IMEKANA:
        ime_->SetMode(9);
        break;
    case VKX_IMERET:
        ime_->SaveRestore(0);
        break;
    case VKX_IMENOOPE:
        noRestore_ = 1;
        return 1;
    case VKX_REPEAT:
        return 1;
    default:
        return 0;
    }
    waitBits_ &= ~kBitApplied;
    step->flags = static_cast<uint8_t>((step->flags | KS_STOP) & ~KS_NUMBER);
    return r;
}

int KeyEvent::GetKeyCode(const char* name) const
{
    const int code = names_.FindName(name);
    if (code >= 0) return code;
    const int vkx = names_.FindVkx(name);
    return vkx >= 0 ? VoVkName::kVkxBase + vkx : -1;
}

int KeyEvent::SetConfig(const char* key, int, const char* text)
{
    if (!key || strcmp(key, "HOTKEY") != 0) return -1;
    return names_.FindName(text);
}
