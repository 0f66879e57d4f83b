#include "shapes/kinds/arc_geometry.h"

#include "core/cordic.h"
#include "core/fract.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"

int16_t RadiansToDegrees(Fixed radians)
{
    int32_t degrees = WrapAdd(FixMul(radians, kDegreesPerRadian), 0x8000) >> 16;
    return static_cast<int16_t>(degrees % 360);
}

Fixed MacDegreesToRadians(int16_t degrees)
{
    return FixMul(FixRatio(static_cast<int16_t>(90 - degrees), 180), kFixedPi);
}

int16_t AngleQuadrant(int16_t degrees)
{
    if (degrees < 90)
        return 2;
    if (degrees < 180)
        return 1;
    if (degrees < 270)
        return 4;
    return 3;
}

int16_t ScreenToMacAngle(int16_t degrees)
{
    int32_t b = degrees - 90;
    if (b < 0)
        b = degrees + 270;
    return static_cast<int16_t>(b == 0 ? 0 : 360 - b);
}

int16_t MacToScreenAngle(int16_t degrees)
{
    if (degrees == 0)
        return 90;
    return static_cast<int16_t>((450 - degrees) % 360);
}

namespace {

int16_t Mod360(int32_t a)
{
    a %= 360;
    return static_cast<int16_t>(a < 0 ? a + 360 : a);
}

// Applies the quadrant table to the four edges.
template <typename T>
void ApplyQuadrants(int16_t start, int16_t extent, T& top, T& left, T& bottom, T& right, T w, T h)
{
    int16_t s = Mod360(start);
    int16_t e = Mod360(static_cast<int32_t>(start) + extent);
    if (extent < 0) {
        int16_t t = s;
        s = e;
        e = t;
    }
    int16_t qs = AngleQuadrant(s);
    int16_t qe = AngleQuadrant(e == 0 ? 359 : e - 1);
    if (qs == qe) {
        switch (qs) {
        case 1: left -= w, top -= h; break;
        case 2: bottom += h, left -= w; break;
        case 3: bottom += h, right += w; break;
        case 4: top -= h, right += w; break;
        }
        return;
    }
    if (qs == 1 && qe == 4)
        top -= h;
    else if (qs == 2 && qe == 1)
        left -= w;
    else if (qs == 3 && qe == 2)
        bottom += h;
    else if (qs == 4 && qe == 3)
        right += w;
}

}  // namespace

void ArcBounds(int16_t start, int16_t extent, LongRect* rect, int16_t direction)
{
    if (!rect || extent > 180 || extent < -180)
        return;
    // Edges are moved in 64 bits and wrapped back, as 32-bit sums wrap.
    int64_t top = rect->top, left = rect->left, bottom = rect->bottom, right = rect->right;
    int64_t w = right - left, h = bottom - top;
    if (direction == 1) {
        w = -(w / 2);
        h = -(h / 2);
    }
    ApplyQuadrants<int64_t>(start, extent, top, left, bottom, right, w, h);
    rect->top = static_cast<Fixed>(static_cast<uint32_t>(top));
    rect->left = static_cast<Fixed>(static_cast<uint32_t>(left));
    rect->bottom = static_cast<Fixed>(static_cast<uint32_t>(bottom));
    rect->right = static_cast<Fixed>(static_cast<uint32_t>(right));
}

void ArcRectBounds(int16_t start, int16_t extent, RECT* rect)
{
    if (!rect || extent > 180 || extent < -180)
        return;
    int32_t top = rect->top, left = rect->left, bottom = rect->bottom, right = rect->right;
    ApplyQuadrants<int32_t>(start, extent, top, left, bottom, right, right - left, bottom - top);
    rect->top = static_cast<int16_t>(top);
    rect->left = static_cast<int16_t>(left);
    rect->bottom = static_cast<int16_t>(bottom);
    rect->right = static_cast<int16_t>(right);
}

void ArcRadii(const LongRect* r, LongPt* out)
{
    if (!r || !out)
        return;
    out->v = WrapSub(r->bottom, r->top) >> 1;
    out->h = WrapSub(r->right, r->left) >> 1;
}

void ArcPointAtAngle(const LongPt* centre, const LongPt* radii, Fixed angle, LongPt* out)
{
    if (!centre || !radii || !out)
        return;
    LongPt p;
    p.v = WrapSub(centre->v, FracMul(radii->v, FracSin(angle)));
    p.h = WrapAdd(centre->h, FracMul(radii->h, FracCos(angle)));
    *out = p;
}

void ArcMidPoint(LongPt* out, const LongPt* centre, const LongPt* radii, Fixed start, Fixed extent)
{
    ArcPointAtAngle(centre, radii, WrapAdd(start, extent / 2), out);
}

void PointAngleOnOval(const LongRect* oval, int32_t v, int32_t h, Fixed* out)
{
    if (!oval || !out)
        return;
    Fixed hc = static_cast<Fixed>((static_cast<int64_t>(oval->left) + oval->right) / 2);
    Fixed vc = static_cast<Fixed>((static_cast<int64_t>(oval->top) + oval->bottom) / 2);
    Fixed width = WrapSub(oval->right, oval->left);
    Fixed height = WrapSub(oval->bottom, oval->top);
    Fixed dh = WrapSub(h, hc);
    Fixed dv = WrapSub(v, vc);
    if (width <= height)
        dh = FixMul(dh, FixDiv(height, width));
    else
        dv = FixMul(dv, FixDiv(width, height));
    *out = FixMul(FixATan2(dh, WrapSub(0, dv)), kDegreesPerRadian);
}

static Fixed WalkArc(const LongPt* centre, const LongPt* radii, Fixed length, Fixed from, Fixed to,
                     Fixed step)
{
    if (!centre || !radii)
        return to;
    LongPt p0;
    ArcPointAtAngle(centre, radii, from, &p0);
    Fixed current = from;
    Fixed trial = WrapAdd(from, step);
    while (step > 0 ? current < to : current > to) {
        LongPt p;
        ArcPointAtAngle(centre, radii, trial, &p);
        if (PointDistance(p0, p) > length)
            return current;
        current = WrapAdd(current, step);
        trial = SnapNearRightAngle(WrapAdd(trial, step));
    }
    return to;
}

Fixed WalkArcForward(const LongPt* centre, const LongPt* radii, Fixed length, Fixed from, Fixed to)
{
    return WalkArc(centre, radii, length, from, to, kFixedOneDegree);
}

Fixed WalkArcBackward(const LongPt* centre, const LongPt* radii, Fixed length, Fixed from, Fixed to)
{
    return WalkArc(centre, radii, length, from, to, -kFixedOneDegree);
}

void AlignAxisPoint(const LongPt* src, LongPt* dst, Fixed angle)
{
    if (!src || !dst)
        return;
    Fixed a = ReduceAngle(angle);
    if (a < 6 || a >= kFixedTwoPi - 5)
        dst->h = src->h;
    else if (a >= kFixedHalfPi - 5 && a <= kFixedHalfPi + 5)
        dst->v = src->v;
}

void MakeArcData(const ArrowRecord* arrows, ArcData* out)
{
    if (!out)
        return;
    *out = ArcData{};
    if (arrows)
        out->arrows = *arrows;
}

void ArcBoundsHook(int16_t object)
{
    (void)object;
}
