#pragma once
#include <windows.h>

// A logical palette built from the colour table of an 8-bit bitmap resource, for displays that
// work with palettes.
class VoPalette
{
public:
    VoPalette() = default;
    ~VoPalette();
    VoPalette(const VoPalette&) = delete;
    VoPalette& operator=(const VoPalette&) = delete;

    // Builds the palette, selects and realises it in dc. Null when the bitmap cannot be read
    // or has fewer colour-table entries than the palette needs.
    HPALETTE Load(HINSTANCE instance, LPCSTR resource, HDC dc);
    void Select(HDC dc);
    void Restore(HDC dc);

    HPALETTE GetPalette() const { return m_palette; }

    // Entries taken from the bitmap; the top ones are reserved for animation.
    static const int kEntries = 240;
    static const int kPlainEntries = 224;

private:
    HPALETTE m_palette = nullptr;
    HPALETTE m_loadReplaced = nullptr;
    HPALETTE m_selectReplaced = nullptr;
    HDC m_loadDc = nullptr;
};
