// Shared by the drawing calls: pens, pixels of lines, wide strokes, painting.
#include "platform/gdi/draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "platform/gdi/pen.h"
#include "platform/gdi/raster.h"

namespace {

// Cosmetic pen styles as runs of pixels, on first.
struct StylePattern {
    const uint8_t* runs;
    int count;
    int period;
};

const uint8_t kDash[] = {18, 6};
const uint8_t kDot[] = {3, 3};
const uint8_t kDashDot[] = {9, 6, 3, 6};
const uint8_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};

StylePattern PatternOf(int style)
{
    switch (style) {
    case PS_DASH: return {kDash, 2, 24};
    case PS_DOT: return {kDot, 2, 6};
    case PS_DASHDOT: return {kDashDot, 4, 24};
    case PS_DASHDOTDOT: return {kDashDotDot, 6, 24};
    default: return {nullptr, 0, 0};
    }
}

bool StyleIsOn(const StylePattern& p, int position)
{
    int at = position % p.period;
    for (int i = 0; i < p.count; ++i) {
        if (at < p.runs[i])
            return (i & 1) == 0;
        at -= p.runs[i];
    }
    return true;
}

void PaintPixel(DCObject& dc, const Region& clip, int32_t x, int32_t y, const PixelFill& fill)
{
    if (!clip.Contains(x, y))
        return;
    FillSpan(*dc.surface, y, x, x + 1, fill, dc.state.rop2);
}

} // namespace

PixelPoint ToSurface(const DCObject& dc, int32_t x, int32_t y)
{
    DevicePoint p = LogicalToDevice(dc, x, y);
    return PixelPoint{p.x + dc.origin.x, p.y + dc.origin.y};
}

IntRect RectToSurface(const DCObject& dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    IntRect r = LogicalRectToDevice(dc, left, top, right, bottom);
    r.left += dc.origin.x;
    r.right += dc.origin.x;
    r.top += dc.origin.y;
    r.bottom += dc.origin.y;
    return r;
}

PenInfo ResolvePen(const DCObject& dc)
{
    PenInfo info;
    const PenObject* pen = GdiFind<PenObject>(dc.state.pen);
    if (!pen || pen->style == PS_NULL || !dc.surface)
        return info;
    info.isNull = false;
    info.width = std::max<int32_t>(1, LogicalWidthToDevice(dc, pen->width));
    info.isCosmetic = info.width <= 1;
    info.insideFrame = pen->style == PS_INSIDEFRAME;
    info.style = info.isCosmetic && pen->style <= PS_DASHDOTDOT ? static_cast<int>(pen->style) : PS_SOLID;
    info.ink = SolidFill(dc, pen->colour);
    info.gap = SolidFill(dc, dc.state.bkColour);
    info.paintsGaps = dc.state.bkMode == OPAQUE;
    return info;
}

PixelFill SelectedBrush(const DCObject& dc)
{
    return RealizeBrush(dc, GdiFind<BrushObject>(dc.state.brush));
}

void LinePixels(PixelPoint a, PixelPoint b, std::vector<PixelPoint>& out)
{
    int32_t dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    // Device coordinates come from 16-bit logical ones; a line longer than this
    // can only come from an absurd mapping and is not drawn.
    if (dx > (1 << 22) || dy > (1 << 22))
        return;
    int32_t sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
    int32_t x = a.x, y = a.y;
    if (dx >= dy) {
        int64_t error = 2 * int64_t{dy} - dx;
        for (int32_t i = 0; i < dx; ++i) {
            out.push_back(PixelPoint{x, y});
            if (error > 0) {
                y += sy;
                error -= 2 * int64_t{dx};
            }
            error += 2 * int64_t{dy};
            x += sx;
        }
    } else {
        int64_t error = 2 * int64_t{dx} - dy;
        for (int32_t i = 0; i < dy; ++i) {
            out.push_back(PixelPoint{x, y});
            if (error > 0) {
                x += sx;
                error -= 2 * int64_t{dy};
            }
            error += 2 * int64_t{dx};
            y += sy;
        }
    }
}

void PaintCosmetic(DCObject& dc, const PenInfo& pen, const std::vector<PixelPoint>& pixels, int* stylePosition)
{
    if (pen.isNull || pixels.empty())
        return;
    const Region& clip = dc.EffectiveClip();
    StylePattern pattern = PatternOf(pen.style);
    int position = stylePosition ? *stylePosition : 0;
    for (const PixelPoint& p : pixels) {
        bool on = pattern.count == 0 || StyleIsOn(pattern, position);
        ++position;
        if (on)
            PaintPixel(dc, clip, p.x, p.y, pen.ink);
        else if (pen.paintsGaps)
            PaintPixel(dc, clip, p.x, p.y, pen.gap);
    }
    if (stylePosition)
        *stylePosition = pattern.period ? position % pattern.period : 0;
}

namespace {

// The row y of a capsule (points within `radius` of segment ab) is one interval
// of x, since the capsule is convex: the union of its two end discs and the
// band between them. Answers false when the row misses it.
bool CapsuleRow(FloatPoint a, FloatPoint b, double radius, double y, double* lo, double* hi)
{
    bool any = false;
    auto take = [&](double l, double h) {
        if (l > h)
            return;
        *lo = any ? std::min(*lo, l) : l;
        *hi = any ? std::max(*hi, h) : h;
        any = true;
    };
    for (FloatPoint c : {a, b}) {
        double dy = y - c.y;
        if (std::abs(dy) <= radius) {
            double h = std::sqrt(std::max(0.0, radius * radius - dy * dy));
            take(c.x - h, c.x + h);
        }
    }
    double vx = b.x - a.x, vy = b.y - a.y;
    double length = std::sqrt(vx * vx + vy * vy);
    if (length > 0 && vy != 0) {
        // |(x - a.x) vy - (y - a.y) vx| <= radius * length
        double base = a.x + (y - a.y) * vx / vy;
        double spread = std::abs(radius * length / vy);
        double l = base - spread, h = base + spread;
        if (vx != 0) {
            // 0 <= (x - a.x) vx + (y - a.y) vy <= length^2
            double d0 = a.x - (y - a.y) * vy / vx;
            double d1 = a.x + (length * length - (y - a.y) * vy) / vx;
            l = std::max(l, std::min(d0, d1));
            h = std::min(h, std::max(d0, d1));
        } else {
            double t = (y - a.y) / vy;
            if (t < 0 || t > 1)
                l = 1, h = 0;
        }
        take(l, h);
    } else if (length > 0 && std::abs(y - a.y) <= radius) {
        take(std::min(a.x, b.x), std::max(a.x, b.x));
    }
    return any;
}

} // namespace

Region WideStroke(const std::vector<FloatPoint>& path, bool closed, int32_t width, const IntRect* rows)
{
    RegionBuilder builder;
    if (path.empty() || width <= 0)
        return builder.Finish();
    // Odd widths centre on the pixel, even ones on the corner below and right.
    const double shift = (width % 2 == 0) ? 0.5 : 0.0;
    const double radius = width / 2.0 + 1e-9;
    size_t segments = path.size() == 1 ? 1 : (closed ? path.size() : path.size() - 1);
    for (size_t i = 0; i < segments; ++i) {
        FloatPoint a = path[i];
        FloatPoint b = path.size() == 1 ? path[0] : path[(i + 1) % path.size()];
        a.x += shift;
        a.y += shift;
        b.x += shift;
        b.y += shift;
        int32_t top = static_cast<int32_t>(std::floor(std::min(a.y, b.y) - radius));
        int32_t bottom = static_cast<int32_t>(std::ceil(std::max(a.y, b.y) + radius));
        if (rows) {
            top = std::max(top, rows->top);
            bottom = std::min(bottom, rows->bottom - 1);
        }
        for (int32_t y = top; y <= bottom; ++y) {
            double lo = 0.0, hi = 0.0;
            if (!CapsuleRow(a, b, radius, y, &lo, &hi))
                continue;
            builder.AddSpan(y, static_cast<int32_t>(std::ceil(lo)), static_cast<int32_t>(std::floor(hi)) + 1);
        }
    }
    return builder.Finish();
}

IntRect ReachableArea(DCObject& dc, int32_t margin)
{
    IntRect box = dc.EffectiveClip().bounds;
    return IntRect{box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
}

Region PixelsToRegion(const std::vector<PixelPoint>& pixels, const IntRect& within)
{
    RegionBuilder builder;
    for (const PixelPoint& p : pixels) {
        if (p.x >= within.left && p.x < within.right && p.y >= within.top && p.y < within.bottom)
            builder.AddSpan(p.y, p.x, p.x + 1);
    }
    return builder.Finish();
}

void PaintRegion(DCObject& dc, const Region& region, const PixelFill& fill)
{
    if (!dc.surface)
        return;
    FillRegionClipped(*dc.surface, region, dc.EffectiveClip(), fill, dc.state.rop2);
}

namespace {

// The interior less the pen's pixels; a rectangle inside its own one-pixel
// outline is the rectangle one smaller each way.
Region InteriorInsidePen(const Region& interior, const Region& penPixels)
{
    if (interior.rects.size() == 1 && penPixels == RegionOutline(interior)) {
        const IntRect& r = interior.rects[0];
        return Region::FromRect(IntRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    }
    return CombineRegions(interior, penPixels, RGN_DIFF);
}

} // namespace

void DrawFigure(DCObject& dc, const PenInfo& pen, const Region& interior, const Outline& outline)
{
    PixelFill brush = SelectedBrush(dc);
    if (pen.isNull) {
        PaintRegion(dc, interior, brush);
        return;
    }
    // Only the outline pixels the DC can reach are kept out of the fill: a
    // figure far larger than the surface costs no more than the surface.
    Region penPixels = outline.isRegion ? outline.region
                                        : PixelsToRegion(outline.pixels, ReachableArea(dc, kFigureMargin));
    if (!brush.isNull)
        PaintRegion(dc, InteriorInsidePen(interior, penPixels), brush);
    if (outline.isRegion) {
        PaintRegion(dc, outline.region, pen.ink);
        return;
    }
    int position = 0;
    PaintCosmetic(dc, pen, outline.pixels, &position);
}

std::vector<PixelPoint> PixelsByAngle(const Region& region, double cx, double cy, double startAngle)
{
    struct Entry {
        double angle;
        PixelPoint p;
    };
    std::vector<Entry> entries;
    for (const IntRect& r : region.rects) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx) - startAngle;
                a = std::fmod(a + 4 * std::numbers::pi, 2 * std::numbers::pi);
                entries.push_back(Entry{a, PixelPoint{x, y}});
            }
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.angle < b.angle; });
    std::vector<PixelPoint> out;
    out.reserve(entries.size());
    for (const Entry& e : entries)
        out.push_back(e.p);
    return out;
}

void RemoveRepeats(std::vector<PixelPoint>& pixels)
{
    struct Hash {
        size_t operator()(const PixelPoint& p) const
        {
            return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) |
                                         static_cast<uint32_t>(p.y));
        }
    };
    std::unordered_set<PixelPoint, Hash> seen;
    std::vector<PixelPoint> kept;
    kept.reserve(pixels.size());
    for (const PixelPoint& p : pixels) {
        if (seen.insert(p).second)
            kept.push_back(p);
    }
    pixels = std::move(kept);
}
