// Pen moves and lines in window pixels on the current port. Under rotation the
// pen is kept as the document pen: a window point in 16.16 that has been
// turned by the port's matrix, so that fractions survive a run of moves.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// The document pen (v, h as window pixels in 16.16). Text drawn under rotation
// moves it too.
LongPt& DocumentPen();

// The pen as a window point, x in the low word and y in the high word: under
// rotation the document pen turned back and rounded, otherwise the DC's
// current position. 0 without a port or DC.
uint32_t GetPen();

// Moves the pen to a window point (turned by the rotation when it is on),
// through port slot 29.
void RotatedMoveTo(int16_t x, int16_t y);
// Moves the pen by a window vector (turned when rotation is on), through port
// slot 29. Draws nothing.
void RotatedMove(int16_t dx, int16_t dy);

// A line on the port's DC from its current position to the point (x low, y
// high), or by (dx, dy).
void LineToPt(uint32_t point);
void Line(int16_t dx, int16_t dy);
