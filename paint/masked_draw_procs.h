// Drawing shapes and text into 24-bit pixel maps. The platform's memory
// device cannot draw exact colours into a 24-bit image, so a 24-bit map draws
// each shape into a 1-bit mask of its size and then writes the port's fore
// colour, and in a second pass its back colour, into the pixels the mask marks.
// The map's private copy of the port procedure table holds the procedures
// below while the map is the drawing target.
#pragma once

#include <cstdint>

#include "shell/palettes/color_model.h"

class COffscrnPixMap;
struct PortProcTable;

// Stores the masked procedures into slots 1, 35-38, 50, 61, 73, 75 and 85 of
// the table (a copy of the live one); nothing for a null table.
void InstallMaskedDrawProcs(PortProcTable* table);

// Writes colour into every pixel of the 24-bit image whose bit in the 1-bit
// mask is set: copied for pen modes 0 and 8, not-xor for 2 and 10, or for
// every other mode; bit 2 of the mode inverts the colour first. Nothing
// unless the image is a 24-bit and the mask a 1-bit DIB map; rows past the
// shorter map and pixels past the narrower one are left alone.
void ApplyMaskToRGB(COffscrnPixMap* image, COffscrnPixMap* mask, int16_t penMode, const RGBColor* colour);
