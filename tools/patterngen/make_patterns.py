#!/usr/bin/env python3
"""Writes the built-in pattern table: a little-endian u16 count, then 120 8x8
patterns of 8 bytes (row 0 first, most significant bit leftmost, a set bit black).

The palette shows them 20 to a row: greys from black to white, hatches, lines
ending in a 50 % grey, textures, more textures ending in black, and the
textures of the fourth row inverted. Entry 1 is solid black, 4 and 60 the
0xAA/0x55 checkerboard, 20 white and 100 black.
Run from the repository root:
    python3 tools/patterngen/make_patterns.py resources/patterns/pattern_table.bin
"""
import struct
import sys

BAYER = [
    [0, 32, 8, 40, 2, 34, 10, 42], [48, 16, 56, 24, 50, 18, 58, 26],
    [12, 44, 4, 36, 14, 46, 6, 38], [60, 28, 52, 20, 62, 30, 54, 22],
    [3, 35, 11, 43, 1, 33, 9, 41], [51, 19, 59, 27, 49, 17, 57, 25],
    [15, 47, 7, 39, 13, 45, 5, 37], [63, 31, 55, 23, 61, 29, 53, 21],
]


def grey(threshold):
    """Ordered-dither grey: threshold/64 of the pixels black."""
    return [sum(0x80 >> c for c in range(8) if BAYER[r][c] < threshold) for r in range(8)]


def art(*rows):
    """Eight rows of eight characters, '#' black."""
    assert len(rows) == 8 and all(len(r) == 8 for r in rows)
    return [sum(0x80 >> c for c, ch in enumerate(r) if ch == '#') for r in rows]


def shifted(pattern, dx, dy):
    out = [0] * 8
    for r in range(8):
        row = pattern[(r - dy) % 8]
        out[r] = ((row >> dx) | (row << (8 - dx))) & 0xFF
    return out


def inverted(pattern):
    return [~b & 0xFF for b in pattern]


def lines(period, width, vertical=False):
    rows = [0xFF if (r % period) < width else 0 for r in range(8)]
    if not vertical:
        return rows
    row = sum(0x80 >> c for c in range(8) if (c % period) < width)
    return [row] * 8


def diagonal(period, width, rising):
    out = []
    for r in range(8):
        bits = 0
        for c in range(8):
            d = (c + r) if rising else (c - r)
            if d % period < width:
                bits |= 0x80 >> c
        out.append(bits)
    return out


def union(*patterns):
    out = [0] * 8
    for p in patterns:
        out = [a | b for a, b in zip(out, p)]
    return out


BLACK = [0xFF] * 8
WHITE = [0x00] * 8
CHECKER = [0xAA, 0x55] * 4

# Row 1: greys, black to white.
row1 = [BLACK, grey(56), grey(48), CHECKER, grey(24), grey(16), grey(8), grey(4), grey(2), grey(1),
        union(lines(2, 1), lines(2, 1, True)), lines(2, 1), lines(2, 1, True), grey(40), grey(44),
        grey(12), grey(20), grey(28), grey(3), WHITE]

# Row 2: hatches.
row2 = [lines(8, 1), lines(4, 1), lines(8, 2), lines(4, 2), lines(8, 1, True), lines(4, 1, True),
        lines(8, 2, True), lines(4, 2, True), diagonal(8, 1, True), diagonal(4, 1, True),
        diagonal(8, 2, True), diagonal(8, 1, False), diagonal(4, 1, False), diagonal(8, 2, False),
        union(lines(8, 1), lines(8, 1, True)), union(lines(4, 1), lines(4, 1, True)),
        union(diagonal(8, 1, True), diagonal(8, 1, False)), union(diagonal(4, 1, True), diagonal(4, 1, False)),
        union(lines(8, 2), lines(8, 2, True)), diagonal(8, 4, True)]

# Row 3: dashes, zigzags and waves, ending in the checkerboard again.
row3 = [
    art("####....", "........", "........", "........", "....####", "........", "........", "........"),
    art("######..", "........", "........", "........", "........", "........", "........", "........"),
    art("#.......", "#.......", "#.......", "........", "....#...", "....#...", "....#...", "........"),
    art("##.##.##", "........", "........", "........", "........", "........", "........", "........"),
    art("#.......", ".#.....#", "..#...#.", "...#.#..", "....#...", "........", "........", "........"),
    art("#.......", ".#.....#", "..#...#.", "...#.#..", "....#...", "........", "#.......", ".#.....#"),
    art("...##...", "..#..#..", ".#....#.", "#......#", "........", "........", "........", "........"),
    art("##......", "..#....#", "...#..#.", "....##..", "........", "........", "........", "........"),
    art("#...#...", ".#.#.#.#", "..#...#.", "........", "........", "........", "........", "........"),
    art("#######.", "........", "...#####", "........", "#######.", "........", "...#####", "........"),
    art("#.#.#.#.", "........", "........", "........", "#.#.#.#.", "........", "........", "........"),
    art("#.......", "........", "..#.....", "........", "....#...", "........", "......#.", "........"),
    art("#..#..#.", "........", "........", ".#..#..#", "........", "........", "..#..#..", "........"),
    art("##......", "##......", "........", "........", "....##..", "....##..", "........", "........"),
    art("#.......", "#.......", "#.......", "#.......", "........", "........", "........", "........"),
    art("####....", "........", "....####", "........", "####....", "........", "....####", "........"),
    art("#.......", "#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......##"),
    art("#......#", "#......#", "#......#", "........", "........", "........", "........", "........"),
    art("####....", "####....", "####....", "####....", "....####", "....####", "....####", "....####"),
    CHECKER,
]

# Row 4: textures.
row4 = [
    art("########", "#.......", "#.......", "#.......", "########", "....#...", "....#...", "....#..."),  # bricks
    art("########", "#...#...", "#...#...", "#...#...", "########", "..#...#.", "..#...#.", "..#...#."),  # small bricks
    art("....#...", "...#.#..", "..#...#.", ".#.....#", "#.......", ".#.....#", "..#...#.", "...#.#.."),  # diamonds
    art("..###...", ".#...#..", "#.....#.", "#.....#.", "#.....#.", ".#...#..", "..###...", "........"),  # circles
    art("#.......", ".#......", "..#.....", "...#####", "....#...", ".....#..", "......#.", "#######."),  # weave
    art("###.....", "###.....", "###.....", "...#####", "...#####", "...#####", "###.....", "###....."),  # basket
    art("#...#...", "#...#...", "########", "#...#...", "#...#...", "#...#...", "########", "#...#..."),  # fence
    art("##..##..", "##..##..", "..##..##", "..##..##", "##..##..", "##..##..", "..##..##", "..##..##"),  # big checks
    art("###.###.", "#.#.#.#.", "###.###.", "........", "###.###.", "#.#.#.#.", "###.###.", "........"),  # tiles
    art("#.......", ".#.#.#.#", "........", ".#.#.#.#", "#.......", "...#...#", "........", "...#...#"),  # sand
    art("..#.....", "..#.....", "#####...", "..#.....", "..#.....", "........", "........", "........"),  # crosses
    art("...#....", "..#.#...", ".#...#..", "#.....#.", "........", "........", "........", "........"),  # scales
    art("########", "#......#", "#.####.#", "#.#..#.#", "#.#..#.#", "#.####.#", "#......#", "########"),  # squares
    art("#.#.....", ".#......", "#.#.....", "........", "....#.#.", ".....#..", "....#.#.", "........"),  # stars
    art("##....##", "#......#", "........", "...##...", "...##...", "........", "#......#", "##....##"),  # dots
    art("#..#..#.", ".##.##.#", "#..#..#.", "........", "#..#..#.", ".##.##.#", "#..#..#.", "........"),  # chain
    art("...#....", "...#....", "...#....", "#######.", "...#....", "...#....", "...#....", "........"),  # plus
    art("........", ".##..##.", ".##..##.", "........", "........", ".##..##.", ".##..##.", "........"),  # blocks
    art("#...#...", "##..##..", "###.###.", "########", "#...#...", "##..##..", "###.###.", "########"),  # saw
    art("#.....#.", ".#...#..", "..#.#...", "...#....", "..#.#...", ".#...#..", "#.....#.", "........"),  # xs
]

# Row 5: more textures, ending in black.
row5 = [
    shifted(row4[0], 2, 0), union(row4[3], shifted(row4[3], 4, 4)), union(row4[2], lines(8, 1)),
    union(row4[11], shifted(row4[11], 4, 4)), union(lines(4, 1), diagonal(8, 1, True)),
    union(grey(8), lines(8, 1, True)), union(grey(16), diagonal(8, 1, False)), union(CHECKER, lines(4, 1)),
    union(grey(24), row4[10]), union(row4[14], grey(4)), union(diagonal(4, 2, True), lines(8, 1)),
    union(lines(2, 1), row4[16]), union(grey(32 + 16), lines(8, 1, True)), union(row4[6], lines(8, 1)),
    union(row4[7], lines(8, 1)), union(row4[19], lines(8, 1)), union(diagonal(8, 3, False), grey(4)),
    union(lines(4, 2), grey(16)), union(lines(4, 2, True), grey(16)), BLACK,
]

# Row 6: the textures of row 4, inverted.
row6 = [inverted(p) for p in row4]

TABLE = row1 + row2 + row3 + row4 + row5 + row6
assert len(TABLE) == 120
assert TABLE[0] == BLACK and TABLE[19] == WHITE and TABLE[99] == BLACK
assert len(set(map(tuple, TABLE))) == 118  # black and the checkerboard twice each
assert TABLE[3] == CHECKER and TABLE[59] == CHECKER and grey(32) == CHECKER


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_patterns.py OUTPUT")
    with open(sys.argv[1], "wb") as out:
        out.write(struct.pack("<H", len(TABLE)))
        for pattern in TABLE:
            out.write(bytes(pattern))


if __name__ == "__main__":
    main()
