// The brush and nozzle palettes (entries 16 and 15 of the built-in palette
// procedures) and the brush palette's cells.
#pragma once

#include <cstdint>

#include "win/types.h"

LRESULT BrushShapePalette(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SprayShapePalette(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Draws brush shape index (0-39) with its top-left corner at (x, y) of dc:
// shapes 8-39 as their bits, 0-7 as the brush paints them.
void DrawBrushCell(HDC dc, int16_t x, int16_t y, int16_t index);
