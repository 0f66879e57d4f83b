// Shortening a curve at one end.
#include "print/ps_trim_bezier.h"

#include <cmath>

#include "shapes/geometry/bezier.h"

namespace {

// Walks the flattened curve until the wanted length is used up, maps the point reached back to a
// curve parameter and keeps the part beyond it. The cut is made at the start, so an end cut
// reverses a copy first and turns it back afterwards; segment is written only on success.
constexpr Fixed kTrimFlatness = 0x8000;

struct LengthWalk {
    long double wanted;
    long double length = 0;
    bool havePrevious = false;
    bool found = false;
    long double lastH = 0, lastV = 0;
    LongPt point{};
};

void AddPiece(int32_t h, int32_t v, void* data)
{
    LengthWalk* walk = static_cast<LengthWalk*>(data);
    long double ph = h, pv = v;
    // The callback returns nothing and so cannot stop the walk; points after the hit are ignored.
    if (walk->found)
        return;
    if (!walk->havePrevious) {
        walk->havePrevious = true;
        walk->lastH = ph;
        walk->lastV = pv;
        return;
    }
    long double dh = ph - walk->lastH, dv = pv - walk->lastV;
    long double piece = std::sqrt(dh * dh + dv * dv);
    // The test for a piece above 0 keeps the division defined. With wanted 10, length 8 and a
    // piece of 4, share is 0.5.
    if (piece > 0 && walk->length + piece >= walk->wanted) {
        long double share = (walk->wanted - walk->length) / piece;
        walk->point.h = static_cast<Fixed>(std::lround(walk->lastH + dh * share));
        walk->point.v = static_cast<Fixed>(std::lround(walk->lastV + dv * share));
        walk->found = true;
        return;
    }
    walk->length += piece;
    walk->lastH = ph;
    walk->lastV = pv;
}

void Reverse(LongPt* points)
{
    std::swap(points[0], points[3]);
    std::swap(points[1], points[2]);
}

} // namespace

Fixed TrimBezierEnd(LongPt* segment, Fixed distance, int16_t atEnd)
{
    if (!segment)
        return distance;
    LongPt copy[4] = {segment[0], segment[1], segment[2], segment[3]};
    if (atEnd)
        Reverse(copy);
    LengthWalk walk;
    walk.wanted = distance;
    SubdivideBezier(copy, kTrimFlatness, AddPiece, &walk);
    if (!walk.found) {
        long double rest = static_cast<long double>(distance) - walk.length;
        return static_cast<Fixed>(std::lround(rest));
    }
    Fixed unused = 0;
    Fixed t = FindNearestParameter(copy, &walk.point, &unused);
    if (t < 0)
        t = 0;
    LongPt halves[8];
    SplitBezierSegment(copy, t, halves);
    // Points 4 to 7 run from the cut to the far anchor.
    for (int i = 0; i < 4; ++i)
        copy[i] = halves[4 + i];
    if (atEnd)
        Reverse(copy);
    for (int i = 0; i < 4; ++i)
        segment[i] = copy[i];
    return 0;
}
