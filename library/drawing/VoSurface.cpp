/*
 * Keeps two off-screen page bitmaps of the buffer size and one memory context. A page, with its
 * brush, is selected into that context only for a clear, a sprite draw or a present, and selected
 * out again afterwards. DrawSprite paints into the current page, and Present copies the view
 * rectangle of that page to a window context and makes the other page current. m_busy holds the
 * drawing and rebuilding flags; while either is set, DrawSprite, Present and Resize return 0.
 * Create must run first, since no page can exist without the memory context it makes.
 */
#include "library/drawing/VoSurface.h"

// Until Create runs, the view equals the buffer, and each page brush is the stock black brush.
VoSurface::VoSurface(int bufferWidth, int bufferHeight, VoPalette* palette)
    : m_viewWidth(bufferWidth), m_viewHeight(bufferHeight), m_viewX(0), m_viewY(0), m_busy(0),
      m_palette(palette), m_window(nullptr), m_instance(nullptr), m_bufferWidth(bufferWidth),
      m_bufferHeight(bufferHeight), m_currentPage(0), m_font(nullptr), m_memoryDc(nullptr)
{
    for (SurfacePage& page : m_pages) {
        page.bitmap = nullptr;
        page.replacedBitmap = nullptr;
        page.replacedBrush = nullptr;
        page.brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    }
    CreateFont();
}

VoSurface::~VoSurface()
{
    if (m_font) DeleteObject(m_font);
    FreePage(0);
    FreePage(1);
    if (m_memoryDc) {
        // A loaded palette stays selected in the memory context; let go of it first.
        SelectPalette(m_memoryDc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        DeleteDC(m_memoryDc);
    }
}

void VoSurface::CreateFont()
{
    if (m_font) return;
    // The font is made once; a positive height of 10 asks for a 10-unit cell height.
    m_font = ::CreateFontA(10, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 64,
                           "ＭＳ ゴシック");
}

int VoSurface::Create(HWND window, int brushIndex, HINSTANCE instance, LPCSTR paletteName)
{
    m_busy |= kRebuilding;
    m_window = window;
    m_instance = instance;
    if (!m_memoryDc) {
        HDC screen = GetDC(window);
        if (screen) {
            m_memoryDc = CreateCompatibleDC(screen);
            ReleaseDC(window, screen);
        }
    }
    if (!m_memoryDc) {
        m_busy &= ~kRebuilding;
        return 0;
    }
    // Pages are created and cleared with the brush they already hold (black from the constructor)
    // before brushIndex is stored. The new brush therefore shows only from the next ClearPage. A
    // second Create keeps pages that already exist.
    CreatePage(0);
    CreatePage(1);
    for (SurfacePage& page : m_pages)
        page.brush = static_cast<HBRUSH>(GetStockObject(brushIndex));
    // The palette is loaded into the memory context, where CreatePage and the destructor expect
    // it.
    if (m_palette && instance && paletteName) m_palette->Load(instance, paletteName, m_memoryDc);
    m_viewX = 0;
    m_viewY = 0;
    m_busy &= ~kRebuilding;
    return 1;
}

int VoSurface::Resize(int bufferWidth, int bufferHeight, int viewWidth, int viewHeight)
{
    // Resize is refused before Create, when there is no memory context, and while either busy flag
    // is set.
    if (!m_memoryDc || m_busy) return 0;
    if (bufferWidth <= 0 || bufferHeight <= 0) return 0;
    m_busy |= kRebuilding;
    FreePage(0);
    FreePage(1);
    // For example, a 100 x 50 buffer with a view of 200 x 30 gives 100 x 30, and a view of -1 x -1
    // takes the whole buffer. The view origin is not changed here.
    if (viewWidth < 0 || viewWidth > bufferWidth) viewWidth = bufferWidth;
    if (viewHeight < 0 || viewHeight > bufferHeight) viewHeight = bufferHeight;
    m_bufferWidth = bufferWidth;
    m_bufferHeight = bufferHeight;
    m_viewWidth = viewWidth;
    m_viewHeight = viewHeight;
    // The new pages are cleared with each page's brush, so whatever was drawn before the resize is
    // gone.
    CreatePage(0);
    CreatePage(1);
    m_busy &= ~kRebuilding;
    return 1;
}

HBITMAP VoSurface::GetPageBitmap(int page) const
{
    return page == 0 || page == 1 ? m_pages[page].bitmap : nullptr;
}

HBITMAP VoSurface::SelectPage(int page)
{
    // There is no range check here; every caller passes 0 or 1 only.
    SurfacePage& p = m_pages[page];
    p.replacedBitmap = SelectObject(m_memoryDc, p.bitmap);
    p.replacedBrush = SelectObject(m_memoryDc, p.brush);
    return p.bitmap;
}

void VoSurface::DeselectPage(int page)
{
    // Pages rest outside the memory context, so either may be freed at any time.
    SurfacePage& p = m_pages[page];
    SelectObject(m_memoryDc, p.replacedBitmap);
    SelectObject(m_memoryDc, p.replacedBrush);
    p.replacedBitmap = nullptr;
    p.replacedBrush = nullptr;
}

void VoSurface::CreatePage(int page)
{
    if ((page != 0 && page != 1) || !m_memoryDc || m_pages[page].bitmap) return;
    HDC screen = GetDC(m_window);
    if (!screen) return;
    m_pages[page].bitmap = CreateCompatibleBitmap(screen, m_bufferWidth, m_bufferHeight);
    ReleaseDC(m_window, screen);
    if (!m_pages[page].bitmap) return;
    // The palette is selected into the memory context before the first fill and stays there until
    // the destructor.
    if (m_palette) m_palette->Select(m_memoryDc);
    ClearPage(page);
}

void VoSurface::ClearPage(int page)
{
    // With -1, the page cleared is whichever one DrawSprite would draw into next.
    if (page == -1) page = int(m_currentPage);
    if ((page != 0 && page != 1) || !m_pages[page].bitmap) return;
    SelectPage(page);
    // PATCOPY fills the whole buffer, not just the view, with the page brush.
    PatBlt(m_memoryDc, 0, 0, m_bufferWidth, m_bufferHeight, PATCOPY);
    GdiFlush();
    DeselectPage(page);
}

void VoSurface::FreePage(int page)
{
    if ((page != 0 && page != 1) || !m_pages[page].bitmap) return;
    // Pending batched drawing is finished before the bitmap is deleted.
    GdiFlush();
    DeleteObject(m_pages[page].bitmap);
    m_pages[page].bitmap = nullptr;
}

int VoSurface::DrawSprite(const SpriteDraw* draw)
{
    if (m_busy) return 0;
    // A null draw or a null sprite counts as success with nothing drawn.
    if (!draw || !draw->sprite) return 1;
    int page = int(m_currentPage);
    if (!m_memoryDc || !m_pages[page].bitmap) return 0;
    const SpriteBitmap* sprite = draw->sprite;
    HDC source = CreateCompatibleDC(m_memoryDc);
    if (!source) return 0;
    SelectPage(page);
    HGDIOBJ old;
    // A transparent sprite that has no mask is copied opaque, the same as any other.
    if (sprite->transparent && sprite->mask) {
        // The mask clears the opaque pixels, the image (black where clear) is ORed in.
        old = SelectObject(source, sprite->mask);
        // The AND with the mask keeps the page where the mask is white and zeroes it where the
        // mask is black.
        BitBlt(m_memoryDc, draw->x, draw->y, sprite->width, sprite->height, source, 0, 0, SRCAND);
        GdiFlush();
        SelectObject(source, sprite->image);
        BitBlt(m_memoryDc, draw->x, draw->y, sprite->width, sprite->height, source, 0, 0, SRCPAINT);
    } else {
        old = SelectObject(source, sprite->image);
        BitBlt(m_memoryDc, draw->x, draw->y, sprite->width, sprite->height, source, 0, 0, SRCCOPY);
    }
    GdiFlush();
    SelectObject(source, old);
    DeselectPage(page);
    DeleteDC(source);
    return 1;
}

int VoSurface::Present(HDC dc)
{
    if (m_busy || !m_memoryDc) return 0;
    m_busy |= kDrawing;
    // The page drawn so far is shown, and the other one becomes current before copying. The next
    // DrawSprite therefore goes to the page that is not on screen.
    int shown = int(m_currentPage);
    m_currentPage ^= 1;
    bool own = dc == nullptr;
    // A null dc means the window's own context, which is released after the copy.
    if (own) dc = GetDC(m_window);
    if (dc && m_pages[shown].bitmap) {
        if (m_palette) m_palette->Select(dc);
        SelectPage(shown);
        // The view rectangle starting at m_viewX, m_viewY of the buffer lands at 0, 0 of dc.
        BitBlt(dc, 0, 0, m_viewWidth, m_viewHeight, m_memoryDc, m_viewX, m_viewY, SRCCOPY);
        if (m_palette) m_palette->Restore(dc);
        GdiFlush();
        DeselectPage(shown);
    }
    // Present returns 1 even when no dc or no page was there to copy.
    if (own && dc) ReleaseDC(m_window, dc);
    m_busy &= ~kDrawing;
    return 1;
}

int VoSurface::GetViewValue(int index) const
{
    // Indexes 0 to 3 map to the view's width, height, x and y; any other index gives 0.
    switch (index) {
    case 0:
        return m_viewWidth;
    case 1:
        return m_viewHeight;
    case 2:
        return m_viewX;
    case 3:
        return m_viewY;
    default:
        return 0;
    }
}

void VoSurface::SetViewSize(int width, int height)
{
    m_viewWidth = width;
    m_viewHeight = height;
}

void VoSurface::InitView(int width, int height)
{
    SetViewSize(width, height);
    ResetViewOrigin();
}

void VoSurface::ResetViewOrigin()
{
    m_viewX = 0;
    m_viewY = 0;
}

void VoSurface::SetDrawing(int flag)
{
    m_busy = flag ? (m_busy | kDrawing) : (m_busy & ~kDrawing);
}

void VoSurface::SetRebuilding(int flag)
{
    // This sets and clears both bits together. SetDrawing(0) after SetRebuilding(1) still leaves
    // kRebuilding set, so the surface stays busy.
    m_busy = flag ? (m_busy | kDrawing | kRebuilding) : (m_busy & ~(kDrawing | kRebuilding));
}
