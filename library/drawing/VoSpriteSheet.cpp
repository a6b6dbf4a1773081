/*
 * Reads a bitmap resource in place, checks that its header, colour table and pixel rows all fit
 * inside it, and turns rectangles of it into device bitmaps appended to a caller's list. Load
 * calls LockBitmap once and recolours a heap copy of the header and table. It builds one device
 * bitmap from that copy and cuts each rectangle out of it with CutRect. With transparency it then
 * recolours the same copy into black and white and cuts the masks from a second bitmap.
 * MatchColour and SetColour compare and write table entries against COLORREF values, ignoring
 * rgbReserved.
 */
#include "library/drawing/VoSpriteSheet.h"

#include <stdlib.h>
#include <string.h>

VoSpriteSheet::VoSpriteSheet() : m_list(0), m_palette(nullptr) {}

// Fills out only on success; every failure returns null and leaves out as the memset zeroed it.
// The returned header and out->pixels both point into the locked resource memory.
const BITMAPINFO* VoSpriteSheet::LockBitmap(HINSTANCE instance, LPCSTR resource, LockedBitmap* out)
{
    if (!out) return nullptr;
    memset(out, 0, sizeof(*out));
    HRSRC found = FindResourceA(instance, resource, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    if (!found) return nullptr;
    DWORD size = SizeofResource(instance, found);
    HGLOBAL loaded = LoadResource(instance, found);
    const BYTE* base = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!base || size < sizeof(BITMAPINFOHEADER)) return nullptr;

    // Resource compilers keep whatever header the .bmp file had (the 40-byte one, V4 or V5),
    // and a file may carry a shortened colour table: both are read from the header itself.
    const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(base);
    // The header must be at least the 40-byte one and lie inside the resource, so V4 and V5
    // headers pass and the table is read right after biSize bytes.
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size) return nullptr;
    if (header->biPlanes != 1 || header->biCompression != BI_RGB) return nullptr;
    // A negative height marks top-down rows, and its magnitude still counts the rows; the width
    // must be positive.
    if (header->biWidth <= 0 || header->biHeight == 0) return nullptr;

    uint32_t entries;
    switch (header->biBitCount) {
    case 1:
    case 4:
    case 8: {
        // A palette format has biClrUsed entries, or 2^bits when biClrUsed is 0. For example, 4
        // bits with biClrUsed 3 gives 3 entries (12 bytes), and with 0 it gives 16.
        uint32_t full = 1u << header->biBitCount;
        if (header->biClrUsed > full) return nullptr;
        entries = header->biClrUsed ? header->biClrUsed : full;
        break;
    }
    case 16:
    case 24:
    case 32:
        // Only an optional table for palette displays; the pixels are colours themselves.
        if (header->biClrUsed > 256) return nullptr;
        entries = header->biClrUsed;
        break;
    default:
        return nullptr;
    }

    uint64_t tableBytes = uint64_t(entries) * sizeof(RGBQUAD);
    // Each row is padded to 4 bytes. Width 16 at 8 bits gives (128+31)/32*4 = 16, and width 8 at 4
    // bits gives (32+31)/32*4 = 4.
    uint64_t stride = (uint64_t(header->biWidth) * header->biBitCount + 31) / 32 * 4;
    int64_t rows = header->biHeight < 0 ? -int64_t(header->biHeight) : header->biHeight;
    // Header, table and every row must fit. A 16 x 8 8-bit bitmap with a full table needs 40 +
    // 1024 + 16*8 = 1192 bytes; any shorter resource returns null.
    uint64_t needed = header->biSize + tableBytes + stride * uint64_t(rows);
    if (needed > size) return nullptr;

    out->resource = loaded;
    out->headerSize = header->biSize;
    out->bitCount = header->biBitCount;
    out->colourCount = int32_t(entries);
    out->tableSize = int32_t(tableBytes);
    // Pixels start right after the table actually present, which for a shortened table is earlier
    // than a full table would put them.
    out->pixels = base + header->biSize + tableBytes;
    out->resourceSize = size;
    return reinterpret_cast<const BITMAPINFO*>(base);
}

int VoSpriteSheet::MatchColour(const RGBQUAD* entry, COLORREF colour)
{
    // Returns 1 only when red, green and blue all match; rgbReserved is not compared.
    return entry->rgbRed == GetRValue(colour) && entry->rgbGreen == GetGValue(colour) &&
           entry->rgbBlue == GetBValue(colour);
}

void VoSpriteSheet::SetColour(RGBQUAD* entry, COLORREF colour)
{
    entry->rgbBlue = GetBValue(colour);
    entry->rgbGreen = GetGValue(colour);
    entry->rgbRed = GetRValue(colour);
}

namespace {

// Copies each rectangle of the bitmap selected in source into a new bitmap of its own.
// Returns 0 as soon as one cannot be made.
HBITMAP CutRect(HDC source, HDC work, const int32_t* rect)
{
    // rect is x, y, width, height. On a memory context the piece takes the format of the bitmap
    // selected in source, and it is selected out of work again so the caller gets it unselected.
    HBITMAP piece = CreateCompatibleBitmap(source, rect[2], rect[3]);
    if (!piece) return nullptr;
    HGDIOBJ old = SelectObject(work, piece);
    BitBlt(work, 0, 0, rect[2], rect[3], source, rect[0], rect[1], SRCCOPY);
    GdiFlush();
    SelectObject(work, old);
    return piece;
}

} // namespace

int VoSpriteSheet::Load(HWND window, HINSTANCE instance, LPCSTR resource,
                        COLORREF transparentColour, int replacements, const COLORREF* from,
                        const COLORREF* to, const int32_t* rects, int rectCount, int transparent,
                        VoLinkList* list)
{
    // All argument checks run before any GDI work. A null list, a negative count, or a non-zero
    // count with a null array returns 0 with nothing added.
    if (!list || rectCount < 0 || (rectCount > 0 && !rects) || replacements < 0 ||
        (replacements > 0 && (!from || !to)))
        return 0;
    for (int i = 0; i < rectCount; ++i) {
        // Every rectangle is checked before any node is added, so one with zero or negative size
        // leaves the list as it was.
        if (rects[4 * i + 2] <= 0 || rects[4 * i + 3] <= 0) return 0;
    }

    HDC screen = GetDC(window);
    if (!screen) return 0;
    // source holds the whole recoloured sheet while work receives each piece in turn.
    HDC work = CreateCompatibleDC(screen);
    HDC source = CreateCompatibleDC(screen);
    LockedBitmap locked;
    const BITMAPINFO* bitmap = work && source ? LockBitmap(instance, resource, &locked) : nullptr;
    BYTE* info = nullptr;
    HPALETTE oldPalette = nullptr;
    HBITMAP whole = nullptr;
    HGDIOBJ oldSource = nullptr;
    int result = 0;

    if (bitmap) {
        // While a palette is set, it is selected and realized in the window's context before
        // CreateDIBitmap converts the pixels, and it is selected back out at the end.
        if (m_palette) {
            oldPalette = SelectPalette(screen, m_palette, FALSE);
            RealizePalette(screen);
        }
        // The resource is read-only: recolour a copy of its header and colour table.
        size_t infoSize = locked.headerSize + locked.tableSize;
        info = static_cast<BYTE*>(malloc(infoSize));
        if (info) {
            memcpy(info, bitmap, infoSize);
            RGBQUAD* table = reinterpret_cast<RGBQUAD*>(info + locked.headerSize);
            // With masks, entries equal to the transparent colour turn black, so the image adds
            // nothing there when it is ORed over the page.
            if (transparent == 1) {
                for (int e = 0; e < locked.colourCount; ++e)
                    if (MatchColour(&table[e], transparentColour)) SetColour(&table[e], 0);
            }
            // Pairs apply in order, so a later pair may recolour what an earlier one made.
            for (int k = 0; k < replacements; ++k)
                for (int e = 0; e < locked.colourCount; ++e)
                    if (MatchColour(&table[e], from[k])) SetColour(&table[e], to[k]);
            // The pixels stay in the resource; only the header and table come from the recoloured
            // copy.
            whole =
                CreateDIBitmap(screen, reinterpret_cast<BITMAPINFOHEADER*>(info), CBM_INIT,
                               locked.pixels, reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
        }
    }

    if (whole) {
        oldSource = SelectObject(source, whole);
        LinkNode* firstNew = nullptr;
        result = 1;
        // The loop stops at the first node or piece that cannot be made, and Load then returns 0.
        for (int i = 0; i < rectCount && result; ++i) {
            LinkNode* node = list->Add(sizeof(SpriteBitmap));
            if (!node) {
                result = 0;
                break;
            }
            // firstNew is the first node of this load, where the mask pass starts.
            if (!firstNew) firstNew = node;
            SpriteBitmap* sprite = static_cast<SpriteBitmap*>(list->GetData(node));
            sprite->transparent = transparent;
            sprite->width = rects[4 * i + 2];
            sprite->height = rects[4 * i + 3];
            sprite->image = CutRect(source, work, &rects[4 * i]);
            if (!sprite->image) result = 0;
        }
        // The colour bitmap is deselected and deleted before the mask bitmap is built from the
        // same copy.
        SelectObject(source, oldSource);
        DeleteObject(whole);
        whole = nullptr;

        if (result && transparent == 1) {
            RGBQUAD* table = reinterpret_cast<RGBQUAD*>(info + locked.headerSize);
            for (int e = 0; e < locked.colourCount; ++e) {
                // This runs after the replacements. Entries equal to the transparent colour or
                // black become white in the mask, and all others black. Because the first pass
                // already made transparent-colour entries black, a replacement that yields black
                // also becomes see-through.
                bool clear = MatchColour(&table[e], transparentColour) || MatchColour(&table[e], 0);
                SetColour(&table[e], clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
            }
            whole =
                CreateDIBitmap(screen, reinterpret_cast<BITMAPINFOHEADER*>(info), CBM_INIT,
                               locked.pixels, reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
            if (!whole) result = 0;
            if (whole) {
                oldSource = SelectObject(source, whole);
                // The masks belong to the sprites of this load, whatever the list held before.
                LinkNode* node = firstNew;
                // Masks are cut in rectangle order, walking from firstNew, so each one lands on
                // the sprite cut from the same rectangle.
                for (int i = 0; i < rectCount && node && result; ++i) {
                    SpriteBitmap* sprite = static_cast<SpriteBitmap*>(list->GetData(node));
                    sprite->mask = CutRect(source, work, &rects[4 * i]);
                    if (!sprite->mask) result = 0;
                    node = list->GetNext(node);
                }
                SelectObject(source, oldSource);
                DeleteObject(whole);
            }
        }
    }

    // Cleanup runs on every path. The old palette goes back only if one was selected.
    free(info);
    if (m_palette && oldPalette) SelectPalette(screen, oldPalette, FALSE);
    ReleaseDC(window, screen);
    if (work) DeleteDC(work);
    if (source) DeleteDC(source);
    return result;
}
