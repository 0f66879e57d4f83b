// Lines: the current position, LineTo, Polyline and LineDDA.
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile_dc.h"

namespace {

// Draws the open path of logical points with the selected pen.
void StrokePath(DCObject& dc, const POINT* points, int count)
{
    PenInfo pen = ResolvePen(dc);
    if (pen.isNull || count < 2)
        return;
    if (!pen.isCosmetic) {
        std::vector<FloatPoint> path;
        for (int i = 0; i < count; ++i) {
            PixelPoint p = ToSurface(dc, points[i].x, points[i].y);
            path.push_back(FloatPoint{static_cast<double>(p.x), static_cast<double>(p.y)});
        }
        const IntRect reach = ReachableArea(dc, kFigureMargin);
        PaintRegion(dc, WideStroke(path, false, pen.width, &reach), pen.ink);
        return;
    }
    // Each segment leaves out its last pixel, which the next one starts on; the
    // style runs on from one segment to the next.
    int stylePosition = 0;
    std::vector<PixelPoint> pixels;
    for (int i = 0; i + 1 < count; ++i) {
        pixels.clear();
        LinePixels(ToSurface(dc, points[i].x, points[i].y), ToSurface(dc, points[i + 1].x, points[i + 1].y), pixels);
        PaintCosmetic(dc, pen, pixels, &stylePosition);
    }
}

} // namespace

DWORD MoveTo(HDC dc, int x, int y)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_MOVETO, {y, x});
    DCObject* object = FindDC(dc);
    if (!object)
        return 0;
    POINT old = object->state.position;
    object->state.position = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return static_cast<DWORD>(MAKELONG(old.x, old.y));
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaMoveTo(*meta, x, y, previous);
    DCObject* object = FindDC(dc);
    if (!object)
        return FALSE;
    if (previous)
        *previous = object->state.position;
    object->state.position = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return TRUE;
}

DWORD GetCurrentPosition(HDC dc)
{
    const DCObject* object = FindDC(dc);
    if (!object)
        return 0;
    return static_cast<DWORD>(MAKELONG(object->state.position.x, object->state.position.y));
}

BOOL LineTo(HDC dc, int x, int y)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_LINETO, {y, x});
    DCObject* object = FindDC(dc);
    if (!object)
        return FALSE;
    POINT path[2] = {object->state.position, POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}};
    object->state.position = path[1];
    if (!object->surface)
        return FALSE;
    // A wide pen draws a dot for a line of no length (a capsule of no length);
    // a thin one draws nothing.
    StrokePath(*object, path, 2);
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaPoints(*meta, META_POLYLINE, points, count);
    DCObject* object = FindDrawableDC(dc);
    if (!object || !points || count < 2)
        return FALSE;
    StrokePath(*object, points, count);
    return TRUE;
}

void LineDDA(int xStart, int yStart, int xEnd, int yEnd, LINEDDAPROC proc, LPARAM data)
{
    if (!proc)
        return;
    std::vector<PixelPoint> pixels;
    LinePixels(PixelPoint{xStart, yStart}, PixelPoint{xEnd, yEnd}, pixels);
    for (const PixelPoint& p : pixels)
        proc(p.x, p.y, data);
}
