#!/usr/bin/env python3
"""Writes the tool button pictures of the toolbox and tool palettes as
16-colour BMP files of 25 x 17 pixels (a 26 x 18 cell less its grid line).

1-7 and 10-15 are the toolbox's own cells (selection, text, line, rectangle,
rounded rectangle, oval, arc; freehand, polygon, Bezier curve, hand, zoom,
align); 17 and 18 the lasso and marquee; 19-24 the built-in paint tools
(spray can, brush, bucket, pencil, eraser, paint object); 25-28 the second and
third lasso and marquee variants.
Run from the repository root: python3 tools/bitmapgen/make_tool_bitmaps.py resources/bitmaps
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import math
import os
import struct
import sys

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREY, SILVER, WHITE = 0, 8, 7, 15
W, H = 25, 17


class Picture:
    def __init__(self):
        self.px = [[WHITE] * W for _ in range(H)]

    def set(self, x, y, c=BLACK):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c=BLACK):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(int(n) + 1):
            self.set(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, c)

    def rect(self, l, t, r, b, c=BLACK, fill=None):
        if fill is not None:
            for y in range(t, b + 1):
                for x in range(l, r + 1):
                    self.set(x, y, fill)
        self.line(l, t, r, t, c)
        self.line(r, t, r, b, c)
        self.line(r, b, l, b, c)
        self.line(l, b, l, t, c)

    def dotted_rect(self, l, t, r, b):
        for x in range(l, r + 1, 2):
            self.set(x, t)
            self.set(x, b)
        for y in range(t, b + 1, 2):
            self.set(l, y)
            self.set(r, y)

    def ellipse(self, cx, cy, rx, ry, start=0, end=360, c=BLACK):
        for i in range(int(start * 2), int(end * 2) + 1):
            a = math.radians(i / 2)
            self.set(cx + rx * math.cos(a), cy - ry * math.sin(a), c)

    def polygon(self, pts, c=BLACK, closed=True):
        ends = pts + pts[:1] if closed else pts
        for p, q in zip(ends, ends[1:]):
            self.line(p[0], p[1], q[0], q[1], c)

    def bmp(self):
        stride = ((W * 4 + 31) // 32) * 4
        data = b""
        for row in reversed(self.px):
            line = bytearray(stride)
            for x, v in enumerate(row):
                line[x // 2] |= v << 4 if x % 2 == 0 else v
            data += bytes(line)
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
        info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(data), 0, 0, 16, 16)
        offset = 14 + len(info) + len(table)
        return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + table + data


def arrow():
    p = Picture()
    p.polygon([(9, 2), (9, 14), (12, 11), (15, 15), (16, 14), (13, 10), (17, 10)])
    return p


def text():
    p = Picture()
    p.line(8, 14, 12, 2)
    p.line(12, 2, 16, 14)
    p.line(10, 9, 14, 9)
    p.line(7, 14, 9, 14)
    p.line(15, 14, 17, 14)
    return p


def line():
    p = Picture()
    p.line(5, 13, 19, 3)
    return p


def rectangle():
    p = Picture()
    p.rect(5, 3, 19, 13)
    return p


def round_rect():
    p = Picture()
    p.line(8, 3, 16, 3)
    p.line(8, 13, 16, 13)
    p.line(5, 6, 5, 10)
    p.line(19, 6, 19, 10)
    p.ellipse(8, 6, 3, 3, 90, 180)
    p.ellipse(16, 6, 3, 3, 0, 90)
    p.ellipse(8, 10, 3, 3, 180, 270)
    p.ellipse(16, 10, 3, 3, 270, 360)
    return p


def oval():
    p = Picture()
    p.ellipse(12, 8, 7, 5)
    return p


def arc():
    p = Picture()
    p.ellipse(6, 13, 12, 10, 0, 90)
    return p


def freehand():
    p = Picture()
    pts = [(4 + i, 9 - 4 * math.sin(i / 2.5)) for i in range(0, 17)]
    p.polygon(pts, closed=False)
    return p


def polygon():
    p = Picture()
    p.polygon([(5, 12), (9, 3), (15, 7), (19, 4), (17, 13)])
    return p


def bezier():
    p = Picture()
    pts = []
    for i in range(41):
        t = i / 40
        x = (1 - t) ** 3 * 4 + 3 * (1 - t) ** 2 * t * 8 + 3 * (1 - t) * t * t * 16 + t ** 3 * 20
        y = (1 - t) ** 3 * 13 + 3 * (1 - t) ** 2 * t * 1 + 3 * (1 - t) * t * t * 16 + t ** 3 * 4
        pts.append((x, y))
    p.polygon(pts, closed=False)
    p.rect(3, 12, 5, 14)
    p.rect(19, 3, 21, 5)
    return p


def hand():
    p = Picture()
    for x in (8, 10, 12, 14):
        p.line(x, 4 if x in (10, 12) else 5, x, 10)
    p.line(8, 5, 8, 4)
    p.line(16, 9, 14, 13)
    p.line(8, 10, 9, 14)
    p.line(9, 14, 14, 14)
    p.line(14, 14, 16, 9)
    return p


def zoom():
    p = Picture()
    p.ellipse(10, 7, 4, 4)
    p.line(13, 10, 17, 14)
    p.line(14, 10, 18, 14)
    return p


def align():
    p = Picture()
    p.line(5, 2, 5, 14)
    p.rect(6, 3, 16, 6, fill=GREY)
    p.rect(6, 9, 12, 12, fill=GREY)
    return p


def lasso(variant=1):
    p = Picture()
    p.ellipse(12, 6, 7, 4)
    p.line(7, 9, 6, 14)
    if variant == 2:
        p.rect(16, 11, 19, 14, fill=BLACK)
    if variant == 3:
        p.line(15, 11, 19, 15)
        p.line(19, 11, 15, 15)
    return p


def marquee(variant=1):
    p = Picture()
    p.dotted_rect(5, 3, 19, 13)
    if variant == 2:
        p.rect(16, 11, 19, 14, fill=BLACK)
    if variant == 3:
        p.line(15, 11, 19, 15)
        p.line(19, 11, 15, 15)
    return p


def spray():
    p = Picture()
    p.rect(12, 7, 16, 14, fill=GREY)
    p.rect(13, 5, 15, 6)
    for x, y in [(9, 3), (7, 5), (10, 6), (6, 2), (8, 8), (5, 6)]:
        p.set(x, y)
    return p


def brush():
    p = Picture()
    p.line(17, 2, 11, 9)
    p.line(18, 3, 12, 10)
    p.polygon([(10, 9), (12, 11), (9, 14), (7, 14), (7, 12)])
    return p


def bucket():
    p = Picture()
    p.polygon([(8, 6), (13, 2), (18, 7), (13, 12)])
    p.line(8, 7, 7, 12)
    p.line(7, 12, 8, 14)
    return p


def pencil():
    p = Picture()
    p.polygon([(16, 2), (19, 5), (9, 14), (6, 14), (6, 11)])
    p.line(8, 11, 9, 12)
    return p


def eraser():
    p = Picture()
    p.polygon([(6, 10), (13, 3), (19, 8), (12, 14), (8, 14)])
    p.line(9, 7, 15, 12)
    return p


def paint_object():
    p = Picture()
    p.rect(5, 3, 19, 13)
    for y in range(5, 12, 2):
        for x in range(7 + (y // 2) % 2, 18, 2):
            p.set(x, y, GREY)
    return p


PICTURES = {
    1: ("tool_arrow", arrow), 2: ("tool_text", text), 3: ("tool_line", line),
    4: ("tool_rect", rectangle), 5: ("tool_roundrect", round_rect), 6: ("tool_oval", oval),
    7: ("tool_arc", arc), 10: ("tool_freehand", freehand), 11: ("tool_polygon", polygon),
    12: ("tool_bezier", bezier), 13: ("tool_hand", hand), 14: ("tool_zoom", zoom),
    15: ("tool_align", align), 17: ("tool_lasso", lambda: lasso(1)),
    18: ("tool_marquee", lambda: marquee(1)), 19: ("tool_spray", spray), 20: ("tool_brush", brush),
    21: ("tool_bucket", bucket), 22: ("tool_pencil", pencil), 23: ("tool_eraser", eraser),
    24: ("tool_paint_object", paint_object), 25: ("tool_lasso2", lambda: lasso(2)),
    26: ("tool_lasso3", lambda: lasso(3)), 27: ("tool_marquee2", lambda: marquee(2)),
    28: ("tool_marquee3", lambda: marquee(3)),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/bitmaps"
    for number, (name, make) in PICTURES.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            out.write(make().bmp())
        print(f"{number} BITMAP bitmaps/{name}.bmp")


if __name__ == "__main__":
    main()
