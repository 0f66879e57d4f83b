// The sector of an oval between two window points, as a polygon and as a region.
#include "render/arc_sector.h"

#include "win/gdi.h"

// Quadrants around the centre, counter-clockwise on screen: 0 upper right,
// 1 upper left, 2 lower left, 3 lower right.
static int16_t QuadrantOf(POINT p, POINT c)
{
    if (p.y <= c.y)
        return p.x > c.x ? 0 : 1;
    return p.x <= c.x ? 2 : 3;
}

static POINT QuadrantCorner(const RECT* r, int16_t quadrant)
{
    switch (quadrant) {
    case 0: return POINT{r->right, r->top};
    case 1: return POINT{r->left, r->top};
    case 2: return POINT{r->left, r->bottom};
    default: return POINT{r->right, r->bottom};
    }
}

int16_t BuildArcSectorPolygon(const RECT* rect, POINT start, POINT end, POINT* out, int16_t full)
{
    if (!rect || !out)
        return 0;
    POINT c = {static_cast<int16_t>((rect->left + rect->right) / 2),
               static_cast<int16_t>((rect->top + rect->bottom) / 2)};
    int16_t n = 0;
    out[n++] = c;
    out[n++] = start;
    int16_t q = QuadrantOf(start, c);
    int16_t last = QuadrantOf(end, c);
    bool compare = full == 0;
    // At most five corners: a full sweep that leaves its start quadrant and
    // comes back to it writes that corner twice.
    for (int corners = 0; corners < 5; ++corners) {
        out[n++] = QuadrantCorner(rect, q);
        if (compare && q == last)
            break;
        compare = true;
        q = static_cast<int16_t>((q + 1) & 3);
    }
    out[n++] = end;
    return n;
}

HRGN MakeSectorRegion(const RECT* rect, POINT start, POINT end, Fixed extent)
{
    if (!rect)
        return 0;
    HRGN oval = CreateEllipticRgnIndirect(rect);
    if (!oval)
        return 0;
    POINT points[kArcSectorMaxPoints];
    int16_t n = BuildArcSectorPolygon(rect, start, end, points, extent > kFixedHalfPi ? 1 : 0);
    HRGN sector = CreatePolygonRgn(points, n, ALTERNATE);
    if (!sector || CombineRgn(oval, oval, sector, RGN_AND) == ERROR) {
        // An uncut oval would be a different shape: report the failure.
        if (sector)
            DeleteObject(sector);
        DeleteObject(oval);
        return 0;
    }
    DeleteObject(sector);
    return oval;
}
