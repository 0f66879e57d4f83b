#!/usr/bin/env python3
"""Writes the cells of the object-type palette (bitmaps 771-784) as 16-colour
BMP files of 25 x 17 pixels: text, line, rectangle, rounded rectangle, oval,
arc, smoothed polygon, polygon, Bezier curve, metafile, paint object, external
object, group and composite path. The shapes shared with the tool buttons are
drawn as the tool buttons draw them.
Run from the repository root:
python3 tools/bitmapgen/make_object_type_bitmaps.py resources/bitmaps
writes the files and prints the BITMAP lines of resources/mardel.rc.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_tool_bitmaps as tools  # noqa: E402

Picture, GREY = tools.Picture, tools.GREY


def smooth_polygon():
    p = Picture()
    for cx, cy, rx, ry, a, b in [(9, 8, 4, 5, 90, 270), (15, 8, 4, 5, -90, 90)]:
        p.ellipse(cx, cy, rx, ry, a, b)
    p.line(9, 3, 15, 3)
    p.line(9, 13, 15, 13)
    return p


def metafile():
    p = Picture()
    p.polygon([(6, 2), (15, 2), (18, 5), (18, 14), (6, 14)])
    p.line(15, 2, 15, 5)
    p.line(15, 5, 18, 5)
    p.ellipse(10, 10, 2, 2)
    p.rect(12, 7, 16, 11)
    return p


def external():
    p = Picture()
    p.rect(5, 3, 19, 13)
    p.line(10, 6, 12, 5)
    p.line(12, 5, 14, 6)
    p.line(14, 6, 12, 9)
    p.set(12, 11)
    return p


def group():
    p = Picture()
    p.rect(6, 5, 13, 11)
    p.ellipse(15, 8, 4, 3)
    for x, y in [(4, 3), (20, 3), (4, 13), (20, 13)]:
        p.rect(x - 1, y - 1, x + 1, y + 1, fill=0)
    return p


def composite():
    p = Picture()
    p.ellipse(12, 8, 7, 5)
    p.ellipse(12, 8, 3, 2)
    for y in range(5, 12):
        for x in range(5, 20):
            inside_outer = ((x - 12) / 7) ** 2 + ((y - 8) / 5) ** 2 < 0.8
            inside_hole = ((x - 12) / 3) ** 2 + ((y - 8) / 2) ** 2 < 1.3
            if inside_outer and not inside_hole and (x + y) % 2 == 0:
                p.set(x, y, GREY)
    return p


PICTURES = {
    771: ("type_text", tools.text), 772: ("type_line", tools.line), 773: ("type_rect", tools.rectangle),
    774: ("type_roundrect", tools.round_rect), 775: ("type_oval", tools.oval), 776: ("type_arc", tools.arc),
    777: ("type_smooth_polygon", smooth_polygon), 778: ("type_polygon", tools.polygon),
    779: ("type_bezier", tools.bezier), 780: ("type_metafile", metafile),
    781: ("type_paint", tools.paint_object), 782: ("type_external", external), 783: ("type_group", group),
    784: ("type_composite", composite),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/bitmaps"
    for number, (name, make) in PICTURES.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            out.write(make().bmp())
        print(f"{number} BITMAP bitmaps/{name}.bmp")


if __name__ == "__main__":
    main()
