// Hit testing: which object lies under a window point. After cheap rectangle
// tests the candidate is drawn through the normal drawing tables into a tiny
// probe bitmap at the click point, black on white with a pen widened by 4
// pixels; a changed pixel is a hit. The searches walk a layer's list from the
// top down, optionally through the visible layers, prefer objects in point
// editing, and can continue below a selected object so that repeated clicks
// reach the objects underneath.
#pragma once

#include <cstdint>

#include "win/types.h"

// Nonzero on a hit; for a container the 1-based index of the member hit.
int16_t HitTestObject(int16_t x, int16_t y, int16_t object);
// The position of the topmost hit in the current layer's list, -1 when none.
int16_t FindObjectAtPoint(int16_t x, int16_t y);
// The id in slot `position` of a layer's list, -1 outside the list.
int16_t ObjectAtLayerPosition(int16_t layer, int16_t position);
// Service 329: the id of the topmost hit in the current layer, -1 when none.
int16_t GetObjectAtPoint(int16_t x, int16_t y);
// The position of a hit in the list of the layer stored in *layer, -1 when none.
int16_t FindObjectAtPointInLayers(int16_t x, int16_t y, int16_t* layer);
// The same, starting below a selected object that lies under the point.
int16_t FindNextObjectAtPoint(int16_t x, int16_t y, int16_t* layer);
// True when the point lies on a draggable handle of a selected object.
bool CanDragHandleAt(POINT point);
