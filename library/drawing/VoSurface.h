#pragma once
#include <windows.h>
#include <stdint.h>

#include "library/drawing/SpriteBitmap.h"
#include "library/drawing/VoPalette.h"

// One off-screen page of a surface.
struct SurfacePage
{
    HBITMAP bitmap; // 0 while the page does not exist
    HGDIOBJ replacedBitmap;
    HGDIOBJ replacedBrush;
    HBRUSH brush; // clears the page
};

// A double buffer: sprites are drawn into the current page, and a present shows that page in
// the window and makes the other page current.
class VoSurface
{
public:
    VoSurface(int bufferWidth, int bufferHeight, VoPalette* palette);
    ~VoSurface();
    VoSurface(const VoSurface&) = delete;
    VoSurface& operator=(const VoSurface&) = delete;

    int Create(HWND window, int brushIndex, HINSTANCE instance, LPCSTR paletteName);
    // A view value of -1 or one larger than the buffer becomes the buffer's.
    int Resize(int bufferWidth, int bufferHeight, int viewWidth, int viewHeight);
    void CreatePage(int page);
    // page -1 is the current page.
    void ClearPage(int page);
    void FreePage(int page);
    int DrawSprite(const SpriteDraw* draw);
    int Present(HDC dc);

    int CheckIdle() const { return m_busy == 0; }
    int GetViewValue(int index) const;
    void SetViewSize(int width, int height);
    void InitView(int width, int height);
    void ResetViewOrigin();
    void SetDrawing(int flag);
    void SetRebuilding(int flag);
    // CreateFont is also a windows.h macro (CreateFontA); the member is named after it too.
    void CreateFont();

    uint32_t GetCurrentPage() const { return m_currentPage; }
    HBITMAP GetPageBitmap(int page) const;
    HFONT GetFont() const { return m_font; }

    static const int kDrawing = 0x1;
    static const int kRebuilding = 0x2;

private:
    HBITMAP SelectPage(int page);
    void DeselectPage(int page);

    int32_t m_viewWidth;
    int32_t m_viewHeight;
    int32_t m_viewX;
    int32_t m_viewY;
    int32_t m_busy;
    VoPalette* m_palette;
    HWND m_window;
    HINSTANCE m_instance;
    int32_t m_bufferWidth;
    int32_t m_bufferHeight;
    uint32_t m_currentPage;
    HFONT m_font;
    HDC m_memoryDc;
    SurfacePage m_pages[2];
};
