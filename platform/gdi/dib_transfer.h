// Internal to winplat: moving scan lines between a DIB and a surface, the engine of
// SetDIBits, GetDIBits and CreateDIBitmap. Scan lines are counted from the bottom
// of the DIB: scan s is row (height - 1 - s) of the picture.
#pragma once

#include <cstdint>

#include "platform/gdi/blit.h"
#include "platform/gdi/dib.h"

// Writes scans [startScan, startScan + scanCount) of a DIB into `dst`; `bits` holds
// those scans only, the lowest first, and `quads` is the DIB's colour table as
// RGBQUAD entries (DIB_PAL_COLORS tables resolved by the caller). Colours convert
// through the tables. Answers the number of scans written, 0 on failure.
int DibSetScans(Surface& dst, const PixelFormat& dstFormat, const DibLayout& layout, const uint8_t* quads,
                int32_t startScan, int32_t scanCount, const uint8_t* bits);

// Reads scans [startScan, startScan + scanCount) of `src` (as a picture of
// layout.height rows) into `bits` in the DIB's format; `quads` is the table the
// DIB gets. Answers the number of scans read, 0 on failure.
int DibGetScans(const Surface& src, const PixelFormat& srcFormat, const DibLayout& layout, const uint8_t* quads,
                int32_t startScan, int32_t scanCount, uint8_t* bits);

// The colour table GetDIBits gives a DIB of `bitsPerPixel` (1, 4 or 8): black and
// white; the sixteen standard colours; the system palette on a palette screen,
// else the default 256-colour table. Writes 2^bitsPerPixel RGBQUAD entries.
void DibDefaultTable(uint16_t bitsPerPixel, bool paletteScreen, uint8_t* quads);
