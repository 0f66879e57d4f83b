#!/usr/bin/env python3
"""Writes the two 32 x 32 pictures of the rotation angle dialog as monochrome BMP files.

2002 shows a turn to the right (clockwise), 2003 a turn to the left: a square
outline, the same square turned by 30 degrees, and a curved arrow between them.
Black (colour 0) on white (colour 1).
Run from the repository root: python3 tools/bitmapgen/make_rotation_bitmaps.py resources/bitmaps
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import math
import os
import sys

from mono_bmp import write_mono_bmp

SIZE = 32


def blank():
    return [[1] * SIZE for _ in range(SIZE)]


def plot(px, x, y):
    x, y = int(round(x)), int(round(y))
    if 0 <= x < SIZE and 0 <= y < SIZE:
        px[y][x] = 0


def line(px, a, b):
    steps = int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) * 2) + 1
    for i in range(steps + 1):
        t = i / steps
        plot(px, a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def square(px, centre, half, degrees):
    c = math.cos(math.radians(degrees))
    s = math.sin(math.radians(degrees))
    corners = []
    for dx, dy in ((-half, -half), (half, -half), (half, half), (-half, half)):
        corners.append((centre[0] + dx * c - dy * s, centre[1] + dx * s + dy * c))
    for i in range(4):
        line(px, corners[i], corners[(i + 1) % 4])


def picture(clockwise):
    px = blank()
    centre = (15.5, 17.5)
    square(px, centre, 6, 0)
    # On the screen y grows downwards: a clockwise turn has a positive angle here.
    square(px, centre, 6, 30 if clockwise else -30)
    # The arc above the squares, from 200 to 340 degrees, its head at the end
    # the turn goes to.
    radius = 13
    start, end = (200, 340) if clockwise else (340, 200)
    step = 1 if end > start else -1
    last = None
    for a in range(start, end + step, step):
        p = (centre[0] + radius * math.cos(math.radians(a)), centre[1] + radius * math.sin(math.radians(a)))
        if last:
            line(px, last, p)
        last = p
    tip = last
    back = math.radians(end - step * 25)
    base = (centre[0] + radius * math.cos(back), centre[1] + radius * math.sin(back))
    for spread in (-3.5, 3.5):
        normal = (math.cos(back), math.sin(back))
        line(px, tip, (base[0] + normal[0] * spread, base[1] + normal[1] * spread))
    return px


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for number, clockwise, name in ((2002, True, "rotate_right.bmp"), (2003, False, "rotate_left.bmp")):
        write_mono_bmp(os.path.join(folder, name), picture(clockwise))
        print("%d BITMAP bitmaps/%s" % (number, name))


if __name__ == "__main__":
    main()
