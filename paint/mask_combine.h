// Laying one pixel map onto another through a 1-bit mask: the paint tools put
// a painted pattern onto the edited map where the stroke's mask is set.
#pragma once

#include <cstdint>

#include "basalt/paint_object_data.h"
#include "core/long_geometry.h"

class COffscrnPixMap;

// The pen's exclusive-or modes; every other mode copies.
constexpr int16_t kCombineXorMode = 10;
constexpr int16_t kCombineNotXorMode = 14;

// Where mask's bit is set, the pixel of destRect takes the pixel of srcRect
// (copy) or is combined with it by exclusive-or (modes 10 and 14; at 24 bits
// each byte becomes not (destination xor source), so white leaves it and black
// inverts it). Rectangles are integer parts of the LongRects, pixels of their
// own map, y downward. 0 when done; -1, nothing changed, unless the three
// rectangles have one size and lie inside their maps, source and destination
// share a depth, the mask is 1 bit, and at 1 and 4 bits source and destination
// start at the same place in their first byte.
int16_t CombineMaskedPixels(const PixelImage& source, const PixelImage& mask,
                            const PixelImage& destination, const RECT& sourceRect,
                            const RECT& maskRect, const RECT& destinationRect, int16_t mode);

// The checked image of a map's storage; false for null, a device map or a
// block that holds no sound image.
bool StorageImage(COffscrnPixMap* map, PixelImage* image);

// CombineMaskedPixels on the maps' storage; -1 as well when a map is null, a
// device map or holds no sound image.
int16_t CombineThroughMask(COffscrnPixMap* source, COffscrnPixMap* mask,
                           COffscrnPixMap* destination, LongRect* sourceRect, LongRect* maskRect,
                           LongRect* destinationRect, int16_t mode);
