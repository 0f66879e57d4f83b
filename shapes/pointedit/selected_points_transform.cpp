// TransformSelectedPoints and the transforms built on it.
#include "shapes/pointedit/selected_points_transform.h"

#include <vector>

#include "document/object_table.h"
#include "document/selection.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_marks.h"

namespace {

// A real edge value as 16.16, held to the Fixed range.
Fixed FixedFromReal(long double x)
{
    long double scaled = x * 65536.0L;
    if (scaled > 2147483647.0L)
        return 0x7FFFFFFF;
    if (scaled < -2147483648.0L)
        return static_cast<Fixed>(0x80000000);
    return static_cast<Fixed>(scaled);
}

bool Same(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}

struct Walk {
    PathPoints* points;
    int16_t object;
    bool bezier;
    bool closed;
    PointTransformProc callback;
    void* data;
};

void TransformVisited(int16_t index, POINT, intptr_t data)
{
    auto* w = reinterpret_cast<Walk*>(data);
    if (index < 1 || index > w->points->count() || !IsPointSelected(w->object, index))
        return;
    LongPt& p = (*w->points)[index];
    LongPt before = p;
    w->callback(&p, w->data);
    if (index == 1 || Same(before, p))
        return;
    if (w->closed && index == w->points->count())
        (*w->points)[1] = p;
    if (w->bezier && index > 1)
        (*w->points)[index - 1] = p;
}

void TransformControl(const LongPt*, const LongPt*, int16_t control, int16_t, intptr_t data)
{
    auto* w = reinterpret_cast<Walk*>(data);
    if (control >= 1 && control <= w->points->count())
        w->callback(&(*w->points)[control], w->data);
}

struct Bounds {
    bool any = false;
    LongRect r{};
};

void Extend(LongPt* p, void* data)
{
    auto* b = static_cast<Bounds*>(data);
    if (!b->any) {
        b->r = LongRect{p->v, p->h, p->v, p->h};
        b->any = true;
        return;
    }
    ExtendLongRect(p, &b->r);
}

struct FlipData {
    LongPt centre;
    int16_t type;
};

void Flip(LongPt* p, void* data)
{
    auto* f = static_cast<FlipData*>(data);
    if (f->type != 1)
        p->h = 2 * f->centre.h - p->h;
    if (f->type != 0)
        p->v = 2 * f->centre.v - p->v;
}

struct RotateData {
    LongPt centre;
    Fract sine, cosine;
};

void Rotate(LongPt* p, void* data)
{
    auto* r = static_cast<RotateData*>(data);
    Fixed dh = p->h - r->centre.h, dv = p->v - r->centre.v;
    p->h = r->centre.h + FracMul(r->cosine, dh) + FracMul(r->sine, dv);
    p->v = r->centre.v + FracMul(r->cosine, dv) - FracMul(r->sine, dh);
}

struct ScaleData {
    LongRect from, to;
};

Fixed MapAxis(Fixed x, Fixed fromLow, Fixed fromHigh, Fixed toLow, Fixed toHigh)
{
    Fixed factor = fromHigh == fromLow ? 0 : FixDiv(toHigh - toLow, fromHigh - fromLow);
    return toLow + FixMul(factor, x - fromLow);
}

void Scale(LongPt* p, void* data)
{
    auto* s = static_cast<ScaleData*>(data);
    p->h = MapAxis(p->h, s->from.left, s->from.right, s->to.left, s->to.right);
    p->v = MapAxis(p->v, s->from.top, s->from.bottom, s->to.top, s->to.bottom);
}

struct EffectData {
    int16_t type;
    int16_t variant;
    Fixed q[4];
};

void MapThroughEffect(LongPt* p, void* data)
{
    auto* e = static_cast<EffectData*>(data);
    const Fixed* q = e->q;
    bool vertical = e->type == 1 || e->type == 2;
    if (e->variant == 3) {
        if (vertical)
            p->v = p->v + FixMul(q[2], p->h) + q[3] - q[0];
        else if (q[2] != 0)
            p->h = p->h + FixDiv(p->v - q[3], q[2]) - q[0];
        return;
    }
    if (q[1] == 0)
        return;
    if (vertical)
        p->v = q[0] + FixMul(p->v - q[0], FixDiv(FixMul(q[2], p->h) + q[3] - q[0], q[1]));
    else if (q[2] != 0)
        p->h = q[0] + FixMul(p->h - q[0], FixDiv(FixDiv(p->v - q[3], q[2]) - q[0], q[1]));
}

} // namespace

void TransformSelectedPoints(int16_t object, PointTransformProc callback, void* data, int16_t recalc)
{
    if (callback == nullptr)
        return;
    PathPoints points(object);
    if (points.block() == nullptr)
        return;
    bool bezier = GetObjectRecord(object)->kind == kKindBezier;
    Walk walk{&points, object, bezier, IsPathClosed(points.block()) != 0, callback, data};
    // In selection state 1 the walker visits every point.
    int16_t state = GetSelectionState();
    SetSelectionState(kSelectionObjects);
    ForEachObjectPathPoint(object, &TransformVisited, reinterpret_cast<intptr_t>(&walk));
    SetSelectionState(state);
    if (bezier)
        ForEachEditedPoint(object, &TransformControl, reinterpret_cast<intptr_t>(&walk));
    if (callback != &Extend)
        points.Store();
    if (recalc == 1)
        RecalcPolyOrBezierBounds(object);
}

int16_t GetSelectedPointsBounds(int16_t object, LongRect* out)
{
    Bounds bounds;
    TransformSelectedPoints(object, &Extend, &bounds, 0);
    if (bounds.any && out != nullptr)
        *out = bounds.r;
    return bounds.any ? 1 : 0;
}

void FlipSelectedPoints(int16_t object, int16_t type)
{
    LongRect r;
    if (GetSelectedPointsBounds(object, &r) == 0)
        return;
    FlipData flip{LongPt{r.top / 2 + r.bottom / 2, r.left / 2 + r.right / 2}, type};
    TransformSelectedPoints(object, &Flip, &flip, 1);
}

void RotateSelectedPoints(int16_t object, const LongPt* centre, Fract sine, Fract cosine)
{
    if (centre == nullptr)
        return;
    RotateData rotate{*centre, sine, cosine};
    TransformSelectedPoints(object, &Rotate, &rotate, 1);
}

void ScaleSelectedPoints(int16_t object, const LongRect* from, const LongRect* to)
{
    if (from == nullptr || to == nullptr)
        return;
    ScaleData scale{*from, *to};
    TransformSelectedPoints(object, &Scale, &scale, 1);
}

void MapSelectedPointsThroughEffect(int16_t object, int16_t type, int16_t variant, const Fixed q[4])
{
    if (q == nullptr || variant < 1 || variant > 4)
        return;
    EffectData effect{type, variant, {q[0], q[1], q[2], q[3]}};
    TransformSelectedPoints(object, &MapThroughEffect, &effect, 1);
}

void ApplyEffectToSelectedPoints(int16_t object, int16_t type, int16_t variant)
{
    if (variant < 1 || variant > 4)
        return;
    Fixed q[4];
    q[0] = GetEffectMapParams(&q[1], type, variant);
    q[2] = FixedFromReal(*EffectEdgeSlope());
    q[3] = FixedFromReal(*EffectEdgeIntercept());
    MapSelectedPointsThroughEffect(object, type, variant, q);
}
