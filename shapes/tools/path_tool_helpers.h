// Small helpers of the polygon and freehand tools that tool modules also
// reach through the service table.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// Service 490: the rect spanned by two points (a in both corners, then
// extended by b).
void LongRectOfTwoPoints(const LongPt* a, const LongPt* b, LongRect* out);
// Service 935: bit 0 of word +28 of a smoothed polygon (kind 9 with the
// smoothed flag), else 0.
uint16_t IsFlaggedSmoothPolygon(int16_t object);
