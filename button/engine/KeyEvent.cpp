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

KeyEvent::KeyEvent(const KeyEventPort* port, KeyEventIme* ime)
    : VoCmdList(kKeyEventKind, "KeyEvent"), port_(port ? *port : kRealPort), queue_(kPieceTag),
      names_(), ownIme_(), ime_(ime ? ime : &ownIme_), held_(), heldCount_(0), index_(-1),
      thread_(nullptr), waitBits_(kAllBits), lastTick_(0), restorePending_(0), noRestore_(0),
      usesIme_(0), imeTimer_(0), nextToken_(0), awaitToken_(0), awaitingNotice_(false)
{
    lastTick_ = port_.tick();
    thread_ = new (std::nothrow) VoEventThread(&KeyEvent::ThreadCallback, this, "KeyEvent");
    if (thread_) {
        thread_->SetSuspended(0);
        // A first pass with nothing queued: the thread is known to run.
        PostThreadMessageA(thread_->GetThreadId(), thread_->GetMessageId(), 0, 0);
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
}

void KeyEvent::Shutdown()
{
    if (!thread_) return;
    // A thread left suspended (a 32-bit twin's) must run to see its stop.
    thread_->SetSuspended(0);
    delete thread_;
    thread_ = nullptr;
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
    return thread_ ? thread_->SetSuspended(flag ? 1 : 0) : 0;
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

void KeyEvent::AppendPiece(const EngineRecord* entry, const KeyStep* steps, uint32_t count)
{
    LinkNode* node = queue_.Add(sizeof(EngineRecord) + count * sizeof(KeyStep));
    if (!node) return;
    EngineRecord* piece = static_cast<EngineRecord*>(queue_.GetData(node));
    memcpy(piece->name, entry->name, sizeof piece->name);
    piece->index = entry->index;
    piece->group = entry->group;
    piece->elementSize = sizeof(KeyStep);
    piece->elementCount = count;
    memcpy(StepsOf(piece), steps, count * sizeof(KeyStep));
}

int KeyEvent::Queue(const EngineRecord* entry)
{
    if (!entry) return -1;
    const uint32_t count = entry->elementSize == sizeof(KeyStep) ? entry->elementCount : 0;
    const KeyStep* steps = StepsOf(entry);
    // The queue's lock alone: suspending the key thread could stop it while
    // it holds the heap or this very lock.
    queue_.GetLock().Lock();
    usesIme_ = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (IsImeStep(steps[i])) usesIme_ = 1;
    int pieces = 0;
    uint32_t begin = 0;
    for (uint32_t i = 0; i <= count; ++i) {
        const bool extended = i < count && (steps[i].flags & KS_EXTENDED);
        if (i < count && !extended) continue;
        // The ordinary steps before this point, then the extended step alone.
        for (int part = 0; part < 2; ++part) {
            const uint32_t from = part == 0 ? begin : i;
            const uint32_t n = part == 0 ? i - begin : (extended ? 1 : 0);
            if (n == 0) continue;
            KeyStep copy[256];
            const uint32_t kept = n < 256 ? n : 256;
            memcpy(copy, steps + from, kept * sizeof(KeyStep));
            if (usesIme_) {
                if (from == 0) copy[0].flags |= KS_IME_FIRST;
                if (from + kept == count) copy[kept - 1].flags |= KS_IME_LAST;
            }
            AppendPiece(entry, copy, kept);
            ++pieces;
        }
        begin = i + 1;
    }
    Kick();
    queue_.GetLock().Unlock();
    return pieces;
}

void KeyEvent::Kick()
{
    if (thread_)
        PostThreadMessageA(thread_->GetThreadId(), thread_->GetMessageId(),
                           static_cast<WPARAM>(KEM_NEXT_STEP) << 16, kQueuePauseMs);
}

void KeyEvent::Post(uint32_t waitMs)
{
    if (++nextToken_ == 0) nextToken_ = 1;
    awaitToken_ = nextToken_;
    if (thread_)
        PostThreadMessageA(thread_->GetThreadId(), thread_->GetMessageId(),
                           static_cast<WPARAM>(KEM_NEXT_STEP) << 16 | awaitToken_,
                           static_cast<LPARAM>(waitMs));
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

int KeyEvent::OnThreadMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    const UINT control = GetMessageId();
    const uint16_t code = message == control ? HIWORD(wParam) : 0;
    if (message == control && (code == THM_STOP || code == THM_HANDLE)) return 0;
    const bool timer = message == WM_TIMER && imeTimer_ && static_cast<UINT_PTR>(wParam) == imeTimer_;
    if (message == WM_TIMER && !timer) return 0;
    const bool notice = code == HPM_IME_APPLIED || code == HPM_IME_ENDCOMPOSITION;
    if (awaitToken_ && !(code == KEM_NEXT_STEP && LOWORD(wParam) == awaitToken_)) return 0;
    if (awaitingNotice_ && !notice && !timer) return 0;
    if (code == KEM_NEXT_STEP && LOWORD(wParam) == 0 && (awaitToken_ || awaitingNotice_)) return 0;

    const DWORD now = port_.tick();
    if (waitBits_ != kAllBits && now - lastTick_ > kNoticeWindowMs) waitBits_ = kAllBits;
    if (message == control) {
        if (code == KEM_NEXT_STEP) {
            awaitToken_ = 0;
            const uint32_t ms = static_cast<uint32_t>(lParam);
            Sleep(ms < kMaxStepPause ? ms : kMaxStepPause);
        } else if (code == HPM_IME_APPLIED) {
            if (waitBits_ & kBitApplied) return 0;
            waitBits_ |= kBitApplied;
        } else if (code == HPM_IME_ENDCOMPOSITION) {
            if (waitBits_ & kBitComposed) return 0;
            waitBits_ |= kBitComposed;
        }
    }
    DisarmImeWait();
    awaitingNotice_ = false;
    lastTick_ = now;
    if (index_ == -1) ReleaseHeld();

    queue_.GetLock().Lock();
    LinkNode* head = queue_.GetFirst();
    EngineRecord* piece = head ? static_cast<EngineRecord*>(queue_.GetData(head)) : nullptr;
    queue_.GetLock().Unlock();
    if (!piece) {
        index_ = -1;
        return 0;
    }
    // Only this thread removes pieces, so the head stays while it runs.
    index_ = RunSteps(piece, index_ == -1 ? 0 : index_ + 1);
    uint32_t wait = 1;
    if (index_ == -1) {
        queue_.GetLock().Lock();
        if (restorePending_) {
            restorePending_ = 0;
            const KeyStep restore = {KS_EXTENDED, VKX_IMERET, 0};
            EngineRecord name = {};
            memcpy(name.name, "IMERET", 7);
            AppendPiece(&name, &restore, 1);
        }
        queue_.Remove(&head);
        queue_.GetLock().Unlock();
    } else {
        const KeyStep& stop = StepsOf(piece)[index_];
        if (stop.flags & KS_STOP) {
            // Waits for the hook library's notice, but never for ever: a
            // target that does not answer must not keep the rest of the entry
            // for a later, unrelated moment.
            ArmImeWait();
            awaitingNotice_ = true;
            return 0;
        }
        wait = stop.value;
    }
    Post(wait);
    return 0;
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

int KeyEvent::RunSteps(EngineRecord* piece, int i)
{
    KeyStep* steps = StepsOf(piece);
    const int count = static_cast<int>(piece->elementCount);
    for (; i < count; ++i) {
        KeyStep& step = steps[i];
        if (step.flags & KS_IME_FIRST) {
            ime_->SaveRestore(1);
            noRestore_ = 0;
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
