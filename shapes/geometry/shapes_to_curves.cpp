#include "shapes/geometry/shapes_to_curves.h"

#include "core/cordic.h"
#include "core/fract.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arc_geometry.h"
#include "win/global_memory.h"

void SetLineSegment(Fixed sh, Fixed sv, Fixed eh, Fixed ev, LongPt* out)
{
    if (!out)
        return;
    out[0] = LongPt{sv, sh};
    out[1] = out[0];
    out[3] = LongPt{ev, eh};
    out[2] = out[3];
}

void SetQuarterArcSegment(Fixed sh, Fixed sv, Fixed eh, Fixed ev, int16_t flag, LongPt* out)
{
    if (!out)
        return;
    SetLineSegment(sh, sv, eh, ev, out);
    bool leavesVertically = (sv > ev && flag != 0) || (ev > sv && flag == 0);
    if (leavesVertically) {
        out[1].v = WrapAdd(out[1].v, FixMul(WrapSub(ev, sv), kCircleFactor));
        out[2].h = WrapAdd(out[2].h, FixMul(WrapSub(sh, eh), kCircleFactor));
    } else {
        out[1].h = WrapAdd(out[1].h, FixMul(WrapSub(eh, sh), kCircleFactor));
        out[2].v = WrapAdd(out[2].v, FixMul(WrapSub(sv, ev), kCircleFactor));
    }
}

void RotatePointsFixed(LongPt* points, int16_t count, const LongPt* centre, Fixed angle, Fixed scale)
{
    if (!points || !centre)
        return;
    Fract sine = FracSin(angle);
    Fract cosine = FracCos(angle);
    for (int16_t i = 0; i < count; ++i) {
        Fixed dh = WrapSub(points[i].h, centre->h);
        Fixed dv = WrapSub(points[i].v, centre->v);
        if (scale != kFixedOne)
            dv = FixDiv(dv, scale);
        Fixed h = WrapAdd(WrapAdd(centre->h, FracMul(cosine, dh)), FracMul(sine, dv));
        Fixed v = WrapSub(FracMul(cosine, dv), FracMul(sine, dh));
        if (scale != kFixedOne)
            v = FixMul(v, scale);
        points[i] = LongPt{WrapAdd(v, centre->v), h};
    }
}

void RotatePointsByDegrees(LongPt* points, int16_t count, const LongPt* centre, int16_t degrees,
                           Fixed scale)
{
    RotatePointsFixed(points, count, centre, FixDiv(Long2Fix(degrees), kDegreesPerRadian), scale);
}

void SetPartialArcSegment(Fixed hc, Fixed top, Fixed right, Fixed vc, int16_t degrees, LongPt* out)
{
    if (!out)
        return;
    out[0] = LongPt{vc, right};
    out[3] = out[0];
    Fixed k = FixMul(kCircleFactor, FixRatio(degrees, 90));
    Fixed reach = FixMul(k, WrapSub(top, vc));
    out[1] = LongPt{WrapAdd(vc, reach), right};
    out[2] = LongPt{WrapSub(vc, reach), right};
    LongPt centre = {vc, hc};
    RotatePointsByDegrees(&out[2], 2, &centre, degrees,
                          FixDiv(WrapSub(vc, top), WrapSub(right, hc)));
}

static PointBlock* NewCurveBlock(Handle* handle, int32_t count)
{
    *handle = NewHandle(PointBlockSize(count), GMEM_MOVEABLE);
    auto* block = *handle ? static_cast<PointBlock*>(HLock(*handle)) : nullptr;
    if (!block) {
        DisposeHandle(*handle);
        *handle = 0;
        return nullptr;
    }
    block->status = 0;
    block->count = static_cast<uint32_t>(count);
    return block;
}

Handle ArcToBezierSegments(const LongRect* bounds, int16_t start, int16_t extent)
{
    if (!bounds)
        return 0;
    LongRect r = *bounds;
    ArcBounds(start, extent, &r, 0);
    int32_t first = start, size = extent;
    if (size < 0) {
        first += size;
        size = -size;
    }
    int32_t quarters = size / 90, rest = size % 90;
    int32_t count = 4 * quarters + (rest ? 4 : 0);
    Handle handle;
    PointBlock* block = NewCurveBlock(&handle, count);
    if (!block)
        return 0;
    LongPt* p = BlockPoints(block);
    Fixed hc = WrapAdd(r.left, r.right) >> 1;
    Fixed vc = WrapAdd(r.top, r.bottom) >> 1;
    Fixed scale = FixDiv(WrapSub(r.bottom, r.top), WrapSub(r.right, r.left));
    LongPt centre = {vc, hc};
    for (int32_t i = 0; i < quarters; ++i) {
        LongPt* seg = &p[1 + 4 * i];
        SetQuarterArcSegment(hc, r.top, r.right, vc, 1, seg);
        RotatePointsByDegrees(seg, 4, &centre, static_cast<int16_t>(-(first + 90 * i)), scale);
    }
    if (rest) {
        LongPt* seg = &p[1 + 4 * quarters];
        SetPartialArcSegment(hc, r.top, r.right, vc, static_cast<int16_t>(-rest), seg);
        RotatePointsByDegrees(seg, 4, &centre, static_cast<int16_t>(-(first + 90 * (quarters - 1))),
                              scale);
    }
    for (int32_t j = 1; 4 * j + 1 <= count; ++j)
        p[4 * j + 1] = p[4 * j];
    return handle;
}

Handle ShapeToBezierSegments(const LongRect* rect, Fixed ovalWidth, Fixed ovalHeight, int16_t code)
{
    if (!rect || code < kShapeRectangle || code > kShapeOval)
        return 0;
    const Fixed left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    Fixed hw = WrapSub(right, left) >> 1;
    Fixed hh = WrapSub(bottom, top) >> 1;
    Fixed rw = ovalWidth >> 1;
    Fixed rh = ovalHeight >> 1;
    Fixed hc = WrapAdd(left, right) >> 1;
    Handle handle;
    if (code == kShapeRectangle || (code == kShapeRoundRect && rw == 0 && rh == 0)) {
        PointBlock* block = NewCurveBlock(&handle, 16);
        if (!block)
            return 0;
        LongPt* p = BlockPoints(block);
        SetLineSegment(left, bottom, right, bottom, &p[1]);
        SetLineSegment(right, bottom, right, top, &p[5]);
        SetLineSegment(right, top, left, top, &p[9]);
        SetLineSegment(left, top, left, bottom, &p[13]);
        return handle;
    }
    if (code == kShapeRoundRect && (rw < hw || rh < hh)) {
        if (rw > hw)
            rw = hw;
        if (rh > hh)
            rh = hh;
        PointBlock* block = NewCurveBlock(&handle, 36);
        if (!block)
            return 0;
        LongPt* p = BlockPoints(block);
        struct Step {
            Fixed h, v;
            int16_t arc;  // -1 line, else the quarter-arc flag
        };
        const Step steps[9] = {
            {WrapSub(right, rw), top, -1},           {right, WrapAdd(top, rh), 1},
            {right, WrapSub(bottom, rh), -1},        {WrapSub(right, rw), bottom, 0},
            {WrapAdd(left, rw), bottom, -1},         {left, WrapSub(bottom, rh), 0},
            {left, WrapAdd(top, rh), -1},            {WrapAdd(left, rw), top, 1},
            {hc, top, -1},
        };
        Fixed h = hc, v = top;
        for (int i = 0; i < 9; ++i) {
            LongPt* seg = &p[1 + 4 * i];
            if (steps[i].arc < 0)
                SetLineSegment(h, v, steps[i].h, steps[i].v, seg);
            else
                SetQuarterArcSegment(h, v, steps[i].h, steps[i].v, steps[i].arc, seg);
            h = steps[i].h;
            v = steps[i].v;
        }
        return handle;
    }
    PointBlock* block = NewCurveBlock(&handle, 16);
    if (!block)
        return 0;
    LongPt* p = BlockPoints(block);
    Fixed vc = WrapAdd(top, hh);
    Fixed mid = WrapSub(right, hw);
    SetQuarterArcSegment(right, vc, mid, bottom, 0, &p[1]);
    SetQuarterArcSegment(mid, bottom, left, vc, 0, &p[5]);
    SetQuarterArcSegment(left, vc, mid, top, 1, &p[9]);
    SetQuarterArcSegment(mid, top, right, vc, 1, &p[13]);
    return handle;
}
