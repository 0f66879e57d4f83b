// Internal to winplat: colour matching between COLORREFs and surface pixels.
#pragma once

#include "platform/gdi/surface.h"
#include "win/types.h"

// The pixel value that draws `colour` on `surface`. PALETTEINDEX and PALETTERGB
// colours are resolved through `palette` (0: the default palette) first. At 24
// bits the pixel is the exact colour (blue low byte, as stored). At 8 bits or
// fewer it is the index of the nearest entry of the surface's colour table (the
// first of equals); a 1-bit surface without a table is black (0) or white (1)
// by brightness.
uint32_t MatchColour(const Surface& surface, COLORREF colour, HPALETTE palette);

// The colour a pixel value stands for on `surface` (0x00BBGGRR).
COLORREF PixelColour(const Surface& surface, uint32_t pixel);

// Index of the nearest of `count` RGBQUAD entries to (r, g, b), squared
// distance, first of equals; 0 when count is 0.
uint32_t NearestRgbQuad(const uint8_t* table, uint32_t count, uint8_t r, uint8_t g, uint8_t b);

// The plain RGB of a COLORREF (flag byte cleared, PALETTEINDEX looked up).
COLORREF ResolveColour(COLORREF colour, HPALETTE palette);
