// Drag feedback of one curve segment: drawn in the inverting pen mode, so a
// second drawing removes it.
#pragma once

#include "core/long_geometry.h"

// The segment (four points: anchor, two controls, anchor) drawn through the
// port's segment procedure on every page tile its points' bounds touch.
void XorDrawBezierSegment(const LongPt segment[4]);
