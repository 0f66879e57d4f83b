// Clicks on paths, given as window points: the polygon edge and the curve
// segment nearest to a click, and the closing test of the path tools.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

// The polygon edge nearest to the click (x in the low word, y in the high
// word) within 10.0 points: its index in *index and the fraction t along it;
// no edge gives -1.0 and index 1.
Fixed HitTestPolygonEdge(const PointBlock* block, uint32_t windowPoint, int32_t* index);

// The curve segment (its start point in *index) and parameter nearest to the
// click; -1.0 when no segment is near.
Fixed HitTestBezierPath(const PointBlock* block, uint32_t windowPoint, int32_t* index);

// 1 when the two document points lie within 8 window pixels of each other and
// the Tab key is up (holding Tab keeps a path from closing).
int16_t PointsNearlyEqual(LongPt a, LongPt b);
