// The sector of an oval between a start and an end point in window pixels,
// swept counter-clockwise on screen (as GDI's Arc and Pie go).
#pragma once

#include "core/cordic.h"
#include "core/fixed.h"
#include "win/types.h"

// Centre, start, up to five quadrant corners, end.
constexpr int16_t kArcSectorMaxPoints = 8;

// Writes the polygon centre, start, the corner of the start quadrant and of each
// following quadrant up to the end quadrant's, then end. With full = 1 the start
// quadrant is not taken as the end quadrant the first time, so a sweep that
// leaves its quadrant and comes back goes once around. `out` holds
// kArcSectorMaxPoints. Returns the number of points (0 for null arguments).
int16_t BuildArcSectorPolygon(const RECT* rect, POINT start, POINT end, POINT* out, int16_t full);

// The oval region of rect cut to the sector; full when extent exceeds pi/2.
// 0 when a region cannot be made.
HRGN MakeSectorRegion(const RECT* rect, POINT start, POINT end, Fixed extent);
