#pragma once
#include <windows.h>

// Gives a window a region made of two rounded rectangles. The region belongs to the window
// once handed over, so this object only remembers it.
class VoRegion
{
public:
    VoRegion() = default;
    ~VoRegion();
    VoRegion(const VoRegion&) = delete;
    VoRegion& operator=(const VoRegion&) = delete;

    // Combines the two rectangles with mode (RGN_OR etc.) and sets the result as the window's
    // region; a failed combination removes the window's region and returns 0.
    HRGN SetRoundRects(HWND window, const RECT& first, const RECT& second, int ellipse, int mode,
                       BOOL redraw = TRUE);

    HRGN GetRegion() const { return m_region; }

private:
    HRGN m_region = nullptr;
    HWND m_window = nullptr;
};
