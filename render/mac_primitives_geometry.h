// Small point and rectangle helpers in window pixels. Packed points carry x in
// the low word and y in the high word.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// The smallest rectangle spanned by (x1, y1) and the packed point.
void Pt2Rect(int16_t x1, int16_t y1, uint32_t point2, RECT* out);
// The packed point with x clamped into [left, right] and y into [top, bottom]:
// the right and bottom edges count as inside.
uint32_t PinRect(const RECT* rect, uint32_t point);
// pt[0] -= a, pt[1] -= b.
void SubPt(int16_t a, int16_t b, int16_t* pt);
// Copies entry n - 1 of an array of 8-byte points (entry 0 when n < 1).
void GetPointFromArray(const LongPt* points, LongPt* out, int16_t n);
