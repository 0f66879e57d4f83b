// Pixel images in PostScript: 1-bit maps as image masks ("ik") in the
// pattern foreground colour, deeper maps as grey ("im") or RGB ("c3")
// images, all as hexadecimal rows, and the hexadecimal preview lines of an
// EPS file.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "paint/paint_object_data.h"
#include "shell/palettes/color_model.h"
#include "win/types.h"

// A colour table for one image: the count from the image header, and the
// entries (blue, green, red, reserved). Indexes at or past `entries` are
// black.
struct PSPaletteBlock {
    int16_t colorCount;
    const RGBQUAD* colors;
    int32_t entries; // how many of them may be read
};

// The facts of an image block, checked against the memory block holding it:
// depths 1, 2, 4, 8, 16, 24 and 32, rows bottom first.
struct PSImageFacts {
    int32_t width;
    int32_t height;
    int16_t depth;
    int32_t rowBytes;
    const uint8_t* bits;
    PSPaletteBlock palette;
};
bool ReadPSImage(const PaintObjectData* image, PSImageFacts* out);

// Port slot 48: only verb bit 2 draws.
void PSDrawPixMap(int16_t verb, const LongRect* destination, const PaintObjectData* image);
// A 1-bit image of the source's size in the destination; mode is a pen mode:
// low bits 0 opaque (the rectangle in back first), 1 or 2 transparent, 3
// transparent with the colours exchanged; bit value 4 clear complements the
// bits, so that set (dark) pixels are painted.
void PSWriteImageMask(const uint8_t* bits, const RECT* source, const LongRect* destination,
                      const ColorStruct* fore, const ColorStruct* back, int16_t mode);
// An image of 2 to 32 bits; kind 3 is RGB.
void PSWriteImage(const uint8_t* bits, const RECT* source, const LongRect* destination, int16_t depth,
                  const PSPaletteBlock* palette, int16_t kind);
// Object-draw slot 10: a paint object; of one that lies partly outside the
// printed page only the visible part is sent.
int32_t PSDrawPaintObject(int16_t verb, int16_t object);
// Preview lines, each beginning with "%"; answers the rows written.
int16_t PSWriteImageHex(const uint8_t* bits, int16_t rows, int16_t width, int16_t depth,
                        const PSPaletteBlock* palette);
