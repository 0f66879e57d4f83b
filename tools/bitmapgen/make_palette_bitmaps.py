#!/usr/bin/env python3
"""Writes the "none" marks of the attribute palettes as monochrome BMP files.

50 (no pen), 51 (no dash), 52 (no arrow) and 55 (no pattern) are a 13 x 13
circle crossed by a slash, drawn black (colour 0) on white (colour 1), so that
SRCAND puts the mark over whatever is below. 430-437 (palette cells, 45 x 45)
and 450-457 (box faces, 24 x 14) show the eight pattern transfer modes, Copy to
Not Bic: a hatched square transferred onto a ground that is black on its left
half and white on its right. 701-711 (Arrow Type box faces, 28 x 12) show a
line with the heads of the ends value 1-11: bit 1 at the right, bit 2 at the
left, bit 4 a gap for the label in the middle, bit 8 the line in two halves.
Run from the repository root: python3 tools/bitmapgen/make_palette_bitmaps.py resources/bitmaps
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import math
import os
import struct
import sys

SIZE = 13


def none_mark():
    px = [[1] * SIZE for _ in range(SIZE)]
    c = (SIZE - 1) / 2.0
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - c, y - c)
            if 4.6 <= d <= 6.2:
                px[y][x] = 0
            # the slash from the upper right to the lower left
            if d <= 6.0 and abs((x - c) + (y - c)) <= 0.8:
                px[y][x] = 0
    return px


# Transfer modes on black = True: the new pixel from the ground and the pattern.
MODES = [
    lambda d, p: p,                  # Copy
    lambda d, p: d or p,             # Or
    lambda d, p: d != p,             # Xor
    lambda d, p: d and not p,        # Bic
    lambda d, p: not p,              # Not Copy
    lambda d, p: d or not p,         # Not Or
    lambda d, p: d == p,             # Not Xor
    lambda d, p: d and p,            # Not Bic
]


def mode_picture(mode, width, height):
    px = []
    inset_x, inset_y = width // 5, height // 5
    for y in range(height):
        row = []
        for x in range(width):
            ground = x < width // 2
            inside = inset_x <= x < width - inset_x and inset_y <= y < height - inset_y
            black = MODES[mode](ground, (x + y) % 4 < 2) if inside else ground
            row.append(0 if black else 1)
        px.append(row)
    return px


def arrow_picture(ends, width=28, height=12):
    px = [[1] * width for _ in range(height)]
    mid = height // 2

    def head(tip, direction):
        for i in range(5):
            for dy in range(-i, i + 1):
                x = tip + direction * i
                if 0 <= x < width:
                    px[mid + dy][x] = 0

    def line(x1, x2):
        for x in range(x1, x2):
            px[mid][x] = 0

    halves = [(1, width - 1)]
    if ends & 8:
        halves = [(1, width // 2 - 1), (width // 2 + 1, width - 1)]
    for left, right in halves:
        line(left, right)
        if ends & 1:
            head(right - 1, -1)
        if ends & 2:
            head(left, 1)
    if ends & 4:
        for x in range(width // 2 - 3, width // 2 + 3):
            px[mid][x] = 1
        for x, y in ((width // 2 - 2, mid - 2), (width // 2 - 1, mid - 1), (width // 2 - 1, mid + 1),
                     (width // 2 - 2, mid + 2), (width // 2 + 1, mid - 2), (width // 2, mid - 1),
                     (width // 2, mid + 1), (width // 2 + 1, mid + 2)):
            px[y][x] = 0
    return px


def write_bmp(path, px):
    width = len(px[0])
    stride = ((width + 31) // 32) * 4
    rows = b""
    for row in reversed(px):
        line = bytearray(stride)
        for x, value in enumerate(row):
            if value:
                line[x // 8] |= 0x80 >> (x % 8)
        rows += bytes(line)
    header_size = 14 + 40 + 8
    info = struct.pack("<IiiHHIIiiII", 40, width, len(px), 1, 1, 0, len(rows), 2835, 2835, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(rows), 0, 0, header_size)
    with open(path, "wb") as out:
        out.write(file_header + info + palette + rows)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for number, name in ((50, "no_pen"), (51, "no_dash"), (52, "no_arrow"), (55, "no_pattern")):
        file_name = "%s.bmp" % name
        write_bmp(os.path.join(folder, file_name), none_mark())
        print("%d BITMAP bitmaps/%s" % (number, file_name))
    for mode in range(8):
        for base, kind, size in ((430, "pen_mode", (45, 45)), (450, "pen_mode_box", (24, 14))):
            file_name = "%s_%d.bmp" % (kind, mode)
            write_bmp(os.path.join(folder, file_name), mode_picture(mode, *size))
            print("%d BITMAP bitmaps/%s" % (base + mode, file_name))
    for ends in range(1, 12):
        file_name = "arrow_type_%d.bmp" % ends
        write_bmp(os.path.join(folder, file_name), arrow_picture(ends))
        print("%d BITMAP bitmaps/%s" % (700 + ends, file_name))


if __name__ == "__main__":
    main()
