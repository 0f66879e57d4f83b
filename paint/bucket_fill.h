// The bucket fills that GDI cannot do alone (the flood fill of 24-bit maps
// and the fill that replaces one colour everywhere) and Trace Edges, the
// neighbourhood filter that turns filled shapes into outlines.
#pragma once

#include <cstdint>

#include "shell/palettes/color_model.h"

class COffscrnPixMap;

// A map's pixels as the filters walk them: rows bottom-up from bits.
struct PixMapBitsInfo {
    uint8_t* bits;
    int16_t rowBytes;
    int16_t left;
    int16_t top;
    int16_t right;  // the width
    int16_t bottom; // the height
    int16_t depth;
};

// Fills the connected area of the colour at pixel (x, y) of a 24-bit map with
// the current fill pattern in the current fore and back colours. -1 when the
// map is not 24-bit or has no pixels, 1 when no work map could be made or the
// flood failed, 0 when filled.
int16_t BucketFill24(COffscrnPixMap* map, int16_t x, int16_t y);
// Replaces every pixel of clickedColour in the whole map, connected or not,
// with the current fill pattern in the current colours; point is the clicked
// pixel (x in the low word).
void ReplaceColorFill(COffscrnPixMap* map, int32_t point, const RGBColor* clickedColour);

// Fills out from map's storage; the bits, or null (out cleared) when the map
// holds no sound image.
uint8_t* GetPixMapBitsInfo(PixMapBitsInfo* out, COffscrnPixMap* map);
// Trace Edges over the pixels: background is the background pixel value for
// 4- and 8-bit maps; 24-bit maps use white whatever is passed. 0.
int16_t TracePixMapEdges(PixMapBitsInfo* info, int32_t background);
int16_t TraceEdges1(PixMapBitsInfo* info);
