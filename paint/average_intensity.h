// The mean brightness of a pixel map: red + green + blue per pixel (0-765),
// the threshold the depth conversion uses when it turns an image into 1 bit.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "paint/paint_object_data.h"

// The mean of red + green + blue over rect (integer parts of its edges, pixels
// of the map, y downward) or over the whole map when rect is null. Each row's
// sum is divided by the width, then the row means by the height, both
// truncated. A set bit of a 1-bit map counts 765 and the table is not read.
// 0 for an empty rectangle, a null map or a depth other than 1, 4, 8 or 24.
// The rectangle is clipped to the map; a pixel value past the colour count
// counts as black.
int32_t AveragePixMapIntensity(PaintObjectData* map, LongRect* rect);
