// The measurements of the one selected object offered by a click on the
// information bar: a pop-up of its items, the chosen one placed in the
// drawing as a text beside the object, or its layer made current.
#pragma once

#include <cstdint>

#include "win/types.h"

// Rows of the pop-up: Area or Length, Perimeter or Angle, Width, Height,
// Rotation (rotated objects only) and Layer.
int16_t InfoItemCount(int16_t object);

// The pop-up under the information bar of a document window; the chosen row,
// 0 for none.
int16_t TrackInfoItemsPopup(HWND infoBar, int16_t object);

// Item 1 to 5 (5 only for a rotated object) as a text placed beside the
// object; item 6, and 5 for an object that is not rotated, makes the
// object's layer the current one.
void PlaceInfoItem(int16_t item, int16_t object);
