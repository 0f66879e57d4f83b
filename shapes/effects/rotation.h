// Rotating objects by any angle: one rotate command on one object, and the
// per-kind rotation by the running angle that it and the Free Rotate drag
// share. Most kinds turn through the source copy of special effects, so that
// repeated rotations start from the unrotated source and a total of 0 degrees
// gives the source back.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// Service 74: the object rotated by degrees (positive anticlockwise) about
// the centre of frame (its own frame when null); 0, -1 without free memory,
// -99 when the effect start refused, or the preparation's error.
int16_t RotateObjectBy(int16_t object, int16_t degrees, const LongRect* frame);
// Service 820: the object rotated by the running angle; `prepared` says that
// it was already made ready for the rotation. 0 or an error.
int16_t RotateObjectCore(int16_t object, int16_t prepared);
