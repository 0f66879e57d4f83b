// Internal to winplat: packed device-independent bitmaps. A DIB is a
// BITMAPINFOHEADER, a colour table (RGBQUAD entries, or 16-bit palette indexes
// with DIB_PAL_COLORS) and rows of pixels, bottom row first, each padded to a
// multiple of 4 bytes. The header comes from outside, so it is read byte by byte
// and checked before anything trusts it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/surface.h"

enum : uint16_t {
    kDibRgbColours = 0,   // DIB_RGB_COLORS
    kDibPalColours = 1,   // DIB_PAL_COLORS
};

enum : uint32_t {
    kDibHeaderSize = 40,  // sizeof(BITMAPINFOHEADER)
};

// What a checked header says.
struct DibLayout {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t colourCount = 0;   // entries in the colour table
    uint32_t tableBytes = 0;    // 4 or 2 bytes an entry, by the usage
    uint32_t stride = 0;        // bytes a row
    uint32_t imageBytes = 0;    // stride x height
    uint32_t BitsOffset() const { return kDibHeaderSize + tableBytes; }
    uint32_t PackedSize() const { return BitsOffset() + imageBytes; }
};

// Reads the BITMAPINFOHEADER at `header`, of which `available` bytes may be read
// (SIZE_MAX when the caller cannot say), and checks that it describes a DIB this
// platform handles: a 40-byte header, positive width and height of at most 32767,
// one plane, 1, 4, 8 or 24 bits, no compression, a colour table no larger than the
// depth allows and a biSizeImage, when given, no smaller than the rows need. The
// header and its colour table must lie within `available`. Answers false otherwise.
bool DibReadLayout(const uint8_t* header, size_t available, uint16_t usage, DibLayout* layout);

// The row bytes of a DIB row of `width` pixels at `bitsPerPixel`.
uint32_t DibStride(int32_t width, uint16_t bitsPerPixel);

// Writes a header for a DIB of the given size and depth with `colourCount` table
// entries (biClrUsed, 0 meaning the full table), all other fields 0.
void DibWriteHeader(uint8_t* header, int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t colourCount);

// A surface over `scanCount` scan lines of a DIB's bits, `bits` pointing at the
// first of them (the lowest). Row 0 of the surface is the highest of these lines.
// The colour table, when given, is an RGBQUAD table of `tableCount` entries.
Surface DibScanSurface(const DibLayout& layout, uint8_t* bits, int32_t scanCount, uint8_t* table,
                       uint16_t tableCount);

// Reads one little-endian field of a header.
uint32_t DibField32(const uint8_t* header, size_t offset);
uint16_t DibField16(const uint8_t* header, size_t offset);
