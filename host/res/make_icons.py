#!/usr/bin/env python3
"""Draws the host's two icons and writes them as .ico files next to this script.

veltr.ico (the program icon) carries a 32 x 32 and a 16 x 16 image; small.ico
(the tray icon) only the 16 x 16 one. Both are 32-bit images with an AND mask,
which every Windows version since XP and Wine read. The drawing is a mouse with
its wheel and two scroll arrows; run the script again after changing it and
commit the .ico files, so that a build needs no script interpreter.
"""
import os
import struct

BODY = (0x2E, 0x6B, 0xC9)      # blue mouse body
EDGE = (0x17, 0x36, 0x6B)      # darker outline
WHEEL = (0xF2, 0xF2, 0xF2)     # light wheel
ARROW = (0xF5, 0xA6, 0x23)     # orange scroll arrows


def inside_body(x, y, n):
    """A rounded mouse body: a rectangle with half-disc ends, centred."""
    cx = (n - 1) / 2.0
    half_w = n * 0.30
    top, bottom = n * 0.12 + half_w, n * 0.88 - half_w
    if abs(x - cx) > half_w:
        return False
    if top <= y <= bottom:
        return True
    cy = top if y < top else bottom
    return (x - cx) ** 2 + (y - cy) ** 2 <= half_w ** 2


def draw(n):
    """Returns n rows (top first) of n (r, g, b, a) pixels."""
    px = [[(0, 0, 0, 0)] * n for _ in range(n)]
    cx = (n - 1) / 2.0
    for y in range(n):
        for x in range(n):
            if inside_body(x, y, n):
                edge = not all(inside_body(x + dx, y + dy, n)
                               for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                px[y][x] = (EDGE if edge else BODY) + (255,)
    # The wheel: a short light bar in the upper half.
    w = max(1, n // 16)
    for y in range(int(n * 0.22), int(n * 0.44)):
        for x in range(int(cx - w + 0.5), int(cx + w + 0.5)):
            px[y][x] = WHEEL + (255,)
    # Up and down arrows on the lower half, pointing away from the centre.
    size = max(2, n // 8)
    for tip_y, step in ((int(n * 0.50), 1), (int(n * 0.84), -1)):
        for i in range(size):
            y = tip_y + i * step
            for x in range(int(cx - i + 0.5), int(cx + i + 0.5) + 1):
                if 0 <= y < n and 0 <= x < n:
                    px[y][x] = ARROW + (255,)
    return px


def image(n):
    """One icon image: BITMAPINFOHEADER, XOR pixels bottom-up, AND mask."""
    px = draw(n)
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


def write_ico(path, sizes):
    images = [image(n) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    write_ico(os.path.join(here, 'veltr.ico'), (32, 16))
    write_ico(os.path.join(here, 'small.ico'), (16,))
