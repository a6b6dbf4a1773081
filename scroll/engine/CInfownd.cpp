/*
 * Runs the L-shaped popup that shows five digits in each strip, with an input-method icon in the
 * corner. The digits show a count or the hands-free intervals, the last recognition, or the clock.
 * Other threads only store values and post control messages; OnControl on the window thread
 * switches the display mode. OnTimer repaints while the popup is armed and falls back to the clock
 * after the revert delay. Each paint turns the mode's values into glyph indexes in m_digits and
 * draws sprites from three lock-guarded lists onto an off-screen surface before presenting it.
 */
#include "scroll/engine/CInfownd.h"

#include <stdio.h>
#include <stdlib.h>

#include "scroll/engine/BoomerangCodes.h"
#include "scroll/resources/GlidexBitmaps.h"

namespace {
const int kGlyphCount = 14;
const int kIconCount = 6;
const int32_t kThreeBars = 10;
const int32_t kMiddleAndBottom = 12;
const int32_t kNoImeIcon = 5;
const int32_t kLatinIcon = 4;
// Digit positions: the top strip left to right, the left strip bottom to top.
const int kRowX[5] = {27, 37, 47, 57, 67};
const int kRowY = 4;
const int kColumnX = 4;
const int kColumnY[5] = {67, 57, 47, 37, 27};
const int kIconX = 4;
const int kIconY = 4;
// The surface is built large once; the window only ever shows its corner.
const int kBufferWidth = 800;
const int kBufferHeight = 600;
const DWORD kJoinTimeoutMs = 5000;

// Zero-pads to five characters and turns each one into a glyph index: 42 gives "00042", so the
// digits are 0, 0, 0, 4, 2. Only the first five characters are read.
void FormatDigits(int32_t value, int32_t digits[5])
{
    char text[32];
    snprintf(text, sizeof(text), "%05d\r\n", static_cast<int>(value));
    for (int i = 0; i < 5; ++i)
        digits[i] = text[i] - '0';
}

// Deletes each sprite's image and mask before the nodes go. This is done under the same lock that
// DrawStrip and UpdateIme take.
void FreeList(VoLock& lock, VoLinkList& list)
{
    lock.Lock();
    for (LinkNode* n = list.GetFirst(); n; n = list.GetNext(n)) {
        SpriteBitmap* s = static_cast<SpriteBitmap*>(list.GetData(n));
        if (s->image) DeleteObject(s->image);
        if (s->mask) DeleteObject(s->mask);
    }
    list.RemoveAll();
    lock.Unlock();
}
} // namespace

CInfownd::CInfownd(const HandsFreeDisplay* handsFree, HINSTANCE instance)
    : VoPopwnd(nullptr, instance), m_surface(kBufferWidth, kBufferHeight, nullptr), m_rowGlyphs(14),
      m_columnGlyphs(14), m_icons(14), m_handsFree(handsFree), m_module(instance), m_control(0),
      m_window(nullptr), m_active(1), m_enabled(0), m_reserved{}, m_width(kSize), m_height(kSize),
      m_recognition(0), m_displayMode(kRecognition),
      m_style(0), m_repaintStep{0, 0, 50, 1, 0}, m_revertStep{0, 0, 1000, 0, 0}, m_count(0),
      m_iconIndex(kNoImeIcon), m_digits{8, 8, 8, 8, 8}
{}

CInfownd::~CInfownd()
{
    // The window thread paints with the members below: end it while they
    // still exist, not in the base destructor.
    Close();
    // The window thread cannot join itself, so Stop is called only from another thread. A
    // suspended thread is stopped without waiting.
    if (m_thread->GetThreadId() != GetCurrentThreadId())
        m_thread->Stop(m_thread->IsSuspended() ? 0 : kJoinTimeoutMs);
    // The class outlives the window: a popup made again in this process (a
    // plug-in stopped and started) could not create its window otherwise.
    // Fails harmlessly while another popup of the class exists.
    UnregisterClassA(kClassName, m_instance);
    FreeSprites();
}

int CInfownd::Start(UINT controlMessage, HMODULE hookLibrary)
{
    m_control = controlMessage;
    // No notice thread: the hook library reports IME events to one thread
    // only, and the popup merely reads the state when it paints.
    m_ime.Bind(controlMessage, hookLibrary, 0);
    RunThread(1);
    return 1;
}

void CInfownd::SetActive(int flag)
{
    m_active = flag;
    const int visible = flag && m_enabled;
    SetVisible(visible);
    if (visible) Show(0);
}

int CInfownd::PostCount(int count)
{
    if (!Armed() || !m_control || !m_window) return 0;
    // Only the low 16 bits travel, sign-extended: a count of -3 arrives as -3, and ShowCount
    // displays 3.
    const LPARAM sign = static_cast<int16_t>(count & 0xFFFF);
    return PostMessageA(m_window, m_control, MAKEWPARAM(0, IWM_SHOW_COUNT), sign) ? 1 : 0;
}

int CInfownd::PostRecognition(uint32_t value, const uint32_t* style)
{
    // The value and style are stored even when nothing is posted, so the next recognition paint
    // uses them.
    m_recognition = value;
    if (style) m_style = *style;
    if (!Armed() || !m_control || !m_window) return 0;
    return PostMessageA(m_window, m_control, MAKEWPARAM(0, IWM_SHOW_RECOGNITION), value) ? 1 : 0;
}

int CInfownd::PostStyle(const uint32_t* style)
{
    return PostRecognition(m_recognition, style);
}

int CInfownd::PostRevertDelay(uint32_t ms)
{
    // Settings pushed while the popup is unarmed (at start) still count: the
    // delay is kept for the next time it shows.
    if (!Armed() || !m_control || !m_window) {
        m_revertStep.period = ms;
        return 1;
    }
    return PostMessageA(m_window, m_control, MAKEWPARAM(0, IWM_SET_REVERT), ms) ? 1 : 0;
}

int CInfownd::SetOpacity(int32_t percent)
{
    if (percent < 10) percent = 10;
    if (percent > 100) percent = 100;
    return VoPopwnd::SetOpacity(percent);
}

int CInfownd::OnCreate(HWND hwnd)
{
    m_window = hwnd;
    m_surface.Create(hwnd, BLACK_BRUSH, nullptr, nullptr);
    m_surface.Resize(kSize, kSize, -1, -1);
    LoadGlyphs(m_module);
    SetOpacity(75);
    const RECT top = {0, 0, kSize, kStripWidth};
    const RECT left = {0, 0, kStripWidth, kSize};
    // The region is the union of the 85 by 27 top strip and the 27 by 85 left strip, giving the L
    // shape. The shared corner square holds the icon.
    m_region.SetRoundRects(hwnd, top, left, 3, RGN_OR);
    Show(1);
    return 1;
}

void CInfownd::LoadGlyphs(HINSTANCE instance)
{
    int32_t rows[kGlyphCount * 4];
    int32_t columns[kGlyphCount * 4];
    // Row glyph i is the 10 by 16 cell at x = 10*i. Column glyphs run upwards: glyph 0 sits at y =
    // 130 and glyph 13 at y = 0, each 16 by 10.
    for (int i = 0; i < kGlyphCount; ++i) {
        int32_t* r = rows + 4 * i;
        r[0] = 10 * i, r[1] = 0, r[2] = 10, r[3] = 16;
        int32_t* c = columns + 4 * i;
        c[0] = 0, c[1] = 130 - 10 * i, c[2] = 16, c[3] = 10;
    }
    int32_t icons[kIconCount * 4];
    for (int i = 0; i < kIconCount; ++i) {
        int32_t* r = icons + 4 * i;
        r[0] = 16 * i, r[1] = 0, r[2] = 16, r[3] = 16;
    }
    struct Sheet
    {
        VoLock& lock;
        VoLinkList& list;
        int resource;
        const int32_t* rects;
        int count;
    } sheets[] = {{m_rowLock, m_rowGlyphs, IDB_GLYPH_ROW, rows, kGlyphCount},
                  {m_columnLock, m_columnGlyphs, IDB_GLYPH_COLUMN, columns, kGlyphCount},
                  {m_iconLock, m_icons, IDB_IME_ICONS, icons, kIconCount}};
    for (Sheet& s : sheets) {
        s.lock.Lock();
        m_loader.Load(m_window, instance, MAKEINTRESOURCEA(s.resource), 0, 0, nullptr, nullptr,
                      s.rects, s.count, 0, &s.list);
        s.lock.Unlock();
    }
}

void CInfownd::FreeSprites()
{
    FreeList(m_rowLock, m_rowGlyphs);
    FreeList(m_columnLock, m_columnGlyphs);
    FreeList(m_iconLock, m_icons);
}

int CInfownd::OnPlace(PlaceRect* rect)
{
    rect->width = m_width;
    rect->height = m_height;
    // Never pulled inside the screen: it belongs below the cursor.
    return 0;
}

int CInfownd::OnTimer(int periodMs)
{
    if (!Armed()) return 0;
    // Repaints on the repaint step's period while armed. The revert step runs only after a show
    // restarts it, and disabling it once it fires makes the fallback to the clock happen once per
    // show.
    if (VoTickTimer::Step(&m_repaintStep, periodMs)) Invalidate();
    if (m_revertStep.enabled && VoTickTimer::Step(&m_revertStep, periodMs)) {
        ShowClock();
        m_revertStep.enabled = 0;
    }
    return 1;
}

int CInfownd::OnControl(WPARAM wParam, LPARAM lParam)
{
    switch (HIWORD(wParam)) {
    case IWM_SHOW_COUNT:
        ShowCount(static_cast<int16_t>(lParam & 0xFFFF));
        return 1;
    case IWM_SHOW_RECOGNITION:
        ShowRecognition();
        return 1;
    case IWM_SET_REVERT:
        m_revertStep.period = static_cast<uint32_t>(lParam);
        return 1;
    }
    return 0;
}

void CInfownd::Invalidate()
{
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

void CInfownd::RestartRevert()
{
    // Each count or recognition restarts the countdown from zero, so the clock returns only after
    // the delay passes with no new post.
    m_revertStep.accumulated = 0;
    m_revertStep.enabled = 1;
}

void CInfownd::ShowCount(int32_t count)
{
    m_count = abs(static_cast<int16_t>(count));
    m_displayMode = kCount;
    Show(1);
    Invalidate();
    RestartRevert();
}

void CInfownd::ShowRecognition()
{
    m_displayMode = kRecognition;
    Show(1);
    Invalidate();
    RestartRevert();
}

void CInfownd::ShowClock()
{
    m_displayMode = kClock;
    Show(0);
    Invalidate();
}

int CInfownd::OnPaint(HWND, HDC dc)
{
    m_surface.CheckIdle();
    switch (m_displayMode) {
    case kRecognition:
        DrawRecognitionColumn();
        DrawRecognitionRow();
        break;
    case kCount:
        // While hands-free scrolling runs, the count mode shows the horizontal interval in the
        // column and the vertical interval in the row instead of the count.
        if (m_handsFree && m_handsFree->running)
            DrawIntervals(m_handsFree->horizontalInterval, m_handsFree->verticalInterval);
        else
            DrawCount();
        break;
    default:
        DrawClock();
        break;
    }
    // The icon is drawn after the digits and before Present, from an input-method state read
    // afresh on every paint.
    UpdateIme();
    m_surface.Present(dc);
    return 1;
}

void CInfownd::DrawStrip(VoLock& lock, VoLinkList& list, int column)
{
    lock.Lock();
    const int32_t count = list.GetCount();
    // An empty list draws nothing, and an out-of-range index falls back to glyph 0. digits[0] sits
    // at the bottom of the column, so the number reads upwards.
    for (int i = 0; count > 0 && i < 5; ++i) {
        int32_t index = m_digits[i];
        if (index < 0 || index >= count) index = 0;
        SpriteDraw draw = {static_cast<const SpriteBitmap*>(list.GetAt(index)),
                           column ? kColumnX : kRowX[i], column ? kColumnY[i] : kRowY};
        if (draw.sprite) m_surface.DrawSprite(&draw);
    }
    lock.Unlock();
}

void CInfownd::DrawRow()
{
    DrawStrip(m_rowLock, m_rowGlyphs, 0);
}

void CInfownd::DrawColumn()
{
    DrawStrip(m_columnLock, m_columnGlyphs, 1);
}

void CInfownd::CountDigits(int32_t value, int32_t digits[5])
{
    FormatDigits(value, digits);
}

void CInfownd::DrawCount()
{
    CountDigits(m_count, m_digits);
    DrawColumn();
    DrawRow();
}

void CInfownd::DrawIntervals(int32_t a, int32_t b)
{
    CountDigits(a, m_digits);
    DrawColumn();
    CountDigits(b, m_digits);
    DrawRow();
}

void CInfownd::ClockDigits(const DateStamp& now, int column, int32_t digits[5])
{
    // The row holds hours and minutes and the column month and day, each split into tens and units
    // around a separator glyph: 09:05 gives 0, 9, 10, 0, 5 in the row.
    const int32_t high = column ? now.month : now.hour;
    const int32_t low = column ? now.day : now.minute;
    digits[0] = high / 10;
    digits[1] = high % 10;
    digits[2] = column ? kMiddleAndBottom : kThreeBars;
    digits[3] = low / 10;
    digits[4] = low % 10;
}

void CInfownd::DrawClock()
{
    DateStamp now;
    m_clock.GetDateTime(&now);
    ClockDigits(now, 0, m_digits);
    DrawRow();
    ClockDigits(now, 1, m_digits);
    DrawColumn();
}

void CInfownd::RecognitionDigits(uint32_t s, uint32_t v, int column, int32_t digits[5])
{
    digits[0] = 0;
    // Digit 1 counts bits 0x4 and 0x8: none gives 2, both give 1, one gives 0. Digit 2 maps the
    // highest set bit of 0x40, 0x20, 0x10 to 3, 2, 1, then 0x2 to 0, else 9. The last digit tests
    // value bit 0x2 in the column and 0x1 in the row. Example: style 0x24 with value 0x5 in the
    // row gives 0, 0, 2, 1, 1.
    const int sides = ((s & 0x4) ? 1 : 0) + ((s & 0x8) ? 1 : 0);
    digits[1] = sides == 0 ? 2 : sides == 2 ? 1 : 0;
    digits[2] = (s & 0x40) ? 3 : (s & 0x20) ? 2 : (s & 0x10) ? 1 : (s & 0x2) ? 0 : 9;
    digits[3] = (v & 0x4) ? 1 : 0;
    digits[4] = (v & (column ? 0x2 : 0x1)) ? 1 : 0;
}

void CInfownd::DrawRecognitionColumn()
{
    RecognitionDigits(m_style, m_recognition, 1, m_digits);
    DrawColumn();
}

void CInfownd::DrawRecognitionRow()
{
    RecognitionDigits(m_style, m_recognition, 0, m_digits);
    DrawRow();
}

int32_t CInfownd::ImeIcon(int readable, const ImeStatus& status)
{
    // An unreadable or invalid status picks icon 5 and a closed input method icon 4. With the
    // method open, four values of the conversion word's low four bits pick icons 0 to 3, and any
    // other value picks icon 4.
    if (!readable || !status.valid) return kNoImeIcon;
    if (!status.openStatus) return kLatinIcon;
    switch (status.conversion & 0xF) {
    case 9:
        return 0;
    case 11:
        return 1;
    case 3:
        return 2;
    case 8:
        return 3;
    }
    return kLatinIcon;
}

void CInfownd::UpdateIme()
{
    ImeStatus status = {};
    const int readable = m_ime.GetIme(&status);
    m_iconIndex = ImeIcon(readable, status);
    m_iconLock.Lock();
    // ImeIcon returns only 0 to 5, the six cells LoadGlyphs cuts; a null sprite is skipped.
    SpriteDraw draw = {static_cast<const SpriteBitmap*>(m_icons.GetAt(uint32_t(m_iconIndex))),
                       kIconX, kIconY};
    if (draw.sprite) m_surface.DrawSprite(&draw);
    m_iconLock.Unlock();
}
