// Small services about paint objects: the colours 1-bit images are drawn
// with, clearing, cropping and resizing an image, and the colours a shape
// brings into the edited map.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

struct PaintObjectData;
struct RGBColor;

// Before the edited map is redrawn: a 1-bit map is drawn in the paint
// object's own colours (port procedure 67). Answers the map's depth, 0
// without an edited map.
int16_t UseEditedObjectColors();

// For 1-bit data only: the high bytes of the two colours become colour-table
// entries 1 and 0 (blue, green, red).
void SetMonoBitmapColors(PaintObjectData* data, const RGBColor* one, const RGBColor* zero);
// Entry 1 the current port's fore colour, entry 0 its back colour.
void UsePortColorsForMonoBitmap(PaintObjectData* data);
// Entry 0 white, entry 1 black again.
void ResetMonoBitmapColors(PaintObjectData* data);

// The Eraser button's clear action: the object's image (0: the edited one)
// is cleared; in paint editing to the current back colour, only the floating
// selection when it holds pixels.
void ClearPaintImage(int16_t object);
// Crops a paint object to its pixels that are not background: 1 when done
// or nothing to crop, -1 when every pixel is background, 0 for -1 or an
// object that is no paint object.
int16_t CropPaintObject(int16_t object);
// New bounds for a paint object, its edges moved to whole pixels of its
// grid; the image is stretched to them or re-framed (pixels keep their
// place). 1.
int16_t SetPaintBounds(int16_t object, const LongRect* bounds, int16_t stretch);
// Before a shape is drawn into the edited map: its colours are added to the
// map's table, and a map that would need 255 or more becomes 24-bit.
int16_t AddObjectColorsToPaintMap(int16_t object);
// Older documents: a kind-4 bitmap or a paint object whose data holds only
// top-down rows padded to 16 bits becomes a paint object in today's layout.
// 0, or 1 when the data is not such rows or memory fails.
int16_t ConvertLegacyPaintData(int16_t object);
