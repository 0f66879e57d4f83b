// The Colors palette's shared pieces: the display-depth test, colour
// references for palette displays, swatches of colours with their names in
// contrasting text, and the cache that keeps the palette's drawn grid.
#pragma once

#include <cstdint>

#include "render/bit_cache.h"
#include "shell/palettes/color_model.h"
#include "win/types.h"

// The display depth (bits per pixel times planes) and the palette-display
// flag (depth 8), kept at start-up.
void InitDisplayDepth();
int16_t DisplayDepth();
bool IsPaletteDisplayKept();

// The COLORREF of a colour's high bytes, palette-relative on a palette
// display except for black and white.
COLORREF RGBColorToColorRef(const RGBColor* color);
// Each channel the byte of the COLORREF (given as its low and high words)
// times 257.
void ColorRefToRGBColor(uint16_t low, uint16_t high, RGBColor* out);
// On a palette display with the program's palette, the nearest palette entry
// as a palette-relative reference; elsewhere GetNearestColor.
COLORREF GetNearestColorRef(HDC dc, COLORREF color);

// Text and outline colours that read on the colour: white on black below
// mid brightness of the nearest colour, black on white above. Each out may be
// null.
void PickContrastTextColors(HDC dc, const ColorStruct* color, COLORREF* text, COLORREF* outline,
                            COLORREF* nearest);
// The rectangle filled with the colour and, for a named colour, its name
// centred in the palette font with a contrasting outline.
void DrawColorSwatch(HDC dc, const RECT* rect, const ColorStruct* color);

// The saved bits of the last painted Colors palette grid, and its discarding
// (also when memory runs short).
SavedBitsRecord* PaletteDrawCache();
void FreePaletteDrawCache();
