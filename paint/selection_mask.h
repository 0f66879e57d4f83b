// The pixel work behind the Lasso menu's mask commands: a cursor that walks a
// floating selection's mask together with the source pixels under it, and
// the three operations built on it (shrink to the image, grow over
// same-coloured pixels, remove the background colour).
//
// The cursor is one process-wide set of globals: one mask operation runs at a
// time and none re-enters. Mask pixels outside the source map read as the
// background and are never grown into.
#pragma once

#include <cstdint>

class FloatingSelection;

// Each answers 0, and does nothing for a selection without a mask.
// ShrinkMaskToImage answers -1 when its row table cannot be allocated.
int16_t ShrinkMaskToImage(FloatingSelection* selection);
int16_t GrowMaskToSameColor(FloatingSelection* selection);
int16_t RemoveBackgroundFromMask(FloatingSelection* selection);

// The value of the pixel at `bitOffset` bits into a row of `depth` bits per
// pixel: the index, or at 24 bits (first byte << 16) | (second << 8) | third,
// so that a stored blue-green-red pixel reads as blue in bits 16-23.
uint32_t ReadPixelValue(const uint8_t* row, int32_t bitOffset, int16_t depth);

// Sets the cursor on the selection's mask at column 0, row 0; false when the
// selection has no mask or the mask or source cannot be read.
bool BeginMaskScan(FloatingSelection* selection);
// Cursor steps: 1 when the cursor moved, 0 at the edge (or a row or column
// outside the mask).
int16_t MaskStepRight();
int16_t MaskStepLeft();
int16_t MaskStepDown();
int16_t MaskStepUp();
int16_t MaskGoToRow(int32_t row);
int16_t MaskGoToColumn(int32_t column);
int16_t MaskGoToRowStart();
int16_t MaskBitSet();
void SetMaskBit();
void ClearMaskBit();
// The source value under the cursor and the source's fill value.
uint32_t MaskCurrentValue();
uint32_t MaskBackgroundValue();
