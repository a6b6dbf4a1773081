#pragma once
#include <windows.h>
#include <stdint.h>

#include "library/containers/VoLinkList.h"
#include "library/drawing/SpriteBitmap.h"

// What VoSpriteSheet::LockBitmap found in a bitmap resource.
struct LockedBitmap
{
    HGLOBAL resource;
    uint32_t headerSize; // biSize
    int32_t bitCount;    // bits per pixel
    int32_t colourCount; // colour-table entries
    int32_t tableSize;   // colourCount x 4 bytes
    const BYTE* pixels;  // header + colour table
    uint32_t resourceSize;
};

// Cuts rectangles of a bitmap resource into separate device bitmaps (sprites), optionally
// recolouring colour-table entries and making transparency masks.
class VoSpriteSheet
{
public:
    VoSpriteSheet();
    ~VoSpriteSheet() = default;
    VoSpriteSheet(const VoSpriteSheet&) = delete;
    VoSpriteSheet& operator=(const VoSpriteSheet&) = delete;

    // The header of a BI_RGB bitmap resource, or null when the resource is missing or is no
    // uncompressed bitmap whose header, colour table and pixels all lie inside the resource.
    static const BITMAPINFO* LockBitmap(HINSTANCE instance, LPCSTR resource, LockedBitmap* out);
    static int MatchColour(const RGBQUAD* entry, COLORREF colour);
    static void SetColour(RGBQUAD* entry, COLORREF colour);

    // Appends one SpriteBitmap node per rectangle (x, y, width, height) to list. With masks
    // (transparent 1) the transparent colour and black show the page beneath.
    int Load(HWND window, HINSTANCE instance, LPCSTR resource, COLORREF transparentColour,
             int replacements, const COLORREF* from, const COLORREF* to, const int32_t* rects,
             int rectCount, int transparent, VoLinkList* list);

    void SetPalette(HPALETTE palette) { m_palette = palette; }

private:
    VoLinkList m_list;
    HPALETTE m_palette;
};
