// Drawing shared by the tool palettes and the toolbox's group cells.
#pragma once

#include <cstdint>

#include "win/types.h"

// Service 781: the small right-pointing triangle in a tool cell's upper right
// that marks a cell standing for a group, drawn in the DC's pen with the cell
// at (x, y).
void DrawToolGroupMarker(HDC dc, int16_t y, int16_t x);
// The two small downward steps in a cell's lower right that mark a tool with
// an editor.
void DrawToolEditorMarker(HDC dc, int16_t y, int16_t x);
