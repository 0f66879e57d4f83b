// Internal to winplat: painting pixels of a surface with a binary raster
// operation. Spans are painted a row at a time with the loop chosen once per
// span for the surface depth; nothing here calls through a pointer per pixel.
#pragma once

#include "platform/gdi/brush.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

// The pixel value at (x, y) and its replacement; coordinates must be inside.
uint32_t ReadPixel(const Surface& surface, int32_t x, int32_t y);
void WritePixel(Surface& surface, int32_t x, int32_t y, uint32_t pixel);

// R2_* applied to a pen or brush pixel P and a destination pixel D, on all bits.
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t destination);

// Paints [left, right) of row y (surface coordinates, clipped to the surface).
void FillSpan(Surface& surface, int32_t y, int32_t left, int32_t right, const PixelFill& fill, int rop2);

// Paints every pixel of `shape` that lies in `clip` (both surface coordinates).
void FillRegionClipped(Surface& surface, const Region& shape, const Region& clip, const PixelFill& fill, int rop2);
