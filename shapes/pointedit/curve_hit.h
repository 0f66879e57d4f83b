// A click on a curve in point editing: on a control line of a selected
// anchor, or on the curve itself.
#pragma once

#include <cstdint>

#include "shapes/geometry/point_block.h"

// 1 when the window point (x, y) lies within 2 points of a control line of
// the object's selected anchors: *hit is that control's point index. Else 0;
// when the curve itself passes near, *hit is the segment (its first point)
// and *t the parameter along it (0 .. 1.0), otherwise both 0. `block` is the
// curve's point block, which may be object data in place at any address: it
// is read through a checked copy of `size` bytes.
int16_t HitBezierCurve(int16_t x, int16_t y, int16_t object, const void* block, int32_t size,
                       int16_t* hit, int32_t* t);
