#!/usr/bin/env python3
"""Writes the program's cursors as 32x32 monochrome .cur files.

Each cursor is drawn on a grid as black strokes or black-edged white shapes; a
one-pixel white halo around the black keeps it visible on dark backgrounds.
Run from the repository root: python3 tools/cursorgen/make_cursors.py resources/cursors
writes the files and prints the CURSOR lines of resources/mardel.rc.
"""
import math
import os
import struct
import sys

SIZE = 32
CLEAR, BLACK, WHITE = 0, 1, 2


class Canvas:
    def __init__(self):
        self.px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def set(self, x, y, value=BLACK):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = value

    def line(self, x0, y0, x1, y1, value=BLACK):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.set(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), value)

    def rect(self, left, top, right, bottom, fill=None):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                edge = y in (top, bottom) or x in (left, right)
                if edge:
                    self.set(x, y)
                elif fill is not None:
                    self.set(x, y, fill)

    def circle(self, cx, cy, r, fill=None):
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x - cx, y - cy)
                if abs(d - r) < 0.6:
                    self.set(x, y)
                elif fill is not None and d < r:
                    self.set(x, y, fill)

    def polygon(self, points, fill=WHITE):
        def inside(x, y):
            hit = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    hit = not hit
            return hit
        for y in range(SIZE):
            for x in range(SIZE):
                if inside(x + 0.5, y + 0.5):
                    self.set(x, y, fill)
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            self.line(ax, ay, bx, by)

    def halo(self):
        ring = []
        for y in range(SIZE):
            for x in range(SIZE):
                if self.px[y][x] != CLEAR:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < SIZE and 0 <= ny < SIZE and self.px[ny][nx] == BLACK:
                        ring.append((x, y))
                        break
        for x, y in ring:
            self.px[y][x] = WHITE


def cur_bytes(canvas, hot_x, hot_y):
    """A cursor file of one image: directory, BITMAPINFOHEADER, two colours,
    XOR mask then AND mask, rows bottom-up, 4 bytes a row."""
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):
        xor_bits = and_bits = 0
        for x in range(SIZE):
            value = canvas.px[y][x]
            bit = 1 << (31 - x)
            if value == WHITE:
                xor_bits |= bit
            if value == CLEAR:
                and_bits |= bit
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    colours = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = header + colours + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    return directory + entry + image


ARROW = [(0, 0), (0, 16), (4, 12), (7, 19), (9, 18), (6, 11), (11, 11)]


def arrow(c):
    c.polygon(ARROW)


def cross(c, cx=15, cy=15, arm=10, gap=0):
    c.line(cx - arm, cy, cx - gap - 1 if gap else cx + arm, cy)
    c.line(cx, cy - arm, cx, cy - gap - 1 if gap else cy + arm)
    if gap:
        c.line(cx + gap + 1, cy, cx + arm, cy)
        c.line(cx, cy + gap + 1, cx, cy + arm)


def ibeam(c, cx=15):
    c.line(cx - 3, 6, cx - 1, 6)
    c.line(cx + 1, 6, cx + 3, 6)
    c.line(cx, 7, cx, 23)
    c.line(cx - 3, 24, cx - 1, 24)
    c.line(cx + 1, 24, cx + 3, 24)
    c.line(cx - 2, 15, cx + 2, 15)


def ibeam_vertical(c):
    c.line(6, 12, 6, 14)
    c.line(6, 16, 6, 18)
    c.line(7, 15, 23, 15)
    c.line(24, 12, 24, 14)
    c.line(24, 16, 24, 18)
    c.line(15, 13, 15, 17)


def magnifier(c, sign):
    c.circle(11, 11, 8, fill=WHITE)
    c.line(17, 17, 27, 27)
    c.line(18, 17, 28, 27)
    c.line(17, 18, 27, 28)
    if sign in "+-":
        c.line(7, 11, 15, 11)
    if sign == "+":
        c.line(11, 7, 11, 15)


def hand(c):
    outline = [(9, 30), (4, 21), (3, 17), (5, 16), (8, 19), (8, 5), (10, 3), (12, 5), (12, 13),
               (13, 11), (15, 11), (16, 13), (17, 12), (19, 12), (20, 14), (21, 13), (23, 13),
               (25, 15), (25, 23), (22, 30)]
    c.polygon(outline)
    c.line(12, 13, 12, 18)
    c.line(16, 13, 16, 18)
    c.line(20, 14, 20, 18)


def arrows_vertical(c):
    c.polygon([(15, 2), (10, 8), (20, 8)])
    c.polygon([(15, 28), (10, 22), (20, 22)])
    c.line(15, 8, 15, 22)
    c.line(6, 15, 24, 15)


def arrows_horizontal(c):
    c.polygon([(2, 15), (8, 10), (8, 20)])
    c.polygon([(28, 15), (22, 10), (22, 20)])
    c.line(8, 15, 22, 15)
    c.line(15, 6, 15, 24)


def handle(c):
    arrows_vertical(c)
    arrows_horizontal(c)
    c.rect(13, 13, 17, 17, fill=WHITE)


def arrow_with(c, mark):
    arrow(c)
    if mark == "square":
        c.rect(14, 14, 19, 19, fill=WHITE)
    elif mark == "curve":
        for t in range(11):
            x = 13 + t
            c.set(x, round(20 - 5 * math.sin(math.pi * t / 10)))
    elif mark == "plus":
        c.line(13, 17, 19, 17)
        c.line(16, 14, 16, 20)
    elif mark == "minus":
        c.line(13, 17, 19, 17)


def pencil(c, tip_filled):
    c.polygon([(1, 30), (3, 24), (22, 5), (26, 9), (7, 28)])
    c.line(3, 24, 7, 28)
    c.line(19, 8, 23, 12)
    if tip_filled:
        c.polygon([(1, 30), (3, 24), (7, 28)], fill=BLACK)


def dropper(c):
    c.polygon([(1, 30), (2, 26), (16, 12), (19, 15), (5, 29)])
    c.circle(23, 8, 5, fill=BLACK)
    c.line(14, 10, 21, 17)


def bucket(c):
    c.polygon([(4, 14), (14, 4), (26, 16), (16, 26)])
    c.line(4, 14, 4, 26)
    c.line(3, 26, 5, 26)
    c.line(10, 8, 20, 18)


def marquee(c, lasso):
    cross(c, 8, 8, 7)
    if lasso:
        c.circle(21, 20, 7)
    else:
        for i in range(14, 29, 2):
            for x, y in ((i, 14), (i, 28), (14, i), (28, i)):
                c.set(x, y)


def busy(c, frame):
    c.circle(15, 15, 12, fill=WHITE)
    for k in range(12):
        a = 2 * math.pi * k / 12
        c.set(round(15 + 10 * math.sin(a)), round(15 - 10 * math.cos(a)))
    a = 2 * math.pi * frame / 11
    c.line(15, 15, round(15 + 8 * math.sin(a)), round(15 - 8 * math.cos(a)))
    c.line(15, 15, 15, 10)
    c.rect(14, 14, 16, 16, fill=BLACK)


# number: (drawing, hot x, hot y, description)
CURSORS = {
    1: (arrow, 0, 0, "arrow"),
    3: (lambda c: cross(c, arm=8), 15, 15, "small crosshair"),
    5: (lambda c: cross(c, arm=11, gap=2), 15, 15, "drawing crosshair"),
    6: (handle, 15, 15, "over a handle"),
    7: (arrows_vertical, 15, 15, "over a horizontal guide"),
    8: (arrows_horizontal, 15, 15, "over a vertical guide"),
    10: (ibeam, 15, 15, "I-beam: new text"),
    11: (lambda c: (ibeam(c), c.rect(9, 3, 21, 27)), 15, 15, "I-beam outside the edit frame"),
    12: (lambda c: ibeam(c, 15), 15, 15, "I-beam over text"),
    13: (lambda c: arrow_with(c, "square"), 0, 0, "path editing: point"),
    14: (lambda c: arrow_with(c, "curve"), 0, 0, "path editing: on the curve"),
    15: (lambda c: arrow_with(c, "plus"), 0, 0, "path editing: add"),
    16: (lambda c: arrow_with(c, "minus"), 0, 0, "path editing: remove"),
    17: (hand, 14, 14, "hand"),
    19: (lambda c: magnifier(c, " "), 11, 11, "magnifier"),
    20: (lambda c: magnifier(c, "-"), 11, 11, "zoom out"),
    21: (lambda c: magnifier(c, "+"), 11, 11, "zoom in"),
    23: (lambda c: marquee(c, False), 8, 8, "paint selection: rectangle"),
    24: (lambda c: marquee(c, True), 8, 8, "paint selection: lasso"),
    27: (lambda c: pencil(c, True), 1, 30, "pencil"),
    28: (lambda c: pencil(c, False), 1, 30, "pencil, other end"),
    29: (dropper, 1, 30, "dropper"),
    30: (bucket, 4, 26, "bucket"),
    31: (lambda c: (cross(c, arm=10, gap=2), c.rect(14, 14, 16, 16)), 15, 15, "move"),
    32: (lambda c: (cross(c, 8, 8, 7), c.rect(16, 16, 27, 27)), 8, 8, "paint rectangle"),
    33: (lambda c: (cross(c, 8, 8, 7), c.circle(22, 22, 6)), 8, 8, "paint oval"),
    34: (lambda c: (cross(c, 8, 8, 7), c.line(16, 27, 27, 16)), 8, 8, "paint line"),
    39: (lambda c: (cross(c, arm=15), c.rect(13, 13, 17, 17)), 15, 15, "ruler corner: the zero point"),
    51: (ibeam_vertical, 15, 15, "I-beam: vertical text"),
}
for n in range(40, 51):
    CURSORS[n] = ((lambda f: lambda c: busy(c, f))(n - 40), 15, 15, "busy frame %d" % (n - 40))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    for number, (draw, hot_x, hot_y, _) in sorted(CURSORS.items()):
        canvas = Canvas()
        draw(canvas)
        canvas.halo()
        with open(os.path.join(folder, "cursor%02d.cur" % number), "wb") as out:
            out.write(cur_bytes(canvas, hot_x, hot_y))
    # The lines of resources/mardel.rc that name these files.
    for number, (_, _, _, what) in sorted(CURSORS.items()):
        print("%d CURSOR cursors/cursor%02d.cur  // %s" % (number, number, what))


if __name__ == "__main__":
    main()
