// The paper of the page view: the grey desk, a white sheet with a black frame
// and a drop shadow for every page, and on request the printable areas, tile
// overlaps or page breaks outlined in grey and the view grid inside the
// sheets.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// Draws desk, sheets, shadows, outlines and grid for an area of the view's
// layout (all of it when null); answers 0.
int16_t DrawPageFrames(const LongRect* area);
