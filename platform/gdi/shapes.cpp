// Closed figures and arcs: Rectangle, RoundRect, Ellipse, Arc, Pie, Chord,
// Polygon and PolyPolygon.
//
// GDI's rules kept here: a bounding box excludes its right and bottom edges; a
// figure drawn with a NULL pen is filled one pixel smaller in width and height;
// a PS_INSIDEFRAME pen lies inside the box, other wide pens centre on its edge;
// arcs run counter-clockwise from the radial through the start point to the
// radial through the end point.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdi/draw.h"
#include "platform/gdi/metafile_dc.h"

namespace {

// The box the outer edge of a wide pen follows.
IntRect OuterBox(const IntRect& box, const PenInfo& pen)
{
    if (pen.insideFrame || pen.isCosmetic)
        return box;
    int32_t before = (pen.width - 1) / 2, after = pen.width / 2;
    return IntRect{box.left - before, box.top - before, box.right + after, box.bottom + after};
}

IntRect Deflate(const IntRect& box, int32_t by)
{
    IntRect r{box.left + by, box.top + by, box.right - by, box.bottom - by};
    return r.IsEmpty() ? IntRect{} : r;
}

// The box a NULL pen fills: right and bottom one less.
IntRect NullPenBox(const IntRect& box)
{
    return IntRect{box.left, box.top, box.right - 1, box.bottom - 1};
}

// The one-pixel outline of a filled shape, ordered by angle when a style needs it.
Outline RingOutline(const Region& shape, const PenInfo& pen, double cx, double cy, const IntRect& reach)
{
    Outline outline;
    Region ring = RegionOutline(shape);
    // Within reach the cut changes nothing: the outline is banded already.
    if (IntersectIntRect(ring.bounds, reach) != ring.bounds)
        ring = CombineRegions(ring, Region::FromRect(reach), RGN_AND);
    if (pen.style == PS_SOLID) {
        outline.isRegion = true;
        outline.region = std::move(ring);
    } else {
        outline.pixels = PixelsByAngle(ring, cx, cy, 0.0);
    }
    return outline;
}

void ClosedPixels(const std::vector<PixelPoint>& corners, std::vector<PixelPoint>& out)
{
    for (size_t i = 0; i < corners.size(); ++i)
        LinePixels(corners[i], corners[(i + 1) % corners.size()], out);
}

// Counter-clockwise sweep of an arc on the ellipse inscribed in a box.
struct Sweep {
    double cx, cy, rx, ry;
    double start, extent; // radians, y up
    bool full;

    bool Contains(double angle) const
    {
        if (full)
            return true;
        double d = std::fmod(angle - start + 4 * std::numbers::pi, 2 * std::numbers::pi);
        return d <= extent + 1e-9;
    }
    // The point of the ellipse through the pixel centres of its outline at
    // `angle`, in pixel positions.
    FloatPoint PointAt(double angle, double inset) const
    {
        double ax = std::max(rx - inset, 0.0), ay = std::max(ry - inset, 0.0);
        double c = std::cos(angle), s = std::sin(angle);
        double q = (ax > 0 && ay > 0) ? 1.0 / std::sqrt((c / ax) * (c / ax) + (s / ay) * (s / ay)) : 0.0;
        return FloatPoint{cx + q * c - 0.5, cy - q * s - 0.5};
    }
};

Sweep MakeSweep(const IntRect& box, PixelPoint from, PixelPoint to)
{
    Sweep s;
    s.cx = (box.left + box.right) / 2.0;
    s.cy = (box.top + box.bottom) / 2.0;
    s.rx = (box.right - box.left) / 2.0;
    s.ry = (box.bottom - box.top) / 2.0;
    s.start = std::atan2(-(from.y - s.cy), from.x - s.cx);
    double end = std::atan2(-(to.y - s.cy), to.x - s.cx);
    s.extent = std::fmod(end - s.start + 4 * std::numbers::pi, 2 * std::numbers::pi);
    s.full = s.extent < 1e-9;
    if (s.full)
        s.extent = 2 * std::numbers::pi;
    return s;
}

double PixelAngle(const Sweep& s, int32_t x, int32_t y)
{
    return std::atan2(-(y + 0.5 - s.cy), x + 0.5 - s.cx);
}

// The outline pixels of the ellipse within the sweep, from start to end.
std::vector<PixelPoint> ArcPixels(const Region& ellipse, const Sweep& s, const IntRect& reach)
{
    Region ring = CombineRegions(RegionOutline(ellipse), Region::FromRect(reach), RGN_AND);
    std::vector<PixelPoint> all = PixelsByAngle(ring, s.cx, s.cy, s.start);
    std::vector<PixelPoint> kept;
    for (const PixelPoint& p : all) {
        if (s.Contains(PixelAngle(s, p.x, p.y)))
            kept.push_back(p);
    }
    return kept;
}

// The arc as a path of pixel positions for wide pens.
std::vector<FloatPoint> ArcPath(const Sweep& s, double inset)
{
    int steps = std::max(8, static_cast<int>((s.rx + s.ry) * s.extent / 4));
    steps = std::min(steps, 4096);
    std::vector<FloatPoint> path;
    for (int i = 0; i <= steps; ++i)
        path.push_back(s.PointAt(s.start + s.extent * i / steps, inset));
    return path;
}

// Pixels whose centres lie in the sweep's wedge.
Region WedgeRegion(const Sweep& s, const IntRect& reach)
{
    if (s.full)
        return Region::FromRect(IntRect{INT32_MIN / 4, INT32_MIN / 4, INT32_MAX / 4, INT32_MAX / 4});
    double far = 2 * (s.rx + s.ry) + 16;
    std::vector<FloatPoint> poly{FloatPoint{s.cx - 0.5, s.cy - 0.5}};
    int steps = std::max(2, static_cast<int>(s.extent / (std::numbers::pi / 16)) + 1);
    for (int i = 0; i <= steps; ++i) {
        double a = s.start + s.extent * i / steps;
        poly.push_back(FloatPoint{s.cx + far * std::cos(a) - 0.5, s.cy - far * std::sin(a) - 0.5});
    }
    return PolygonRegion({poly}, WINDING, &reach);
}

// Pixels whose centres lie on the arc's side of the chord from p to q.
Region ChordSideRegion(const Sweep& s, FloatPoint p, FloatPoint q, const IntRect& reach)
{
    if (s.full || (p.x == q.x && p.y == q.y))
        return WedgeRegion(s, reach);
    FloatPoint mid = s.PointAt(s.start + s.extent / 2, 0.5);
    double ux = q.x - p.x, uy = q.y - p.y;
    double length = std::sqrt(ux * ux + uy * uy);
    ux /= length;
    uy /= length;
    double nx = -uy, ny = ux;
    if ((mid.x - p.x) * nx + (mid.y - p.y) * ny < 0) {
        nx = -nx;
        ny = -ny;
    }
    double far = 4 * (s.rx + s.ry) + 16;
    std::vector<FloatPoint> quad{
        FloatPoint{p.x - ux * far, p.y - uy * far},
        FloatPoint{q.x + ux * far, q.y + uy * far},
        FloatPoint{q.x + ux * far + nx * far, q.y + uy * far + ny * far},
        FloatPoint{p.x - ux * far + nx * far, p.y - uy * far + ny * far},
    };
    return PolygonRegion({quad}, WINDING, &reach);
}

enum class ArcKind { Arc, Pie, Chord };

BOOL DrawArcFigure(HDC dc, ArcKind kind, int left, int top, int right, int bottom, int xStart, int yStart,
                   int xEnd, int yEnd)
{
    DCObject* object = FindDrawableDC(dc);
    if (!object)
        return FALSE;
    IntRect box = RectToSurface(*object, left, top, right, bottom);
    PenInfo pen = ResolvePen(*object);
    if (box.IsEmpty())
        return TRUE;
    PixelPoint from = ToSurface(*object, xStart, yStart);
    PixelPoint to = ToSurface(*object, xEnd, yEnd);
    const IntRect reach = ReachableArea(*object, kFigureMargin);

    if (kind == ArcKind::Arc || !pen.isNull) {
        if (pen.isNull)
            return TRUE;
        IntRect outer = OuterBox(box, pen);
        Sweep s = MakeSweep(outer, from, to);
        double inset = pen.isCosmetic ? 0.5 : pen.width / 2.0;
        FloatPoint first = s.PointAt(s.start, inset), last = s.PointAt(s.start + s.extent, inset);
        FloatPoint centre{s.cx - 0.5, s.cy - 0.5};
        Region ellipse = EllipseRegion(outer, &reach);
        Region interior;
        if (kind == ArcKind::Pie)
            interior = CombineRegions(ellipse, WedgeRegion(s, reach), RGN_AND);
        else if (kind == ArcKind::Chord)
            interior = CombineRegions(ellipse, ChordSideRegion(s, first, last, reach), RGN_AND);

        Outline outline;
        if (!pen.isCosmetic) {
            std::vector<FloatPoint> path = ArcPath(s, inset);
            if (kind == ArcKind::Pie)
                path.push_back(centre);
            outline.isRegion = true;
            outline.region = WideStroke(path, kind != ArcKind::Arc, pen.width, &reach);
        } else {
            std::vector<PixelPoint> pixels = ArcPixels(ellipse, s, reach);
            if (kind != ArcKind::Arc && !pixels.empty()) {
                PixelPoint a = pixels.front(), b = pixels.back();
                if (kind == ArcKind::Pie) {
                    PixelPoint c{static_cast<int32_t>(std::floor(s.cx - 0.5 + 0.5)),
                                 static_cast<int32_t>(std::floor(s.cy - 0.5 + 0.5))};
                    c.x = std::clamp(c.x, outer.left, outer.right - 1);
                    c.y = std::clamp(c.y, outer.top, outer.bottom - 1);
                    LinePixels(b, c, pixels);
                    LinePixels(c, a, pixels);
                } else {
                    LinePixels(b, a, pixels);
                }
                RemoveRepeats(pixels);
            }
            outline.pixels = std::move(pixels);
        }
        if (kind == ArcKind::Arc) {
            if (outline.isRegion)
                PaintRegion(*object, outline.region, pen.ink);
            else
                PaintCosmetic(*object, pen, outline.pixels, nullptr);
            return TRUE;
        }
        DrawFigure(*object, pen, interior, outline);
        return TRUE;
    }

    // A NULL pen: only the interior, of the box one smaller.
    IntRect smaller = NullPenBox(box);
    if (smaller.IsEmpty())
        return TRUE;
    Sweep s = MakeSweep(smaller, from, to);
    Region ellipse = EllipseRegion(smaller, &reach);
    Region interior = kind == ArcKind::Pie
                          ? CombineRegions(ellipse, WedgeRegion(s, reach), RGN_AND)
                          : CombineRegions(ellipse,
                                           ChordSideRegion(s, s.PointAt(s.start, 0.5),
                                                           s.PointAt(s.start + s.extent, 0.5), reach),
                                           RGN_AND);
    DrawFigure(*object, pen, interior, Outline{});
    return TRUE;
}

// Rectangle-like figures: the shape maker turns a box (and how much the corner
// diameters grow) into the region of the figure, made within the rows given.
template <typename MakeShape>
BOOL DrawBoxFigure(HDC dc, int left, int top, int right, int bottom, MakeShape makeShape)
{
    DCObject* object = FindDrawableDC(dc);
    if (!object)
        return FALSE;
    IntRect box = RectToSurface(*object, left, top, right, bottom);
    PenInfo pen = ResolvePen(*object);
    const IntRect reach = ReachableArea(*object, kFigureMargin);
    if (pen.isNull) {
        IntRect smaller = NullPenBox(box);
        if (!smaller.IsEmpty())
            DrawFigure(*object, pen, makeShape(smaller, 0, &reach), Outline{});
        return TRUE;
    }
    if (box.IsEmpty())
        return TRUE;
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    if (pen.isCosmetic) {
        Region shape = makeShape(box, 0, &reach);
        DrawFigure(*object, pen, shape, RingOutline(shape, pen, cx, cy, reach));
        return TRUE;
    }
    IntRect outer = OuterBox(box, pen);
    int32_t grow = (outer.right - outer.left) - (box.right - box.left);
    Region shape = makeShape(outer, grow, &reach);
    Region inner = makeShape(Deflate(outer, pen.width), grow - 2 * pen.width, &reach);
    Outline outline;
    outline.isRegion = true;
    outline.region = CombineRegions(shape, inner, RGN_DIFF);
    DrawFigure(*object, pen, shape, outline);
    return TRUE;
}

// Gathers logical polygons as surface points.
bool SurfacePolygons(const DCObject& dc, const POINT* points, const int16_t* counts, int polygons,
                     std::vector<std::vector<PixelPoint>>* out)
{
    if (!points || !counts || polygons <= 0)
        return false;
    size_t next = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return false;
        std::vector<PixelPoint> poly;
        for (int j = 0; j < counts[i]; ++j, ++next)
            poly.push_back(ToSurface(dc, points[next].x, points[next].y));
        out->push_back(std::move(poly));
    }
    return true;
}

BOOL DrawPolygons(HDC dc, const POINT* points, const int16_t* counts, int polygons)
{
    DCObject* object = FindDrawableDC(dc);
    if (!object)
        return FALSE;
    std::vector<std::vector<PixelPoint>> shapes;
    if (!SurfacePolygons(*object, points, counts, polygons, &shapes))
        return FALSE;
    std::vector<std::vector<FloatPoint>> exact;
    for (const auto& poly : shapes) {
        std::vector<FloatPoint> f;
        for (const PixelPoint& p : poly)
            f.push_back(FloatPoint{static_cast<double>(p.x), static_cast<double>(p.y)});
        exact.push_back(std::move(f));
    }
    PenInfo pen = ResolvePen(*object);
    const IntRect reach = ReachableArea(*object, kFigureMargin);
    Region interior = PolygonRegion(exact, object->state.polyFillMode, &reach);
    Outline outline;
    if (!pen.isNull) {
        if (pen.isCosmetic) {
            for (const auto& poly : shapes)
                ClosedPixels(poly, outline.pixels);
            RemoveRepeats(outline.pixels);
        } else {
            outline.isRegion = true;
            for (const auto& poly : exact)
                outline.region = CombineRegions(outline.region, WideStroke(poly, true, pen.width, &reach), RGN_OR);
        }
    }
    DrawFigure(*object, pen, interior, outline);
    return TRUE;
}

} // namespace

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_RECTANGLE, {bottom, right, top, left});
    DCObject* object = FindDrawableDC(dc);
    if (!object)
        return FALSE;
    PenInfo pen = ResolvePen(*object);
    if (pen.isNull || (pen.isCosmetic && pen.style == PS_SOLID))
        return DrawBoxFigure(dc, left, top, right, bottom,
                             [](const IntRect& box, int32_t, const IntRect* rows) {
                                 return Region::FromRect(IntersectIntRect(box, *rows));
                             });
    IntRect box = RectToSurface(*object, left, top, right, bottom);
    if (box.IsEmpty())
        return TRUE;
    Outline outline;
    if (!pen.isCosmetic) {
        // A wide pen strokes the edge pixels' centre line with round joins; an
        // inside-frame pen strokes a line moved in so that it touches the box.
        int32_t before = pen.insideFrame ? (pen.width - 1) / 2 : 0;
        int32_t after = pen.insideFrame ? pen.width / 2 : 0;
        IntRect path{box.left + before, box.top + before, box.right - 1 - after, box.bottom - 1 - after};
        // A pen wider than the box strokes its middle.
        if (path.right < path.left)
            path.left = path.right = (box.left + box.right - 1) / 2;
        if (path.bottom < path.top)
            path.top = path.bottom = (box.top + box.bottom - 1) / 2;
        std::vector<FloatPoint> corners{{double(path.left), double(path.top)},
                                        {double(path.right), double(path.top)},
                                        {double(path.right), double(path.bottom)},
                                        {double(path.left), double(path.bottom)}};
        const IntRect reach = ReachableArea(*object, kFigureMargin);
        outline.isRegion = true;
        outline.region = WideStroke(corners, true, pen.width, &reach);
        IntRect inside{path.left, path.top, path.right + 1, path.bottom + 1};
        DrawFigure(*object, pen, Region::FromRect(IntersectIntRect(inside, reach)), outline);
        return TRUE;
    }
    // A styled pen runs round the rectangle clockwise from the top left corner.
    std::vector<PixelPoint> corners{{box.left, box.top},
                                    {box.right - 1, box.top},
                                    {box.right - 1, box.bottom - 1},
                                    {box.left, box.bottom - 1}};
    ClosedPixels(corners, outline.pixels);
    if (outline.pixels.empty())
        outline.pixels.push_back(corners[0]);
    RemoveRepeats(outline.pixels);
    DrawFigure(*object, pen, Region::FromRect(box), outline);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_ELLIPSE, {bottom, right, top, left});
    return DrawBoxFigure(dc, left, top, right, bottom, [](const IntRect& box, int32_t, const IntRect* rows) {
        return EllipseRegion(box, rows);
    });
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_ROUNDRECT, {ellipseHeight, ellipseWidth, bottom, right, top, left});
    const DCObject* object = FindDrawableDC(dc);
    if (!object)
        return FALSE;
    int32_t ew = LogicalWidthToDevice(*object, ellipseWidth);
    int32_t eh = std::abs(LogicalToDevice(*object, 0, ellipseHeight).y - LogicalToDevice(*object, 0, 0).y);
    return DrawBoxFigure(dc, left, top, right, bottom, [ew, eh](const IntRect& box, int32_t grow, const IntRect* rows) {
        return RoundRectRegion(box, std::max(0, ew + grow), std::max(0, eh + grow), rows);
    });
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_ARC, {yEnd, xEnd, yStart, xStart, bottom, right, top, left});
    return DrawArcFigure(dc, ArcKind::Arc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_PIE, {yEnd, xEnd, yStart, xStart, bottom, right, top, left});
    return DrawArcFigure(dc, ArcKind::Pie, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRecord(*meta, META_CHORD, {yEnd, xEnd, yStart, xStart, bottom, right, top, left});
    return DrawArcFigure(dc, ArcKind::Chord, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaPoints(*meta, META_POLYGON, points, count);
    if (count < 2 || count > 0x7FFF)
        return FALSE;
    int16_t counts[1] = {static_cast<int16_t>(count)};
    return DrawPolygons(dc, points, counts, 1);
}

BOOL PolyPolygon(HDC dc, const POINT* points, const int16_t* counts, int polygons)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaPolyPolygon(*meta, points, counts, polygons);
    return DrawPolygons(dc, points, counts, polygons);
}
