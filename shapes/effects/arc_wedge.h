// A filled arc taken by an effect: the fill of its wedge and its stroke
// become two paths of one group.
#pragma once

#include <cstdint>

// The object (an arc just made a Bezier curve, with the arc as its source)
// gets the arc's arrowheads with their ends exchanged; a filled arc becomes
// a group of the filled wedge (made in the source's slot) and the stroke,
// and keeps no source. False when memory failed; the object is then left a
// curve with its source.
bool SplitFilledArc(int16_t object);
