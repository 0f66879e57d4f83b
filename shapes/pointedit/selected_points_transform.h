// Transforms of the selected points of a path in point editing (with the
// control handles of its selected anchors): their bounds, flips about their
// centre, rotation, scaling between two rectangles and the special effect's
// mapping.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/fract.h"
#include "core/long_geometry.h"

typedef void (*PointTransformProc)(LongPt* point, void* data);

// callback(point, data) on every selected point and on the control handles
// of the selected anchors; a closed path's last point carries its first
// along, a curve's anchor the repeated end of the segment before it. With
// recalc 1 the object's bounds are recomputed.
void TransformSelectedPoints(int16_t object, PointTransformProc callback, void* data, int16_t recalc);

// The bounds of the selected points and their handles; 0 when none.
int16_t GetSelectedPointsBounds(int16_t object, LongRect* out);
// Mirrors about the centre of those bounds: type 0 h, 1 v, 2 both.
void FlipSelectedPoints(int16_t object, int16_t type);
// h' = c.h + cos dh + sin dv, v' = c.v + cos dv - sin dh about the centre.
void RotateSelectedPoints(int16_t object, const LongPt* centre, Fract sine, Fract cosine);
// Each coordinate mapped linearly from one rectangle to the other.
void ScaleSelectedPoints(int16_t object, const LongRect* from, const LongRect* to);
// The effect's mapping of variants 1-4 with its parameters q0..q3 (16.16);
// type 1 or 2 (the top and bottom edges) maps v, other types h.
void MapSelectedPointsThroughEffect(int16_t object, int16_t type, int16_t variant, const Fixed q[4]);
// MapSelectedPointsThroughEffect with the current effect's edge line.
void ApplyEffectToSelectedPoints(int16_t object, int16_t type, int16_t variant);
