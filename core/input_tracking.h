// Mouse tracking with temporary constrain and snapping choices, for tools that
// drag points through the service table.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// Flags of TrackPointWithFlags.
constexpr int16_t kTrackSuppressConstrain = 1;
constexpr int16_t kTrackWithoutSnapping = 2;
constexpr int16_t kTrackForceConstrain = 4;

// The pointer as a tracked document point: flag 4 forces constraining, else
// flag 1 turns it off; flag 2 leaves guides and grid out. The view's own
// constrain flags are the same after the call as before it.
void TrackPointWithFlags(LongPt* point, int16_t flags);
// The given point snapped to guides and grid, never constrained and without
// reading the mouse.
void SnapGivenPoint(LongPt* point);
