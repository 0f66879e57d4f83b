// Giving an object a new frame: its geometry is mapped from its current frame
// to the new rectangle, kind by kind. With commit 0 the same call draws the
// object's outline at the new frame and leaves it as it was (resize feedback).
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

struct PointBlock;

// Service 508: each edge of r mapped from its own side of `from` to the same
// side of `to`, so that a rect equal to from lands exactly on to.
void MapLongRect(LongRect* r, const LongRect* from, const LongRect* to);
// Service 148: every point of the block mapped from `from` to `to`.
void MapPointList(PointBlock* points, const LongRect* from, const LongRect* to);

// Service 431: a container maps each member's frame from its own bounds to
// the frame and scales the member; any other object is scaled alone.
void ScaleObjectToRect(int16_t object, const LongRect* frame, int16_t commit);
// Service 584: one object (containers through ScaleObjectToRect).
void ScaleSingleObjectToRect(int16_t object, const LongRect* frame, int16_t commit);
// Service 192: ScaleObjectToRect with the frame built from whole and fraction
// parts.
void ScaleObjectToRectParts(int16_t object, const RECT* whole, const RECT* fraction, int16_t commit);
