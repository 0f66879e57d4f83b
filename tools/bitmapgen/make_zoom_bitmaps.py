#!/usr/bin/env python3
"""Writes the pictures of the toolbox's zoom box and its slider as 16-colour
BMP files: 350 and 351 the slider's thumb at rest and while it moves
(7 x 13), 402 and 403 the box's minus end released and pressed, 404 and 405
its plus end released and pressed (9 x 15).
Run from the repository root:
python3 tools/bitmapgen/make_zoom_bitmaps.py resources/bitmaps
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_tool_bitmaps as tools  # noqa: E402

BLACK, GREY, SILVER, WHITE = tools.BLACK, tools.GREY, tools.SILVER, tools.WHITE


class Small:
    def __init__(self, w, h, fill=SILVER):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.set(x, y, c)

    def bevel(self, pressed):
        light, dark = (GREY, WHITE) if pressed else (WHITE, GREY)
        self.hline(0, self.w - 1, 0, light)
        self.vline(0, 0, self.h - 1, light)
        self.hline(0, self.w - 1, self.h - 1, dark)
        self.vline(self.w - 1, 0, self.h - 1, dark)

    def bmp(self):
        stride = ((self.w * 4 + 31) // 32) * 4
        data = b""
        for row in reversed(self.px):
            line = bytearray(stride)
            for x, v in enumerate(row):
                line[x // 2] |= v << 4 if x % 2 == 0 else v
            data += bytes(line)
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in tools.PALETTE)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 4, 0, len(data), 0, 0, 16, 16)
        offset = 14 + len(info) + len(table)
        return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + table + data


def thumb(moving):
    p = Small(7, 13)
    p.bevel(False)
    p.vline(3, 3, 9, BLACK if moving else GREY)
    if moving:
        p.vline(2, 3, 9, GREY)
        p.vline(4, 3, 9, GREY)
    return p


def end(plus, pressed):
    p = Small(9, 15)
    p.bevel(pressed)
    shift = 1 if pressed else 0
    cx, cy = 4 + shift, 7 + shift
    p.hline(cx - 2, cx + 2, cy, BLACK)
    if plus:
        p.vline(cx, cy - 2, cy + 2, BLACK)
    return p


PICTURES = {
    350: ("zoom_thumb", lambda: thumb(False)),
    351: ("zoom_thumb_moving", lambda: thumb(True)),
    402: ("zoom_minus", lambda: end(False, False)),
    403: ("zoom_minus_down", lambda: end(False, True)),
    404: ("zoom_plus", lambda: end(True, False)),
    405: ("zoom_plus_down", lambda: end(True, True)),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/bitmaps"
    for number, (name, make) in PICTURES.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            out.write(make().bmp())
        print(f"{number} BITMAP bitmaps/{name}.bmp")


if __name__ == "__main__":
    main()
