// Rotating the pixels of one paint image into another by inverse mapping:
// every destination pixel takes the source pixel it comes from, so the
// destination has no holes. Quarter turns between images of swapped size are
// exact.
#pragma once

#include "core/fixed.h"

struct PaintObjectData;

// Draws source, turned by the angle of the 16.16 cosine and sine, into target
// about the two images' centres. Both must be 1, 4, 8 or 24 bits deep, the
// same depth, with rows as their headers say; anything else draws nothing.
// Destination pixels the turned source does not cover are left as they are.
void RotatePixMapBits(PaintObjectData* source, PaintObjectData* target, Fixed cosine, Fixed sine);
