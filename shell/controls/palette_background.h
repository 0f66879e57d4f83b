// The 3-D background of palettes, boxes and empty scroll bars: one shared
// pattern brush, made at start-up with the other 3-D drawing objects.
#pragma once

#include "win/types.h"

// The brush FillPaletteBackground paints with; 0 while none is set. The
// brush stays its maker's to delete.
void SetPaletteBackgroundBrush(HBRUSH brush);
HBRUSH PaletteBackgroundBrush();

// PATCOPY of the rectangle (the window's client area when null) with the
// background brush, unrealized first so that its pattern lines up with the
// window; a DC of the window is taken when none is given. Nothing without a
// brush.
void FillPaletteBackground(HWND window, HDC dc, const RECT* rect);
