#include "shapes/geometry/bezier.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/extended.h"
#include "shapes/geometry/wrap.h"
#include "shapes/pointedit/point_geometry.h"

namespace {

// The subdivision in progress; subdivisions never nest.
struct SubdivisionState {
    int16_t depth;
    SubdivideCallback callback;
    void* data;
    Fixed flatness;
};

SubdivisionState gState = {0, nullptr, nullptr, 0};

Fixed Half(Fixed a, Fixed b)
{
    return WrapAdd(a >> 1, b >> 1);
}

LongPt HalfPoint(const LongPt& a, const LongPt& b)
{
    return LongPt{Half(a.v, b.v), Half(a.h, b.h)};
}

void Emit(const LongPt& p)
{
    gState.callback(p.h, p.v, gState.data);
}

bool SamePoint(const LongPt& a, const LongPt& b)
{
    return a.v == b.v && a.h == b.h;
}

void HalveCubic(const LongPt* p)
{
    LongPt p01 = HalfPoint(p[0], p[1]);
    LongPt p12 = HalfPoint(p[1], p[2]);
    LongPt p23 = HalfPoint(p[2], p[3]);
    LongPt p012 = HalfPoint(p01, p12);
    LongPt p123 = HalfPoint(p12, p23);
    LongPt m = HalfPoint(p012, p123);
    if (IsFlatEnough(m, p12) && IsFlatEnough(p012, p[1]) && IsFlatEnough(p123, p[2])) {
        Emit(m);
        Emit(p[3]);
        return;
    }
    gState.depth += 1;
    if (gState.depth < kSubdivideDepthLimit) {
        const LongPt left[4] = {p[0], p01, p012, m};
        const LongPt right[4] = {m, p123, p23, p[3]};
        HalveCubic(left);
        HalveCubic(right);
    }
    gState.depth -= 1;
}

void HalveQuadratic(const LongPt* p)
{
    LongPt p01 = HalfPoint(p[0], p[1]);
    LongPt p12 = HalfPoint(p[1], p[2]);
    LongPt m = HalfPoint(p01, p12);
    if (IsFlatEnough(m, p[1])) {
        Emit(m);
        Emit(p[2]);
        return;
    }
    gState.depth += 1;
    if (gState.depth < kSubdivideDepthLimit) {
        const LongPt left[3] = {p[0], p01, m};
        const LongPt right[3] = {m, p12, p[2]};
        HalveQuadratic(left);
        HalveQuadratic(right);
    }
    gState.depth -= 1;
}

bool Begin(const LongPt* points, Fixed flatness, SubdivideCallback callback, void* data)
{
    if (!points || !callback)
        return false;
    gState = SubdivisionState{0, callback, data, flatness};
    Emit(points[0]);
    return true;
}

}  // namespace

int16_t IsFlatEnough(LongPt a, LongPt b)
{
    int64_t dh = std::llabs(static_cast<int64_t>(a.h) - b.h);
    int64_t dv = std::llabs(static_cast<int64_t>(a.v) - b.v);
    return dh <= gState.flatness && dv <= gState.flatness ? 1 : 0;
}

void SubdivideBezier(const LongPt* segment, Fixed flatness, SubdivideCallback callback, void* data)
{
    if (!Begin(segment, flatness, callback, data))
        return;
    if (SamePoint(segment[1], segment[0]) && SamePoint(segment[2], segment[3])) {
        Emit(segment[3]);
        return;
    }
    HalveCubic(segment);
}

void SubdivideCubic(const LongPt* segment, Fixed flatness, SubdivideCallback callback, void* data)
{
    if (Begin(segment, flatness, callback, data))
        HalveCubic(segment);
}

void SubdivideQuadratic(const LongPt* piece, Fixed flatness, SubdivideCallback callback, void* data)
{
    if (!Begin(piece, flatness, callback, data))
        return;
    if (SamePoint(piece[0], piece[1]) || SamePoint(piece[1], piece[2])) {
        Emit(piece[2]);
        return;
    }
    HalveQuadratic(piece);
}

void QuadToCubicControl(const LongPt* a, const LongPt* b, LongPt* out)
{
    if (!a || !b || !out)
        return;
    LongPt r;
    r.h = WrapAdd(a->h, FixMul(WrapSub(b->h, a->h), kQuadToCubicFactor));
    r.v = WrapAdd(a->v, FixMul(WrapSub(b->v, a->v), kQuadToCubicFactor));
    *out = r;
}

void MidPoint(const LongPt* p, const LongPt* q, LongPt* out)
{
    if (!p || !q || !out)
        return;
    LongPt r;
    r.h = WrapAdd(p->h, q->h) >> 1;
    r.v = WrapAdd(p->v, q->v) >> 1;
    *out = r;
}

void ForEachSmoothedPolygonCurve(const PointBlock* block, SmoothedPieceCallback callback, void* data)
{
    if (!block || !callback)
        return;
    int32_t n = BlockCount(block);
    if (n < 2)
        return;
    const LongPt* p = BlockPoints(block);
    bool closed = IsPathClosed(block) != 0;
    LongPt start = p[1];
    for (int32_t i = 1; i <= n - 1; ++i) {
        if (i == 1 && !closed)
            continue;  // the open path's first vertex is the first start
        if (i == 1)
            MidPoint(&p[1], &p[n - 1], &start);
        LongPt end;
        if (!closed && i == n - 1)
            end = p[n];
        else
            MidPoint(&p[i], &p[i + 1], &end);
        callback(&start, &p[i], &end, data);
        start = end;
    }
}

Fixed CubicCoordinateAt(Fixed t, const Fixed* c0)
{
    if (!c0)
        return 0;
    if (t < 0 || t > kFixedOne)
        return c0[0];
    Fixed s = kFixedOne - t;
    Fixed s2 = FixMul(s, s);
    Fixed t2 = FixMul(t, t);
    Fixed b1 = 3 * FixMul(t, s2);
    Fixed b2 = 3 * FixMul(t2, s);
    Fixed b0 = FixMul(s2, s);
    Fixed b3 = FixMul(t2, t);
    Fixed value = FixMul(c0[0], b0);
    value = WrapAdd(value, FixMul(c0[2], b1));
    value = WrapAdd(value, FixMul(c0[4], b2));
    value = WrapAdd(value, FixMul(c0[6], b3));
    return value;
}

void EvalBezierSegment(const LongPt* segment, Fixed t, LongPt* out)
{
    if (!segment || !out)
        return;
    const Fixed* base = reinterpret_cast<const Fixed*>(segment);
    LongPt r;
    r.v = CubicCoordinateAt(t, base);
    r.h = CubicCoordinateAt(t, base + 1);
    *out = r;
}

namespace {

// The split's eight values for one coordinate, in polynomial form.
void SplitCoordinate(const Fixed c[4], Fixed t, Fixed out[8])
{
    Fixed t2 = FixMul(t, t);
    Fixed d1 = WrapSub(c[1], c[0]);                                    // P1 - P0
    Fixed d2 = WrapAdd(WrapSub(c[0], WrapMulInt(c[1], 2)), c[2]);      // P0 - 2P1 + P2
    Fixed d3 = WrapSub(WrapAdd(WrapSub(c[3], c[0]), WrapMulInt(c[1], 3)), WrapMulInt(c[2], 3));
    Fixed e1 = WrapSub(c[2], c[1]);                                    // P2 - P1
    Fixed e2 = WrapAdd(WrapSub(c[1], WrapMulInt(c[2], 2)), c[3]);      // P1 - 2P2 + P3
    Fixed split = WrapAdd(WrapAdd(WrapAdd(c[0], WrapMulInt(FixMul(t, d1), 3)),
                                  WrapMulInt(FixMul(t2, d2), 3)),
                          FixMul(FixMul(d3, t), t2));
    out[0] = c[0];
    out[1] = WrapAdd(c[0], FixMul(t, d1));
    out[2] = WrapAdd(WrapAdd(c[0], WrapMulInt(FixMul(t, d1), 2)), FixMul(t2, d2));
    out[3] = split;
    out[4] = split;
    out[5] = WrapAdd(WrapAdd(c[1], WrapMulInt(FixMul(t, e1), 2)), FixMul(t2, e2));
    out[6] = WrapAdd(c[2], FixMul(t, WrapSub(c[3], c[2])));
    out[7] = c[3];
}

}  // namespace

int16_t SplitBezierSegmentAt(PointBlock* block, int32_t a, Fixed t)
{
    if (!block)
        return 1;
    int32_t n = BlockCount(block);
    // A stored count need not be a multiple of 4: the segment must be whole.
    if (a <= 0 || a >= n || a % 4 != 1 || a + 3 > n)
        return 1;
    LongPt* p = BlockPoints(block);
    LongPt old[4];
    std::memcpy(old, &p[a], sizeof old);
    std::memmove(&p[a + 4], &p[a], sizeof(LongPt) * static_cast<size_t>(n - a + 1));
    block->count += 4;
    SplitBezierSegment(old, t, &p[a]);
    return 0;
}

void SplitBezierSegment(const LongPt* segment, Fixed t, LongPt* out)
{
    if (!segment || !out)
        return;
    Fixed v[4] = {segment[0].v, segment[1].v, segment[2].v, segment[3].v};
    Fixed h[4] = {segment[0].h, segment[1].h, segment[2].h, segment[3].h};
    Fixed sv[8], sh[8];
    SplitCoordinate(v, t, sv);
    SplitCoordinate(h, t, sh);
    for (int k = 0; k < 8; ++k)
        out[k] = LongPt{sv[k], sh[k]};
}

namespace {

// Extends [lo, hi] by the extrema of one coordinate of the segment.
void AddExtrema(const Fixed* c0, Fixed& lo, Fixed& hi)
{
    Fixed p0 = c0[0], p1 = c0[2], p2 = c0[4], p3 = c0[6];
    Fixed q2 = WrapMulInt(WrapAdd(WrapSub(WrapMulInt(WrapSub(p1, p2), 3), p0), p3), 3);
    Fixed q1 = WrapMulInt(WrapAdd(WrapSub(p0, WrapMulInt(p1, 2)), p2), 6);
    Fixed q0 = WrapMulInt(WrapSub(p1, p0), 3);
    Fixed roots[2];
    int count = 0;
    if (q2 != 0) {
        long double d = Fix2X(q1) * Fix2X(q1) - Fix2X(WrapMulInt(q2, 4)) * Fix2X(q0);
        if (std::fabs(d) < 0.0001L)
            d = 0;
        if (d >= 0) {
            Fixed q = X2Fix(std::sqrt(d));
            roots[count++] = FixDiv(WrapSub(q, q1), WrapMulInt(q2, 2));
            roots[count++] = FixDiv(WrapSub(WrapSub(0, q1), q), WrapMulInt(q2, 2));
        }
    } else {
        roots[count++] = WrapSub(0, FixDiv(q0, q1));
    }
    for (int i = 0; i < count; ++i) {
        if (roots[i] <= 0 || roots[i] >= kFixedOne)
            continue;
        Fixed value = CubicCoordinateAt(roots[i], c0);
        if (value < lo)
            lo = value;
        else if (value > hi)
            hi = value;
    }
}

}  // namespace

void GetBezierPathBounds(const PointBlock* block, LongRect* out)
{
    if (!block || !out)
        return;
    int32_t n = BlockCount(block);
    if (n < 1)
        return;
    const LongPt* p = BlockPoints(block);
    if (n <= 3) {
        const Fixed four = 4 * kFixedOne;
        *out = LongRect{WrapSub(p[1].v, four), WrapSub(p[1].h, four), WrapAdd(p[1].v, four),
                        WrapAdd(p[1].h, four)};
        return;
    }
    LongRect r = {p[1].v, p[1].h, p[1].v, p[1].h};
    for (int32_t i = 1; i < n && i + 3 <= n; i += 4) {
        ExtendLongRect(&p[i], &r);
        ExtendLongRect(&p[i + 3], &r);
        const Fixed* base = reinterpret_cast<const Fixed*>(&p[i]);
        AddExtrema(base + 1, r.left, r.right);
        AddExtrema(base, r.top, r.bottom);
    }
    *out = r;
}

namespace {

int16_t WholeRounded(Fixed x)
{
    return RoundFixedHalfUp(x);
}

struct NearestData {
    const LongPt* segment;
    LongPt target;
};

// The derivative of half the squared distance, in whole units with 16-bit
// products: its sign changes where the segment passes nearest.
Fixed NearestPointCriterion(Fixed t, void* data)
{
    const auto* d = static_cast<const NearestData*>(data);
    const LongPt* p = d->segment;
    Fixed s = kFixedOne - t;
    Fixed a = FixMul(s, s);
    Fixed b = WrapMulInt(FixMul(t, s), 2);
    Fixed c = FixMul(t, t);
    auto deriv = [&](Fixed p0, Fixed p1, Fixed p2, Fixed p3) {
        Fixed sum = WrapAdd(WrapAdd(FixMul(a, WrapSub(p1, p0)), FixMul(b, WrapSub(p2, p1))),
                            FixMul(c, WrapSub(p3, p2)));
        return WrapMulInt(sum, 3);
    };
    Fixed dh = deriv(p[0].h, p[1].h, p[2].h, p[3].h);
    Fixed dv = deriv(p[0].v, p[1].v, p[2].v, p[3].v);
    LongPt at;
    EvalBezierSegment(p, t, &at);
    Fixed oh = WrapSub(at.h, d->target.h);
    Fixed ov = WrapSub(at.v, d->target.v);
    int32_t g1 = static_cast<int32_t>(WholeRounded(dh)) * WholeRounded(oh);
    int32_t g2 = static_cast<int32_t>(WholeRounded(dv)) * WholeRounded(ov);
    return WrapAdd(g1, g2);
}

}  // namespace

Fixed FindNearestParameter(const LongPt* segment, const LongPt* target, Fixed* distance)
{
    Fixed best = 32767 * kFixedOne;
    Fixed result = -kFixedOne;
    if (segment && target) {
        NearestData data = {segment, *target};
        Fixed roots[9];
        int16_t found = SearchParameterBySubdivision(roots, 9, 0, kFixedOne, NearestPointCriterion,
                                                     &data, 15, 16);
        for (int16_t i = found - 1; i >= 0; --i) {
            Fixed t = roots[i] < 0 ? 0 : (roots[i] > kFixedOne ? kFixedOne : roots[i]);
            LongPt at;
            EvalBezierSegment(segment, t, &at);
            Fixed d = PointDistance(at, *target);
            if (d < best) {
                best = d;
                result = t;
            }
        }
    }
    if (distance)
        *distance = best;
    return result;
}

Fixed FindBezierPointNear(const PointBlock* block, LongPt target, int32_t* index)
{
    Fixed best = 40 * kFixedOne;
    Fixed result = -kFixedOne;
    int32_t winner = 1;
    if (block) {
        int32_t n = BlockCount(block);
        const LongPt* p = BlockPoints(block);
        for (int32_t i = 1; i <= n && i + 3 <= n; i += 4) {
            LongRect box;
            LongRectOfPoints(&box, &p[i], 4, 1);
            InsetLongRect(&box, -10 * kFixedOne, -10 * kFixedOne);
            if (!LongPtInLongRect(&target, &box))
                continue;
            Fixed d;
            Fixed t = FindNearestParameter(&p[i], &target, &d);
            if (t >= 0 && t <= kFixedOne && d < best) {
                best = d;
                result = t;
                winner = i;
            }
        }
    }
    if (index)
        *index = winner;
    return result;
}

void RoundLongPoint(const LongPt* p, int16_t out[2])
{
    if (!p || !out)
        return;
    out[0] = static_cast<int16_t>(FixRound(p->h));
    out[1] = static_cast<int16_t>(FixRound(p->v));
}

int16_t ChebyshevDistance(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    int32_t dx = std::abs(static_cast<int32_t>(x2) - x1);
    int32_t dy = std::abs(static_cast<int32_t>(y2) - y1);
    int32_t d = dx > dy ? dx : dy;
    return static_cast<int16_t>(d > 32767 ? 32767 : d);
}

int16_t IsNearWindowPoint(POINT a, POINT b)
{
    return ChebyshevDistance(a.x, a.y, b.x, b.y) <= 3 ? 1 : 0;
}
