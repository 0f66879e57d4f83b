#include "shapes/pointedit/point_geometry.h"

#include <cmath>

#include "core/app_globals.h"
#include "core/cordic.h"
#include "core/extended.h"
#include "core/fract.h"
#include "shapes/geometry/bezier.h"
#include "shapes/geometry/curve_fit.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"

void PlacePointAtDistance(const LongPt* origin, LongPt* point, Fixed d)
{
    if (!origin || !point)
        return;
    Fixed angle = FixATan2(WrapSub(point->h, origin->h), WrapSub(point->v, origin->v));
    point->h = WrapAdd(origin->h, FracMul(d, FracCos(angle)));
    point->v = WrapAdd(origin->v, FracMul(d, FracSin(angle)));
}

void ProjectPointOnRay(const LongPt* origin, LongPt* out, const LongPt* point, Fixed angle)
{
    if (!origin || !out || !point)
        return;
    Fixed theta = FixATan2(WrapSub(point->h, origin->h), WrapSub(point->v, origin->v));
    Fixed length = FracMul(PointDistance(*origin, *point), FracCos(WrapSub(theta, angle)));
    LongPt r;
    r.h = WrapAdd(origin->h, FracMul(length, FracCos(angle)));
    r.v = WrapAdd(origin->v, FracMul(length, FracSin(angle)));
    *out = r;
}

void PlaceOppositeHandle(LongPt* out, const LongPt* anchor, const LongPt* handle, Fixed length)
{
    if (!out || !anchor || !handle)
        return;
    MirrorPointAbout(out, anchor, handle);
    PlacePointAtDistance(anchor, out, length);
}

Fixed AngleBetweenVectors(const LongPt* a, const LongPt* vertex, const LongPt* b)
{
    if (!a || !vertex || !b)
        return 0;
    Fixed c[4] = {WrapSub(a->h, vertex->h), WrapSub(a->v, vertex->v), WrapSub(b->h, vertex->h),
                  WrapSub(b->v, vertex->v)};
    const Fixed limit = 181 * kFixedOne;
    auto tooLong = [&] {
        for (Fixed x : c)
            if (x > limit || x < -limit)
                return true;
        return false;
    };
    while (tooLong())
        for (Fixed& x : c)
            x >>= 1;
    Fixed dot = WrapAdd(FixMul(c[0], c[2]), FixMul(c[1], c[3]));
    Fixed cross = WrapSub(FixMul(c[1], c[2]), FixMul(c[0], c[3]));
    return WrapAbs(FixATan2(dot, cross));
}

int16_t AngleBetweenVectorsDegrees(const LongPt* a, const LongPt* vertex, const LongPt* b)
{
    Fixed degrees = FixMul(AngleBetweenVectors(a, vertex, b), 3754936);
    return static_cast<int16_t>((degrees + 0x8000) >> 16);
}

static bool SamePoint(const LongPt* a, const LongPt* b)
{
    return a->v == b->v && a->h == b->h;
}

int16_t IsPointNearSegment(const LongPt* a, const LongPt* b, const LongPt* c, Fixed tolerance)
{
    if (!a || !b || !c)
        return 0;
    if (SamePoint(b, a) || SamePoint(b, c))
        return 1;
    if (SamePoint(a, c))
        return 0;
    Fixed ab = PointDistance(*a, *b);
    Fixed cb = PointDistance(*c, *b);
    Fixed ca = PointDistance(*c, *a);
    if (ab >= ca || cb >= ca)
        return 0;
    long double sine = Frac2X(FracSin(AngleBetweenVectors(a, b, c)));
    long double height = Fix2X(ab) * Fix2X(cb) * sine / Fix2X(ca);
    return std::fabs(height) <= Fix2X(tolerance) ? 1 : 0;
}

int16_t IsPointOnSegmentLoose(const LongPt* a, const LongPt* b, const LongPt* c)
{
    return IsPointNearSegment(a, b, c, 2 * kFixedOne);
}

static int Sign(Fixed x)
{
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

Fixed RefineRoot(Fixed lo, Fixed hi, Fixed flo, Fixed fhi, SearchFunction f, void* data,
                 Fixed tolerance)
{
    if (!f)
        return static_cast<Fixed>((static_cast<int64_t>(lo) + hi) / 2);
    // False position converges from one side only at times; the bound keeps a
    // flat function from spinning.
    for (int step = 0; step < 64 && static_cast<int64_t>(hi) - lo > tolerance; ++step) {
        if (fhi == flo)
            break;
        int64_t m = lo + static_cast<int64_t>(flo) * (static_cast<int64_t>(lo) - hi)
                             / (static_cast<int64_t>(fhi) - flo);
        if (m < lo)
            m = lo;
        if (m > hi)
            m = hi;
        Fixed mid = static_cast<Fixed>(m);
        Fixed fm = f(mid, data);
        if (mid == lo) {
            hi = mid;
            break;
        }
        if (mid == hi) {
            lo = mid;
            break;
        }
        if (Sign(fm) == Sign(flo)) {
            lo = mid;
            flo = fm;
        } else {
            hi = mid;
            fhi = fm;
        }
    }
    return static_cast<Fixed>((static_cast<int64_t>(lo) + hi) / 2);
}

int16_t SearchParameterBySubdivision(Fixed* roots, int16_t maxRoots, Fixed lo, Fixed hi,
                                     SearchFunction f, void* data, Fixed tolerance,
                                     int16_t samples)
{
    if (!roots || !f || maxRoots <= 0 || hi < lo)
        return 0;
    if (samples > 256)
        samples = 256;
    if (samples < 1)
        samples = 1;
    Fixed at[257];
    Fixed value[257];
    at[0] = lo;
    value[0] = f(lo, data);
    at[samples] = hi;
    value[samples] = f(hi, data);
    int32_t stride = samples;
    int64_t span = static_cast<int64_t>(hi) - lo;
    for (int k = 0; stride > 1; ++k) {
        int64_t step = span >> k;
        int32_t half = stride / 2;
        for (int32_t j = 0; half + j * stride < samples; ++j) {
            int32_t index = half + j * stride;
            at[index] = static_cast<Fixed>(lo + step / 2 + j * step);
            value[index] = f(at[index], data);
        }
        stride = half;
        int changes = 0;
        for (int32_t i = 0; i + stride <= samples; i += stride)
            if (value[i] == 0 || Sign(value[i]) * Sign(value[i + stride]) < 0)
                ++changes;
        if (changes >= maxRoots)
            break;
    }
    int16_t found = 0;
    if (value[samples] == 0)
        roots[found++] = hi;
    for (int32_t i = samples; i - stride >= 0 && found < maxRoots; i -= stride) {
        int32_t below = i - stride;
        if (value[below] == 0)
            roots[found++] = at[below];
        else if (value[i] != 0 && Sign(value[i]) != Sign(value[below]))
            roots[found++] = RefineRoot(at[below], at[i], value[below], value[i], f, data, tolerance);
    }
    return found;
}

namespace {

struct AreaSum {
    bool started;
    long double prevH, prevV, firstH, firstV, sum;
};

void AddCrossTerm(Fixed h, Fixed v, void* data)
{
    auto* a = static_cast<AreaSum*>(data);
    long double x = Fix2X(h), y = Fix2X(v);
    if (!a->started) {
        a->started = true;
        a->firstH = x;
        a->firstV = y;
    } else {
        a->sum += a->prevH * y - a->prevV * x;
    }
    a->prevH = x;
    a->prevV = y;
}

}  // namespace

long double BezierPathArea(Handle points)
{
    const PointBlock* block = LockCheckedPointBlock(points);
    if (!block)
        return 0;
    AreaSum area = {false, 0, 0, 0, 0, 0};
    const LongPt* p = BlockPoints(block);
    int32_t n = BlockCount(block);
    for (int32_t i = 1; i + 3 <= n; i += 4)
        SubdivideBezier(&p[i], 4096, AddCrossTerm, &area);
    if (area.started)
        area.sum += area.prevH * area.firstV - area.prevV * area.firstH;
    return area.sum * 0.5L;
}

int16_t CurveFitAvailable()
{
    return 1;
}

int16_t FitCurveService(Handle* points, Fixed tolerance, int16_t keepEnds, int16_t smoothJoins,
                        int16_t cornerMode, int16_t angleLimit, int16_t neighbourhood,
                        int16_t minimumRun)
{
    if (tolerance < kFixedOne || tolerance > 14 * kFixedOne)
        tolerance = 5 * kFixedOne;
    if (!points)
        return 109;
    FitBezierToPoints(points, tolerance, keepEnds, smoothJoins, cornerMode, angleLimit,
                      neighbourhood, minimumRun);
    auto* block = *points && GetHandleSize(*points) >= 8
                      ? static_cast<const PointBlock*>(HLock(*points))
                      : nullptr;
    if (!block)
        return 109;
    return static_cast<int16_t>(block->status & 0xFFFF);
}

int16_t IsSmoothAnchor(const PointBlock* points, int32_t anchor)
{
    constexpr int32_t kSelectionOptionsVariable = 230;
    if (!points || (GetAppGlobalByte(kSelectionOptionsVariable) & kEveryAnchorACusp))
        return 0;
    const int32_t count = BlockCount(points);
    int32_t before = anchor - 2, after = anchor + 1;
    if (anchor == 1 || anchor == count) {
        before = count - 1;
        after = 2;
    }
    if (anchor < 1 || anchor > count || before < 1 || before > count || after < 1 || after > count)
        return 0;
    const LongPt* p = BlockPoints(points);
    const LongPt& a = p[before];
    const LongPt& b = p[after];
    if (a.h == b.h && a.v == b.v)
        return 0;
    return IsPointOnSegmentLoose(&a, &p[anchor], &b);
}
