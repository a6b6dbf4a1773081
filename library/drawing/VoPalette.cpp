/*
 * Builds a logical palette from the first 240 colour-table entries of a bitmap resource read
 * through VoSpriteSheet::LockBitmap, and marks entries from 224 up PC_RESERVED. Load selects and
 * realises the palette in the given dc. Select and Restore form a pair: Select remembers the
 * palette it displaced, and Restore puts it back once. The object owns the HPALETTE and deletes it
 * on destruction.
 */
#include "library/drawing/VoPalette.h"

#include "library/drawing/VoSpriteSheet.h"

#include <stdlib.h>

VoPalette::~VoPalette()
{
    if (m_palette) DeleteObject(m_palette);
}

HPALETTE VoPalette::Load(HINSTANCE instance, LPCSTR resource, HDC dc)
{
    // LOGPALETTE already holds one entry, so only kEntries - 1 more are added.
    size_t bytes = sizeof(LOGPALETTE) + (kEntries - 1) * sizeof(PALETTEENTRY);
    LOGPALETTE* logical = static_cast<LOGPALETTE*>(malloc(bytes));
    if (!logical) return nullptr;
    LockedBitmap locked;
    const BITMAPINFO* bitmap = VoSpriteSheet::LockBitmap(instance, resource, &locked);
    // Reading past a shortened colour table would take pixels for colours.
    if (!bitmap || locked.colourCount < kEntries) {
        free(logical);
        return nullptr;
    }
    const RGBQUAD* table =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(bitmap) + locked.headerSize);
    logical->palVersion = 0x300;
    logical->palNumEntries = kEntries;
    for (int i = 0; i < kEntries; ++i) {
        logical->palPalEntry[i].peRed = table[i].rgbRed;
        logical->palPalEntry[i].peGreen = table[i].rgbGreen;
        logical->palPalEntry[i].peBlue = table[i].rgbBlue;
        logical->palPalEntry[i].peFlags = i < kPlainEntries ? 0 : PC_RESERVED;
    }
    HPALETTE palette = CreatePalette(logical);
    free(logical);
    if (!palette) return nullptr;
    // The previous palette is deleted only after the new one exists, so a failed Load keeps it.
    if (m_palette) DeleteObject(m_palette);
    m_palette = palette;
    m_loadReplaced = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    m_loadDc = dc;
    return palette;
}

void VoPalette::Select(HDC dc)
{
    if (!m_palette) return;
    m_selectReplaced = SelectPalette(dc, m_palette, FALSE);
    RealizePalette(dc);
}

void VoPalette::Restore(HDC dc)
{
    // Restore does nothing without a prior Select, and clearing m_selectReplaced makes a second
    // Restore do nothing either.
    if (!m_palette || !m_selectReplaced) return;
    SelectPalette(dc, m_selectReplaced, FALSE);
    m_selectReplaced = nullptr;
}
