// The page grid as drawing sees it: the view's page tiles, the document
// rectangle of each, whether a page holds anything to print, and the walk over
// the tiles that every drawing of the view goes through.
//
// The tiles are those of the page grid (print/page_grid.h). With the page
// grid off (view flag 0x80 clear) there is one tile, the document rectangle.
#pragma once

#include <cstdint>

#include "core/service_types.h"

#include "core/long_geometry.h"

// The view's page layout: with the page grid on, every tile sits on its own
// sheet of paper, sheets side by side with a gap of 11 window pixels, the
// tile's printable area placed inside the sheet at the margins.
Fixed PageGapH();
Fixed PageGapV();
// 1 when alternate pages are on (variable 293 bit 0x04) and the page number
// is even: such pages take the right margin on their left.
int16_t IsAlternatePage(int16_t column, int16_t row);
// The sheet of the tile in the view's layout.
void GetScreenPageFrame(LongRect* out, int16_t column, int16_t row);
// The tile's printable area inside its sheet (narrower or shorter where the
// tile is cut at the document's edge).
void GetScreenTileRect(LongRect* out, int16_t column, int16_t row);
// The extent of the whole layout, for scrolling.
void GetScreenDocumentExtent(LongRect* out);
// A point of the gapped layout to document coordinates: a point in a gap
// lands on the edge of the following page. Both leave the point alone while
// the page grid is off (the view then shows the document itself).
void RemovePageGaps(LongPt* point);
// Document coordinates to a point of the gapped layout.
void AdjustPointForPageGaps(LongPt* point);
// The range of tiles the rectangle touches; 0 when it touches none.
int16_t GetTilesInRect(const LongRect* r, int16_t* firstColumn, int16_t* firstRow, int16_t* lastColumn,
                       int16_t* lastRow);
// 1 when some object without the guide flag, on a visible layer that is not
// dimmed, meets the page.
int16_t PageHasObjects(const LongRect* page);
// 1 when the view shows the page grid (view flag 0x80).
bool PageGridOn();
// The grid's columns and rows (program variables 33 and 34), at least 1.
int16_t PageColumns();
int16_t PageRows();

// callback(tile, column, row, data) once for the document rectangle with the
// grid off; with it on, for each tile meeting `area` (all tiles when null) in
// grid order (columns first when variable 111 is set), bracketed by hooks 7
// and 8 and only when hook 7 answers nonzero. Stops at a nonzero answer;
// answers the last callback result.
int16_t ForEachPageTile(const LongRect* area, PageTileProc callback, int32_t data);
