#pragma once

// Bitmap resources of the scroll plug-in, built from scroll/resources/make_glidex_bitmaps.py.
#define IDB_GLYPH_COLUMN 118 // 16 x 140: 14 seven-segment glyphs turned, glyph 0 at the bottom
#define IDB_GLYPH_ROW 119    // 140 x 16: 14 seven-segment glyphs side by side
#define IDB_IME_ICONS 128    // 96 x 16: 6 input-method icons
