// The two interactive arc operations: a selected oval turned into an arc by
// dragging round it, and an arc's angle handle dragged.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// With exactly one oval selected: a click on the oval starts the arc there
// and the drag round it sweeps its extent; the release makes the oval an
// arc. A key other than Ctrl before the click gives the full circle. 0 when
// done or when the selection is not one oval, -1 when the arc's data could
// not be stored (the oval stays).
int16_t TrackOvalToArc();
// The handle drag of an arc: its angles follow the pointer round its oval
// while the button is down, and its bounds follow its angles.
void DragArcAngleHandle(int16_t object);
// The drag itself on the arc's full oval; direction 1 sweeps clockwise, 2
// counterclockwise.
void TrackArcAngle(const LongRect* oval, int16_t object, int16_t direction);
