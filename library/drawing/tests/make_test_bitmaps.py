#!/usr/bin/env python3
"""Writes the small bitmaps that the drawing tests cut sprites from, and the
resource script that puts them into the test program.

Usage: make_test_bitmaps.py OUTPUT_DIR
"""
import os
import struct
import sys

BLACK, WHITE, RED, GREEN, BLUE = (0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255)


def table(colours):
    # RGBQUAD order: blue, green, red, reserved.
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)


def rows(width, height, bits, pixel):
    """Bottom-up rows of pixel(x, y) indexes, padded to 4 bytes."""
    stride = (width * bits + 31) // 32 * 4
    out = b""
    for y in reversed(range(height)):
        acc = 0
        nbits = 0
        row = b""
        for x in range(width):
            acc = (acc << bits) | pixel(x, y)
            nbits += bits
            if nbits == 8:
                row += bytes([acc])
                acc = nbits = 0
        if nbits:
            row += bytes([acc << (8 - nbits)])
        out += row.ljust(stride, b"\0")
    return out


def info_header(width, height, bits, clr_used, compression=0, size=40, image_size=0):
    head = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, image_size,
                       2835, 2835, clr_used, 0)
    if size > 40:
        # V5 fields after the 40-byte part: masks, colour space 'sRGB', endpoints, gammas,
        # intent, profile data and size, reserved.
        extra = struct.pack("<IIIII", 0, 0, 0, 0, 0x73524742) + b"\0" * 36 + b"\0" * 12
        extra += struct.pack("<IIII", 4, 0, 0, 0)
        head += extra
        assert len(head) == size, len(head)
    return head


def bmp_file(header, colour_table, pixels):
    offset = 14 + len(header) + len(colour_table)
    size = offset + len(pixels)
    return struct.pack("<2sIHHI", b"BM", size, 0, 0, offset) + header + colour_table + pixels


def sheet8():
    """16 x 8, full 256-entry table. Left cell (0..7): columns 0-1 white, 2-3 black,
    4-5 red, 6-7 green. Right cell (8..15): blue."""
    colours = [BLACK, WHITE, RED, GREEN, BLUE]
    colours += [(i, 255 - i, 7) for i in range(5, 256)]

    def pixel(x, y):
        if x >= 8:
            return 4
        return [1, 1, 0, 0, 2, 2, 3, 3][x]

    return bmp_file(info_header(16, 8, 8, 0), table(colours), rows(16, 8, 8, pixel))


def short4():
    """8 x 4 at 4 bits with a colour table of 3 entries: columns cycle black, white, red."""
    return bmp_file(info_header(8, 4, 4, 3), table([BLACK, WHITE, RED]),
                    rows(8, 4, 4, lambda x, y: x % 3))


def v5():
    """8 x 8 at 8 bits with the 124-byte header and 5 colours: left half red, right half blue."""
    return bmp_file(info_header(8, 8, 8, 5, size=124), table([BLACK, WHITE, RED, GREEN, BLUE]),
                    rows(8, 8, 8, lambda x, y: 2 if x < 4 else 4))


def rle8():
    """Run-length encoded: not a format the sprite sheet reads."""
    data = b""
    for _ in range(4):
        data += bytes([4, 2, 0, 0])  # four pixels of index 2, end of line
    data += bytes([0, 1])  # end of bitmap
    return bmp_file(info_header(4, 4, 8, 3, compression=1, image_size=len(data)),
                    table([BLACK, WHITE, RED]), data)


def truncated():
    """Claims 16 x 16 at 8 bits but carries only half of the pixel rows."""
    pixels = rows(16, 16, 8, lambda x, y: 2)
    return bmp_file(info_header(16, 16, 8, 3), table([BLACK, WHITE, RED]),
                    pixels[: len(pixels) // 2])


BITMAPS = [(201, "sheet8", sheet8), (202, "short4", short4), (203, "v5", v5),
           (204, "rle8", rle8), (205, "truncated", truncated)]


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    script = []
    for number, name, make in BITMAPS:
        path = os.path.join(out_dir, name + ".bmp")
        with open(path, "wb") as f:
            f.write(make())
        script.append('%d BITMAP "%s"' % (number, path.replace("\\", "/")))
    with open(os.path.join(out_dir, "test_bitmaps.rc"), "w") as f:
        f.write("\n".join(script) + "\n")


if __name__ == "__main__":
    main()
