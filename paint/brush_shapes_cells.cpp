// Cells of the nozzle palette: a spray shape as it sprays.
#include <cstring>

#include "document/document_state.h"
#include "paint/brush_shapes.h"
#include "win/gdi.h"

namespace {

constexpr int16_t kSprayCellSide = 33;

} // namespace

void DrawSprayCell(HDC dc, int16_t x, int16_t y, int16_t index)
{
    if (dc == 0 || index < 0 || index >= kSprayShapeCount)
        return;
    Handle shape = TheDocumentState().sprayShapes[index];
    int32_t size = GetHandleSize(shape);
    if (shape == 0 || size < kSprayShapeHeaderBytes)
        return;
    const uint8_t* data = static_cast<const uint8_t*>(HLock(shape));
    int16_t header[3];
    std::memcpy(header, data, sizeof header);
    int32_t width = header[0], height = header[1], rowBytes = header[2];
    if (width <= 0 || height <= 0 || rowBytes <= 0 || rowBytes % 2 != 0 || rowBytes * 8 < width ||
        size - kSprayShapeHeaderBytes < height * rowBytes)
        return;
    // The bitmap spans the record's whole rows, so rows wider than the shape
    // are read as they are stored.
    HBITMAP bitmap = CreateBitmap(rowBytes * 8, height, 1, 1, data + kSprayShapeHeaderBytes);
    if (bitmap == 0)
        return;
    HDC source = CreateCompatibleDC(dc);
    if (source != 0) {
        HGDIOBJ old = SelectObject(source, bitmap);
        int32_t shown = width < kSprayCellSide ? width : kSprayCellSide;
        int32_t shownHeight = height < kSprayCellSide ? height : kSprayCellSide;
        BitBlt(dc, x + (kSprayCellSide - shown) / 2, y + (kSprayCellSide - shownHeight) / 2, shown,
               shownHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    DeleteObject(bitmap);
}
