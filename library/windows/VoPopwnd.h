#pragma once
#include <windows.h>
#include <stdint.h>

#include "library/threads/VoThread.h"
#include "library/threads/VoTickTimer.h"
#include "library/windows/VoBaseWindow.h"

// A translucent popup on a thread of its own, shown near the cursor (or in
// the screen's centre) for a display time and then faded out. Derived classes
// complete it through the On* operations.
class VoPopwnd : public VoBaseWindow
{
public:
    VoPopwnd(VoBaseWindow* owner, HINSTANCE instance);
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual int OnCreate(HWND hwnd);
    virtual int OnDestroy(HWND hwnd);
    virtual int OnPaint(HWND hwnd, HDC dc);
    virtual int OnPlace(PlaceRect* rect);
    virtual int OnTimer(int periodMs);
    virtual int OnControl(WPARAM wParam, LPARAM lParam);
    // Closes the window and waits (bounded) for its thread before the timer
    // and the object go away. A derived class whose handlers use its own
    // members calls Close in its own destructor, while they still exist.
    ~VoPopwnd() override;

    enum PositionMode
    {
        kCentre = 1,
        kAboveLeftFar = 2,
        kBelowCursor = 4,
        kAboveLeftNear = 5,
    };

    int RunThread(int run);
    void SetDisplayTime(uint32_t ms) { m_displayTime = ms; }
    void SetFadeTime(uint32_t ms) { m_fadeTime = ms; }
    void SetPositionMode(int32_t mode) { m_positionMode = mode; }
    int SetOpacity(int32_t percent);
    int Show(int restart);
    int SetVisible(int visible);
    int SetHidden(int hidden);
    int ApplyAlpha(int32_t percent);
    int Close();
    int UpdatePosition();
    int StepFade(int start);

    int32_t GetOpacity() const { return m_opacity; }
    int32_t IsHidden() const { return m_hidden; }
    int32_t IsFading() const { return m_fading; }
    const PlaceRect& GetRect() const { return m_rect; }
    VoThread* GetThread() const { return m_thread; }
    VoTickTimer* GetTimer() const { return m_timer; }

    static const char* const kClassName;
    static const int kTimerPeriodMs = 50;

protected:
    uint32_t m_osVersion;
    volatile int32_t m_hidden;
    volatile uint32_t m_displayTime;
    volatile uint32_t m_fadeTime;
    volatile int32_t m_positionMode;
    PlaceRect m_rect;
    int32_t m_screenWidth;
    int32_t m_screenHeight;
    HMODULE m_user32;
    typedef BOOL(WINAPI* SetLayeredFn)(HWND, COLORREF, BYTE, DWORD);
    SetLayeredFn m_setLayered;
    volatile int32_t m_opacity;
    int32_t m_fadeOpacity;
    TickStep m_fadeStep;
    int32_t m_fading;
    VoThread* m_thread;
    VoTickTimer* m_timer;
    HANDLE m_created;

private:
    static unsigned __stdcall ThreadProc(void* self);
    PlaceRect ComputePlace(PlaceRect r);
    bool CanLayer() const { return m_osVersion >= 0x800 && m_setLayered; }
    void HandleCreate(HWND hwnd);
    void HandleDestroy(HWND hwnd);
    void HandlePaint(HWND hwnd);
};
