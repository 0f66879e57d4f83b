// Document geometry in Fixed coordinates: LongPt points and LongRect rectangles
// with the small operations every part of the program uses on them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

struct LongPt {
    Fixed v;  // vertical
    Fixed h;  // horizontal
};
static_assert(sizeof(LongPt) == 8 && offsetof(LongPt, h) == 4, "LongPt is v then h");

// The first 8 bytes are the top-left point, the last 8 the bottom-right point.
struct LongRect {
    Fixed top;
    Fixed left;
    Fixed bottom;
    Fixed right;
};
static_assert(sizeof(LongRect) == 16 && offsetof(LongRect, left) == 4
                  && offsetof(LongRect, bottom) == 8 && offsetof(LongRect, right) == 12,
              "LongRect is top, left, bottom, right");

// Comparisons are signed; sums wrap as 32-bit arithmetic does.

// left and right += dh, top and bottom += dv.
void OffsetLongRect(LongRect* r, Fixed dh, Fixed dv);

// left += dh, right -= dh, top += dv, bottom -= dv.
void InsetLongRect(LongRect* r, Fixed dh, Fixed dv);
LongRect* InsetLongRectPtr(LongRect* r, Fixed dh, Fixed dv);

// Grows each edge of r independently so that r contains p.
void ExtendLongRect(const LongPt* p, LongRect* r);

// The bounding box of count points. With init set it starts as the degenerate
// rectangle of the first point; otherwise the first point extends the given
// rectangle. A count below 1 leaves out unchanged.
void LongRectOfPoints(LongRect* out, const LongPt* points, int16_t count, uint8_t init);

// 1 when p lies inside r, edges included.
int16_t LongPtInLongRect(const LongPt* p, const LongRect* r);

// Empty means bottom < top or right < left: zero width or height is not empty.
int16_t EmptyLongRect(const LongRect* r);

// The intersection of a and b; 1 when it is not empty, so rectangles that only
// share an edge intersect. out may be a or b.
int16_t SectLongRect(const LongRect* a, const LongRect* b, LongRect* out);

// The smallest rectangle holding both, empty inputs included. out may be a or b.
void UnionLongRect(const LongRect* a, const LongRect* b, LongRect* out);

// 1 when all four edges are equal.
int16_t EqualLongRect(const LongRect* a, const LongRect* b);

// The centre, computed without overflow; a half unit rounds up.
void GetLongRectCenter(LongPt* out, const LongRect* r);

// The window rectangle of the integer parts (floors) of the edges.
void TruncLongRectToRect(const LongRect* r, RECT* out);

// factor < -1 multiplies by -factor (wrapping), factor > 1 divides by factor
// (truncating toward zero); -1, 0 and 1 leave the value alone.
int32_t ScaleByFactor(int32_t value, int16_t factor);

// ScaleByFactor on the four edges.
void ScaleLongRect(LongRect* r, int16_t factor);

// The angle reduced to [0, 2 pi), moved onto a right angle when within 5 units
// of one.
Fixed SnapNearRightAngle(Fixed angle);
