#pragma once
#include <windows.h>
#include <stdint.h>

#include "library/containers/VoLinkList.h"
#include "library/containers/VoLock.h"
#include "library/drawing/VoRegion.h"
#include "library/drawing/VoSpriteSheet.h"
#include "library/drawing/VoSurface.h"
#include "library/ime/VoIme.h"
#include "library/threads/VoTickTimer.h"
#include "library/ui/VoDate.h"
#include "library/windows/VoPopwnd.h"
#include "scroll/engine/CScroller.h"

// The boomerang: an L-shaped translucent popup near the cursor that shows the
// last line count (or the hands-free intervals), the recognition of the last
// target, or the clock, with the input method's mode in its corner. Drawing
// and mode changes run on the popup's own thread; other threads post to it.
class CInfownd : public VoPopwnd
{
public:
    // handsFree: the scroller's display values (CScroller::GetHandsFreeDisplay),
    // read without its lock; may be null.
    CInfownd(const HandsFreeDisplay* handsFree, HINSTANCE instance);
    ~CInfownd() override;

    enum DisplayMode
    {
        kRecognition = 0,
        kClock = 1,
        kCount = 2,
    };

    int Start(UINT controlMessage, HMODULE hookLibrary);
    void SetEnabled(int flag) { m_enabled = flag; }
    void SetActive(int flag);
    int PostCount(int count);
    int PostRecognition(uint32_t value, const uint32_t* style);
    int PostStyle(const uint32_t* style);
    int PostRevertDelay(uint32_t ms);
    // Settings may carry any number: a popup below a tenth of its opacity
    // could no longer be seen, above full it would wrap around.
    int SetOpacity(int32_t percent);

    int OnCreate(HWND hwnd) override;
    int OnPaint(HWND hwnd, HDC dc) override;
    int OnPlace(PlaceRect* rect) override;
    int OnTimer(int periodMs) override;
    int OnControl(WPARAM wParam, LPARAM lParam) override;

    // The five digit values of a display (glyph indexes); columns read upwards.
    static void CountDigits(int32_t value, int32_t digits[5]);
    static void RecognitionDigits(uint32_t style, uint32_t value, int column, int32_t digits[5]);
    static void ClockDigits(const DateStamp& now, int column, int32_t digits[5]);
    static int32_t ImeIcon(int readable, const ImeStatus& status);

    int32_t GetDisplayMode() const { return m_displayMode; }
    int32_t GetCount() const { return m_count; }
    int32_t GetIconIndex() const { return m_iconIndex; }
    uint32_t GetRevertDelay() const { return m_revertStep.period; }
    const VoSurface& GetSurface() const { return m_surface; }

    static constexpr int kSize = 85;
    static constexpr int kStripWidth = 27;

private:
    void LoadGlyphs(HINSTANCE instance);
    void FreeSprites();
    void ShowCount(int32_t count);
    void ShowRecognition();
    void ShowClock();
    void Invalidate();
    void RestartRevert();
    void DrawRow();
    void DrawColumn();
    void DrawStrip(VoLock& lock, VoLinkList& list, int column);
    void DrawCount();
    void DrawIntervals(int32_t a, int32_t b);
    void DrawClock();
    void DrawRecognitionColumn();
    void DrawRecognitionRow();
    void UpdateIme();
    int Armed() const { return m_enabled && m_active; }

    VoSurface m_surface;
    VoSpriteSheet m_loader;
    VoLock m_rowLock;
    VoLinkList m_rowGlyphs;
    VoLock m_columnLock;
    VoLinkList m_columnGlyphs;
    VoLock m_iconLock;
    VoLinkList m_icons;
    VoRegion m_region;
    VoIme m_ime;
    VoDate m_clock;
    const HandsFreeDisplay* m_handsFree;
    HINSTANCE m_module;
    volatile UINT m_control;
    HWND m_window;
    volatile int32_t m_active;
    volatile int32_t m_enabled;
    uint8_t m_reserved[8];
    int32_t m_width;
    int32_t m_height;
    volatile uint32_t m_recognition;
    int32_t m_displayMode;
    volatile uint32_t m_style;
    TickStep m_repaintStep;
    TickStep m_revertStep;
    int32_t m_count;
    int32_t m_iconIndex;
    int32_t m_digits[5];
};
