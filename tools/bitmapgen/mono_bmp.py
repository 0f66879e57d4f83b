"""Monochrome BMP files of the program's resources: colour 0 black, colour 1 white."""
import struct


def write_mono_bmp(path, px):
    """Writes the rows of 0/1 pixels `px` (top row first) as a 1-bit BMP."""
    height = len(px)
    width = len(px[0])
    stride = (width + 31) // 32 * 4
    rows = b""
    for row in reversed(px):
        line = bytearray(stride)
        for x, value in enumerate(row):
            if value:
                line[x >> 3] |= 0x80 >> (x & 7)
        rows += bytes(line)
    header_size = 14 + 40 + 8
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(rows), 2835, 2835, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(rows), 0, 0, header_size)
    with open(path, "wb") as out:
        out.write(file_header + info + palette + rows)
