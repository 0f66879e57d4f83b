// PaintObjectData: one block that holds a device-independent pixel map, the
// storage of an offscreen pixel map and the object data of a paint object.
// It is stored in documents and exchanged as is, so its layout is exact:
//
//   0   u32  offset of the pixel rows from the start of the block (52 + 4 x colours)
//   4   u16  row bytes: ((width x depth + 31) div 32) x 4
//   6   u16  low word of the bounds' left when the map was made
//   8   u16  colour count: 2, 16 or 256 for depths 1, 4 and 8; 0 for depth 24
//   10  u16  low word of the bounds' top when the map was made
//   12  40   BITMAPINFOHEADER (biWidth, biHeight, biBitCount are the ones read)
//   52       colour table: colour count RGBQUAD entries (blue, green, red, 0)
//   then     the pixel rows, bottom row first, each padded to 4 bytes
//
// The header plus colour table from byte 12 is a BITMAPINFO the DIB calls take.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"
#include "win/gdi.h"

#pragma pack(push, 2)
struct PaintObjectData {
    uint32_t bitsOffset;
    uint16_t rowBytes;
    uint16_t boundsLeftFraction;
    uint16_t colorCount;
    uint16_t boundsTopFraction;
    BITMAPINFOHEADER info;
};
#pragma pack(pop)
static_assert(sizeof(PaintObjectData) == 52, "PaintObjectData header is 52 bytes");
static_assert(offsetof(PaintObjectData, colorCount) == 8, "colour count at byte 8");
static_assert(offsetof(PaintObjectData, info) == 12, "BITMAPINFOHEADER at byte 12");

// Where the colour table starts: right after the 52-byte header.
constexpr uint32_t kPaintColorTableOffset = 52;

// Row bytes of a map `width` pixels wide at `depth` bits per pixel.
constexpr uint32_t PaintRowBytes(int32_t width, int32_t depth)
{
    return ((static_cast<uint32_t>(width) * static_cast<uint32_t>(depth) + 31) / 32) * 4;
}

inline uint8_t* PaintColorTable(PaintObjectData* data)
{
    return reinterpret_cast<uint8_t*>(data) + kPaintColorTableOffset;
}

inline uint8_t* PaintBits(PaintObjectData* data)
{
    return reinterpret_cast<uint8_t*>(data) + data->bitsOffset;
}
