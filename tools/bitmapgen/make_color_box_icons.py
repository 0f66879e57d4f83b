#!/usr/bin/env python3
"""Writes the marks of the toolbox's colour boxes as 16 x 16 one-bit icons.

10 and 11 mark the foreground box ("F"), 12 and 13 the background box ("B"):
10 and 12 black for a light colour, 11 and 13 white for a dark one. The letter
sits in the icon's upper left; the rest of the icon is transparent, so the
box's colour shows through.
Run from the repository root: python3 tools/bitmapgen/make_color_box_icons.py resources/bitmaps
writes the files and prints the ICON lines of resources/mardel.rc.
"""
import os
import struct
import sys

SIZE = 16

LETTERS = {
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
}


def mask_rows(letter):
    """1 where the icon shows its letter."""
    rows = [[0] * SIZE for _ in range(SIZE)]
    for y, line in enumerate(LETTERS[letter]):
        for x, c in enumerate(line):
            if c == "#":
                rows[2 + y][2 + x] = 1
    return rows


def pack(rows, bit_of):
    stride = (SIZE + 31) // 32 * 4
    data = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for x, value in enumerate(row):
            if bit_of(value):
                line[x >> 3] |= 0x80 >> (x & 7)
        data += bytes(line)
    return data


def write_icon(path, letter, white):
    shape = mask_rows(letter)
    colour = pack(shape, lambda v: v and white)
    and_mask = pack(shape, lambda v: not v)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(colour) + len(and_mask), 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = info + palette + colour + and_mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, 1, 1, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(header + entry + image)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for number, letter, white in ((10, "F", False), (11, "F", True), (12, "B", False), (13, "B", True)):
        name = "color_box_%d.ico" % number
        write_icon(os.path.join(folder, name), letter, white)
        print("%d ICON bitmaps/%s" % (number, name))


if __name__ == "__main__":
    main()
