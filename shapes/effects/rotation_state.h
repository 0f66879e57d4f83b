// The rotation state every rotation shares: the sine and cosine of the angle
// last set (80-bit reals), the running and displayed angles of the current
// rotate operation, the rotation frame whose centre points turn about, and the
// flip and direction forms of an angle.
#pragma once

#include <cstdint>

#include "core/fract.h"
#include "core/long_geometry.h"
#include "core/memory.h"

// Service 693: the sine and cosine of (degrees mod 360).
void SetRotationAngle(int16_t degrees);
long double RotationSine();
long double RotationCosine();
// Sets the pair directly (the quarter turn uses exactly 0 and 1).
void SetRotationSineCosine(long double sine, long double cosine);
// The pair as Fract values.
void GetRotationFracs(Fract* cosine, Fract* sine);

// The running angle of the current rotate command, and the angle shown in
// the readout (program variable 332).
int16_t RunningRotationAngle();
void SetRunningRotationAngle(int16_t degrees);
int16_t DisplayedRotationAngle();
void SetDisplayedRotationAngle(int16_t degrees);

// The rotation frame: its centre is the centre points turn about.
LongRect RotationFrame();
void SetRotationFrame(const LongRect* frame);
// The effect frame bounds (program variable 334).
LongRect EffectFrameBounds();
void SetEffectFrameBounds(const LongRect* frame);

// Service 944: turns the point about centre by whole degrees; nothing when
// the point is the centre or the angle is the identity.
void RotateLongPoint(LongPt* point, const LongPt* centre, int16_t degrees);
// Service 890: turns the points of the handle's block about the centre of
// rect and puts their bounds into rect; nothing for a null handle, a handle
// shorter than its header claims, or the identity.
void RotatePointsAboutRectCenter(LongRect* rect, Handle points, Fract cosine, Fract sine);
// The same about the rotation frame, by the current sine and cosine.
void RotatePointsByCurrentAngle(Handle points);

// Angle helpers (whole degrees).
// The flip of an angle: unchanged for direction 2, else 360 - a, 0 staying 0.
int16_t FlipAngle(int16_t degrees, int16_t direction);
// degrees when flag is nonzero, else 360 - degrees; 360 becomes 0.
int16_t AngleForDirection(int16_t degrees, int16_t flag);
