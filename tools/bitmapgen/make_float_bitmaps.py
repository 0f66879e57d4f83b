#!/usr/bin/env python3
"""Writes the small bitmaps of floating windows as 16-colour BMP files.

202 is the close box of a floating window's caption (10 x 10); 300-309 the
parts of the floating scroll bar (11 x 11): horizontal first and second arrow
(300, 302), vertical ones (304, 306), each followed by its pressed form, then
the thumb (308) and the pressed thumb (309); 200 and 201 the grow box of
document windows and its pressed form.
Run from the repository root: python3 tools/bitmapgen/make_float_bitmaps.py resources/bitmaps
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import os
import struct
import sys

# The 16 standard colours, in palette order; the pictures use four of them.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
KEYS = {"#": 0, "s": 7, "g": 8, "w": 15}


def bmp(rows):
    height = len(rows)
    width = len(rows[0])
    stride = ((width * 4 + 31) // 32) * 4
    data = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for x, key in enumerate(row):
            value = KEYS[key]
            line[x // 2] |= value << 4 if x % 2 == 0 else value
        data += bytes(line)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 0, 0, 16, 16)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return head + info + table + data


def button(size, pressed, arrow=None):
    """A raised (or pressed) grey square with a black frame, and an arrow of
    the given direction ('l', 'r', 'u', 'd') in black."""
    px = [["s"] * size for _ in range(size)]
    for i in range(size):
        px[0][i] = px[size - 1][i] = px[i][0] = px[i][size - 1] = "#"
    if not pressed:
        for i in range(1, size - 1):
            px[1][i] = px[i][1] = "w"
            px[size - 2][i] = px[i][size - 2] = "g"
    else:
        for i in range(1, size - 1):
            px[1][i] = px[i][1] = "g"
    shift = 1 if pressed else 0
    if arrow:
        mid = size // 2
        for step in range(3):
            for span in range(-step, step + 1):
                along, across = mid - 1 + step, mid + span
                if arrow == "l":
                    x, y = along, across
                elif arrow == "r":
                    x, y = size - 1 - along, across
                elif arrow == "u":
                    x, y = across, along
                else:
                    x, y = across, size - 1 - along
                px[y + shift][x + shift] = "#"
    return ["".join(r) for r in px]


def close_box():
    px = [["s"] * 10 for _ in range(10)]
    for i in range(10):
        px[9][i] = px[i][9] = "#"
    for x in range(2, 7):
        px[4][x] = "#"
        px[5][x] = "w"
    px[4][7] = px[5][7] = "g"
    return ["".join(r) for r in px]


def grow_box(pressed):
    size = 16
    px = [["s"] * size for _ in range(size)]
    shift = 1 if pressed else 0
    for k in range(3):
        lo = 4 + 3 * k
        for i in range(lo, 14):
            if i + shift < size:
                px[lo + shift][i + shift] = "w" if not pressed else "g"
                px[i + shift][lo + shift] = "w" if not pressed else "g"
                px[13 + shift - (1 if shift else 0)][i] = "g"
                px[i][13 + shift - (1 if shift else 0)] = "g"
    return ["".join(r) for r in px]


PICTURES = {
    202: ("close_box", close_box()),
    300: ("bar_left", button(11, False, "l")),
    301: ("bar_left_down", button(11, True, "l")),
    302: ("bar_right", button(11, False, "r")),
    303: ("bar_right_down", button(11, True, "r")),
    304: ("bar_up", button(11, False, "u")),
    305: ("bar_up_down", button(11, True, "u")),
    306: ("bar_down", button(11, False, "d")),
    307: ("bar_down_down", button(11, True, "d")),
    308: ("bar_thumb", button(11, False)),
    309: ("bar_thumb_down", button(11, True)),
    200: ("grow_box", grow_box(False)),
    201: ("grow_box_down", grow_box(True)),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/bitmaps"
    for number, (name, rows) in PICTURES.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            out.write(bmp(rows))
        print(f"{number} BITMAP bitmaps/{name}.bmp")


if __name__ == "__main__":
    main()
