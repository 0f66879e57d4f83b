// Error diffusion for the stretch engine: each destination pixel takes the
// nearest value it can show and the difference is spread as 7/16 to the pixel
// on its right and 1/16, 5/16, 3/16 to the cells below right, below and below
// left. Every row is scanned left to right. The row loops swap the two error
// rows before each destination row; this file holds the shares, the spreading
// step and the dithered writers.
#pragma once

#include <cstdint>

#include "paint/stretch_rows.h"

// Entry e of the shares is (e >> 4, 3e >> 4, 5e >> 4, 7e >> 4).
void FillDiffusionShares(uint8_t shares[256][4]);

// Spreads `error` (-255..255) of one channel of cell i: below right is set to
// the 1/16 share, below left, below and right receive the 3/16, 5/16 and 7/16
// shares. Cells outside the row are null and their shares are lost.
void SpreadDiffusionError(const uint8_t shares[256][4], int16_t error, int16_t* belowRight,
                          int16_t* belowLeft, int16_t* below, int16_t* right);

// The dithered writer for a destination depth of 1, 4 or 8; null otherwise.
StretchProc ChooseDitheredWriter(int16_t depth);
