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

// The object-type palette's cells: 1 text, 2 line, 3 rectangle, 4 rounded
// rectangle, 5 oval, 6 arc, 7 smoothed polygon, 8 polygon, 9 Bezier curve,
// 10 metafile, 11 paint object, 12 external object, 13 group, 14 composite
// path.
constexpr int16_t kObjectTypeCells = 14;
// Service 662: the object's cell less 2 (any kind without a cell of its own
// counts as external, 10); -2 (no cell) for an id without a record.
int16_t ObjectKindToTypeCell(int16_t object);
// Service 663: gives the object the kind of a cell (1 to 14) with the
// smoothing or composite flag the cell implies; answers the new kind, 0 for a
// cell outside 1 to 14 or an id without a record.
int16_t SetObjectKindFromTypeCell(int16_t object, int16_t cell);
