// Shortening a curve at one end by a length along it, so that an arrowhead
// drawn there covers the end of the stroke.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"

// segment holds 4 points (anchor, control, control, anchor). Cuts distance
// off the start (atEnd 0) or the end (atEnd nonzero) of the curve, measured
// along its flattened pieces: 0 when it was shortened, else the segment stays
// as it was and the answer is distance minus the curve's length.
Fixed TrimBezierEnd(LongPt* segment, Fixed distance, int16_t atEnd);
