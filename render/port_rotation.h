// The current port's rotation applied to document points. Points turn in a
// y-up frame (x = h, y = -v) by the port's matrix: m00 cosine, m01 sine,
// m10 minus sine, m11 cosine, m20 and m21 the translation that keeps the
// rotation's centre in place.
#pragma once

#include "core/long_geometry.h"

// The three transforms leave the point alone without a current port or while
// the port's rotation is off.
// The matrix with its translation.
void RotatePoint(LongPt* p);
// The matrix only (for vectors).
void RotateVector(LongPt* p);
// The inverse of RotatePoint.
void UnrotatePoint(LongPt* p);

// Sets the current port's matrix to turn by `degrees` (Fixed; the matrix
// uses whole degrees, m02 keeps the angle in tenths, rounded) about centre.
// Does not switch the rotation on.
void SetPortRotation(Fixed degrees, const LongPt* centre);
