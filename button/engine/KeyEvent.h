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
    // Suspends (1) or resumes (0) the engine's thread.
    int Suspend(int flag);
    // Ends the engine's thread (bounded); it calls into the hook library, so
    // it ends before the library is freed. Nothing is typed afterwards.
    void Shutdown();

    // The active entry of that name, the last one written winning; null when
    // none. The record lives in the active set: use it only while holding
    // the active set's lock (QueueNamed does).
    const EngineRecord* FindEntry(const char* name);
    // Finds the active entry and queues a copy of it under the active set's
    // lock, so that an application switch cannot free it meanwhile. Number
    // of queued pieces, or -1 when there is no such entry.
    int QueueNamed(const char* name);
    // Cuts the entry into pieces and wakes the thread; -1 for a null entry.
    int Queue(const EngineRecord* entry);

    // For the settings parser: the code of a VK_ name, 256 + the index of a
    // VKX_ name, or -1.
    int GetKeyCode(const char* name) const;
    // CONFIG: "HOTKEY" gives the key code of the quoted name, anything else -1.
    int SetConfig(const char* key, int number, const char* text);

    DWORD GetThreadId() const { return thread_ ? thread_->GetThreadId() : 0; }
    UINT GetMessageId() const { return thread_ ? thread_->GetMessageId() : 0; }
    int32_t HeldCount() const { return heldCount_; }
    int32_t QueuedPieces() { return queue_.GetCount(); }

    // How long an IME step waits for the hook library's notice before the
    // run goes on without it.
    static constexpr UINT kImeWaitMs = 1000;
    // After this long without a message, late notices no longer count.
    static constexpr DWORD kNoticeWindowMs = 2000;
    static constexpr int kMaxHeld = 256;

private:
    static int ThreadCallback(void* user, uint32_t message, WPARAM wParam, LPARAM lParam);
    int OnThreadMessage(uint32_t message, WPARAM wParam, LPARAM lParam);
    // Runs the steps of a piece from i; the index of the step that stopped
    // the run, or -1 when the piece is finished.
    int RunSteps(EngineRecord* piece, int i);
    int HandleVkx(KeyStep* step);
    void Press(uint8_t code, DWORD flags);
    void ReleaseHeld();
    void AppendPiece(const EngineRecord* entry, const KeyStep* steps, uint32_t count);
    // The run's own next pass after waitMs; Kick wakes an idle run.
    void Post(uint32_t waitMs);
    void Kick();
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
    int32_t waitBits_;
    DWORD lastTick_;
    int32_t restorePending_;
    int32_t noRestore_;
    int32_t usesIme_;
    UINT_PTR imeTimer_;
    // What the run waits for: its own timed pass (that token) or a notice.
    // Other wake-ups must not cut a pause or an IME wait short.
    uint16_t nextToken_;
    uint16_t awaitToken_;
    bool awaitingNotice_;
};
