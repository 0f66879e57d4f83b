// Point structure of Bezier curves in point editing: which indexes are
// anchors, the anchor a control belongs to, reversing a path's points,
// deleting an anchor and inserting one.
//
// Indexes are 1-based. The anchors of a curve are the indexes i with
// (i & 3) == 1 and the last index; the controls of the segment that starts at
// anchor a are a + 1 and a + 2, the control before anchor a is a - 2, and a - 1
// (the end anchor of the previous segment) repeats a.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

// 1 when index is an anchor of the curve.
int16_t IsBezierAnchorIndex(int32_t index, const PointBlock* points);
// The anchor a point belongs to: an anchor itself; a first control its
// segment's start; a second control its segment's end. The control before the
// end anchor, and point 2 of a closed curve, give the end anchor.
int32_t AnchorOfBezierPoint(int32_t index, const PointBlock* points);
// *next = the anchor after *index (the end anchor when the step passes it);
// anchor 1 of a closed curve becomes the end anchor.
void SegmentAnchors(const PointBlock* points, int32_t* index, int32_t* next);

// Point i swaps with point count + 1 - i.
void ReversePointList(PointBlock* points);
// ReversePointList on a polygon's or curve's data (its selected points
// renumbered to match); other kinds are left alone.
void ReverseObjectPoints(int16_t object);

// Removes anchor a, merging its two segments (see the cases in the code);
// 1 when the points changed.
int16_t DeleteBezierAnchor(int32_t a, PointBlock* points);
// Inserts an anchor (the block has room for 4 more points): a = 0 splits the
// segment under the window point and answers the new anchor, or 0 when no
// segment is there; an anchor a gets a zero-length segment at it. The changed
// segments are redrawn in the inverting mode.
int32_t InsertAnchorAt(int32_t a, PointBlock* points, POINT pointer);

// When point 1 is selected and the last point is not, the points are
// reversed (and the selection renumbered) so the path grows at its selected
// end.
void OrientCurveToSelectedEnd(int16_t object, PointBlock* points);
