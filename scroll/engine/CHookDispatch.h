#pragma once
#include <windows.h>
#include <stdint.h>

// The scroll plug-in's notification window's identity, found by the other
// bitness's plug-in.
#ifdef _WIN64
#define GLIDEX_HOOK_CLASS "VoHkwnd64_class"
#else
#define GLIDEX_HOOK_CLASS "VoHkwnd32_class"
#endif
#define GLIDEX_HOOK_TITLE "glidex"

// Turns hook notifications into thread messages for the engine's event
// thread and the scroller, and keeps the word of held buttons and keys. The
// finder's cursor operations are the deriving engine's.
class CHookDispatch
{
public:
    CHookDispatch();
    virtual ~CHookDispatch() = default;
    CHookDispatch(const CHookDispatch&) = delete;
    CHookDispatch& operator=(const CHookDispatch&) = delete;

    void SetEngineThread(DWORD threadId, UINT message);
    void SetScrollerThread(DWORD threadId, UINT message);

    // kind nonzero: code is a button index 0-4; kind 0: a virtual key (Shift,
    // Control, Escape, non-convert). 1 when the bit changed.
    int SetInputBit(int kind, uint32_t code, int down);
    uint32_t GetInputState() const { return m_inputState; }

    int Dispatch(WPARAM wParam, LPARAM lParam);

protected:
    // The finder's answers: nonzero when the cursor's window is worth a find.
    virtual int OnSetCursor(HWND window, UINT hitTest) = 0;
    // Nonzero when the hit flags changed.
    virtual int OnMouseMove(int x, int y) = 0;
    virtual uint32_t GetHitFlags() const = 0;
    // The window to find again, or null when the moved one is not the target.
    virtual HWND OnTargetMoved(HWND window) = 0;

private:
    BOOL PostEngine(WORD code, WORD low, LPARAM lParam);
    BOOL PostScroller(WORD code, WORD low, LPARAM lParam);
    void OnButton(int button, int down);
    void OnKey(uint32_t key, int down);

    DWORD m_engineThread;
    UINT m_engineMessage;
    DWORD m_scrollerThread;
    UINT m_scrollerMessage;
    uint32_t m_inputState; // changed only on the notification window's thread
};

// The notification window's callback; user data is the CHookDispatch.
int OnHookNotify(void* user, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
