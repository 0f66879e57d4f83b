// The stretch engine: copies a rectangle of one pixel map into a rectangle of
// another, scaling x and y independently by any ratio and converting between
// 1, 4, 8 and 24 bits per pixel on the way. It is the software path through
// which paint-object pixels reach the screen, pixel maps change depth and 1-bit
// masks are made from coloured images.
//
// Rectangles are in pixels of their own map, y downward from the top row,
// right and bottom exclusive; rows are stored bottom-up. Both rectangles are
// clipped to their maps with the ratio kept (ClipStretchRects).
//
// Mode word:
//   bits 0-2 == 1        white-transparent (transfer flag 1)
//   0x40                 dither by error diffusion
//   exactly 0x100/0x140  mask-subtract (transfer flag 2), never dithered
//   0x8000               1-bit destination on the general path: every pixel
//                        that is not pure white becomes set
// A set bit of a 1-bit destination is a dark pixel: the sum red + green + blue
// below MonoThreshold (unsigned) sets it. The destination's table is not read.
//
// Lowering a map's depth in its own storage is supported: the same bits for
// source and destination, the same rectangle. Rows run bottom-up, pixels left
// to right, and each pixel is stored only after it was read.
#pragma once

#include <cstdint>

#include "paint/paint_object_data.h"
#include "win/types.h"

constexpr int16_t kStretchWhiteTransparent = 1;
constexpr int16_t kStretchDither = 0x40;
constexpr int16_t kStretchMaskSubtract = 0x100;
constexpr int16_t kStretchNonWhiteMono = static_cast<int16_t>(0x8000);

constexpr uint16_t kDefaultMonoThreshold = 384;

// Copies srcRect of srcData into dstRect of dstData. The bits and colour tables
// are those of the blocks. inverseTable is a 4096-byte inverse colour table of
// the destination's colours, or null to build one for this call. The low word
// of the result is the milliseconds the call took. A null block does nothing.
int32_t StretchPixMap(PaintObjectData* srcData, PaintObjectData* dstData, RECT* srcRect,
                      RECT* dstRect, int16_t mode, uint8_t* inverseTable);

// The engine proper. Of each block only the 52-byte header is read (row bytes,
// width, height, depth); the bits, colour tables (RGBQUAD entries) and colour
// counts are the separate arguments, so a map whose parts lie apart can be
// converted. The rectangles are not changed.
void StretchPixBits(PaintObjectData* srcData, uint8_t* srcBits, uint8_t* srcColorTable,
                    int16_t srcColorCount, PaintObjectData* dstData, uint8_t* dstBits,
                    uint8_t* dstColorTable, int16_t dstColorCount, RECT* srcRect,
                    RECT* dstRect, int16_t mode, uint8_t* inverseTable);

// Clips `a` to `bounds` (whose top and left are 0) and moves the edges of `b`
// so that the pair keeps its ratio.
void ClipStretchRects(RECT* a, RECT* b, const RECT* bounds);

// The sum below which a colour becomes a set bit in every conversion to 1 bit.
uint16_t GetMonoThreshold();

// Installs `value` as the threshold and answers the previous one.
int16_t SetMonoThreshold(int16_t value);
