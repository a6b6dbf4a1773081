#!/usr/bin/env python3
"""Draws the search dialog's icon and drag cursor next to this script.

search.ico (icon 102, the thing the user drags) carries a 32 x 32 and a 16 x 16
image: a sight with a ring and a cross on a light tile. drag.cur (cursor 105,
shown while dragging) is the same sight without the tile, 32 x 32, with its
hot spot in the centre of the cross. All images are 32-bit with an AND mask,
which every Windows version since XP and Wine read. Run the script again after
changing it and commit the two files, so that a build needs no interpreter.
"""
import os
import struct

INK = (0x1F, 0x3A, 0x93)      # dark blue ring and cross
HALO = (0xFF, 0xFF, 0xFF)     # white outline, so the sight shows on any window
CENTRE = (0xE0, 0x3A, 0x2E)   # red dot at the hot spot
TILE = (0xE8, 0xEE, 0xF8)     # light tile behind the icon's sight
TILE_EDGE = (0x8A, 0x96, 0xAD)


def sight(n, tile):
    """n rows (top first) of n (r, g, b, a) pixels."""
    px = [[(0, 0, 0, 0)] * n for _ in range(n)]
    if tile:
        for y in range(n):
            for x in range(n):
                edge = x in (0, n - 1) or y in (0, n - 1)
                px[y][x] = (TILE_EDGE if edge else TILE) + (255,)
    c = (n - 1) / 2.0
    radius = n * 0.34
    width = max(1.0, n / 16.0)

    def ink(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        ring = abs(d - radius) <= width / 2 + 0.25
        arm = n * 0.06 <= abs(x - c) <= n * 0.46 or n * 0.06 <= abs(y - c) <= n * 0.46
        cross = (abs(x - c) <= width / 2 or abs(y - c) <= width / 2) and arm
        return ring or cross

    marks = {(x, y) for y in range(n) for x in range(n) if ink(x, y)}
    for (x, y) in marks:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (x + dx, y + dy) not in marks and 0 <= x + dx < n and 0 <= y + dy < n:
                    if not tile:
                        px[y + dy][x + dx] = HALO + (255,)
    for (x, y) in marks:
        px[y][x] = INK + (255,)
    for y in range(n):
        for x in range(n):
            if abs(x - c) <= 0.75 and abs(y - c) <= 0.75:
                px[y][x] = CENTRE + (255,)
    return px


def image(px):
    """One image: BITMAPINFOHEADER, XOR pixels bottom-up, AND mask."""
    n = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
    stride = ((n + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + xor + bytes(mask)


def write(path, kind, images):
    """kind 1: icon; kind 2: cursor (images carry their hot spot)."""
    data = struct.pack('<HHH', 0, kind, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for px, hot in images:
        blob = image(px)
        n = len(px)
        if kind == 1:
            a, b = 1, 32          # planes, bit count
        else:
            a, b = hot            # hot spot x, y
        data += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, a, b, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    with open(path, 'wb') as f:
        f.write(data + b''.join(blobs))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, 'search.ico'), 1,
          [(sight(32, True), None), (sight(16, True), None)])
    write(os.path.join(here, 'drag.cur'), 2, [(sight(32, False), (15, 15))])


if __name__ == '__main__':
    main()
