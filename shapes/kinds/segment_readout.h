// The length-and-direction readout shown while lines and polygon segments are
// dragged: the length in the current ruler unit, a blank, the direction in
// whole degrees and the degree sign.
#pragma once

#include <cstdint>

#include "core/fixed.h"

// The readout text (program variable 10, a counted string cut to its room)
// becomes the readout of a segment (dh, dv in whole points, its length). The
// direction is in the arc convention unless the angle-convention setting
// (variable 135) asks for the screen one.
void FormatSegmentReadout(int16_t dh, int16_t dv, Fixed length);
