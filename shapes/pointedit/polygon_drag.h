// A press on a polygon in point editing (and the polygon tool's clicks):
// selects, inserts, deletes, opens or closes points by the path-edit mode and
// the modifiers, then drags the selected points.
#pragma once

#include <cstdint>

// index: the pressed point, 0-based, or -1; pen: the pen extent in window
// pixels (h, v). 0, or -1 when the press was refused (with a beep).
int16_t TrackPolygonPointDrag(int16_t object, int16_t index, int16_t unused1, int16_t unused2,
                              int16_t smoothed, const int16_t* pen);
