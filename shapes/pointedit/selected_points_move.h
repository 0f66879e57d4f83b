// Moving the selected points of paths in point editing: each selected point
// moves once, a curve's anchor with both its control handles and the repeated
// end anchor of the segment before it, a closed path's last point with its
// first, and (unless coincident points are kept apart) a point lying exactly
// on a moved neighbour with it.
#pragma once

#include <cstdint>

#include "core/fixed.h"

// Moves every selected point of every object of the point-edit list by a
// document distance; the objects' bounds follow.
void MoveSelectedPointsBy(Fixed dh, Fixed dv);

// Recomputes the bounds of every object of the point-edit list, and of the
// containers above them.
void RecalcBoundsOfEditedObjects();

// Arrow-key nudge of the selected points by window pixels, as one undo step
// (kind 12). 0 when no point is selected.
int16_t NudgeSelectedPoints(int16_t dx, int16_t dy);
