// Turning points about a centre by an angle given as its cosine and sine:
// the point lists of shapes and the corners of rectangles. A positive angle
// turns anticlockwise on the screen (a point to the right of the centre moves
// up, the vertical coordinate growing downwards).
#pragma once

#include <cstdint>

#include "core/fract.h"
#include "core/long_geometry.h"
#include "core/memory.h"

struct PointBlock;

// Service 120: the cosine and sine of whole degrees as Fract; a negative
// angle is taken modulo 360 plus 360 first. Nothing for null outputs.
void DegreesToFracCosSin(Fract* cosine, Fract* sine, int16_t degrees);

// Service 822: turns every point of the block about centre and puts the
// bounds of the turned points into bounds. Nothing at all (bounds untouched)
// for cosine 1.0 and sine 0, a null block or centre, or an empty block.
void RotatePointBlock(LongRect* bounds, PointBlock* points, Fract cosine, Fract sine, const LongPt* centre);

// Service 119: RotatePointBlock on the block of a handle, after checking that
// the handle holds every point its header claims; nothing for a null handle.
void RotatePointHandle(LongRect* bounds, Handle points, Fract cosine, Fract sine, LongPt* centre);
