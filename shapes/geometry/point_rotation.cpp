#include "shapes/geometry/point_rotation.h"

#include "core/cordic.h"
#include "core/fixed.h"
#include "shapes/geometry/point_block.h"

namespace {

// 180 / pi as 16.16, truncated.
constexpr Fixed kDegreesPerRadian = 3754936;

} // namespace

void DegreesToFracCosSin(Fract* cosine, Fract* sine, int16_t degrees)
{
    if (cosine == nullptr || sine == nullptr)
        return;
    int32_t angle = degrees;
    if (angle < 0)
        angle = angle % 360 + 360;
    Fixed radians = FixDiv(angle << 16, kDegreesPerRadian);
    *cosine = FracCos(radians);
    *sine = FracSin(radians);
}

void RotatePointBlock(LongRect* bounds, PointBlock* points, Fract cosine, Fract sine, const LongPt* centre)
{
    if (bounds == nullptr || points == nullptr || centre == nullptr || BlockCount(points) < 1)
        return;
    if (cosine == kFractOne && sine == 0)
        return;
    LongPt* p = BlockPoints(points);
    for (int32_t i = 1; i <= BlockCount(points); ++i) {
        Fixed dh = p[i].h - centre->h;
        Fixed dv = p[i].v - centre->v;
        p[i].h = centre->h + FracMul(cosine, dh) + FracMul(sine, dv);
        p[i].v = centre->v + FracMul(cosine, dv) - FracMul(sine, dh);
        if (i == 1) {
            *bounds = {p[i].v, p[i].h, p[i].v, p[i].h};
            continue;
        }
        bounds->top = p[i].v < bounds->top ? p[i].v : bounds->top;
        bounds->bottom = p[i].v > bounds->bottom ? p[i].v : bounds->bottom;
        bounds->left = p[i].h < bounds->left ? p[i].h : bounds->left;
        bounds->right = p[i].h > bounds->right ? p[i].h : bounds->right;
    }
}

void RotatePointHandle(LongRect* bounds, Handle points, Fract cosine, Fract sine, LongPt* centre)
{
    if (points == 0)
        return;
    PointBlock* block = LockCheckedPointBlock(points);
    if (block != nullptr)
        RotatePointBlock(bounds, block, cosine, sine, centre);
}
