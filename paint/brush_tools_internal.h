// Pieces the painting tools' files share among themselves.
#pragma once

#include <cstdint>

#include "shell/palettes/color_model.h"

extern const uint8_t kEmptyPattern[8];
extern const uint8_t kSolidPattern[8];

// Program variable 3: 8 pattern copy ... 15 not pattern bic.
int16_t CurrentPenMode();
ColorStruct WhiteColor();
ColorStruct BlackColor();
void SetPaintColors(const ColorStruct& fore, const ColorStruct& back);
// Fills the hexagon of the sweep table's row directionClass over the eight
// edge values (aL, aR, bL, bR, aT, aB, bT, bB) through port slot 61.
void FillSweep(const int16_t edges[8], int16_t directionClass);
