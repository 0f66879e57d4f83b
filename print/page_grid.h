// The page grid: a document is laid out on columns x rows of printer pages,
// each tile the imageable area of one sheet, neighbours overlapping by a set
// amount. The grid decides the document's extent and the tiles' places.
//
// The page geometry lives in the active DocumentState (pageGeometry); the
// grid settings are its numbered fields: columns (variable 33), rows (34),
// the overlaps A and B in whole points (109, 110), the page order (111) and
// the state flags (242: 0x80 grid on, 0x20 counts follow from the size).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "win/types.h"

#pragma pack(push, 1)
struct PageGeometry {
    Fixed documentWidth;   // the extent of the whole grid, in points
    Fixed documentHeight;
    Fixed paperWidth;
    Fixed paperHeight;
    uint16_t topMargin;    // 1/64 point (a Fixed shifted right by 10)
    uint16_t leftMargin;
    uint16_t bottomMargin;
    uint16_t rightMargin;
};
#pragma pack(pop)
static_assert(sizeof(PageGeometry) == 24 && offsetof(PageGeometry, topMargin) == 16,
              "PageGeometry is four Fixed values and four margins");

constexpr uint8_t kPageGridOn = 0x80;
constexpr uint8_t kPageCountsFromSize = 0x20;

// The active document's geometry (a copy, the record being packed) and its
// store.
PageGeometry ActivePageGeometry();
void StoreActivePageGeometry(const PageGeometry& geometry);

// Letter paper, 612 x 792 points, 36-point margins; the document one sheet.
void SetDefaultPage(PageGeometry* geometry);

// The page geometry of the stored printer (a printer DC with one copy), or
// the default page when no DC can be made; the geometry becomes the active
// document's and its grid is recomputed. 1 from the printer, 0 the default.
int16_t UpdatePageGrid(PageGeometry* geometry);
// The geometry of a printer DC's page, and the device page information of
// program variables 263-265 and 271; the document becomes one sheet and the
// grid follows.
void SetPageFromPrinter(PageGeometry* geometry, HDC dc);
// The same from a paper size (v height, h width) and an imageable area in
// points; the active document window's scroll bars follow.
void SetPageFromImageableArea(PageGeometry* geometry, const LongPt* paper, const LongRect* area);

// The imageable rectangle of a sheet (top, left, bottom, right).
void GetImageableRect(const PageGeometry* geometry, LongRect* out);

// The grid arithmetic with imageable width W and height H: with
// countsFromSize the counts follow from the document size (each overlap taken
// off once), else the document size from the counts. Counts are left as they
// are when W - A or H - B is not positive.
void RecalcPageGrid(PageGeometry* geometry, int16_t* columns, int16_t* rows, Fixed overlapH,
                    Fixed overlapV, int8_t countsFromSize);

// Recomputes the active document's grid and answers (0, 0, document height,
// document width).
void GetDocumentRect(LongRect* out);

// The document becomes r's width and height; the counts follow from the size
// and the active document window's scroll bars are updated.
void SetDocumentSize(LongRect* r);

// The document rectangle of tile (column, row), the last column and row cut
// at the document's edges.
void GetPageTileRect(LongRect* out, int16_t column, int16_t row);

// The 0-based page number of a tile: across the rows first, or down the
// columns when the page order is not 0.
int16_t GetPageIndex(int16_t column, int16_t row);
