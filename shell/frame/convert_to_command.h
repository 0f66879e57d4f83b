// Object > Convert To: the selected objects become Bezier curves, polygons or
// plain objects (a tool object's parts as a group).
#pragma once

#include <cstdint>

#include "core/events.h"

// Items 1 "Bezier Curve", 2 "Polygon" and 4 "Group". With Ctrl (and not
// Alt) held and one object selected, a converted copy takes its place in
// the selection and the object stays as it was.
void DoConvertToCommand(int16_t item, const EventRecord* state);
