// Region recording.
#include "render/region_recording.h"

#include "render/draw_port.h"
#include "win/gdi.h"

namespace {

HRGN gRecordedRegion = 0;
bool gRecordedAny = false;
int16_t gLastRgnEmpty = 0;

// Adds a shape region to the recording; the first replaces the contents. The
// shape region is the caller's and is deleted here.
void RecordShapeRegion(HRGN shape)
{
    if (!shape)
        return;
    if (!gRecordedAny) {
        CombineRgn(gRecordedRegion, shape, 0, RGN_COPY);
        gRecordedAny = true;
        DeleteObject(shape);
        return;
    }
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (copy) {
        CombineRgn(copy, gRecordedRegion, 0, RGN_COPY);
        CombineRgn(gRecordedRegion, shape, copy, RGN_OR);
        DeleteObject(copy);
    }
    DeleteObject(shape);
}

} // namespace

void OpenRgnRecording(HRGN region)
{
    gRecordedRegion = region;
    gRecordedAny = false;
}

void CloseRgnRecording()
{
    gRecordedRegion = 0;
    gRecordedAny = false;
}

void RecordRectInRgn(const RECT* rect)
{
    gLastRgnEmpty = 0;
    if (!gRecordedRegion || !rect)
        return;
    if (!gRecordedAny) {
        SetRectRgn(gRecordedRegion, rect->left, rect->top, rect->right, rect->bottom);
        gRecordedAny = true;
        return;
    }
    RecordShapeRegion(CreateRectRgnIndirect(rect));
}

void RecordPolygonInRgn(const POINT* points, int16_t count)
{
    gLastRgnEmpty = 0;
    if (!gRecordedRegion || !points || count < 1)
        return;
    RecordShapeRegion(CreatePolygonRgn(points, count, WINDING));
}

void SetRgnToRect(HRGN region, const RECT* rect)
{
    if (region && rect)
        SetRectRgn(region, rect->left, rect->top, rect->right, rect->bottom);
}

int16_t LastRgnEmpty()
{
    return gLastRgnEmpty;
}

void SetLastRgnEmpty(int16_t empty)
{
    gLastRgnEmpty = empty ? 1 : 0;
}

void EraseRgn(HRGN region)
{
    const DrawPort* port = CurrentPort();
    if (!port || !port->dc || !region)
        return;
    HDC dc = port->dc;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    PaintRgn(dc, region);
    if (oldPen)
        SelectObject(dc, oldPen);
    if (oldBrush)
        SelectObject(dc, oldBrush);
}
