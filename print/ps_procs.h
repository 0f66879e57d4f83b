// The PostScript generator's object-draw procedures: smoothed polygons and
// Bezier curves drawn as PostScript curves, Bezier members of a composite
// path that clip as the whole composite, and composite paths written as one
// path filled and stroked once.
#pragma once

#include <cstdint>

int32_t PSDrawSmoothedObject(int16_t verb, int16_t object); // slot 9
int32_t PSDrawBezierObject(int16_t verb, int16_t object);   // slot 7
int32_t PSDrawCompositePath(int16_t verb, int16_t object);  // slot 16
