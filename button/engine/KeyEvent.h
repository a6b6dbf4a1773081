#pragma once

#include "button/commands/VoCmdList.h"
#include "button/engine/ButtonEngineCodes.h"
#include "button/engine/KeyEventIme.h"
#include "button/keys/VoVkName.h"
#include "library/containers/VoLockedList.h"
#include "library/threads/VoEventThread.h"

#include <windows.h>
#include <cstdint>

// The OS calls the key-event engine makes, so that a test can watch the keys
// it types and steer its clock.
struct KeyEventPort
{
    void(WINAPI* keybd)(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
    DWORD(WINAPI* tick)();
    // Whether the foreground window is visible (the Alt+F4 guard).
    int (*foregroundVisible)();
};

// The KEYEVENT list and the engine that types its entries into the
// foreground program on a thread of its own ("KeyEvent"). Entries are cut
// into pieces and queued by thread B; every key is synthesised on the
// engine's thread, which alone touches the held keys, the step index and
// the IME state. The queue's lock guards only the queue's links.
//
// The thread never sleeps between steps: a step's pause is a waitable timer
// in its wait set, so a stop, a reload or a suspension is seen at once, and
// no key it pressed is left down when its work ends, however it ends.
class KeyEvent : public VoCmdList
{
public:
    // port and ime may be null (the real calls and IME binding).
    explicit KeyEvent(const KeyEventPort* port = nullptr, KeyEventIme* ime = nullptr);
    // The pause between queuing an entry and its first key.
    static const uint32_t kQueuePauseMs = 50;
    ~KeyEvent();
    KeyEvent(const KeyEvent&) = delete;
    KeyEvent& operator=(const KeyEvent&) = delete;

    // Binds the IME functions from the hook library and makes the engine's
    // thread the receiver of the library's IME notices. Returns 1.
    int BindIme(UINT controlMessage, HMODULE hookLibrary);
    // 1: the engine types nothing (a twin of the other bitness types for
    // it): the running entry ends with its held keys released, the queue is
    // dropped and nothing more is queued. 0: it types again. The thread runs
    // on either way; it is never suspended from outside, where it might
    // stand holding the heap or a lock.
    int Suspend(int flag);
    // After a reload of the settings: the running entry ends at once with
    // its held keys released (and the IME state it saved given back), and
    // every piece queued before this call is dropped, so nothing of the old
    // settings is typed afterwards. Does not wait for the thread.
    void Abandon();
    // Ends the engine's thread (bounded); it calls into the hook library, so
    // it ends before the library is freed. Nothing is typed afterwards and
    // no key is left held.
    void Shutdown();

    // The active entry of that name, the last one written winning; null when
    // none. The record lives in the active set: use it only while holding
    // the active set's lock (QueueNamed does).
    const EngineRecord* FindEntry(const char* name);
    // Finds the active entry and queues a copy of it under the active set's
    // lock, so that an application switch cannot free it meanwhile. Number
    // of queued pieces, or -1 when there is no such entry.
    int QueueNamed(const char* name);
    // Cuts the entry into pieces and wakes the thread; -1 for a null entry,
    // 0 while suspended.
    int Queue(const EngineRecord* entry);

    // For the settings parser: the code of a VK_ name, 256 + the index of a
    // VKX_ name, or -1.
    int GetKeyCode(const char* name) const;
    // CONFIG: "HOTKEY" gives the key code of the quoted name, anything else -1.
    int SetConfig(const char* key, int number, const char* text);

    DWORD GetThreadId() const { return threadId_; }
    UINT GetMessageId() const { return messageId_; }
    int32_t HeldCount() const { return heldCount_; }
    int32_t QueuedPieces() { return queue_.GetCount(); }

    // How long an IME step waits for the hook library's notice before the
    // run goes on without it.
    static constexpr UINT kImeWaitMs = 1000;
    // After this long without a message, late notices no longer count.
    static constexpr DWORD kNoticeWindowMs = 2000;
    static constexpr int kMaxHeld = 256;

private:
    struct QueuedPiece;

    static int ThreadCallback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam);
    int OnThreadMessage(uint32_t message, WPARAM wParam, LPARAM lParam);
    // One pass: the next run of steps of the head piece.
    void RunPass();
    // Runs the steps of a piece from i; the index of the step that stopped
    // the run, -1 when the piece is finished, kAbandoned when the owner
    // took the piece back meanwhile.
    int RunSteps(QueuedPiece* piece, int i);
    static const int kAbandoned = -2;
    // True when the piece was queued before the last Abandon, or while
    // suspended work is dropped.
    bool IsStale(const QueuedPiece* piece) const;
    // Ends the running piece when it is stale, releases its held keys and
    // drops every stale piece; restoreIme: an IME state that the dropped
    // entry saved is given back.
    void DropWork(bool restoreIme);
    void AppendRestore();
    int HandleVkx(KeyStep* step);
    void Press(uint8_t code, DWORD flags);
    void ReleaseHeld();
    QueuedPiece* AppendPiece(const EngineRecord* entry, const KeyStep* steps, uint32_t count,
                             LONG generation);
    // The run's next pass after waitMs; Kick wakes an idle run.
    void StartPause(uint32_t waitMs);
    void CancelPause();
    void Kick();
    void PostCode(uint16_t code, LPARAM lParam);
    void ArmImeWait();
    void DisarmImeWait();
    DWORD ExtendedFlag(int code) const;

    KeyEventPort port_;
    VoLockedList queue_;
    VoVkName names_;
    KeyEventIme ownIme_;
    KeyEventIme* ime_;
    uint8_t held_[kMaxHeld];
    int32_t heldCount_;
    int32_t index_;
    VoEventThread* thread_;
    // Copies of the thread's ids, so a post never reads the thread object.
    DWORD threadId_;
    UINT messageId_;
    int32_t waitBits_;
    DWORD lastTick_;
    int32_t restorePending_;
    int32_t noRestore_;
    int32_t usesIme_;
    // The running entry saved the IME state and has not reached its last step.
    int32_t imeSaved_;
    UINT_PTR imeTimer_;
    // The step pauses: an auto-reset waitable timer in the thread's wait set.
    HANDLE pauseTimer_;
    // What the run waits for: its pause timer or an IME notice. Other
    // wake-ups must not cut a pause or an IME wait short.
    bool pausing_;
    bool awaitingNotice_;
    // The thread has had its stop message: it does nothing more.
    bool stopped_;
    // Raised by Abandon; each piece carries the value it was queued under.
    volatile LONG generation_;
    // The value the thread last dropped stale work for.
    LONG seenGeneration_;
    volatile LONG suspended_;
};
