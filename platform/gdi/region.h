// Internal to winplat: regions as y-x banded rectangle lists, the form Windows
// keeps them in. Coordinates are 32-bit (device space may exceed 16 bits after
// mapping); right and bottom are exclusive.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_object.h"
#include "win/types.h"

struct IntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool operator==(const IntRect&) const = default;
};

IntRect IntersectIntRect(const IntRect& a, const IntRect& b);

// A set of pixels. `rects` are sorted into bands: rectangles of one band share
// top and bottom, bands are sorted top to bottom and do not overlap, rectangles
// within a band are sorted left to right and neither overlap nor touch. Two
// vertically adjacent bands never have the same horizontal spans (they are
// coalesced), so equal pixel sets have equal lists.
struct Region {
    std::vector<IntRect> rects;
    IntRect bounds;  // empty when rects is empty

    static Region FromRect(const IntRect& rect);

    bool IsEmpty() const { return rects.empty(); }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    bool Contains(int32_t x, int32_t y) const;
    bool Intersects(const IntRect& rect) const;
    void Offset(int32_t dx, int32_t dy);
    bool operator==(const Region& other) const { return rects == other.rects; }

    // The index of the first rectangle of the band holding row y, or of the first
    // band below y; rects.size() when none.
    size_t FirstBandAtOrBelow(int32_t y) const;
};

// RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF of two regions.
Region CombineRegions(const Region& a, const Region& b, int mode);

// Collects horizontal pixel runs [left, right) on rows in any order (runs may
// overlap) and makes a region of their union.
class RegionBuilder {
public:
    void AddSpan(int32_t y, int32_t left, int32_t right);
    void AddRect(const IntRect& rect);
    Region Finish();

private:
    struct Span {
        int32_t y, left, right;
    };
    std::vector<Span> spans_;
};

// Region objects of the table.
struct RegionObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::Region;
    RegionObject() : GdiObject(Kind) {}
    Region region;
};

// Shapes as regions, in the device space they are given in: an ellipse inscribed
// in `box`, a rectangle with rounded corners of the given diameters, polygons
// under ALTERNATE or WINDING. With `rows`, only the rows from rows->top to
// rows->bottom are made: drawing asks for the rows it can reach, so that a huge
// figure costs no more than the clip.
struct FloatPoint {
    double x, y;
};
Region EllipseRegion(const IntRect& box, const IntRect* rows = nullptr);
Region RoundRectRegion(const IntRect& box, int32_t ellipseWidth, int32_t ellipseHeight, const IntRect* rows = nullptr);
Region PolygonRegion(const std::vector<std::vector<FloatPoint>>& polygons, int fillMode,
                     const IntRect* rows = nullptr);

// Pixels of the region that have a 4-neighbour outside it: the one-pixel
// outline of a filled shape.
Region RegionOutline(const Region& region);
