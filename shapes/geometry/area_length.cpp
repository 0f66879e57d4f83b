#include "shapes/geometry/area_length.h"

#include <cmath>
#include <cstring>

#include "core/cordic.h"
#include "core/extended.h"
#include "core/fract.h"
#include "core/integrate.h"
#include "shapes/geometry/bezier.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arc_geometry.h"
#include "win/global_memory.h"

long double PolygonArea(Handle points)
{
    const PointBlock* block = LockCheckedPointBlock(points);
    if (!block || BlockCount(block) < 1)
        return 0;
    const LongPt* p = BlockPoints(block);
    int32_t n = BlockCount(block);
    long double s = 0;
    for (int32_t i = 1; i < n; ++i) {
        s += Fix2X(p[i].h) * Fix2X(p[i + 1].v);
        s -= Fix2X(p[i + 1].h) * Fix2X(p[i].v);
    }
    s += Fix2X(p[n].h) * Fix2X(p[1].v);
    s -= Fix2X(p[1].h) * Fix2X(p[n].v);
    return s * 0.5L;
}

Fixed PolylineLength(Handle points)
{
    const PointBlock* block = LockCheckedPointBlock(points);
    if (!block)
        return 0;
    const LongPt* p = BlockPoints(block);
    Fixed sum = 0;
    for (int32_t i = 1; i < BlockCount(block); ++i)
        sum = WrapAdd(sum, PointDistance(p[i], p[i + 1]));
    return sum;
}

namespace {

// K3, K2, K1 of h, then of v: the point at t is K3 t^3 + K2 t^2 + K1 t + P0.
struct SpeedData {
    Fixed k[6];
};

long double CubicSpeed(Fixed t, void* user)
{
    const Fixed* k = static_cast<const SpeedData*>(user)->k;
    Fixed t2 = WrapMulInt(FixMul(t, t), 3);
    Fixed t1 = WrapMulInt(t, 2);
    Fixed dh = WrapAdd(WrapAdd(FixMul(k[0], t2), FixMul(k[1], t1)), k[2]) >> 8;
    Fixed dv = WrapAdd(WrapAdd(FixMul(k[3], t2), FixMul(k[4], t1)), k[5]) >> 8;
    int32_t r = FixSqrt(WrapAdd(FixMul(dh, dh), FixMul(dv, dv)));
    return Fix2X(WrapShl(r >> 7, 8));
}

struct EllipseData {
    Fixed a, b;  // horizontal, vertical semi-axes
};

void EllipseXY(Fixed theta, const EllipseData* e, long double* x, long double* y)
{
    *x = Fix2X(FracMul(e->a, FracCos(theta)));
    *y = Fix2X(FracMul(e->b, FracSin(theta)));
}

long double EllipseAreaIntegrand(Fixed theta, void* user)
{
    long double x, y;
    EllipseXY(theta, static_cast<const EllipseData*>(user), &x, &y);
    return 0.5L * (x * x + y * y);
}

long double EllipseSpeedIntegrand(Fixed theta, void* user)
{
    long double x, y;
    EllipseXY(theta, static_cast<const EllipseData*>(user), &x, &y);
    return std::sqrt(x * x + y * y);
}

Fixed DegreesToRadians(int32_t degrees)
{
    return FixDiv(Long2Fix(degrees), kDegreesPerRadian);
}

// The oval sizes limited to the sides and halved: rx and ry.
void CornerRadii(Fixed w, Fixed h, int16_t ovalWidth, int16_t ovalHeight, Fixed* rx, Fixed* ry)
{
    Fixed W = ovalWidth < 0 ? 0 : Long2Fix(ovalWidth);
    Fixed H = ovalHeight < 0 ? 0 : Long2Fix(ovalHeight);
    if (ovalWidth > (w >> 16))
        W = w;
    if (ovalHeight > (h >> 16))
        H = h;
    *rx = W >> 1;
    *ry = H >> 1;
}

}  // namespace

long double BezierSegmentLength(const LongPt* segment, long double tolerance)
{
    if (!segment)
        return 0;
    SpeedData d;
    const Fixed* c = reinterpret_cast<const Fixed*>(segment);
    for (int axis = 0; axis < 2; ++axis) {
        // Coordinates are v then h in memory; the data holds h first.
        int off = axis == 0 ? 1 : 0;
        Fixed p0 = c[off], p1 = c[off + 2], p2 = c[off + 4], p3 = c[off + 6];
        d.k[3 * axis + 0] = WrapSub(WrapAdd(WrapMulInt(WrapSub(p1, p2), 3), p3), p0);
        d.k[3 * axis + 1] = WrapMulInt(WrapAdd(WrapSub(p0, WrapMulInt(p1, 2)), p2), 3);
        d.k[3 * axis + 2] = WrapMulInt(WrapSub(p1, p0), 3);
    }
    return IntegrateTrapezoid(CubicSpeed, 0, kFixedOne, tolerance, &d);
}

Fixed BezierPathLength(Handle points, long double tolerance)
{
    const PointBlock* block = LockCheckedPointBlock(points);
    if (!block)
        return 0;
    const LongPt* p = BlockPoints(block);
    long double sum = 0;
    for (int32_t i = 1; i + 3 <= BlockCount(block); i += 4)
        sum += BezierSegmentLength(&p[i], tolerance);
    return X2Fix(sum);
}

Handle RectToPointBlock(const LongRect* r)
{
    if (!r)
        return 0;
    Handle handle = NewHandle(PointBlockSize(5), GMEM_MOVEABLE);
    auto* block = handle ? static_cast<PointBlock*>(HLock(handle)) : nullptr;
    if (!block) {
        DisposeHandle(handle);
        return 0;
    }
    block->status = 0;
    block->count = 5;
    LongPt* p = BlockPoints(block);
    p[1] = LongPt{r->top, r->left};
    p[2] = LongPt{r->top, r->right};
    p[3] = LongPt{r->bottom, r->right};
    p[4] = LongPt{r->bottom, r->left};
    p[5] = p[1];
    return handle;
}

int16_t PolygonToBezierInPlace(Handle* points)
{
    if (!points || !LockCheckedPointBlock(*points))
        return 0;
    auto* block = static_cast<PointBlock*>(HLock(*points));
    int32_t n = BlockCount(block);
    int32_t count = n > 0 ? 4 * n - 4 : 0;
    if (SetHandleSize(points, PointBlockSize(count)) != 0)
        return 0;
    block = static_cast<PointBlock*>(HLock(*points));
    LongPt* p = BlockPoints(block);
    block->count = static_cast<uint32_t>(count);
    // Written from the last segment down, so no point still to be read is overwritten.
    for (int32_t k = n - 1; k >= 1; --k) {
        LongPt a = p[k], b = p[k + 1];
        SetLineSegment(a.h, a.v, b.h, b.v, &p[4 * k - 3]);
    }
    return 1;
}

namespace {

struct PieceSink {
    Handle handle;
    bool failed;
};

void AppendCubicPiece(const LongPt* start, const LongPt* control, const LongPt* end, void* data)
{
    auto* sink = static_cast<PieceSink*>(data);
    if (sink->failed)
        return;
    auto* block = static_cast<PointBlock*>(HLock(sink->handle));
    int32_t n = BlockCount(block);
    if (SetHandleSize(&sink->handle, PointBlockSize(n + 4)) != 0) {
        sink->failed = true;
        return;
    }
    block = static_cast<PointBlock*>(HLock(sink->handle));
    LongPt* p = BlockPoints(block);
    p[n + 1] = *start;
    QuadToCubicControl(start, control, &p[n + 2]);
    QuadToCubicControl(end, control, &p[n + 3]);
    p[n + 4] = *end;
    block->count = static_cast<uint32_t>(n + 4);
}

}  // namespace

int16_t SmoothedPolygonToBezier(Handle* points)
{
    if (!points)
        return 0;
    const PointBlock* source = LockCheckedPointBlock(*points);
    if (!source)
        return 0;
    if (BlockCount(source) < 3)
        return PolygonToBezierInPlace(points);
    PieceSink sink = {NewHandle(8, GMEM_MOVEABLE), false};
    auto* fresh = sink.handle ? static_cast<PointBlock*>(HLock(sink.handle)) : nullptr;
    if (!fresh) {
        DisposeHandle(sink.handle);
        return 0;
    }
    fresh->status = source->status;
    fresh->count = 0;
    ForEachSmoothedPolygonCurve(source, AppendCubicPiece, &sink);
    // A curve with a piece missing is not the polygon: all or nothing.
    int16_t result = 0;
    int32_t size = GetHandleSize(sink.handle);
    if (!sink.failed && SetHandleSize(points, size) == 0) {
        BlockMove(HLock(sink.handle), HLock(*points), size);
        result = 1;
    }
    DisposeHandle(sink.handle);
    return result;
}

long double RectangleArea(Fixed w, Fixed h)
{
    return std::fabs(Fix2X(w) * Fix2X(h));
}

long double OvalArea(Fixed w, Fixed h)
{
    return std::fabs(Fix2X(w >> 1) * kAreaPi * Fix2X(h >> 1));
}

long double RoundRectArea(Fixed w, Fixed h, int16_t ovalWidth, int16_t ovalHeight)
{
    Fixed rx, ry;
    CornerRadii(w, h, ovalWidth, ovalHeight, &rx, &ry);
    EllipseData e = {rx, ry};
    long double area = 4.0L * IntegrateTrapezoid(EllipseAreaIntegrand, 0, kFixedHalfPi,
                                                 kAreaTolerance, &e);
    area += Fix2X(WrapSub(w, WrapMulInt(rx, 2))) * Fix2X(h);
    area += Fix2X(rx) * 2.0L * Fix2X(WrapSub(h, WrapMulInt(ry, 2)));
    return std::fabs(area);
}

long double ArcArea(const LongRect* bounds, int16_t start, int16_t extent)
{
    if (!bounds)
        return 0;
    LongRect r = *bounds;
    ArcBounds(start, extent, &r, 0);
    EllipseData e = {WrapSub(r.right, r.left) >> 1, WrapSub(r.bottom, r.top) >> 1};
    Fixed from = DegreesToRadians(start);
    Fixed to = DegreesToRadians(static_cast<int32_t>(start) + extent);
    return std::fabs(IntegrateTrapezoid(EllipseAreaIntegrand, from, to, kAreaTolerance, &e));
}

Fixed RectanglePerimeter(Fixed w, Fixed h)
{
    return WrapAdd(WrapMulInt(w, 2), WrapMulInt(h, 2));
}

Fixed OvalPerimeter(Fixed w, Fixed h)
{
    EllipseData e = {w >> 1, h >> 1};
    return X2Fix(4.0L * IntegrateTrapezoid(EllipseSpeedIntegrand, 0, kFixedHalfPi,
                                           kLengthTolerance, &e));
}

Fixed RoundRectPerimeter(Fixed w, Fixed h, int16_t ovalWidth, int16_t ovalHeight)
{
    Fixed rx, ry;
    CornerRadii(w, h, ovalWidth, ovalHeight, &rx, &ry);
    EllipseData e = {rx, ry};
    long double corners = IntegrateTrapezoid(EllipseSpeedIntegrand, 0, kFixedHalfPi,
                                             kLengthTolerance, &e);
    Fixed straight = WrapSub(WrapSub(RectanglePerimeter(w, h), WrapMulInt(rx, 4)), WrapMulInt(ry, 4));
    return X2Fix(4.0L * corners + Fix2X(straight));
}

Fixed ArcLength(const LongRect* bounds, int16_t start, int16_t extent)
{
    if (!bounds)
        return 0;
    LongRect r = *bounds;
    ArcBounds(start, extent, &r, 0);
    EllipseData e = {WrapSub(r.right, r.left) >> 1, WrapSub(r.bottom, r.top) >> 1};
    Fixed from = DegreesToRadians(start);
    Fixed to = DegreesToRadians(static_cast<int32_t>(start) + extent);
    return X2Fix(std::fabs(IntegrateTrapezoid(EllipseSpeedIntegrand, from, to, kLengthTolerance, &e)));
}
