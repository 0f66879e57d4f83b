// Region objects: creation, combination and queries.
#include <algorithm>

#include "platform/gdi/region.h"
#include "win/gdi.h"

namespace {

HRGN AddRegion(Region region)
{
    auto object = std::make_unique<RegionObject>();
    object->region = std::move(region);
    return GdiAddObject(std::move(object));
}

// Region corners are ordered, as Windows does for rectangles given backwards.
IntRect Ordered(int left, int top, int right, int bottom)
{
    return IntRect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

bool GatherPolygons(const POINT* points, const int16_t* counts, int polygons,
                    std::vector<std::vector<FloatPoint>>* out)
{
    if (!points || !counts || polygons <= 0)
        return false;
    size_t next = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 0)
            return false;
        std::vector<FloatPoint> poly;
        for (int j = 0; j < counts[i]; ++j, ++next)
            poly.push_back(FloatPoint{static_cast<double>(points[next].x), static_cast<double>(points[next].y)});
        if (poly.size() >= 2)
            out->push_back(std::move(poly));
    }
    return true;
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return AddRegion(Region::FromRect(Ordered(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect)
        return 0;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return AddRegion(EllipseRegion(Ordered(left, top, right, bottom)));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    if (!rect)
        return 0;
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    return AddRegion(RoundRectRegion(Ordered(left, top, right, bottom), ellipseWidth, ellipseHeight));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    int16_t counts[1] = {static_cast<int16_t>(count)};
    if (count < 0 || count > 0x7FFF)
        return 0;
    return CreatePolyPolygonRgn(points, counts, 1, fillMode);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int16_t* counts, int polygons, int fillMode)
{
    if (fillMode != ALTERNATE && fillMode != WINDING)
        return 0;
    std::vector<std::vector<FloatPoint>> shapes;
    if (!GatherPolygons(points, counts, polygons, &shapes))
        return 0;
    return AddRegion(PolygonRegion(shapes, fillMode));
}

void SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    if (RegionObject* object = GdiFind<RegionObject>(region))
        object->region = Region::FromRect(Ordered(left, top, right, bottom));
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode)
{
    RegionObject* out = GdiFind<RegionObject>(destination);
    const RegionObject* a = GdiFind<RegionObject>(source1);
    if (!out || !a || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    if (mode == RGN_COPY) {
        out->region = a->region;
        return out->region.Kind();
    }
    const RegionObject* b = GdiFind<RegionObject>(source2);
    if (!b)
        return ERROR;
    out->region = CombineRegions(a->region, b->region, mode);
    return out->region.Kind();
}

int OffsetRgn(HRGN region, int x, int y)
{
    RegionObject* object = GdiFind<RegionObject>(region);
    if (!object)
        return ERROR;
    object->region.Offset(x, y);
    return object->region.Kind();
}

BOOL EqualRgn(HRGN region1, HRGN region2)
{
    const RegionObject* a = GdiFind<RegionObject>(region1);
    const RegionObject* b = GdiFind<RegionObject>(region2);
    if (!a || !b)
        return ERROR;
    return a->region == b->region ? TRUE : FALSE;
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    const RegionObject* object = GdiFind<RegionObject>(region);
    return object && object->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    const RegionObject* object = GdiFind<RegionObject>(region);
    if (!object || !rect)
        return FALSE;
    return object->region.Intersects(Ordered(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, LPRECT rect)
{
    const RegionObject* object = GdiFind<RegionObject>(region);
    if (!object || !rect)
        return ERROR;
    const IntRect& b = object->region.bounds;
    *rect = RECT{static_cast<int16_t>(b.left), static_cast<int16_t>(b.top), static_cast<int16_t>(b.right),
                 static_cast<int16_t>(b.bottom)};
    return object->region.Kind();
}
