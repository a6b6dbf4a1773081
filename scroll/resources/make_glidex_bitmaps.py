#!/usr/bin/env python3
"""Writes the boomerang popup's bitmaps (seven-segment glyphs in two
orientations and the input-method icons) as 8-bit .bmp files.

Usage: make_glidex_bitmaps.py OUTPUT_DIR
"""
import os
import struct
import sys

BACKGROUND, LIT, UNLIT = (16, 16, 16), (255, 255, 28), (127, 127, 0)
RED, WHITE, GREY = (255, 0, 0), (255, 255, 255), (128, 128, 128)
COLOURS = [BACKGROUND, LIT, UNLIT, RED, WHITE, GREY]
BG, ON, OFF, R, W, G = range(6)

# Segments of a 10 x 16 cell: name -> pixels.
SEGMENTS = {
    "a": [(x, 1) for x in range(2, 8)],
    "g": [(x, 7) for x in range(2, 8)] + [(x, 8) for x in range(3, 7)],
    "d": [(x, 14) for x in range(2, 8)],
    "f": [(1, y) for y in range(2, 7)],
    "b": [(8, y) for y in range(2, 7)],
    "e": [(1, y) for y in range(9, 14)],
    "c": [(8, y) for y in range(9, 14)],
}
# Glyphs 0-9 the digits, 10 three bars, 11 the middle bar, 12 middle and bottom, 13 nothing.
GLYPHS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg",
          "adg", "g", "dg", ""]


def glyph(index):
    cell = [[BG] * 10 for _ in range(16)]
    for name, pixels in SEGMENTS.items():
        colour = ON if name in GLYPHS[index] else OFF
        for x, y in pixels:
            cell[y][x] = colour
    return cell


def turned(cell):
    """A quarter turn counter-clockwise: the top edge becomes the left edge."""
    h, w = len(cell), len(cell[0])
    return [[cell[nx][w - 1 - ny] for nx in range(h)] for ny in range(w)]


# 16 x 16 icons, one character per pixel: '.' background, 'r' red, 'w' white, 'g' grey.
ICONS = [
    # hiragana a
    ["................", "......r.........", "..rrrrrrrrrr....", "......r.........",
     "......r..rr.....", "....rrrrrr.rr...", "...r..r.r...rr..", "..r...rr.....r..",
     "..r..r.r.....r..", "..r.r..r.....r..", "...r...r....r...", "....rrrr...r....",
     "........rrr.....", "................", "................", "................"],
    # katakana ka
    ["................", "......r.........", "......r.........", "..rrrrrrrrrrr...",
     "......r.....r...", "......r.....r...", ".....r......r...", ".....r......r...",
     "....r.......r...", "....r.......r...", "...r........r...", "..r.....r..r....",
     ".r.......rrr....", "................", "................", "................"],
    # half-width katakana ka
    ["................", "................", ".......w........", ".......w........",
     ".....wwwwww.....", ".......w..w.....", ".......w..w.....", "......w...w.....",
     "......w...w.....", ".....w....w.....", "....w...ww......", "................",
     "................", "................", "................", "................"],
    # full-width A
    ["................", ".......rr.......", ".......rr.......", "......r..r......",
     "......r..r......", ".....r....r.....", ".....r....r.....", "....rrrrrrrr....",
     "....r......r....", "...r........r...", "...r........r...", "..r..........r..",
     "..r..........r..", "................", "................", "................"],
    # half-width A
    ["................", "................", "................", ".......w........",
     "......w.w.......", "......w.w.......", ".....w...w......", ".....wwwww......",
     "....w.....w.....", "....w.....w.....", "................", "................",
     "................", "................", "................", "................"],
    # no state: a grey circle crossed in red
    ["................", ".....gggggg.....", "...gg......gg...", "..gr........g...",
     "..g.r.......g...", ".g...r.......g..", ".g....r......g..", ".g.....r.....g..",
     ".g......r....g..", ".g.......r...g..", ".g........r..g..", "..g........r.g..",
     "..g.........rg..", "...gg......gg...", ".....gggggg.....", "................"],
]
ICON_INDEX = {".": BG, "r": R, "w": W, "g": G}


def bmp8(width, height, pixel):
    stride = (width + 3) // 4 * 4
    data = b""
    for y in reversed(range(height)):
        data += bytes(pixel(x, y) for x in range(width)).ljust(stride, b"\0")
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in COLOURS)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835,
                         len(COLOURS), 0)
    offset = 14 + len(header) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + header + table + data


def row_sheet():
    cells = [glyph(i) for i in range(14)]
    return bmp8(140, 16, lambda x, y: cells[x // 10][y][x % 10])


def column_sheet():
    # Glyph i at (0, 130 - 10 i): glyph 0 at the bottom.
    cells = [turned(glyph(i)) for i in range(14)]
    return bmp8(16, 140, lambda x, y: cells[(139 - y) // 10][y % 10][x])


def icon_sheet():
    return bmp8(96, 16, lambda x, y: ICON_INDEX[ICONS[x // 16][y][x % 16]])


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name, make in (("glidex_118.bmp", column_sheet), ("glidex_119.bmp", row_sheet),
                       ("glidex_128.bmp", icon_sheet)):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
