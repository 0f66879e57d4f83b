// The default palette procedure: a scrollable grid of equal cells numbered
// from 1 with layout, hit testing, painting, highlight marks, scrolling,
// click and keyboard tracking, the value and the link to a pop-up box. Every
// palette procedure passes what it does not handle itself to it.
#pragma once

#include <cstdint>

#include "shell/floating/palette_protocol.h"
#include "win/types.h"

// Service 229.
LRESULT DefPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Service 417: the cell under a client point, 0 for none.
int16_t PaletteCellFromPoint(HWND content, POINT point);
// Service 491: brings the scroll bar's range and position up to date; 1 when
// scrolling is needed and the layout has its own bar.
int16_t UpdatePaletteScrollBar(HWND content, BOOL redraw);
// Rounds a content size to whole cells and stores the grid (message 1025).
void SnapPaletteSize(HWND content, int16_t* width, int16_t* height);
// Paints the grid into the DC (message 1035).
void DrawPaletteGrid(HWND content, HDC dc);
// The next cell from an arrow key (message 1051).
int16_t NextPaletteCell(HWND content, UINT key, int16_t cell);
int16_t PaletteLineStep(HWND content);
int16_t PalettePageStep(HWND content);
// The cell's inner rectangle from its rectangle and the layout flags.
void InsetPaletteCell(uint16_t flags, RECT* rect);
// The frame of a pop-up box: black, one pixel short at the right and bottom,
// with a shadow line along those edges.
void DrawPopupBoxFrame(HDC dc, const RECT* rect);
