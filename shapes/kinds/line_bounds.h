// The bounds of a line object: the rect of its two ends, grown by its
// arrowheads and by the box of its length label when its flags ask for them.
// The pen is not part of them.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// Sets the line's bounds; a zero width or height grows by one raw unit.
void RecalcLineBounds(int16_t line);

// Unites the box of the line's length label into inout (whether or not the
// label fits the drawn shaft); nothing for other kinds. 0.
int16_t AddLineLabelBounds(int16_t line, LongRect* inout);
