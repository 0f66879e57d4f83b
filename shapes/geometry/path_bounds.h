// Bounds of path objects with their arrowheads, and an object's pen in window
// pixels. Arrowheads are measured by running the port's arrowhead procedure
// with every drawing slot made a no-op; the pen itself is not part of the
// bounds.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// Grows rect by the heads of a path object whose pieces have `perPiece`
// points (1 polygon, 4 Bezier curve); nothing without heads or a port.
void AddArrowheadBounds(int16_t object, int16_t perPiece, LongRect* rect);
// The bounds of a polygon's or a curve's points plus its heads, stored in its
// record; a zero width or height grows by one raw unit.
void RecalcPathBounds(int16_t object);
void RecalcBezierBounds(int16_t object);
void RecalcPolyOrBezierBounds(int16_t object);

// The pen in window pixels (h in out[0], v in out[1]), each at least minimum:
// (minimum, minimum) without a pen, (1, 1) raised for a container.
void GetPenPixelExtent(int16_t object, int16_t minimum, int16_t out[2]);
// Slot 6 given that extent back in document lengths; 0.
int16_t SetPortPenToObjectPixels(int16_t object, int16_t minimum);
