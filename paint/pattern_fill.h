// Two pixel primitives of the paint tools: an 8 × 8 pattern painted into
// exactly the pixels a 1-bit mask selects, and 1-bit rows put onto any
// device context through a temporary device-independent bitmap.
#pragma once

#include <cstdint>

#include "shell/palettes/color_model.h"
#include "win/types.h"

class COffscrnPixMap;
struct PixelImage;

// The checked image of a DIB map's storage; false for null, a device map or
// storage that holds no sound image.
bool MapPixelImage(COffscrnPixMap* map, PixelImage* image);

// Pattern modes: bits 0-1 combine (0 copy, 1 or, 2 exclusive or, 3 clear
// where the pattern is set), bit 2 inverts the pattern first.
constexpr int16_t kPatternModeInvert = 4;

// Paints pattern patternIndex into the pixels of map whose bit in mask (a
// 1-bit map of the same size) is set, in fore and back at the map's depth.
void FillMaskWithPattern(COffscrnPixMap* map, COffscrnPixMap* mask, int16_t patternIndex,
                         int16_t mode, const RGBColor* fore, const RGBColor* back);

// Puts height rows of 1-bit pixels (top row first, ((width + 15) >> 4) × 2
// bytes each, 1 = set = black) onto dc at (x, y) with raster operation rop.
// 0, or memFullErr when the memory or the bitmap's context cannot be had.
int16_t DrawMonoBits(const void* bits, int16_t x, int16_t y, int16_t width, int16_t height,
                     uint32_t rop, HDC dc);
