#include "shapes/kinds/arrowheads.h"

#include <cmath>
#include <cstdlib>

#include "core/byte_order.h"
#include "core/cordic.h"
#include "core/extended.h"
#include "core/fract.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arc_geometry.h"

// Built-in styles: notch divisor 2.0, tick angle 90, tick factor 1.0, tick
// divisor 2.0, label font 0, face byte 12, size byte 0.
#define MARDEL_ARROW(style, angle, base) \
    {style, angle, base, 3, 2 * kFixedOne, 90, kFixedOne, 2 * kFixedOne, 0, 12, 0, {0, 0, 0, 0}}
const ArrowRecord kBuiltInArrowStyles[5] = {
    MARDEL_ARROW(kArrowWedge, 20, 12),
    MARDEL_ARROW(kArrowTriangle, 20, 12),
    MARDEL_ARROW(kArrowBarbed, 20, 12),
    MARDEL_ARROW(kArrowTick, 90, 12),
    MARDEL_ARROW(kArrowDot, 20, 4),
};
#undef MARDEL_ARROW

void ReadArrowRecord(const uint8_t bytes[30], ArrowRecord* out)
{
    if (!bytes || !out)
        return;
    ArrowRecord r;
    r.style = ReadLE16(bytes);
    r.angle = static_cast<int16_t>(ReadLE16(bytes + 2));
    r.baseSize = static_cast<int16_t>(ReadLE16(bytes + 4));
    r.growth = static_cast<int16_t>(ReadLE16(bytes + 6));
    r.notchDivisor = static_cast<Fixed>(ReadLE32(bytes + 8));
    r.tickAngle = static_cast<int16_t>(ReadLE16(bytes + 12));
    r.tickFactor = static_cast<Fixed>(ReadLE32(bytes + 14));
    r.tickDivisor = static_cast<Fixed>(ReadLE32(bytes + 18));
    r.labelFont = static_cast<int16_t>(ReadLE16(bytes + 22));
    r.labelFace = static_cast<int8_t>(bytes[24]);
    r.labelSize = bytes[25];
    for (int i = 0; i < 4; ++i)
        r.reserved[i] = bytes[26 + i];
    *out = r;
}

void WriteArrowRecord(const ArrowRecord* record, uint8_t bytes[30])
{
    if (!record || !bytes)
        return;
    const ArrowRecord r = *record;
    WriteLE16(bytes, r.style);
    WriteLE16(bytes + 2, static_cast<uint16_t>(r.angle));
    WriteLE16(bytes + 4, static_cast<uint16_t>(r.baseSize));
    WriteLE16(bytes + 6, static_cast<uint16_t>(r.growth));
    WriteLE32(bytes + 8, static_cast<uint32_t>(r.notchDivisor));
    WriteLE16(bytes + 12, static_cast<uint16_t>(r.tickAngle));
    WriteLE32(bytes + 14, static_cast<uint32_t>(r.tickFactor));
    WriteLE32(bytes + 18, static_cast<uint32_t>(r.tickDivisor));
    WriteLE16(bytes + 22, static_cast<uint16_t>(r.labelFont));
    bytes[24] = static_cast<uint8_t>(r.labelFace);
    bytes[25] = r.labelSize;
    for (int i = 0; i < 4; ++i)
        bytes[26 + i] = r.reserved[i];
}

static Fixed DegreesAsRadians(int16_t degrees)
{
    return FixMul(FixRatio(degrees, 180), kFixedPi);
}

Fixed ArrowSizeForPen(const ArrowRecord* style, Fixed pen)
{
    if (!style)
        return 0;
    Fixed base = Long2Fix(style->baseSize);
    if (pen > kFixedOne)
        return WrapAdd(base, WrapMulInt(pen - kFixedOne, style->growth));
    return FixMul(pen, base);
}

Fixed ArrowSideLength(const ArrowRecord* style, Fixed size)
{
    if (!style)
        return size;
    return FracDiv(size, FracCos(DegreesAsRadians(style->angle) >> 1));
}

Fixed SnappedDirectionAngle(const LongPt* tip, const LongPt* from)
{
    if (!tip || !from)
        return 0;
    Fixed dh = WrapSub(from->h, tip->h);
    Fixed dv = WrapSub(from->v, tip->v);
    Fixed angle = SnapNearRightAngle(WrapSub(FixATan2(dv, dh), kFixedHalfPi));
    return angle > kFixedTwoPi - 6 ? 0 : angle;
}

void OffsetPointPolar(const LongPt* src, Fixed angle, Fixed d, LongPt* dst)
{
    if (!src || !dst)
        return;
    LongPt p;
    p.h = WrapAdd(src->h, FracMul(d, FracCos(angle)));
    p.v = WrapSub(src->v, FracMul(d, FracSin(angle)));
    *dst = p;
}

void LongRectAroundPoint(const LongPt* p, LongRect* out, Fixed r)
{
    if (!p || !out)
        return;
    *out = LongRect{WrapSub(p->v, r), WrapSub(p->h, r), WrapAdd(p->v, r), WrapAdd(p->h, r)};
}

Fixed FixHypot(Fixed x, Fixed y)
{
    long double a = Fix2X(x), b = Fix2X(y);
    return X2Fix(std::sqrt(a * a + b * b));
}

int16_t SegmentLengthAndDirection(const LongPt* a, const LongPt* b, Fixed* length)
{
    if (!a || !b)
        return 0;
    Fixed dh = WrapSub(b->h, a->h);
    Fixed dv = WrapSub(b->v, a->v);
    int16_t code;
    Fixed l;
    if (dh == 0) {
        code = kSegmentVertical;
        l = WrapAbs(dv);
    } else if (dv == 0) {
        code = kSegmentHorizontal;
        l = WrapAbs(dh);
    } else {
        l = FixHypot(dh, dv);
        if (dh > 0)
            code = dv > 0 ? 1 : 2;
        else
            code = dv < 0 ? 3 : 4;
    }
    if (length)
        *length = l;
    return code;
}

int16_t SegmentLengthAndDirectionWhole(int16_t ah, int16_t av, int16_t bh, int16_t bv, Fixed* length)
{
    LongPt a = {Long2Fix(av), Long2Fix(ah)};
    LongPt b = {Long2Fix(bv), Long2Fix(bh)};
    return SegmentLengthAndDirection(&a, &b, length);
}

void ComputeArrowheadPoints(const ArrowRecord* style, int16_t startEnd, const LongPt* base,
                            Fixed len, Fixed angle, LongPt* end1, LongPt* end2)
{
    if (!style || !base || !end1 || !end2)
        return;
    bool centred = style->tickDivisor == 2 * kFixedOne;
    Fixed p1 = len, p2 = len;
    if (!centred) {
        Fixed whole = WrapMulInt(len, 2);
        p1 = FixDiv(whole, style->tickDivisor);
        if (p1 > whole)
            p1 = whole;
        p2 = WrapSub(whole, p1);
        if (p2 < 0)
            p2 = 0;
        if (startEnd) {
            Fixed t = p1;
            p1 = p2;
            p2 = t;
        }
    }
    LongPt e1;
    OffsetPointPolar(base, angle, p1, &e1);
    if (std::llabs(static_cast<int64_t>(e1.h) - base->h) < 256)
        e1.h = base->h;
    if (std::llabs(static_cast<int64_t>(e1.v) - base->v) < 256)
        e1.v = base->v;
    LongPt e2;
    if (centred)
        e2 = LongPt{WrapSub(base->v, WrapSub(e1.v, base->v)), WrapSub(base->h, WrapSub(e1.h, base->h))};
    else
        OffsetPointPolar(base, WrapAdd(angle, kFixedPi), p2, &e2);
    *end1 = e1;
    *end2 = e2;
}

int16_t HasDescenderLetters(const unsigned char* text)
{
    if (!text)
        return 0;
    for (int i = 1; i <= text[0]; ++i) {
        switch (text[i]) {
        case 'g': case 'j': case 'p': case 'q': case 'y':
            return -1;
        }
    }
    return 0;
}

void ShortenLineEnds(LongPt* a, LongPt* b, int16_t code, Fixed d, Fixed length)
{
    if (!a || !b)
        return;
    if (code == kSegmentVertical || code == kSegmentHorizontal) {
        Fixed LongPt::*axis = code == kSegmentVertical ? &LongPt::v : &LongPt::h;
        // The end with the larger value moves back by d, the other forward.
        LongPt* high = (b->*axis > a->*axis) ? b : a;
        LongPt* low = high == a ? b : a;
        high->*axis = WrapSub(high->*axis, d);
        low->*axis = WrapAdd(low->*axis, d);
        return;
    }
    Fixed dh = WrapSub(b->h, a->h);
    Fixed dv = WrapSub(b->v, a->v);
    long double m = Fix2X(dv) / Fix2X(dh);
    long double k = std::sqrt(1 + m * m);
    long double q = (Fix2X(length) - Fix2X(d)) / k;
    Fixed u = WrapSub(X2Fix(q), WrapAbs(dh));
    Fixed w = WrapSub(X2Fix(std::fabs(q * m)), WrapAbs(dv));
    int sh = (code == 1 || code == 2) ? 1 : -1;
    int sv = (code == 1 || code == 4) ? 1 : -1;
    a->h = WrapSub(a->h, WrapMulInt(u, sh));
    a->v = WrapSub(a->v, WrapMulInt(w, sv));
    b->h = WrapAdd(b->h, WrapMulInt(u, sh));
    b->v = WrapAdd(b->v, WrapMulInt(w, sv));
}

namespace {

void Unite(ArrowheadShape* out, const LongRect& r)
{
    if (!out->drawn)
        out->bounds = r;
    else
        UnionLongRect(&out->bounds, &r, &out->bounds);
    out->drawn = 1;
}

void UnitePoints(ArrowheadShape* out, const LongPt* points, int16_t count)
{
    LongRect r;
    LongRectOfPoints(&r, points, count, 1);
    Unite(out, r);
}

// Which side a half head keeps: -1 the low side (dir - A), 1 the high side, 0 both.
int KeptSide(uint16_t style, Fixed dir)
{
    int low = dir <= kFixedPi ? -1 : 1;
    if (style & kArrowHalfLow)
        return low;
    if (style & kArrowHalfHigh)
        return -low;
    return 0;
}

Fixed RoundDegrees(Fixed radians)
{
    return FixRound(FixMul(radians, kDegreesPerRadian));
}

}  // namespace

void ComputeArrowheadShape(const ArrowRecord* style, const LongPt* from, const LongPt* tip, Fixed pen,
                           int16_t dragging, int16_t startEnd, ArrowheadShape* out)
{
    if (!out)
        return;
    *out = ArrowheadShape{};
    if (!style || !from || !tip)
        return;
    const uint16_t bits = style->style;
    const Fixed size = ArrowSizeForPen(style, pen);
    const Fixed half = DegreesAsRadians(style->angle);
    const Fixed dir = SnappedDirectionAngle(tip, from);

    if (bits & kArrowTick) {
        Fixed len = FixMul(size, style->tickFactor);
        Fixed angle = WrapSub(SnappedDirectionAngle(from, tip), DegreesAsRadians(style->tickAngle));
        ComputeArrowheadPoints(style, startEnd, tip, len, angle, &out->tick[0], &out->tick[1]);
        out->hasTick = 1;
        UnitePoints(out, out->tick, 2);
    }

    const uint16_t shape = bits & kArrowShapeMask;
    const bool outlined = (bits & (kArrowHollow | kArrowHalfLow | kArrowHalfHigh)) != 0;
    int16_t verb = (bits & kArrowHollow) ? (dragging ? 0 : 4) : 8;
    if (outlined)
        verb |= 1;
    const int side = KeptSide(bits, dir);

    switch (shape) {
    case kArrowWedge: {
        out->shape = shape;
        out->verb = verb;
        LongRectAroundPoint(tip, &out->oval, size);
        out->wedgeStart = side > 0 ? dir : WrapSub(dir, half);
        out->wedgeExtent = side ? half : WrapMulInt(half, 2);
        // The bounds go through the arc table in direction -1, which grows.
        LongRect r = out->oval;
        ArcBounds(static_cast<int16_t>(90 - RoundDegrees(out->wedgeStart)),
                  static_cast<int16_t>(-RoundDegrees(out->wedgeExtent)), &r, -1);
        Unite(out, r);
        out->depth = size;
        break;
    }
    case kArrowTriangle:
    case kArrowBarbed: {
        out->shape = shape;
        out->verb = verb;
        Fixed s = ArrowSideLength(style, size);
        LongPt left, right, mid;
        OffsetPointPolar(tip, WrapSub(dir, half), s, &left);
        OffsetPointPolar(tip, WrapAdd(dir, half), s, &right);
        mid.h = static_cast<Fixed>((static_cast<int64_t>(left.h) + right.h) / 2);
        mid.v = static_cast<Fixed>((static_cast<int64_t>(left.v) + right.v) / 2);
        Fixed height;
        SegmentLengthAndDirection(&mid, tip, &height);
        if (shape == kArrowTriangle) {
            if (side < 0)
                right = mid;
            else if (side > 0)
                left = mid;
            const LongPt pts[4] = {*tip, left, right, *tip};
            for (int i = 0; i < 4; ++i)
                out->points[i] = pts[i];
            out->pointCount = 4;
            out->depth = height;
        } else {
            Fixed notchDepth = FixDiv(height, style->notchDivisor);
            LongPt notch;
            OffsetPointPolar(tip, dir, notchDepth > kFixedOne ? notchDepth : kFixedOne, &notch);
            if (side < 0)
                right = notch;
            else if (side > 0)
                left = notch;
            const LongPt pts[5] = {*tip, left, notch, right, *tip};
            for (int i = 0; i < 5; ++i)
                out->points[i] = pts[i];
            out->pointCount = 5;
            out->depth = notchDepth;
        }
        UnitePoints(out, out->points, out->pointCount);
        break;
    }
    case kArrowDot:
        out->shape = shape;
        out->verb = (bits & kArrowHollow) ? static_cast<int16_t>((dragging ? 0 : 4) + 1) : 8;
        LongRectAroundPoint(tip, &out->oval, size);
        Unite(out, out->oval);
        out->depth = size;
        break;
    default:
        break;  // no shape: a tick alone gives depth 0
    }
}

void ShortenArrowShaft(LongPt* a, LongPt* b, uint16_t ends, Fixed depthAtEnd, Fixed depthAtStart)
{
    if (!a || !b || !(ends & (kArrowAtEnd | kArrowAtStart)))
        return;
    const LongPt keepA = *a, keepB = *b;
    Fixed length;
    int16_t code = SegmentLengthAndDirection(a, b, &length);
    Fixed d = (ends & kArrowAtStart) ? depthAtStart : depthAtEnd;
    if (d < 0)
        d = kFixedOne;
    ShortenLineEnds(a, b, code, d, length);
    if (!(ends & kArrowAtStart))
        *a = keepA;
    if (!(ends & kArrowAtEnd))
        *b = keepB;
}
