// Conversions between document points (Fixed, LongPt, LongRect) and window
// pixels (16-bit, POINT, RECT) through the current port's origin and view
// scales. Changing the port's origin (slot 31) or scale (slot 27) changes every
// later conversion.
//
// Pixels are rounded as floor(x + 0.5): halves go towards positive infinity.
// A scale of exactly 1.0 skips the multiplication or division; FixMul and
// FixDiv saturate; a window coordinate beyond 16 bits keeps its low 16 bits.
// Window-to-document conversions do not round.
//
// Without a current port every conversion answers 0.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "win/types.h"

// floor(x + 0.5) of a Fixed value, as a 16-bit pixel.
int16_t RoundFixedToPixel(Fixed x);

int16_t DocLengthToWindowH(Fixed length);
int16_t DocLengthToWindowV(Fixed length);
int16_t DocToWindowH(Fixed h);
int16_t DocToWindowV(Fixed v);
// x in the low word, y in the high word.
uint32_t LongPtToPoint(const LongPt* point);
void LongRectToRect(const LongRect* rect, RECT* out);

Fixed WindowLengthToDocH(int16_t pixels);
Fixed WindowLengthToDocV(int16_t pixels);
Fixed WindowToDocH(int16_t x);
Fixed WindowToDocV(int16_t y);
void PointToLongPt(int16_t x, int16_t y, LongPt* out);
void RectToLongRect(const RECT* rect, LongRect* out);

// Window coordinates kept in 16.16, without rounding.
Fixed ScaleDocH(Fixed d);
Fixed ScaleDocV(Fixed d);
Fixed DocToWindowFixedH(Fixed h);
Fixed DocToWindowFixedV(Fixed v);
void LongPtToFixedPoint(LongPt* out, const LongPt* point);
void LongRectToFixedRect(const LongRect* rect, LongRect* out);
