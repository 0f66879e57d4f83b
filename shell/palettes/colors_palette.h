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

// The Colors palette procedure, also of its colour boxes (toolbox box 1 the
// foreground, any other the background).
LRESULT ColorsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A colour box in place of a dialog control with a colour of its own and the
// id of a focus sibling (0 none).
HWND ReplaceWithColorPopup(HWND dialog, int16_t id, int16_t focusSibling, ColorStruct* value);
// A box's colour: its own; without `fromSelection` or a selection, the
// current foreground or background colour; else the one selected object's
// colour (0 unless exactly one object).
int16_t GetColorPopupValue(HWND box, int16_t fromSelection, ColorStruct* out);
// A box's own colour; without a selection the current foreground or
// background colour.
void SetColorPopupValue(HWND box, int16_t unused, const ColorStruct* color);
