// PixMapRecord: the description of a run of pixel rows that the scaled-copy
// engine takes. Only the fields below are set by the pixel maps; the record
// lives in memory only, so the row address is a native pointer.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

struct PixMapRecord {
    uint8_t* rows;           // the first pixel row in memory (the image's bottom row)
    uint16_t rowBytes;       // the engine uses the low 14 bits
    RECT bounds;             // in pixels; (0, 0, width, height) unless stated
    uint8_t unused14[8];
    Fixed pixelsPerPointH;   // set for the mapping through an effect
    Fixed pixelsPerPointV;
    uint8_t unused30[2];
    int16_t bitsPerPixel;    // 1, 4 or 8; 24-bit rows as 24 or 32
    uint8_t unused34[16];
};
