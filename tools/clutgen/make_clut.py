#!/usr/bin/env python3
"""Writes the default colour table: 256 entries of three little-endian u16
channels (red, green, blue), 1,536 bytes, the layout of a document's table.

Entries 0-214 are a colour cube from white down (entry 36a + 6b + c has each
channel 0xFFFF - n * 0x3333 for its digit n; black is left out of the cube),
then ten reds, ten greens and ten blues, ten greys, and black last.
Run from the repository root:
    python3 tools/clutgen/make_clut.py resources/colors/default_clut.bin
"""
import struct
import sys

RAMP = [0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, 0x8888, 0x7777, 0x5555, 0x4444, 0x2222, 0x1111]
GREYS = [0xEEEE, 0xDDDD, 0xCCCC, 0xBBBB, 0xAAAA, 0x8888, 0x7777, 0x5555, 0x4444, 0x2222]


def entries():
    cube = [(0xFFFF - a * 0x3333, 0xFFFF - b * 0x3333, 0xFFFF - c * 0x3333)
            for a in range(6) for b in range(6) for c in range(6)]
    table = cube[:215]
    table += [(v, 0, 0) for v in RAMP]
    table += [(0, v, 0) for v in RAMP]
    table += [(0, 0, v) for v in RAMP]
    table += [(v, v, v) for v in GREYS]
    table.append((0, 0, 0))
    assert len(table) == 256
    return table


def main(path):
    with open(path, "wb") as out:
        for red, green, blue in entries():
            out.write(struct.pack("<HHH", red, green, blue))


if __name__ == "__main__":
    main(sys.argv[1])
