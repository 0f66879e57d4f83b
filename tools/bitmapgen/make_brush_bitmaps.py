#!/usr/bin/env python3
"""Writes the brush shapes (bitmaps 500-539) and spray nozzles (600-619).

Brushes are 16 x 16 with their centre at pixel (8, 8), in eight groups of five
of growing size, as the size keys step through a group: squares, rounds,
diagonals both ways, horizontal and vertical bars, scattered dots and crosses.
Nozzles are up to 33 x 33, in five groups of four: small and large rounds,
scattered dots, wide and tall ovals. Black (colour 0) is part of the shape.
Run from the repository root:
    python3 tools/bitmapgen/make_brush_bitmaps.py resources/brushes
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import os
import random
import sys

from mono_bmp import write_mono_bmp

SIDE = 16
CENTRE = 8


def picture(width, height, inside):
    """Rows of 0 (black, part of the shape) and 1 (white)."""
    return [[0 if inside(x, y) else 1 for x in range(width)] for y in range(height)]


def square(side):
    low = CENTRE - side // 2
    return lambda x, y: low <= x < low + side and low <= y < low + side


def disc(diameter):
    """Pixels whose centres lie in the circle: around the centre pixel for an
    odd diameter, around its top-left corner for an even one."""
    r = diameter / 2.0
    c = CENTRE + 0.5 if diameter % 2 else float(CENTRE)
    return lambda x, y: (x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2 <= r * r


def diagonal(length, rising):
    half = length // 2
    def inside(x, y):
        dx = x - CENTRE
        dy = y - CENTRE
        if not (-half <= dx < length - half):
            return False
        return (dy == -dx or dy == -dx - 1) if rising else (dy == dx or dy == dx - 1)
    return inside


def bar(length, horizontal):
    half = length // 2
    def inside(x, y):
        along, across = (x, y) if horizontal else (y, x)
        return CENTRE - half <= along < CENTRE - half + length and CENTRE - 1 <= across <= CENTRE
    return inside


def scattered(radius, seed):
    rng = random.Random(seed)
    dots = set()
    for y in range(SIDE):
        for x in range(SIDE):
            if (x - CENTRE) ** 2 + (y - CENTRE) ** 2 <= radius * radius and rng.random() < 0.35:
                dots.add((x, y))
    dots.add((CENTRE, CENTRE))
    return lambda x, y: (x, y) in dots


def cross(arm):
    def inside(x, y):
        on = lambda v: CENTRE - 1 - arm <= v <= CENTRE + arm
        return (on(x) and y in (CENTRE - 1, CENTRE)) or (on(y) and x in (CENTRE - 1, CENTRE))
    return inside


BRUSHES = (
    [square(s) for s in (1, 2, 4, 6, 9)]
    + [disc(d) for d in (3, 5, 7, 10, 14)]
    + [diagonal(n, True) for n in (4, 6, 8, 11, 15)]
    + [diagonal(n, False) for n in (4, 6, 8, 11, 15)]
    + [bar(n, True) for n in (4, 6, 8, 11, 15)]
    + [bar(n, False) for n in (4, 6, 8, 11, 15)]
    + [scattered(r, 500 + r) for r in (2, 3, 4, 5, 7)]
    + [cross(a) for a in (1, 2, 3, 5, 7)]
)


def nozzle_disc(diameter):
    r = diameter / 2.0
    c = diameter / 2.0
    return diameter, diameter, lambda x, y: (x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2 <= r * r


def nozzle_dots(diameter, seed):
    rng = random.Random(seed)
    _, _, inside = nozzle_disc(diameter)
    dots = {(x, y) for y in range(diameter) for x in range(diameter) if inside(x, y) and rng.random() < 0.3}
    return diameter, diameter, lambda x, y: (x, y) in dots


def nozzle_oval(width, height):
    return width, height, lambda x, y: ((x + 0.5 - width / 2.0) / (width / 2.0)) ** 2 + \
        ((y + 0.5 - height / 2.0) / (height / 2.0)) ** 2 <= 1.0


NOZZLES = (
    [nozzle_disc(d) for d in (7, 11, 15, 19)]
    + [nozzle_disc(d) for d in (23, 27, 31, 33)]
    + [nozzle_dots(d, 600 + d) for d in (11, 17, 25, 33)]
    + [nozzle_oval(w, h) for w, h in ((11, 5), (17, 9), (25, 13), (33, 17))]
    + [nozzle_oval(w, h) for w, h in ((5, 11), (9, 17), (13, 25), (17, 33))]
)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/brushes"
    os.makedirs(folder, exist_ok=True)
    assert len(BRUSHES) == 40 and len(NOZZLES) == 20
    for i, inside in enumerate(BRUSHES):
        write_mono_bmp(os.path.join(folder, "brush%d.bmp" % i), picture(SIDE, SIDE, inside))
        print("%d BITMAP brushes/brush%d.bmp" % (500 + i, i))
    for i, (width, height, inside) in enumerate(NOZZLES):
        write_mono_bmp(os.path.join(folder, "nozzle%d.bmp" % i), picture(width, height, inside))
        print("%d BITMAP brushes/nozzle%d.bmp" % (600 + i, i))


if __name__ == "__main__":
    main()
