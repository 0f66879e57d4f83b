#!/usr/bin/env python3
"""Writes the pictures of the About box and start-up panel as 16-colour BMP files.

2000 (left, on black) and 2001 (lower right, on white) are the panel's pictures;
MRWINLOGO, LOGO1-LOGO12 and FERR1-FERR3 are the sprites of the logo animation.
All are flat shapes in the 16 standard colours.
Run from the repository root: python3 tools/bitmapgen/make_about_bitmaps.py resources/bitmaps
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import math
import os
import struct
import sys

# The 16 standard colours, in palette order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


class Picture:
    def __init__(self, width, height, ground):
        self.width, self.height = width, height
        self.px = [[ground] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def polygon(self, points, colour, outline=None):
        """Fills by the even-odd rule at pixel centres, then draws the edges."""
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.height, int(max(ys)) + 1)):
            cy = y + 0.5
            cuts = []
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                if (y0 <= cy) != (y1 <= cy):
                    cuts.append(x0 + (cy - y0) * (x1 - x0) / (y1 - y0))
            cuts.sort()
            for a, b in zip(cuts[0::2], cuts[1::2]):
                for x in range(max(0, math.ceil(a - 0.5)), min(self.width, math.floor(b - 0.5) + 1)):
                    self.px[y][x] = colour
        if outline is not None:
            for p, q in zip(points, points[1:] + points[:1]):
                self.line(p[0], p[1], q[0], q[1], outline)

    def line(self, x0, y0, x1, y1, colour, width=1):
        steps = max(int(abs(x1 - x0)), int(abs(y1 - y0)), 1)
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            for dy in range(width):
                for dx in range(width):
                    self.set(round(x) + dx - width // 2, round(y) + dy - width // 2, colour)

    def ellipse(self, cx, cy, rx, ry, colour, outline=None):
        for y in range(self.height):
            for x in range(self.width):
                d = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2
                if d <= 1.0:
                    inner = ((x + 0.5 - cx) / max(rx - 1, 0.5)) ** 2 + ((y + 0.5 - cy) / max(ry - 1, 0.5)) ** 2
                    self.px[y][x] = outline if outline is not None and inner > 1.0 else colour

    def rect(self, left, top, right, bottom, colour, outline=None):
        self.polygon([(left, top), (right, top), (right, bottom), (left, bottom)], colour, outline)

    def bmp(self):
        stride = ((self.width * 4 + 31) // 32) * 4
        rows = bytearray()
        for y in reversed(range(self.height)):
            row = bytearray(stride)
            for x in range(self.width):
                shift = 4 if x % 2 == 0 else 0
                row[x // 2] |= self.px[y][x] << shift
            rows += row
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 4, 0, len(rows), 0, 0, 16, 16)
        offset = 14 + len(info) + len(table)
        head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
        return head + info + table + bytes(rows)


def star(cx, cy, outer, inner, points=5, turn=-math.pi / 2):
    result = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / points
        result.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return result


def left_picture():
    """A drawing board at night: a page with a curve being drawn by a pen."""
    p = Picture(176, 200, BLACK)
    for x, y in [(14, 12), (40, 30), (150, 18), (120, 44), (160, 70), (22, 64), (90, 10)]:
        p.set(x, y, WHITE)
        p.set(x + 1, y, SILVER)
    p.ellipse(136, 40, 18, 18, YELLOW)
    p.ellipse(144, 34, 16, 16, BLACK)
    p.polygon([(18, 84), (150, 70), (162, 176), (30, 190)], WHITE, SILVER)
    p.rect(44, 104, 84, 140, BLUE, NAVY)
    p.ellipse(110, 120, 22, 22, RED, MAROON)
    p.polygon([(60, 178), (92, 146), (124, 178)], YELLOW, OLIVE)
    for i in range(60):
        t = i / 59
        x = 36 + 110 * t
        y = 160 - 70 * math.sin(math.pi * t) + 10 * t
        p.line(x, y, x, y, GREEN, 2)
    p.polygon([(146, 96), (170, 60), (176, 64), (152, 100)], TEAL, BLACK)
    p.polygon([(146, 96), (152, 100), (144, 104)], SILVER, BLACK)
    return p


def right_picture():
    """Colour swatches under a row of shapes."""
    p = Picture(120, 92, WHITE)
    p.rect(8, 10, 40, 42, BLUE, BLACK)
    p.ellipse(60, 26, 16, 16, RED, BLACK)
    p.polygon([(80, 42), (96, 10), (112, 42)], YELLOW, BLACK)
    colours = [RED, YELLOW, LIME, AQUA, BLUE, FUCHSIA, BLACK, GREY]
    for i, c in enumerate(colours):
        x = 8 + i * 13
        p.rect(x, 56, x + 10, 66, c, BLACK)
    p.line(8, 78, 112, 78, BLACK)
    p.line(8, 82, 80, 82, GREY)
    return p


def title_logo():
    """The animation's title: a row of four shapes on black."""
    p = Picture(160, 48, BLACK)
    p.ellipse(20, 24, 16, 16, RED)
    p.rect(46, 8, 78, 40, BLUE)
    p.polygon([(88, 40), (104, 8), (120, 40)], YELLOW)
    p.polygon(star(142, 25, 17, 7), LIME)
    return p


def logo_frame(i):
    """A turning square around a circle; twelve frames make a quarter turn."""
    p = Picture(64, 64, BLACK)
    angle = i * (math.pi / 2) / 12
    corners = [(32 + 26 * math.cos(angle + k * math.pi / 2), 32 + 26 * math.sin(angle + k * math.pi / 2))
               for k in range(4)]
    p.polygon(corners, BLUE, AQUA)
    p.ellipse(32, 32, 12, 12, YELLOW, OLIVE)
    return p


def runner_frame(i):
    """A rolling wheel: three frames of its spokes."""
    p = Picture(40, 40, BLACK)
    p.ellipse(20, 20, 18, 18, BLACK, WHITE)
    for k in range(3):
        a = i * math.pi / 9 + k * math.pi / 3
        p.line(20 - 16 * math.cos(a), 20 - 16 * math.sin(a), 20 + 16 * math.cos(a), 20 + 16 * math.sin(a), RED, 2)
    p.ellipse(20, 20, 4, 4, YELLOW)
    return p


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/bitmaps"
    os.makedirs(folder, exist_ok=True)
    pictures = [("2000", "about_left.bmp", left_picture()), ("2001", "about_right.bmp", right_picture()),
                ("MRWINLOGO", "mrwinlogo.bmp", title_logo())]
    pictures += [(f"LOGO{i + 1}", f"logo{i + 1}.bmp", logo_frame(i)) for i in range(12)]
    pictures += [(f"FERR{i + 1}", f"ferr{i + 1}.bmp", runner_frame(i)) for i in range(3)]
    for name, file, picture in pictures:
        with open(os.path.join(folder, file), "wb") as out:
            out.write(picture.bmp())
        print(f"{name} BITMAP bitmaps/{file}")


if __name__ == "__main__":
    main()
