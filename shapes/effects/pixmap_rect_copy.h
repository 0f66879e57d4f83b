// The nearest-pixel scaled copy of a rectangle between two pixel maps of the
// same depth (1, 4, 8 or 24 bits), used by the effect mapping of paint
// objects and by the pixel maps when they change size. Rows are stored
// bottom-up: the record's first row is the bottom row of its bounds.
#pragma once

#include <cstdint>

#include "basalt/pixmap_record.h"
#include "win/types.h"

// Service 850: copies source rect of `from` into destination rect of `to`,
// each clipped to its map with the other moved alike. The last three words
// are passed as 0. 0, or -1 for a depth it does not copy or when a copy
// between overlapping rows has no memory for its row buffer.
int16_t StretchPixMapRect(PixMapRecord* from, PixMapRecord* to, RECT* sourceRect, RECT* destRect, int16_t unused1,
                          int16_t unused2, int16_t unused3);

// Copies `bits` bits from source (starting bit offset 0..7 of its first byte)
// to destination (offset 0..7); destination bits outside the range keep
// their values.
void CopyBitAlignedRow(const uint8_t* source, uint8_t* destination, int sourceOffset, int destinationOffset,
                       int32_t bits);
