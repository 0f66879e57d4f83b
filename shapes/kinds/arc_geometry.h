// Arc geometry: the angle conventions, the bounds of an arc against the rect of
// its full oval, points and angles on the oval, walking along it by chord
// length, and snapping an arrowhead base onto the tip's axis.
//
// Arc angles are whole degrees, 0 at 12 o'clock growing clockwise; screen angles
// 0 at 3 o'clock growing counterclockwise. Radians are Fixed: 2 pi = 411776.
#pragma once

#include <cstdint>

#include "core/cordic.h"
#include "core/long_geometry.h"
#include "shapes/kinds/arrowheads.h"
#include "win/types.h"

constexpr Fixed kFixedOneDegree = 1143;      // the step of arc walking
constexpr Fixed kDegreesPerRadian = 3754936;  // 180 / pi as a Fixed

// Whole degrees of a Fixed angle, rounded, modulo 360 keeping the sign.
int16_t RadiansToDegrees(Fixed radians);
// Fixed radians of (90 - degrees): an arc angle as a screen angle.
Fixed MacDegreesToRadians(int16_t degrees);
// Between the two conventions: (450 - degrees) mod 360, for degrees of
// -180 .. 359.
int16_t ScreenToMacAngle(int16_t degrees);
int16_t MacToScreenAngle(int16_t degrees);
// 2 below 90, 1 below 180, 4 below 270, else 3.
int16_t AngleQuadrant(int16_t degrees);

// Direction 1 shrinks an oval's rect to the quadrants an arc of at most 180
// degrees occupies; any other direction grows an arc's bounds back to its oval.
void ArcBounds(int16_t start, int16_t extent, LongRect* rect, int16_t direction);
// The growing table on an integer window rect.
void ArcRectBounds(int16_t start, int16_t extent, RECT* rect);

// out.v = half the height, out.h = half the width.
void ArcRadii(const LongRect* r, LongPt* out);
// The oval point at a screen angle: v = c.v - ry sin, h = c.h + rx cos.
void ArcPointAtAngle(const LongPt* centre, const LongPt* radii, Fixed angle, LongPt* out);
void ArcMidPoint(LongPt* out, const LongPt* centre, const LongPt* radii, Fixed start, Fixed extent);

// The screen angle of a point seen from the oval's centre, in Fixed degrees,
// with the oval stretched to a circle first.
void PointAngleOnOval(const LongRect* oval, int32_t v, int32_t h, Fixed* out);

// The angle, stepping one degree at a time from `from` towards `to`, after which
// the chord from the point at `from` would pass `length`; `to` when reached.
Fixed WalkArcForward(const LongPt* centre, const LongPt* radii, Fixed length, Fixed from, Fixed to);
Fixed WalkArcBackward(const LongPt* centre, const LongPt* radii, Fixed length, Fixed from, Fixed to);

// On a horizontal axis (angle near 0) dst.h = src.h; on a vertical one (near
// pi/2) dst.v = src.v; other angles change nothing.
void AlignAxisPoint(const LongPt* src, LongPt* dst, Fixed angle);

// Called after an arc's angles or rect change; arcs keep nothing derived from
// them, so there is nothing to refresh.
void ArcBoundsHook(int16_t object);

// An arc's data: its arrowhead style, a zero word and 16 zero bytes.
struct ArcData {
    ArrowRecord arrows;
    uint16_t zero;
    uint8_t reserved[16];
};
static_assert(sizeof(ArcData) == 48 && offsetof(ArcData, zero) == 30, "arc data is 48 bytes");

// The data of a new arc with the given arrowhead style.
void MakeArcData(const ArrowRecord* arrows, ArcData* out);
