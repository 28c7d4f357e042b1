#!/usr/bin/env python3
"""Builds the four embedded glyph sheets from the C64 character ROM.

Each sheet is a 256 x 64 uncompressed 24-bit TGA (bottom row first, TGA 2.0
footer) holding 256 glyphs of 8 x 8 pixels, 32 to a row, in screen-code order.
The ROM already holds the reverse-video glyphs 128-255, so its bytes are used
as they stand (one reversed glyph differs from a plain inversion).

Usage: make_glyph_sheets.py CHARGEN_ROM OUTPUT_DIR
"""
import os
import struct
import sys

WIDTH, HEIGHT = 256, 64
C64_BACKGROUND = (57, 57, 222)
BLACK, WHITE = (0, 0, 0), (255, 255, 255)

# sheet number -> (ROM offset of the set, light colour of glyphs 0-127,
# light colour of glyphs 128-255, background colour)
SHEETS = {
    1001: (0, (152, 155, 246), (156, 156, 255), C64_BACKGROUND),
    2001: (2048, (154, 157, 249), (155, 155, 248), C64_BACKGROUND),
    1000: (0, BLACK, BLACK, WHITE),
    2000: (2048, BLACK, BLACK, WHITE),
}


def sheet_pixels(rom, offset, light_normal, light_reverse, background):
    """Rows of RGB tuples, top row first."""
    rows = [[background] * WIDTH for _ in range(HEIGHT)]
    for glyph in range(256):
        light = light_normal if glyph < 128 else light_reverse
        gx, gy = 8 * (glyph % 32), 8 * (glyph // 32)
        for line in range(8):
            byte = rom[offset + 8 * glyph + line]
            for bit in range(8):
                if byte & (0x80 >> bit):  # high bit is the leftmost pixel
                    rows[gy + line][gx + bit] = light
    return rows


def tga_bytes(rows):
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, WIDTH, HEIGHT, 24, 0)
    pixels = bytearray()
    for row in reversed(rows):  # descriptor 0: bottom row first
        for r, g, b in row:
            pixels += bytes((b, g, r))
    footer = struct.pack('<II', 0, 0) + b'TRUEVISION-XFILE.\0'
    data = header + bytes(pixels) + footer
    assert len(data) == 49196
    return data


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], 'rb') as f:
        rom = f.read()
    if len(rom) != 4096:
        sys.exit(f'{sys.argv[1]}: expected a 4096-byte character ROM, got {len(rom)} bytes')
    for number, (offset, light_normal, light_reverse, background) in SHEETS.items():
        rows = sheet_pixels(rom, offset, light_normal, light_reverse, background)
        path = os.path.join(sys.argv[2], f'glyph_sheet_{number}.tga')
        with open(path, 'wb') as f:
            f.write(tga_bytes(rows))
        print(path)


if __name__ == '__main__':
    main()
