#include "library/drawing/VoRegion.h"

VoRegion::~VoRegion()
{
    // The window owns the region it was given and deletes it itself.
    m_region = nullptr;
    m_window = nullptr;
}

HRGN VoRegion::SetRoundRects(HWND window, const RECT& first, const RECT& second, int ellipse,
                             int mode, BOOL redraw)
{
    HRGN target = CreateRectRgn(0, 0, 0, 0);
    HRGN a = CreateRoundRectRgn(first.left, first.top, first.right, first.bottom, ellipse, ellipse);
    HRGN b =
        CreateRoundRectRgn(second.left, second.top, second.right, second.bottom, ellipse, ellipse);
    if (!target || !a || !b || CombineRgn(target, a, b, mode) == ERROR) {
        if (target) DeleteObject(target);
        target = nullptr;
    }
    // On success the system owns target from here on; with null the window loses its region.
    if (!SetWindowRgn(window, target, redraw) && target) {
        DeleteObject(target);
        target = nullptr;
    }
    if (a) DeleteObject(a);
    if (b) DeleteObject(b);
    m_window = window;
    m_region = target;
    return target;
}
