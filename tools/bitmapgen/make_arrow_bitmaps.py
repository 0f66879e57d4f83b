#!/usr/bin/env python3
"""Writes the 7 x 7 arrow bitmaps of the 3-D arrow buttons as monochrome BMP files.

760-763 are the scroll arrows (up, down, left, right), 765-768 the smaller spin
arrows in the same order. The arrow is colour 0 (drawn in the DC's text colour),
the ground colour 1 (the background colour).
Run from the repository root: python3 tools/bitmapgen/make_arrow_bitmaps.py resources/bitmaps
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import os
import struct
import sys

SIZE = 7


def triangle(rows):
    """An upward arrow of `rows` rows, widest at the bottom, centred in 7 x 7."""
    px = [[1] * SIZE for _ in range(SIZE)]
    top = (SIZE - rows) // 2
    for i in range(rows):
        half = i
        for x in range(3 - half, 3 + half + 1):
            px[top + i][x] = 0
    return px


def turned(px, direction):
    if direction == 0:
        return px
    if direction == 1:
        return px[::-1]
    if direction == 2:
        return [[px[x][y] for x in range(SIZE)] for y in range(SIZE)]
    return [[px[SIZE - 1 - x][y] for x in range(SIZE)] for y in range(SIZE)]


def write_bmp(path, px):
    stride = 4  # 7 bits padded to a 32-bit row
    rows = b""
    for row in reversed(px):
        bits = 0
        for x, value in enumerate(row):
            if value:
                bits |= 0x80 >> x
        rows += bytes([bits, 0, 0, 0])
    header_size = 14 + 40 + 8
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 1, 0, len(rows), 2835, 2835, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(rows), 0, 0, header_size)
    with open(path, "wb") as out:
        out.write(file_header + info + palette + rows)
    assert stride * SIZE == len(rows)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    names = ["up", "down", "left", "right"]
    for base, rows, kind in ((760, 4, "arrow"), (765, 3, "spin")):
        for direction, name in enumerate(names):
            file_name = "%s_%s.bmp" % (kind, name)
            write_bmp(os.path.join(folder, file_name), turned(triangle(rows), direction))
            print("%d BITMAP bitmaps/%s" % (base + direction, file_name))


if __name__ == "__main__":
    main()
