// Thinning a dense point list before it becomes a smoothed polygon: runs of
// points close to their first point collapse into it, axis-aligned runs stop
// growing, and the end is closed when it comes back to the start.
#pragma once

#include <cstdint>

#include "core/memory.h"

// Reduction types.
constexpr int16_t kReducePlain = 0;
constexpr int16_t kReduceArcTail = 1;      // a doubled closing tail, for arcs
constexpr int16_t kReduceAlwaysClosed = 27;  // for rounded rectangles

// Reduces the handle's PointBlock in place. `scaleStep` is the current view's
// scale step (positive magnifies, negative reduces), which sets how many close
// points one kept point may swallow. Lists of 4 points or fewer are left alone;
// without memory to grow the handle the list is left as it was. 0.
int16_t ReducePoints(Handle* points, int16_t type, int16_t scaleStep);
