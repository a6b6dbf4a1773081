/*
 * Exercises resource parsing, sprite cutting, masking, recolouring, double-buffered presenting,
 * view resizing, the busy flags, palettes and window regions against real GDI objects. Bitmap
 * resources built into the test program supply the inputs. Each surface test draws into a
 * VoSurface, presents it into a 32-bit DIB and reads pixels back as COLORREFs. SurfaceTest owns a
 * hidden window, a sprite sheet and a SpriteList that deletes every sprite bitmap the loads
 * created, so sprites in that list are indexed in load order.
 */
#include <gtest/gtest.h>

#include "library/containers/VoLinkList.h"
#include "library/drawing/VoPalette.h"
#include "library/drawing/VoRegion.h"
#include "library/drawing/VoSpriteSheet.h"
#include "library/drawing/VoSurface.h"

#include <vector>

namespace {

// Bitmap resources of this test program (written by make_test_bitmaps.py).
const int kSheet8 = 201;    // 16 x 8, 8 bits, full table; left cell white|black|red|green
const int kShort4 = 202;    // 8 x 4, 4 bits, 3 colours
const int kV5 = 203;        // 8 x 8, 8 bits, 124-byte header, 5 colours
const int kRle8 = 204;      // run-length encoded
const int kTruncated = 205; // pixel rows cut short

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
               kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kGray = RGB(128, 128, 128);

HINSTANCE Self()
{
    // The resources live in the test executable itself.
    return GetModuleHandleA(nullptr);
}
LPCSTR Res(int id)
{
    // Turns an integer id into the LPCSTR form that the resource functions take.
    return MAKEINTRESOURCEA(id);
}

// A hidden popup window: the surfaces and regions need one, nobody needs to see it.
struct TestWindow
{
    HWND hwnd;
    TestWindow()
    {
        // Without WS_VISIBLE the popup is never shown; its 85 x 85 size matches the surfaces
        // below.
        hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "drawing", WS_POPUP, 0, 0, 85, 85,
                               nullptr, nullptr, Self(), nullptr);
    }
    ~TestWindow() { DestroyWindow(hwnd); }
};

// A 32-bit top-down DIB in a memory context: what a present writes can be read back exactly.
struct Canvas
{
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
    int width, height;
    Canvas(int w, int h, COLORREF fill) : width(w), height(h)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so bits row y is y pixels from the top, as At
        // reads it.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; ++i)
            bits[i] = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const
    {
        // Pending batched GDI drawing is finished before the bits are read directly.
        GdiFlush();
        uint32_t v = bits[y * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
};

// Frees the device bitmaps of every sprite in a list.
struct SpriteList
{
    VoLinkList list{14};
    ~SpriteList()
    {
        // Load hands its image and mask bitmaps to the list and never deletes them, so they are
        // freed here.
        for (LinkNode* n = list.GetFirst(); n; n = list.GetNext(n)) {
            SpriteBitmap* s = static_cast<SpriteBitmap*>(list.GetData(n));
            if (s->image) DeleteObject(s->image);
            if (s->mask) DeleteObject(s->mask);
        }
    }
    SpriteBitmap* At(uint32_t i) { return static_cast<SpriteBitmap*>(list.GetAt(i)); }
};

} // namespace

TEST(SpriteSheetLockBitmap, ReadsHeaderSizeAndColourTableFromTheHeader)
{
    struct Case
    {
        int id;
        bool ok;
        uint32_t headerSize;
        int bitCount, colours;
        BYTE firstPixels[2];
    } cases[] = {
        {kSheet8, true, 40, 8, 256, {1, 1}},  {kShort4, true, 40, 4, 3, {0x01, 0x20}},
        {kV5, true, 124, 8, 5, {2, 2}},       {kRle8, false, 0, 0, 0, {0, 0}},
        {kTruncated, false, 0, 0, 0, {0, 0}}, {999, false, 0, 0, 0, {0, 0}},
    };
    // kShort4 must give 3 colours and 12 table bytes from biClrUsed, and kV5 must find its table
    // after a 124-byte header. kRle8 fails the BI_RGB check, kTruncated fails the size check, and
    // 999 has no resource at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        LockedBitmap locked;
        const BITMAPINFO* info = VoSpriteSheet::LockBitmap(Self(), Res(c.id), &locked);
        ASSERT_EQ(c.ok, info != nullptr);
        if (!c.ok) continue;
        EXPECT_EQ(c.headerSize, locked.headerSize);
        EXPECT_EQ(c.bitCount, locked.bitCount);
        EXPECT_EQ(c.colours, locked.colourCount);
        EXPECT_EQ(c.colours * 4, locked.tableSize);
        // The first bytes of the bottom row: a wrong table size points elsewhere.
        EXPECT_EQ(c.firstPixels[0], locked.pixels[0]);
        EXPECT_EQ(c.firstPixels[1], locked.pixels[1]);
    }
}

class SurfaceTest : public ::testing::Test
{
protected:
    TestWindow window;
    VoSpriteSheet sheet;
    SpriteList sprites;

    void SetUp() override { ASSERT_TRUE(window.hwnd); }

    // Draws sprite index at 0, 0 on a freshly cleared page and returns what a present shows.
    std::vector<COLORREF> DrawAndRead(VoSurface& surface, int index, int width, int y = 0)
    {
        // The previous Present flipped the page, so this clears the page about to be drawn and it
        // holds only the brush fill.
        surface.ClearPage(-1);
        SpriteDraw draw = {sprites.At(index), 0, 0};
        EXPECT_EQ(1, surface.DrawSprite(&draw));
        // The 85 x 85 view covers the whole canvas, so every pixel read comes from the page.
        Canvas canvas(85, 85, kBlue);
        EXPECT_EQ(1, surface.Present(canvas.dc));
        std::vector<COLORREF> row;
        for (int x = 0; x < width; ++x)
            row.push_back(canvas.At(x, y));
        return row;
    }
};

TEST_F(SurfaceTest, SpritesOfEveryAcceptedHeaderShowTheirColours)
{
    const int32_t whole4[] = {0, 0, 8, 4};
    const int32_t whole8[] = {0, 0, 8, 8};
    ASSERT_EQ(1, sheet.Load(window.hwnd, Self(), Res(kShort4), kWhite, 0, nullptr, nullptr, whole4,
                            1, 0, &sprites.list));
    ASSERT_EQ(1, sheet.Load(window.hwnd, Self(), Res(kV5), kWhite, 0, nullptr, nullptr, whole8, 1,
                            0, &sprites.list));
    VoSurface surface(85, 85, nullptr);
    ASSERT_EQ(1, surface.Create(window.hwnd, GRAY_BRUSH, nullptr, nullptr));
    // Row 0 is the top row of the 8 x 4 image, which has 4-bit pixels and a 3-entry table.
    std::vector<COLORREF> four = {kBlack, kWhite, kRed, kBlack, kWhite, kRed, kBlack, kWhite};
    EXPECT_EQ(four, DrawAndRead(surface, 0, 8));
    std::vector<COLORREF> v5 = {kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue};
    // Row 7 is the bottom row of the V5 image, which is sprite 1 because it was loaded second.
    EXPECT_EQ(v5, DrawAndRead(surface, 1, 8, 7));
}

TEST_F(SurfaceTest, UnreadableBitmapsLoadNothing)
{
    const int32_t rect[] = {0, 0, 4, 4};
    // Each id fails inside LockBitmap, before any node is added.
    for (int id : {kRle8, kTruncated, 999}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(0, sheet.Load(window.hwnd, Self(), Res(id), kWhite, 0, nullptr, nullptr, rect, 1,
                                0, &sprites.list));
    }
    EXPECT_EQ(0, sprites.list.GetCount());
}

TEST_F(SurfaceTest, MaskedSpritesLeaveThePageUnderTransparentAndBlackPixels)
{
    // Left cell: columns 0-1 white (the transparent colour), 2-3 black, 4-5 red, 6-7 green.
    struct Case
    {
        int transparent;
        std::vector<COLORREF> row;
    } cases[] = {
        {1, {kGray, kGray, kGray, kGray, kRed, kRed, kGreen, kGreen}},
        {0, {kWhite, kWhite, kBlack, kBlack, kRed, kRed, kGreen, kGreen}},
    };
    VoSurface surface(85, 85, nullptr);
    ASSERT_EQ(1, surface.Create(window.hwnd, GRAY_BRUSH, nullptr, nullptr));
    const int32_t cell[] = {0, 0, 8, 8};
    // With transparent 1, white (the transparent colour) and black both show the gray page; with
    // 0, every colour is copied as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparent);
        SpriteList own;
        ASSERT_EQ(1, sheet.Load(window.hwnd, Self(), Res(kSheet8), kWhite, 0, nullptr, nullptr,
                                cell, 1, c.transparent, &own.list));
        SpriteBitmap* s = own.At(0);
        ASSERT_TRUE(s);
        EXPECT_EQ(c.transparent, s->transparent);
        // Only a masked load gets a mask bitmap.
        EXPECT_EQ(c.transparent != 0, s->mask != nullptr);
        surface.ClearPage(-1);
        SpriteDraw draw = {s, 0, 0};
        ASSERT_EQ(1, surface.DrawSprite(&draw));
        Canvas canvas(85, 85, kBlue);
        ASSERT_EQ(1, surface.Present(canvas.dc));
        std::vector<COLORREF> row;
        for (int x = 0; x < 8; ++x)
            row.push_back(canvas.At(x, 3));
        EXPECT_EQ(c.row, row);
    }
}

TEST_F(SurfaceTest, ReplacementPairsApplyInOrder)
{
    struct Case
    {
        std::vector<COLORREF> from, to, row;
    } cases[] = {
        {{kRed}, {kGreen}, {kWhite, kWhite, kBlack, kBlack, kGreen, kGreen, kGreen, kGreen}},
        // The second pair also recolours what the first produced.
        {{kRed, kGreen},
         {kGreen, kBlue},
         {kWhite, kWhite, kBlack, kBlack, kBlue, kBlue, kBlue, kBlue}},
        {{kGreen, kRed},
         {kBlue, kGreen},
         {kWhite, kWhite, kBlack, kBlack, kGreen, kGreen, kBlue, kBlue}},
    };
    VoSurface surface(85, 85, nullptr);
    ASSERT_EQ(1, surface.Create(window.hwnd, GRAY_BRUSH, nullptr, nullptr));
    const int32_t cell[] = {0, 0, 8, 8};
    int index = 0;
    // In case 2, red goes to green and then green to blue, so both colour columns end up blue.
    // Case 3 turns green blue first and then red green, so both colours survive.
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        ASSERT_EQ(1, sheet.Load(window.hwnd, Self(), Res(kSheet8), kWhite, int(c.from.size()),
                                c.from.data(), c.to.data(), cell, 1, 0, &sprites.list));
        // Each case appends one sprite to the shared list, so its index equals the case number.
        EXPECT_EQ(c.row, DrawAndRead(surface, index, 8));
        ++index;
    }
}

TEST_F(SurfaceTest, MasksGoToTheSpritesOfTheirOwnLoad)
{
    // Two cells; the first load uses only the first one.
    const int32_t cells[] = {0, 0, 8, 8, 8, 0, 8, 8};
    ASSERT_EQ(1, sheet.Load(window.hwnd, Self(), Res(kSheet8), kWhite, 0, nullptr, nullptr, cells,
                            1, 0, &sprites.list));
    ASSERT_EQ(1, sheet.Load(window.hwnd, Self(), Res(kSheet8), kWhite, 0, nullptr, nullptr, cells,
                            2, 1, &sprites.list));
    // The list holds one sprite from the first load and two from the second.
    ASSERT_EQ(3, sprites.list.GetCount());
    // The masks start at the first node of the second load, so the earlier unmasked sprite keeps
    // none.
    EXPECT_EQ(nullptr, sprites.At(0)->mask);
    EXPECT_NE(nullptr, sprites.At(1)->mask);
    EXPECT_NE(nullptr, sprites.At(2)->mask);
    EXPECT_EQ(8, sprites.At(2)->width);
}

TEST_F(SurfaceTest, PresentShowsTheDrawnPageAndFlips)
{
    // The right cell of the sheet is blue.
    const int32_t blueCell[] = {8, 0, 8, 8};
    ASSERT_EQ(1, sheet.Load(window.hwnd, Self(), Res(kSheet8), kWhite, 0, nullptr, nullptr,
                            blueCell, 1, 0, &sprites.list));
    VoSurface surface(85, 85, nullptr);
    ASSERT_EQ(1, surface.Create(window.hwnd, GRAY_BRUSH, nullptr, nullptr));
    // Both pages were cleared black at creation; only page 0 gets the gray brush and a sprite.
    surface.ClearPage(-1);
    SpriteDraw draw = {sprites.At(0), 10, 10};
    ASSERT_EQ(1, surface.DrawSprite(&draw));
    struct Step
    {
        uint32_t shown;
        COLORREF sprite, around;
    } steps[] = {{0, kBlue, kGray}, {1, kBlack, kBlack}, {0, kBlue, kGray}};
    // Page 0 shows the blue sprite at 10, 10, so 12, 12 is inside it, over gray. Page 1 was only
    // cleared black at Create. Presenting never clears, so page 0 looks the same the second time
    // it is shown.
    for (const Step& s : steps) {
        EXPECT_EQ(s.shown, surface.GetCurrentPage());
        Canvas canvas(85, 85, kRed);
        ASSERT_EQ(1, surface.Present(canvas.dc));
        EXPECT_EQ(s.shown ^ 1, surface.GetCurrentPage());
        EXPECT_EQ(s.sprite, canvas.At(12, 12));
        EXPECT_EQ(s.around, canvas.At(30, 30));
    }
}

TEST_F(SurfaceTest, PresentCopiesTheWholeView)
{
    VoSurface surface(800, 600, nullptr);
    ASSERT_EQ(1, surface.Create(window.hwnd, WHITE_BRUSH, nullptr, nullptr));
    // A view of -1 x -1 takes the whole 85 x 85 buffer.
    ASSERT_EQ(1, surface.Resize(85, 85, -1, -1));
    struct Case
    {
        int viewW, viewH;
    } cases[] = {{85, 85}, {40, 30}, {1, 1}};
    // Only viewW x viewH pixels are copied. For 40 x 30, pixel 39, 29 is white, while 40, 0 and 0,
    // 30 stay red.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewW);
        surface.SetViewSize(c.viewW, c.viewH);
        surface.ClearPage(-1);
        Canvas canvas(100, 100, kRed);
        ASSERT_EQ(1, surface.Present(canvas.dc));
        EXPECT_EQ(kWhite, canvas.At(c.viewW - 1, c.viewH - 1));
        EXPECT_EQ(kWhite, canvas.At(c.viewW - 1, 0));
        EXPECT_EQ(kWhite, canvas.At(0, c.viewH - 1));
        EXPECT_EQ(kRed, canvas.At(c.viewW, 0));
        EXPECT_EQ(kRed, canvas.At(0, c.viewH));
    }
}

TEST_F(SurfaceTest, ResizeCutsTheViewToTheBuffer)
{
    struct Case
    {
        int bufferW, bufferH, viewW, viewH;
        int wantW, wantH;
    } cases[] = {
        {85, 85, -1, -1, 85, 85},
        {100, 50, 200, 30, 100, 30},
        {100, 50, 60, -1, 60, 50},
        {120, 40, 120, 41, 120, 40},
    };
    VoSurface surface(800, 600, nullptr);
    // Without Create there is no memory context, so Resize returns 0.
    EXPECT_EQ(0, surface.Resize(85, 85, -1, -1)); // not created yet
    ASSERT_EQ(1, surface.Create(window.hwnd, BLACK_BRUSH, nullptr, nullptr));
    // The last case cuts height 41 to 40; the third turns -1 into the full height, giving 60 x 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bufferW);
        ASSERT_EQ(1, surface.Resize(c.bufferW, c.bufferH, c.viewW, c.viewH));
        EXPECT_EQ(c.wantW, surface.GetViewValue(0));
        EXPECT_EQ(c.wantH, surface.GetViewValue(1));
        // The origin stays at 0 because Create reset it and Resize leaves it alone.
        EXPECT_EQ(0, surface.GetViewValue(2));
        EXPECT_EQ(0, surface.GetViewValue(3));
        for (int page = 0; page < 2; ++page) {
            BITMAP bm = {};
            // The page bitmaps themselves take the new buffer size.
            ASSERT_TRUE(GetObjectA(surface.GetPageBitmap(page), sizeof(bm), &bm));
            EXPECT_EQ(c.bufferW, bm.bmWidth);
            EXPECT_EQ(c.bufferH, bm.bmHeight);
        }
    }
    // Indexes outside 0 to 3 read as 0.
    EXPECT_EQ(0, surface.GetViewValue(7));
    EXPECT_EQ(0, surface.GetViewValue(-1));
}

TEST_F(SurfaceTest, BusySurfaceRefusesToDraw)
{
    const int32_t cell[] = {8, 0, 8, 8};
    ASSERT_EQ(1, sheet.Load(window.hwnd, Self(), Res(kSheet8), kWhite, 0, nullptr, nullptr, cell, 1,
                            0, &sprites.list));
    VoSurface surface(85, 85, nullptr);
    ASSERT_EQ(1, surface.Create(window.hwnd, BLACK_BRUSH, nullptr, nullptr));
    SpriteDraw draw = {sprites.At(0), 0, 0};
    Canvas canvas(85, 85, kRed);
    // The first pass sets only the drawing bit; the second sets both bits.
    for (int rebuilding = 0; rebuilding < 2; ++rebuilding) {
        SCOPED_TRACE(rebuilding);
        if (rebuilding)
            surface.SetRebuilding(1);
        else
            surface.SetDrawing(1);
        EXPECT_EQ(0, surface.CheckIdle());
        EXPECT_EQ(0, surface.DrawSprite(&draw));
        EXPECT_EQ(0, surface.Present(canvas.dc));
        EXPECT_EQ(0, surface.Resize(40, 40, -1, -1));
        EXPECT_EQ(0u, surface.GetCurrentPage());
        // A refused Present never writes to the canvas and never flips the page.
        EXPECT_EQ(kRed, canvas.At(0, 0));
        // Clearing the drawing bit alone ends only the drawing state.
        surface.SetDrawing(0);
        EXPECT_EQ(rebuilding ? 0 : 1, surface.CheckIdle());
        surface.SetRebuilding(0);
        EXPECT_EQ(1, surface.CheckIdle());
    }
    // A null draw succeeds with nothing drawn.
    EXPECT_EQ(1, surface.DrawSprite(nullptr));
    EXPECT_EQ(1, surface.DrawSprite(&draw));
    EXPECT_EQ(1, surface.Present(canvas.dc));
    // The blue cell at 0, 0 lies on page 0, which was cleared black at Create.
    EXPECT_EQ(kBlue, canvas.At(0, 0));
}

TEST_F(SurfaceTest, PalettePathLoadsIntoTheSurfaceAndStillPresents)
{
    VoPalette palette;
    VoSurface surface(85, 85, &palette);
    // Create loads the palette from kSheet8 into the surface's memory context.
    ASSERT_EQ(1, surface.Create(window.hwnd, WHITE_BRUSH, Self(), Res(kSheet8)));
    EXPECT_NE(nullptr, palette.GetPalette());
    surface.ClearPage(-1);
    Canvas canvas(85, 85, kRed);
    ASSERT_EQ(1, surface.Present(canvas.dc));
    // This is the bottom-right pixel of the 85 x 85 view.
    EXPECT_EQ(kWhite, canvas.At(84, 84));
    // A palette that cannot be built leaves the surface working without one.
    VoPalette none;
    VoSurface plain(85, 85, &none);
    // kShort4 yields no palette, yet Create still succeeds and the surface presents without one.
    ASSERT_EQ(1, plain.Create(window.hwnd, WHITE_BRUSH, Self(), Res(kShort4)));
    EXPECT_EQ(nullptr, none.GetPalette());
    plain.ClearPage(-1);
    ASSERT_EQ(1, plain.Present(canvas.dc));
    EXPECT_EQ(kWhite, canvas.At(0, 0));
}

TEST(RegionTest, RoundRectBarsShapeTheWindow)
{
    TestWindow window;
    ASSERT_TRUE(window.hwnd);
    VoRegion region;
    // Two bars 27 units thick along the top and left edges are joined with RGN_OR, using a corner
    // ellipse of 3.
    RECT top = {0, 0, 85, 27}, left = {0, 0, 27, 85};
    HRGN set = region.SetRoundRects(window.hwnd, top, left, 3, RGN_OR);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(set, region.GetRegion());
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // copy receives a copy of the region now set on the window.
    ASSERT_NE(ERROR, GetWindowRgn(window.hwnd, copy));
    struct Point
    {
        int x, y;
        BOOL inside;
    } points[] = {{10, 10, TRUE},  {80, 10, TRUE},  {10, 80, TRUE},  {24, 50, TRUE},
                  {50, 24, TRUE},  {50, 50, FALSE}, {80, 80, FALSE}, {30, 30, FALSE},
                  {27, 50, FALSE}, {50, 27, FALSE}, {86, 10, FALSE}, {10, 86, FALSE}};
    // Point 24, 50 lies in the left bar, but 27, 50 does not, because a rectangle region excludes
    // its right edge. Point 30, 30 lies in neither bar, and 86, 10 lies past both.
    for (const Point& p : points) {
        SCOPED_TRACE(p.x * 1000 + p.y);
        EXPECT_EQ(p.inside, PtInRegion(copy, p.x, p.y));
    }

    // A combination that fails takes the window's region away.
    EXPECT_EQ(nullptr, region.SetRoundRects(window.hwnd, top, left, 3, 0));
    EXPECT_EQ(nullptr, region.GetRegion());
    // The window now has no region, so GetWindowRgn reports ERROR.
    EXPECT_EQ(ERROR, GetWindowRgn(window.hwnd, copy));
    DeleteObject(copy);
}

TEST(PaletteTest, BuildsFromAFullColourTableOnly)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc);
    {
        VoPalette palette;
        // Load also selects the palette into dc, which the next check reads back.
        HPALETTE built = palette.Load(Self(), Res(kSheet8), dc);
        ASSERT_NE(nullptr, built);
        EXPECT_EQ(built, GetCurrentObject(dc, OBJ_PAL));
        PALETTEENTRY entries[256] = {};
        ASSERT_EQ(240u, GetPaletteEntries(built, 0, 256, entries));
        EXPECT_EQ(255, entries[2].peRed);
        EXPECT_EQ(0, entries[2].peGreen);
        EXPECT_EQ(0, entries[2].peFlags);
        EXPECT_EQ(223, entries[223].peRed);
        EXPECT_EQ(0, entries[223].peFlags);
        EXPECT_EQ(230, entries[230].peRed);
        EXPECT_EQ(25, entries[230].peGreen);
        EXPECT_EQ(PC_RESERVED, entries[230].peFlags);
        // The palette is selected out of dc before the VoPalette goes out of scope.
        SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    }
    // The short table, the 5-colour V5 table, the RLE bitmap and the missing id each give no
    // palette.
    for (int id : {kShort4, kV5, kRle8, 999}) {
        SCOPED_TRACE(id);
        VoPalette palette;
        EXPECT_EQ(nullptr, palette.Load(Self(), Res(id), dc));
    }
    DeleteDC(dc);
}

// The popup's sprite lists hold these as raw node payloads of a fixed size.
static_assert(sizeof(SpriteBitmap) == (sizeof(void*) == 8 ? 32 : 20), "SpriteBitmap layout");
