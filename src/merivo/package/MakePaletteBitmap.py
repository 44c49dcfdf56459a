#!/usr/bin/env python3
"""Draws TMERIVO.bmp, the palette bitmap of TMerivo: a page of text with a tag on it.

24 x 24 pixels, 16 colours (4 bits per pixel, the standard 16-colour palette),
rows stored bottom-up. Run it from this folder to write the bitmap again.
"""

import struct

WIDTH = HEIGHT = 24

# The standard 16-colour palette as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, NAVY, SILVER, GRAY, RED, WHITE = 0, 1, 4, 7, 8, 9, 15

# Silver is the background: the palette takes the colour of the bottom-left pixel
# as transparent.
pixels = [[SILVER] * WIDTH for _ in range(HEIGHT)]


def fill(left, top, right, bottom, colour):
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            pixels[y][x] = colour


# The page, with its top right corner folded over.
fill(2, 1, 17, 22, BLACK)
fill(3, 2, 16, 21, WHITE)
for i in range(4):
    fill(14 + i, 1 + i, 17, 1 + i, SILVER)  # the corner cut away
    pixels[2 + i][14 + i] = BLACK  # the flap's diagonal edge
fill(13, 1, 13, 5, BLACK)
fill(13, 5, 17, 5, BLACK)
for x, y in ((14, 3), (14, 4), (15, 4)):
    pixels[y][x] = GRAY

# Lines of text.
for y, length in ((7, 11), (9, 9), (11, 11), (13, 6), (20, 5)):
    fill(4, y, 3 + length, y, NAVY)

# The tag: a label pointing left, with a hole near its point and a line of text.
for row, indent in enumerate((3, 2, 1, 0, 1, 2, 3)):
    y = 14 + row
    left = 9 + indent
    fill(left, y, 22, y, RED)
    pixels[y][left] = MAROON
    pixels[y][22] = MAROON
fill(12, 14, 22, 14, MAROON)
fill(12, 20, 22, 20, MAROON)
pixels[17][12] = WHITE
fill(15, 17, 20, 17, WHITE)

row_bytes = (WIDTH * 4 + 31) // 32 * 4
image = bytearray()
for y in reversed(range(HEIGHT)):
    row = bytearray()
    for x in range(0, WIDTH, 2):
        row.append(pixels[y][x] << 4 | pixels[y][x + 1])
    image += row + bytes(row_bytes - len(row))

palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
offset = 14 + 40 + len(palette)
info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(image), 2835, 2835,
                   len(PALETTE), 0)
header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)

with open("TMERIVO.bmp", "wb") as f:
    f.write(header + info + palette + image)
