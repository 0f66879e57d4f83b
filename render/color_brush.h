// Colours as the DC takes them: a COLORREF for a colour, and a brush that
// paints it.
#pragma once

#include <cstdint>

#include "shell/palettes/color_model.h"
#include "win/types.h"

// The COLORREF of an RGB colour given as bytes: on a palette display, every
// colour but black and white is a palette colour (PALETTERGB), so it maps to
// the realised palette; elsewhere a plain RGB value.
COLORREF PaletteColorRef(uint8_t red, uint8_t green, uint8_t blue);

// On a palette display with dithering on, a dithered pattern brush
// (paint/dithered_brush.h); else a solid brush of the colour (channels' high
// bytes) through PaletteColorRef, a plain RGB one while a metafile is rendered;
// 0 when GDI refuses. The caller deletes it.
HBRUSH CreateColorBrush(RGBColor color);
