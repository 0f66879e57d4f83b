// Drawing outline paths (selection_outline.h) as marching ants: a diagonal
// 8 x 8 pattern laid on the selected pixels along every boundary, its origin
// moved by the ants phase.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

// The ants pattern, rows top first (low byte of each word used).
extern const uint16_t kMarchingAntsPattern[8];

// Draws `count` outline words into dc, a path coordinate v going to
// round(origin + step * v), clipped to `clip` and the dc's clip box.
void DrawOutlineRuns(HDC dc, const uint16_t* words, int32_t count, Fixed originX, Fixed originY,
                     Fixed stepX, Fixed stepY, int16_t phase, const RECT* clip);
