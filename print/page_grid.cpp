/*
 * Works out how a document spreads over overlapping printer pages and keeps the result in the
 * active document's state. Page geometry comes from a printer, an imageable area or a built-in
 * default; it is stored, and the grid arithmetic then derives either the document size from the
 * tile counts or the counts from the size. Geometry is passed around as a copy, so a change counts
 * only once it is stored back, and it must be stored before the active grid is recomputed. Tile
 * rectangles and page numbers are then read from that shared state.
 */
#include "print/page_grid.h"

#include <cstdint>
#include <cstring>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "print/printer_records.h"
#include "win/gdi.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/document_window.h"

namespace {

// Fixed holds 16 fraction bits, so 612 points are stored as 612 << 16.
constexpr Fixed kLetterWidth = 612 << 16;
constexpr Fixed kLetterHeight = 792 << 16;
// 36 points in 1/64 point, which is 2304. As 16 bits, a margin can reach just under 1024 points.
constexpr uint16_t kDefaultMargin = (36 << 16) >> 10;

Fixed MarginAsFixed(uint16_t margin)
{
    // From 1/64 to 1/65536 point: 2304 << 10 equals 36 << 16.
    return static_cast<Fixed>(static_cast<uint32_t>(margin) << 10);
}

// The overlaps and the page order are the first three page words.
Fixed OverlapH()
{
    // The stored overlap is in whole points, the result in Fixed.
    return static_cast<Fixed>(static_cast<uint32_t>(TheDocumentState().pageWords[0]) << 16);
}

Fixed OverlapV()
{
    return static_cast<Fixed>(static_cast<uint32_t>(TheDocumentState().pageWords[1]) << 16);
}

// n tiles of size t overlapping by a, saturated to the Fixed range.
Fixed GridExtent(int16_t n, int32_t t, Fixed a)
{
    // Three tiles of 540 points overlapping by 18 cover 3 * 540 - 2 * 18 = 1584 points. The
    // product is taken in 64 bits because a few hundred such tiles exceed a Fixed.
    int64_t extent = static_cast<int64_t>(n) * t - static_cast<int64_t>(n - 1) * a;
    if (extent > INT32_MAX)
        return INT32_MAX;
    if (extent < INT32_MIN)
        return INT32_MIN;
    return static_cast<Fixed>(extent);
}

// Runs the arithmetic on copies and stores both counts and geometry back, whichever of them was
// the derived side.
void RecalcActiveGrid(int8_t countsFromSize)
{
    DocumentState& doc = TheDocumentState();
    PageGeometry geometry = ActivePageGeometry();
    int16_t columns = doc.pageColumns;
    int16_t rows = doc.pageRows;
    RecalcPageGrid(&geometry, &columns, &rows, OverlapH(), OverlapV(), countsFromSize);
    doc.pageColumns = columns;
    doc.pageRows = rows;
    StoreActivePageGeometry(geometry);
}

} // namespace

PageGeometry ActivePageGeometry()
{
    PageGeometry geometry;
    std::memcpy(&geometry, TheDocumentState().pageGeometry, sizeof geometry);
    return geometry;
}

void StoreActivePageGeometry(const PageGeometry& geometry)
{
    std::memcpy(TheDocumentState().pageGeometry, &geometry, sizeof geometry);
}

// Only fills the caller's record; the active document changes when UpdatePageGrid passes it on to
// ResetToOneSheet.
void SetDefaultPage(PageGeometry* geometry)
{
    if (!geometry)
        return;
    geometry->paperWidth = geometry->documentWidth = kLetterWidth;
    geometry->paperHeight = geometry->documentHeight = kLetterHeight;
    geometry->topMargin = geometry->leftMargin = kDefaultMargin;
    geometry->bottomMargin = geometry->rightMargin = kDefaultMargin;
}

void GetImageableRect(const PageGeometry* geometry, LongRect* out)
{
    if (!geometry || !out)
        return;
    // The default page gives top 36, left 36, bottom 756 and right 576, a tile of 540 by 720
    // points.
    out->top = MarginAsFixed(geometry->topMargin);
    out->left = MarginAsFixed(geometry->leftMargin);
    out->bottom = geometry->paperHeight - MarginAsFixed(geometry->bottomMargin);
    out->right = geometry->paperWidth - MarginAsFixed(geometry->rightMargin);
}

void RecalcPageGrid(PageGeometry* geometry, int16_t* columns, int16_t* rows, Fixed overlapH,
                    Fixed overlapV, int8_t countsFromSize)
{
    if (!geometry || !columns || !rows)
        return;
    LongRect imageable;
    GetImageableRect(geometry, &imageable);
    int32_t w = imageable.right - imageable.left;
    int32_t h = imageable.bottom - imageable.top;
    // n tiles cover n * (w - A) + A, so the count is (width - A) / (w - A) rounded up. With w 540
    // and A 18, a width of 1062 gives 1044 / 522 = 2 columns, and one of 1080 gives 3. The
    // document size itself is left alone.
    if (countsFromSize) {
        int32_t dw = geometry->documentWidth - overlapH;
        int32_t dh = geometry->documentHeight - overlapV;
        w -= overlapH;
        h -= overlapV;
        // An overlap as large as the tile would mean no advance from tile to tile, and a division
        // by zero or a negative step below.
        if (w <= 0 || h <= 0)
            return;
        *rows = static_cast<int16_t>((static_cast<int64_t>(dh) + h - 1) / h);
        *columns = static_cast<int16_t>((static_cast<int64_t>(dw) + w - 1) / w);
        return;
    }
    geometry->documentHeight = GridExtent(*rows, h, overlapV);
    geometry->documentWidth = GridExtent(*columns, w, overlapH);
}

void GetDocumentRect(LongRect* out)
{
    if (!out)
        return;
    // Asking for the rectangle also updates the stored counts or size, so the answer reflects
    // current margins, overlaps and flags.
    RecalcActiveGrid((TheDocumentState().pageLayoutFlags & kPageCountsFromSize) ? 1 : 0);
    PageGeometry geometry = ActivePageGeometry();
    out->top = 0;
    out->left = 0;
    out->bottom = geometry.documentHeight;
    out->right = geometry.documentWidth;
}

void SetDocumentSize(LongRect* r)
{
    if (!r)
        return;
    PageGeometry geometry = ActivePageGeometry();
    geometry.documentWidth = r->right - r->left;
    geometry.documentHeight = r->bottom - r->top;
    // RecalcActiveGrid reads the active record, so the new size has to be stored before the call.
    // While kPageCountsFromSize is clear, the next GetDocumentRect derives the size back from
    // these counts, which rounds it up to whole tiles.
    StoreActivePageGeometry(geometry);
    RecalcActiveGrid(1);
    if (HWND window = GetActiveDocWindow())
        UpdateDocumentScrollBars(window);
}

void GetPageTileRect(LongRect* out, int16_t column, int16_t row)
{
    if (!out)
        return;
    const DocumentState& doc = TheDocumentState();
    PageGeometry geometry = ActivePageGeometry();
    LongRect imageable;
    GetImageableRect(&geometry, &imageable);
    Fixed w = imageable.right - imageable.left;
    Fixed h = imageable.bottom - imageable.top;
    // Neighbours start one tile less the overlap apart: with w 540 and an overlap of 18, column 1
    // runs from 522 to 1062.
    out->top = row * (h - OverlapV());
    out->left = column * (w - OverlapH());
    out->bottom = out->top + h;
    out->right = out->left + w;
    // Tiles before the last column and row lie inside the document when the counts match its size,
    // so only the outer ones are cut.
    if (column == doc.pageColumns - 1 || row == doc.pageRows - 1) {
        if (out->right > geometry.documentWidth)
            out->right = geometry.documentWidth;
        if (out->bottom > geometry.documentHeight)
            out->bottom = geometry.documentHeight;
    }
}

int16_t GetPageIndex(int16_t column, int16_t row)
{
    const DocumentState& doc = TheDocumentState();
    // On a grid of 3 columns and 2 rows, tile (1, 1) is page 1 * 3 + 1 = 4 in order 0, and page 1
    // * 2 + 1 = 3 otherwise.
    if (doc.pageWords[2] == 0)
        return static_cast<int16_t>(row * doc.pageColumns + column);
    return static_cast<int16_t>(column * doc.pageRows + row);
}

// Page geometry from a printer or a page set-up.

namespace {

constexpr int32_t kAppGlobalPrintablePixels = 263;
constexpr int32_t kAppGlobalDeviceDpiX = 264;
constexpr int32_t kAppGlobalDeviceDpiY = 265;
constexpr int32_t kAppGlobalPrintablePoints = 271;
constexpr int16_t kPointsPerInch = 72;

void StoreRect(int32_t variable, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // RECT is filled with 16-bit values here, so the sides are narrowed.
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    AccessAppGlobal(variable, &r, kAppGlobalSet);
}

// 72 / dpi, with a device that reports no sensible resolution taken as 72.
Fixed PointsPerPixel(int dpi)
{
    // FixRatio is given 16-bit terms, so larger values count as unusable too. 300 dpi gives 72 /
    // 300 = 0.24 point per pixel.
    if (dpi <= 0 || dpi > 0x7FFF)
        return kFixedOne;
    return FixRatio(kPointsPerInch, static_cast<int16_t>(dpi));
}

Fixed SaturatedFixed(int64_t v)
{
    return static_cast<Fixed>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

// A margin in 1/64 point from device pixels, as its low 16 bits.
uint16_t MarginFromPixels(int32_t pixels, Fixed ratio)
{
    // Multiplying an integer by a Fixed ratio keeps the integer's unit: 150 pixels at 300 dpi are
    // 9600 sixty-fourths, and times 0.24 about 2304, or 36 points.
    uint16_t sixtyFourths = static_cast<uint16_t>(pixels * 64);
    return static_cast<uint16_t>(FixMul(sixtyFourths, ratio));
}

// The document becomes one sheet; the grid then follows the settings.
void ResetToOneSheet(PageGeometry* geometry)
{
    geometry->documentWidth = geometry->paperWidth;
    geometry->documentHeight = geometry->paperHeight;
    // Stored first because the recalculation works on the active record. With kPageCountsFromSize
    // clear, the size set here is replaced by the extent of the existing counts; with it set, the
    // counts follow from the paper size. The caller's record is then reloaded to match.
    StoreActivePageGeometry(*geometry);
    RecalcActiveGrid((TheDocumentState().pageLayoutFlags & kPageCountsFromSize) ? 1 : 0);
    *geometry = ActivePageGeometry();
}

} // namespace

void SetPageFromPrinter(PageGeometry* geometry, HDC dc)
{
    if (!geometry || !dc)
        return;
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    POINT size{0, 0}, offset{0, 0};
    Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size);
    Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
    int32_t width = GetDeviceCaps(dc, HORZRES);
    int32_t height = GetDeviceCaps(dc, VERTRES);

    StoreRect(kAppGlobalPrintablePixels, 0, 0, width, height);
    SetAppGlobalShort(kAppGlobalDeviceDpiX, static_cast<int16_t>(dpiX));
    SetAppGlobalShort(kAppGlobalDeviceDpiY, static_cast<int16_t>(dpiY));
    // 2400 pixels at 300 dpi are stored as 576 points. Without a usable resolution the pixels are
    // taken as points, which also avoids dividing by zero.
    StoreRect(kAppGlobalPrintablePoints, 0, 0, dpiX > 0 ? width * kPointsPerInch / dpiX : width,
              dpiY > 0 ? height * kPointsPerInch / dpiY : height);

    Fixed sx = PointsPerPixel(dpiX), sy = PointsPerPixel(dpiY);
    // Multiplied in 64 bits and saturated, as a large sheet in pixels times the ratio may not fit
    // a Fixed. 2550 pixels at 300 dpi come to about 612 points.
    geometry->paperWidth = SaturatedFixed(static_cast<int64_t>(size.x) * sx);
    geometry->paperHeight = SaturatedFixed(static_cast<int64_t>(size.y) * sy);
    geometry->topMargin = MarginFromPixels(offset.y, sy);
    geometry->leftMargin = MarginFromPixels(offset.x, sx);
    // What remains of the sheet after the printable area and the leading offset is the trailing
    // margin.
    geometry->bottomMargin = MarginFromPixels(size.y - height - offset.y, sy);
    geometry->rightMargin = MarginFromPixels(size.x - width - offset.x, sx);
    ResetToOneSheet(geometry);
}

void SetPageFromImageableArea(PageGeometry* geometry, const LongPt* paper, const LongRect* area)
{
    if (!geometry || !paper || !area)
        return;
    // The shared variables take whole points with the fraction dropped; the margins below are
    // taken from the unrounded values.
    int32_t left = area->left >> 16, top = area->top >> 16, right = area->right >> 16, bottom = area->bottom >> 16;
    StoreRect(kAppGlobalPrintablePixels, left, top, right, bottom);
    StoreRect(kAppGlobalPrintablePoints, left, top, right, bottom);
    // At 72 dpi a pixel is a point, so the pixel and point rectangles can be the same.
    SetAppGlobalShort(kAppGlobalDeviceDpiX, kPointsPerInch);
    SetAppGlobalShort(kAppGlobalDeviceDpiY, kPointsPerInch);
    geometry->paperWidth = paper->h;
    geometry->paperHeight = paper->v;
    // A shift by 10 leaves 1/64 point, the reverse of MarginAsFixed.
    geometry->topMargin = static_cast<uint16_t>(area->top >> 10);
    geometry->leftMargin = static_cast<uint16_t>(area->left >> 10);
    geometry->bottomMargin = static_cast<uint16_t>((paper->v - area->bottom) >> 10);
    geometry->rightMargin = static_cast<uint16_t>((paper->h - area->right) >> 10);
    ResetToOneSheet(geometry);
    if (HWND window = GetActiveDocWindow())
        UpdateDocumentScrollBars(window);
}

int16_t UpdatePageGrid(PageGeometry* geometry)
{
    if (!geometry)
        return 0;
    HDC dc = CreatePrinterDC(GetActiveDocWindow(), 1);
    if (dc) {
        // This stores the geometry and recomputes the grid itself, so only the device context is
        // left to release.
        SetPageFromPrinter(geometry, dc);
        DeleteDC(dc);
        return 1;
    }
    SetDefaultPage(geometry);
    // SetDefaultPage does not touch the document, so the default is stored and its grid recomputed
    // here.
    ResetToOneSheet(geometry);
    return 0;
}
