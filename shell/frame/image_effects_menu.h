// The Image Effects and Lasso sub-menus of Effects: work on the floating
// selection of paint editing (pattern fill, invert, trace edges and the
// mask commands) and on selected paint objects (crop, lasso to and from
// objects).
#pragma once

#include <cstdint>

#include "core/events.h"

// Pattern Fill, Invert, Crop Image and Trace Edges; the state is not used.
void DoImageEffectsCommand(int16_t item, const EventRecord* state);
// Invert, To Object, From Object, Shrink, Expand and Exclude Background;
// the state is not used.
void DoLassoCommand(int16_t item, const EventRecord* state);
