// The 3-D background of palettes, boxes and scroll bars: the shared
// scroll-bar brush that start-up makes with the other 3-D drawing objects
// (a pattern brush when the system scroll-bar colour is the patterned grey,
// else a solid brush of that colour).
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
