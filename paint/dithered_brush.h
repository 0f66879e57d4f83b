// Dithered colour brushes for palette displays: an 8 x 8 pattern of system
// palette indexes whose cells, chosen by a running error diffusion among the
// nearest palette colour in each of the eight octants around the wanted
// colour, average to a colour the palette does not hold.
#pragma once

#include <cstdint>

#include "shell/palettes/color_model.h"
#include "win/gdi.h"
#include "win/types.h"

constexpr int kDitherCells = 64;
// Bit of program variable 293: dither colours that the palette lacks.
constexpr uint8_t kDitherColorsPreference = 0x20;
// Program variable 315: the metafile DC a presentation is rendered into, 0 when none.
constexpr int32_t kMetafileRenderingDC = 315;

// Fills cells (64, rows of 8 from the top-left) with indexes into `entries`
// (the system palette, count entries, red-green-blue-flags order) for the
// colour (red, green, blue). False, cells untouched, when the palette holds the
// colour exactly, when entry 0 is pure white, or when count is 0.
bool MakeDitherCells(uint8_t red, uint8_t green, uint8_t blue, const PALETTEENTRY* entries,
                     int count, uint8_t* cells);

// The pattern brush for the colour's high bytes when the preference is on, the
// application palette exists, no metafile rendering is in progress and the
// active window's display has a palette that lacks the colour; 0 otherwise
// (then a solid brush is wanted). The caller deletes it.
HBRUSH CreateDitheredBrush(RGBColor color);
