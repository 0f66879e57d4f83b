// A bitmap resource drawn as it is or greyed, for cells and boxes that stand
// for something that cannot be chosen.
#pragma once

#include <cstdint>

#include "win/types.h"

// Draws bitmap `id` of the instance (0: the program's) with its top left at
// the point; greyed, a monochrome bitmap's black goes to the system grey-text
// colour, and on a system without one, or for a coloured bitmap, only every
// other pixel of it is drawn.
void DrawGrayedBitmap(HDC dc, POINT point, HINSTANCE instance, int16_t id, BOOL greyed);
// The size of the bitmap resource; 0 x 0 when it is missing.
POINT ResourceBitmapSize(HINSTANCE instance, int16_t id);
