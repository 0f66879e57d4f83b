// The row routines of the stretch engine and the context record they share for
// one call: row readers (a source row, scaled horizontally, into the row buffer
// as colours), plain row writers (the row buffer into destination pixels) and
// the fused routines that read, convert and write all rows of the three common
// cases themselves (same size, reduction both ways, enlargement both ways).
//
// Positions inside a row: 1-bit pixels by a bit mask (0x80 >> (x mod 8)),
// 4-bit pixels by 4 for a high nibble (even x) and 0 for a low one, 8- and
// 24-bit pixels by the byte pointer alone. Reductions sample: every destination
// pixel takes exactly one source pixel.
#pragma once

#include <cstdint>

#include "core/fixed.h"

struct StretchContext;
typedef void (*StretchProc)(StretchContext* context);

// A row-buffer entry: blue, green, red and a byte no writer reads.
constexpr int32_t kRowBufferEntryBytes = 4;
// An error cell: red, green, blue, s16 each.
constexpr int32_t kErrorCellBytes = 6;
constexpr int32_t kInverseTableBytes = 4096;

struct StretchContext {
    int16_t srcWidth;
    int16_t srcHeight;
    uint32_t srcRowBytes;
    uint8_t* srcRow;      // first pixel of the rectangle in the current source row
    uint16_t srcSubByte;  // bit mask (1 bit) or 4/0 (4 bits) of that pixel
    int16_t srcColorCount;
    uint8_t* srcColorTable; // 256 RGBQUAD entries, those past the count black
    int16_t srcDepth;

    int16_t dstWidth;
    int16_t dstHeight;
    uint32_t dstRowBytes;
    uint8_t* dstRow;
    uint16_t dstSubByte;
    int16_t dstColorCount;
    uint8_t* dstColorTable; // 256 RGBQUAD entries, those past the count black
    int16_t dstDepth;

    Fixed hRatio; // destination size over source size
    Fixed vRatio;

    StretchProc writer;
    StretchProc rowLoop;
    StretchProc reader;

    uint8_t* rowBuffer;    // kRowBufferEntryBytes per destination pixel
    int16_t* errorCurrent; // three s16 per destination pixel, or null
    int16_t* errorNext;
    const uint8_t* inverseTable; // kInverseTableBytes
    int16_t transferFlag;        // 0 copy, 1 white-transparent, 2 mask-subtract
    uint8_t diffusionShares[256][4];
    uint8_t indexMap[256];
};

// The inverse-table cell of a colour: red slowest, blue fastest.
inline int32_t InverseColorCell(uint8_t red, uint8_t green, uint8_t blue)
{
    return ((red >> 4) << 8) | ((green >> 4) << 4) | (blue >> 4);
}

// The reader for a source depth (1, 4, 8, 24) and horizontal ratio; null for
// another depth.
StretchProc ChooseStretchReader(int16_t depth, Fixed hRatio);

// The plain writer for a destination depth (1 bit: the non-white rule when
// nonWhite, else the threshold rule); null for another depth.
StretchProc ChooseStretchWriter(int16_t depth, bool nonWhite);

enum class StretchFamily { Copy, Shrink, Grow, MaskedGrow };

// The fused routine of a family and depth pair; null when a depth is not 1, 4,
// 8 or 24.
StretchProc ChooseFusedStretch(StretchFamily family, int16_t srcDepth, int16_t dstDepth);

// Copies the destination rectangle's pixels of the row at `from` into the row
// at `to`; nothing outside the rectangle changes.
void CopyStretchRowSpan(const StretchContext* context, const uint8_t* from, uint8_t* to);
