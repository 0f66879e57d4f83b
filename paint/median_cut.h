// Colour reduction by median cut: a palette of at most 256 colours for a
// 24-bit image or at most 16 for an 8-bit one. The pixels are not remapped.
#pragma once

#include <cstdint>

#include "paint/paint_object_data.h"

constexpr int16_t kMedianCutMost24 = 256;
constexpr int16_t kMedianCutMost8 = 16;

// Writes up to `wanted` entries of 4 bytes (red, green, blue, 0) to palette
// and answers how many: one per box of the cut, in box order. 24-bit images
// are counted in 15-bit bins (5 bits a channel) and their colours come out as
// multiples of 8; 8-bit images are counted by pixel value and answer colours
// of their table. 0 when the histogram or colour list cannot be had (or the
// image has no pixels); -1 for a null argument, a depth other than 8 or 24, a
// count outside 1-256 (24 bits) or 1-16 (8 bits), or when the box array cannot
// be had. Every block it makes is freed before it returns.
int16_t MedianCutColors(PaintObjectData* data, int16_t wanted, uint8_t* palette);

// MedianCutColors on a paint object's image: -1 unless the object is a paint
// object (kind 55) whose data holds a sound image and out is given; otherwise
// as MedianCutColors (with its depth and count rule).
int16_t ReducePaintObjectColors(int16_t object, int16_t wanted, uint8_t* palette);

// Writes 2 ^ depth entries of the active document's colour table from 4-byte
// entries (red, green, blue; the fourth ignored), each value v stored as
// v x 257; at depth 4 the other 240 entries become black. Depths outside 1-8,
// a null palette or a document without a full table write nothing.
void SetColorTableFromQuads(const uint8_t* palette, int16_t depth);
