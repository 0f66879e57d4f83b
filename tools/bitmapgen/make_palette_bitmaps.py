#!/usr/bin/env python3
"""Writes the "none" marks of the attribute palettes as monochrome BMP files.

50 (no pen), 51 (no dash), 52 (no arrow) and 55 (no pattern) are a 13 x 13
circle crossed by a slash, drawn black (colour 0) on white (colour 1), so that
SRCAND puts the mark over whatever is below.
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


if __name__ == "__main__":
    main()
