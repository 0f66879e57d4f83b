// Shapes rasterised into regions. Ellipses sample pixel centres against the
// ellipse inscribed in the box; polygons sample the integer points with the
// top-left rule, so a polygon along a rectangle's corners covers exactly that
// rectangle (right and bottom excluded, as GDI does).
#include <algorithm>
#include <cmath>

#include "platform/gdi/region.h"
#include "win/gdi.h"

namespace {

// The run of pixels of row `row` (0-based within a box of width w and height h)
// inside the inscribed ellipse: [*left, *right) relative to the box.
void EllipseRow(int32_t w, int32_t h, int32_t row, int32_t* left, int32_t* right)
{
    double rx = w / 2.0;
    double ry = h / 2.0;
    double dy = (row + 0.5) - ry;
    double t = 1.0 - (dy * dy) / (ry * ry);
    double half = t > 0 ? rx * std::sqrt(t) : 0.0;
    // Pixel x is inside when |x + 0.5 - rx| <= half.
    int32_t l = static_cast<int32_t>(std::ceil(rx - half - 0.5 - 1e-9));
    int32_t r = static_cast<int32_t>(std::floor(rx + half - 0.5 + 1e-9)) + 1;
    *left = std::clamp(l, 0, w);
    *right = std::clamp(r, *left, w);
}

// The rows of a box of height h starting at `top` that `rows` lets through.
void RowRange(int32_t top, int32_t h, const IntRect* rows, int32_t* first, int32_t* last)
{
    *first = 0;
    *last = h;
    if (rows) {
        *first = std::clamp(rows->top - top, 0, h);
        *last = std::clamp(rows->bottom - top, *first, h);
    }
}

} // namespace

Region EllipseRegion(const IntRect& box, const IntRect* rows)
{
    if (box.IsEmpty())
        return Region{};
    int32_t w = box.right - box.left;
    int32_t h = box.bottom - box.top;
    RegionBuilder builder;
    int32_t first, last;
    RowRange(box.top, h, rows, &first, &last);
    for (int32_t row = first; row < last; ++row) {
        int32_t l, r;
        EllipseRow(w, h, row, &l, &r);
        builder.AddSpan(box.top + row, box.left + l, box.left + r);
    }
    return builder.Finish();
}

Region RoundRectRegion(const IntRect& box, int32_t ellipseWidth, int32_t ellipseHeight, const IntRect* rows)
{
    if (box.IsEmpty())
        return Region{};
    int32_t w = box.right - box.left;
    int32_t h = box.bottom - box.top;
    int32_t ew = std::clamp(std::abs(ellipseWidth), 0, w);
    int32_t eh = std::clamp(std::abs(ellipseHeight), 0, h);
    int32_t first, last;
    RowRange(box.top, h, rows, &first, &last);
    if (ew < 2 || eh < 2)
        return Region::FromRect(IntRect{box.left, box.top + first, box.right, box.top + last});
    int32_t cornerRows = eh / 2;
    RegionBuilder builder;
    for (int32_t row = first; row < last; ++row) {
        int32_t k = -1;
        if (row < cornerRows)
            k = row;
        else if (h - 1 - row < cornerRows)
            k = eh - (h - row);
        int32_t l = 0, r = w;
        if (k >= 0) {
            int32_t el, er;
            EllipseRow(ew, eh, k, &el, &er);
            l = el;
            r = w - (ew - er);
        }
        builder.AddSpan(box.top + row, box.left + l, box.left + r);
    }
    return builder.Finish();
}

Region PolygonRegion(const std::vector<std::vector<FloatPoint>>& polygons, int fillMode, const IntRect* rows)
{
    struct Edge {
        double x0, y0, x1, y1;
        int direction;
    };
    std::vector<Edge> edges;
    double top = 0, bottom = 0;
    bool first = true;
    for (const auto& poly : polygons) {
        size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            FloatPoint a = poly[i];
            FloatPoint b = poly[(i + 1) % n];
            if (first) {
                top = bottom = a.y;
                first = false;
            }
            top = std::min({top, a.y, b.y});
            bottom = std::max({bottom, a.y, b.y});
            if (a.y == b.y)
                continue;
            if (a.y < b.y)
                edges.push_back(Edge{a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back(Edge{b.x, b.y, a.x, a.y, -1});
        }
    }
    if (edges.empty())
        return Region{};
    RegionBuilder builder;
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    int32_t yFirst = static_cast<int32_t>(std::ceil(top));
    int32_t yLast = static_cast<int32_t>(std::ceil(bottom)); // exclusive
    if (rows) {
        yFirst = std::max(yFirst, rows->top);
        yLast = std::min(yLast, rows->bottom);
    }
    for (int32_t y = yFirst; y < yLast; ++y) {
        crossings.clear();
        for (const Edge& e : edges) {
            if (y < e.y0 || y >= e.y1)
                continue;
            double x = e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            crossings.push_back(Crossing{x, e.direction});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += fillMode == WINDING ? crossings[i].direction : 1;
            bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (!inside)
                continue;
            int32_t left = static_cast<int32_t>(std::ceil(crossings[i].x));
            int32_t right = static_cast<int32_t>(std::ceil(crossings[i + 1].x));
            builder.AddSpan(y, left, right);
        }
    }
    return builder.Finish();
}
