#!/usr/bin/env python3
"""Writes the labels of the Patterns palette's header swatches as monochrome BMP files.

755 labels the pen-pattern swatch (a square outlined by a thick pen), 756 the
fill-pattern swatch (a square filled with a checkerboard); 13 x 13, black
(colour 0) on white (colour 1), so that the label's colours can be chosen by
the DC's text and background colours when it is drawn.
Run from the repository root: python3 tools/bitmapgen/make_pattern_label_bitmaps.py resources/bitmaps
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mono_bmp import write_mono_bmp  # noqa: E402

SIZE = 13


def pen_label():
    px = [[1] * SIZE for _ in range(SIZE)]
    for y in range(1, SIZE - 1):
        for x in range(1, SIZE - 1):
            if x < 4 or x > SIZE - 5 or y < 4 or y > SIZE - 5:
                px[y][x] = 0
    return px


def fill_label():
    px = [[1] * SIZE for _ in range(SIZE)]
    for y in range(1, SIZE - 1):
        for x in range(1, SIZE - 1):
            edge = x == 1 or x == SIZE - 2 or y == 1 or y == SIZE - 2
            if edge or (x + y) % 2 == 0:
                px[y][x] = 0
    return px


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for number, name, picture in ((755, "pattern_label_pen.bmp", pen_label()),
                                  (756, "pattern_label_fill.bmp", fill_label())):
        write_mono_bmp(os.path.join(folder, name), picture)
        print("%d BITMAP bitmaps/%s" % (number, name))


if __name__ == "__main__":
    main()
