// The Bezier point drags of point editing.
#include "shapes/pointedit/curve_drags.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/cordic.h"
#include "core/fixed.h"
#include "core/fixed_solve.h"
#include "core/fract.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/draw_hooks.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/bezier.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/pointedit/bezier_points.h"
#include "shapes/pointedit/curve_hit.h"
#include "shapes/pointedit/curve_tool.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shapes/pointedit/point_geometry.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/pointedit/segment_feedback.h"
#include "shapes/pointedit/selected_points_drag.h"
#include "document/snapping.h"
#include "shell/document/track_feedback.h"
#include "shell/palettes/tool_selection.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarExtendPoints = 254;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kBezierTool = 10;
constexpr int16_t kPenModeInvert = 10;
constexpr int32_t kToolMsgCurveDragDone = 164;
constexpr Fixed kFullTurn = 411776;
constexpr Fixed kTenDegrees = 11438;
constexpr Fixed kLeastT = 8192;
constexpr Fixed kMostT = 57344;
constexpr uint16_t kAltCtrl = kConstrainAlt | kConstrainCtrl;

int16_t gCuspState = -1;

bool Same(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}

Fixed AngleOf(const LongPt& from, const LongPt& to)
{
    return FixATan2(to.h - from.h, to.v - from.v);
}

LongPt AlongAngle(const LongPt& origin, Fixed angle, Fixed length)
{
    return LongPt{origin.v + FracMul(length, FracSin(angle)), origin.h + FracMul(length, FracCos(angle))};
}

LongPt Mirror(const LongPt& p, const LongPt& about)
{
    LongPt out;
    MirrorPointAbout(&out, &about, &p);
    return out;
}

// The in-place path of the object, refreshed: data may move between drags.
bool Open(int16_t object, PathInPlace* path)
{
    return OpenPathInPlace(object, path) && GetObjectRecord(object)->kind == kKindBezier;
}

// An object's data may lie at any even address: a block is read as a
// PointBlock from an aligned copy (header and points).
std::vector<LongPt> AlignedCopy(const PathInPlace& path)
{
    std::vector<LongPt> copy(static_cast<size_t>(path.count) + 1);
    std::memcpy(copy.data(), path.base, static_cast<size_t>(PointBlockSize(path.count)));
    return copy;
}

// The canonical anchor index of a curve's anchor and its two handles (0 when
// it has none on that side).
struct AnchorHandles {
    int32_t anchor;
    int32_t in;
    int32_t out;
    int32_t before;  // the segment ending at the anchor, 0 when none
    int32_t after;   // the segment starting at it, 0 when none
};

AnchorHandles HandlesOf(const PathInPlace& path, int32_t anchor)
{
    AnchorHandles h{anchor, 0, 0, 0, 0};
    int32_t n = path.count;
    if (anchor == n || (anchor == 1 && path.closed)) {
        h.anchor = n;
        h.in = n - 1;
        h.before = n - 3;
        if (path.closed) {
            h.out = 2;
            h.after = 1;
        }
        return h;
    }
    if (anchor > 1) {
        h.in = anchor - 2;
        h.before = anchor - 4;
    }
    if (anchor + 3 <= n) {
        h.out = anchor + 1;
        h.after = anchor;
    }
    return h;
}

} // namespace

void XorWholeCurve(int16_t object)
{
    PathPoints points(object);
    for (int32_t s = 1; s + 3 <= points.count(); s += 4)
        XorDrawBezierSegment(&points[s]);
}

namespace {

// ---- single handle -------------------------------------------------------

struct HandleDrag {
    int16_t object;
    int32_t control;
    int32_t anchor;
    Fixed startLength;
    Fixed startAngle;
    bool onLine;
};

// ---- both handles of an anchor --------------------------------------------

struct PairDrag {
    int16_t object;
    int32_t dragged;
    int32_t opposite;
    int32_t anchor;
    Fixed draggedLength;
    Fixed oppositeLength;
    Fixed draggedAngle;
    int16_t mode;
};

void PairCallback(DragPiece* piece, const LongPt* q, void* data, uint16_t, uint16_t constraint)
{
    auto* d = static_cast<PairDrag*>(data);
    PathInPlace path;
    if (piece == nullptr || q == nullptr || (piece->flags & 0x01) == 0 || !Open(d->object, &path))
        return;
    LongPt a = path.Get(d->anchor);
    LongPt dragged = *q, opposite;
    bool ctrl = (constraint & kConstrainCtrl) != 0;
    bool altCtrl = (constraint & kAltCtrl) == kAltCtrl;
    if (altCtrl && d->mode != 0) {
        ProjectPointOnRay(&a, &dragged, q, d->draggedAngle);
        if (!(d->mode & 0x01))
            PlacePointAtDistance(&a, &dragged, d->draggedLength);
        Fixed length = (d->mode & 0x02) ? PointDistance(*q, a) : d->oppositeLength;
        PlaceOppositeHandle(&opposite, &a, &dragged, length);
    } else if (ctrl) {
        opposite = Mirror(*q, a);
    } else {
        if (!(d->mode & 0x01))
            PlacePointAtDistance(&a, &dragged, d->draggedLength);
        if (d->mode & 0x02)
            opposite = Mirror(*q, a);
        else
            PlaceOppositeHandle(&opposite, &a, &dragged, d->oppositeLength);
    }
    path.Set(d->dragged, dragged);
    if (d->opposite != 0)
        path.Set(d->opposite, opposite);
}

void DragHandlePairNow(int16_t object, int32_t control, int16_t mode)
{
    PathInPlace path;
    if (!Open(object, &path))
        return;
    const std::vector<LongPt> aligned = AlignedCopy(path);
    AnchorHandles h = HandlesOf(path, AnchorOfBezierPoint(control, reinterpret_cast<const PointBlock*>(aligned.data())));
    if (h.in == 0 || h.out == 0 || h.before < 1 || h.after < 1)
        return;
    PointDragSet* set = NewPointDragSet(1);
    if (set == nullptr)
        return;
    set->AddPiecePair(kPieceSegment, object, path.At(h.before), path.At(h.after));
    // Control lines as consecutive pairs: incoming control then the repeated
    // anchor, the anchor then its outgoing control.
    set->AddFixedLines(path.At(h.in), path.At(h.after));
    LongPt a = path.Get(h.anchor);
    int32_t opposite = control == h.in ? h.out : h.in;
    PairDrag drag{object, control, opposite, h.anchor, PointDistance(path.Get(control), a),
                  PointDistance(path.Get(opposite), a), AngleOf(a, path.Get(control)), mode};
    int16_t showOriginal = (mode & 0x02) && !(mode & 0x01) ? 0 : 1;
    TrackPointDrag(set, showOriginal, nullptr, &PairCallback, &drag);
    set->Dispose();
    // The closing anchor's twin follows it.
    if (Open(object, &path) && path.closed && h.anchor == path.count)
        path.Set(1, path.Get(path.count));
}

// ---- the curve between two anchors ----------------------------------------

struct CurveDrag {
    int16_t object;
    int32_t start;  // the segment's first point
    bool agree;
    Fixed theta1, theta2;
    Fixed length1, length2;  // kept handle lengths
    Fixed dist1, dist2;      // kept distances of P(t) from the anchors
    Fixed b1, b2;
    LongPt hermite;
    Fixed maxLength;
};

void CurveCallback(DragPiece* piece, const LongPt* q, void* data, uint16_t, uint16_t)
{
    auto* d = static_cast<CurveDrag*>(data);
    PathInPlace path;
    if (piece == nullptr || q == nullptr || !Open(d->object, &path) || d->start + 3 > path.count)
        return;
    LongPt a0 = path.Get(d->start), a3 = path.Get(d->start + 3);
    Fixed l1, l2;
    if (d->agree) {
        l1 = d->dist1 != 0 ? FixMul(d->length1, FixDiv(PointDistance(*q, a0), d->dist1)) : d->length1;
        l2 = d->dist2 != 0 ? FixMul(d->length2, FixDiv(PointDistance(*q, a3), d->dist2)) : d->length2;
    } else {
        Fixed m[4] = {FracMul(d->b1, FracCos(d->theta1)), FracMul(d->b2, FracCos(d->theta2)),
                      FracMul(d->b1, FracSin(d->theta1)), FracMul(d->b2, FracSin(d->theta2))};
        Fixed rhs[2] = {q->h - d->hermite.h, q->v - d->hermite.v};
        SolveFixed2x2(m, rhs);
        l1 = rhs[0];
        l2 = rhs[1];
    }
    l1 = std::clamp(l1, -d->maxLength, d->maxLength);
    l2 = std::clamp(l2, -d->maxLength, d->maxLength);
    path.Set(d->start + 1, AlongAngle(a0, d->theta1, l1));
    path.Set(d->start + 2, AlongAngle(a3, d->theta2, l2));
}

void SelectSegmentAnchors(int16_t object, int32_t a, int32_t next)
{
    if (GetAppGlobalByte(kVarExtendPoints) == 0)
        DeselectAllPoints();
    SelectPoint(object, static_cast<int16_t>(a));
    SelectPoint(object, static_cast<int16_t>(next));
}

void DragCurveSegment(int16_t object, int32_t a, Fixed t)
{
    PathInPlace path;
    if (!Open(object, &path) || a < 1 || a + 3 > path.count)
        return;
    t = std::clamp(t, kLeastT, kMostT);
    int32_t first = a, next = 0;
    const std::vector<LongPt> aligned = AlignedCopy(path);
    SegmentAnchors(reinterpret_cast<const PointBlock*>(aligned.data()), &first, &next);
    int32_t anchorA = (a == 1 && path.closed) ? path.count : a;
    int32_t anchorB = a + 3 == path.count ? path.count : a + 4;
    LongPt p0 = path.Get(a), p1 = path.Get(a + 1), p2 = path.Get(a + 2), p3 = path.Get(a + 3);
    LongPt start = PointDragPoint();
    if (GetAppGlobalByte(kVarExtendPoints) != 0 || (Same(p1, p0) && Same(p2, p3))) {
        SelectSegmentAnchors(object, anchorA, anchorB);
        TrackSelectedPoints(&start, 0, 1);
        return;
    }
    CurveDrag d{};
    d.object = object;
    d.start = a;
    d.theta1 = AngleOf(p0, p1);
    d.theta2 = AngleOf(p3, p2);
    d.agree = AnglesNearlyEqual(d.theta1, d.theta2, kTenDegrees) != 0;
    LongPt segment[4] = {p0, p1, p2, p3};
    if (d.agree) {
        LongPt at;
        EvalBezierSegment(segment, t, &at);
        d.dist1 = PointDistance(at, p0);
        d.dist2 = PointDistance(at, p3);
        d.length1 = PointDistance(p1, p0);
        d.length2 = PointDistance(p2, p3);
    } else {
        Fixed u = kFixedOne - t;
        // Bernstein factors as Fract (2^30 = 1) for FracMul with the cosines.
        d.b1 = FixMul(3 * t, FixMul(u, u)) << 14;
        d.b2 = FixMul(3 * t, FixMul(t, u)) << 14;
        Fixed h0 = FixMul(FixMul(u, u), kFixedOne + 2 * t);
        Fixed h3 = FixMul(3 * kFixedOne - 2 * t, FixMul(t, t));
        d.hermite = LongPt{FixMul(h0, p0.v) + FixMul(h3, p3.v), FixMul(h0, p0.h) + FixMul(h3, p3.h)};
    }
    Fixed chord = PointDistance(p0, p3);
    d.maxLength = std::max<Fixed>(2 * chord, 256);
    RedrawAllPointHandles();
    PointDragSet* set = NewPointDragSet(1);
    if (set == nullptr)
        return;
    set->AddPiece(kPieceSegment, 0x01, object, path.At(a));
    int16_t moved = TrackPointDrag(set, 1, nullptr, &CurveCallback, &d);
    set->Dispose();
    if (moved)
        ClearPointEditList();
    else
        SelectSegmentAnchors(object, anchorA, anchorB);
    RedrawAllPointHandles();
}

// ---- an anchor ------------------------------------------------------------

void DrawAnchorLines(const PathInPlace& path, const AnchorHandles& h)
{
    LongPt a = path.Get(h.anchor);
    for (int32_t c : {h.in, h.out}) {
        if (c == 0)
            continue;
        LongPt p = path.Get(c);
        DrawControlLine(&a, &p);
    }
}

void DragAnchor(int16_t object, int32_t a)
{
    PathInPlace path;
    if (!Open(object, &path))
        return;
    gCuspState = -1;
    AnchorHandles h = HandlesOf(path, a);
    if (TabKeyDown()) {
        bool selected = IsPointSelected(object, static_cast<int16_t>(h.anchor)) != 0;
        if (selected)
            DrawAnchorLines(path, h);
        XorWholeCurve(object);
        if (h.out != 0)
            path.Set(h.out, path.Get(h.anchor));
        if (h.in != 0)
            path.Set(h.in, path.Get(h.anchor));
        XorWholeCurve(object);
    }
    bool wasSelected = IsPointSelected(object, static_cast<int16_t>(h.anchor)) != 0;
    if ((ClickSelectPoint(object, static_cast<int16_t>(h.anchor)) & 0xFF) == 1)
        return;  // the extend flag took it out of the selection
    if (MouseButtonDown() || (GetConstraintFlags() & ~kConstrainShift) != 0) {
        if (!wasSelected)
            DrawAnchorLines(path, h);  // shown so that hiding all of them hides these too
        LongPt start = path.Get(h.anchor);
        TrackSelectedPoints(&start, 0, 1);
        return;
    }
    if (!wasSelected)
        DrawAnchorLines(path, h);
}

// ---- a curve of one anchor and one control ---------------------------------

struct LoneDrag {
    int16_t object;
    Fixed distance;
    bool keep;
    LongPt previous;
};

void LoneHandleStep(DragPiece*, const LongPt* q, void* data, uint16_t, uint16_t)
{
    auto* d = static_cast<LoneDrag*>(data);
    PathInPlace path;
    if (!OpenPathInPlace(d->object, &path) || path.count < 2)
        return;
    LongPt p = *q;
    if (d->keep) {
        LongPt origin = path.Get(1);
        PlacePointAtDistance(&origin, &p, d->distance);
    }
    path.Set(2, p);
}

void LoneAnchorStep(DragPiece*, const LongPt* q, void* data, uint16_t, uint16_t)
{
    auto* d = static_cast<LoneDrag*>(data);
    PathInPlace path;
    if (!OpenPathInPlace(d->object, &path) || path.count < 2)
        return;
    LongPt p1 = path.Get(1), p2 = path.Get(2);
    Fixed dh = q->h - p1.h, dv = q->v - p1.v;
    path.Set(1, *q);
    path.Set(2, LongPt{p2.v + dv, p2.h + dh});
}

void DragLone(int16_t object, bool anchor, bool keep)
{
    PathInPlace path;
    if (!OpenPathInPlace(object, &path) || path.count < 2)
        return;
    LongPt p1 = path.Get(1), p2 = path.Get(2);
    if (anchor) {
        DeselectAllPoints();
        DrawControlLine(&p1, &p2);
        SelectOnlyPoint(object, 1);
    } else if (!IsPointSelected(object, 1)) {
        SelectOnlyPoint(object, 1);
    }
    PointDragSet* set = NewPointDragSet(1);
    if (set == nullptr)
        return;
    set->AddPiece(kPieceControlLine, 0x01, 0, path.At(1));
    LoneDrag d{object, PointDistance(p1, p2), keep, {}};
    TrackPointDrag(set, 1, nullptr, anchor ? &LoneAnchorStep : &LoneHandleStep, &d);
    set->Dispose();
}

void DragBezierHandle(int16_t object, int32_t control, bool onLine)
{
    PathInPlace path;
    if (!Open(object, &path) || control < 1 || control > path.count)
        return;
    const std::vector<LongPt> aligned = AlignedCopy(path);
    const auto* block = reinterpret_cast<const PointBlock*>(aligned.data());
    bool endHandle = !path.closed && (control == 2 || control == path.count - 1);
    if (!endHandle) {
        PathPoints copy(object);
        int32_t anchor = AnchorOfBezierPoint(control, block);
        bool smooth = gCuspState == 0 || (gCuspState == -1 && IsSmoothAnchor(copy.block(), anchor));
        if (TabKeyDown())
            smooth = !smooth;
        if (smooth) {
            AnchorHandles h = HandlesOf(path, anchor);
            int32_t opposite = control == h.in ? h.out : h.in;
            if (opposite != 0) {
                LongPt a = path.Get(h.anchor), hit = path.Get(control), other;
                PlaceOppositeHandle(&other, &a, &hit, PointDistance(path.Get(opposite), a));
                path.Set(opposite, other);
            }
            gCuspState = -1;
            DragHandlePairNow(object, control, onLine ? 0 : 1);
            return;
        }
    }
    int32_t segment = (control & 3) == 2 ? control - 1 : control - 2;
    int32_t anchor = (control & 3) == 2 ? control - 1 : control + 1;
    if (segment < 1 || segment + 3 > path.count)
        return;
    PointDragSet* set = NewPointDragSet(1);
    if (set == nullptr)
        return;
    set->AddPiece(kPieceSegment, 0x01, object, path.At(segment));
    set->AddPiece(kPieceControlLine, 0, 0, path.At(std::min(control, anchor)));
    LongPt a = path.Get(anchor), c = path.Get(control);
    HandleDrag d{object, control, anchor, PointDistance(c, a), AngleOf(a, c), onLine};
    TrackPointDrag(set, 1, nullptr, &HandleCallback, &d);
    set->Dispose();
}

} // namespace

void DragHandlePair(int16_t object, int32_t control, int16_t mode)
{
    DragHandlePairNow(object, control, mode);
}

int16_t& CuspState()
{
    return gCuspState;
}

int16_t AnglesNearlyEqual(Fixed a, Fixed b, Fixed tolerance)
{
    while (b - a > kFullTurn / 2)
        b -= kFullTurn;
    while (a - b > kFullTurn / 2)
        b += kFullTurn;
    return std::abs(a - b) <= tolerance ? 1 : 0;
}

int16_t BothSegmentAnchorsSelected(int16_t object, int32_t anchor)
{
    PathPoints points(object);
    if (points.block() == nullptr)
        return 0;
    int32_t a = anchor, next = 0;
    SegmentAnchors(points.block(), &a, &next);
    int32_t second = anchor + 3 == points.count() ? points.count() : anchor + 4;
    return IsPointSelected(object, static_cast<int16_t>(a)) && IsPointSelected(object, static_cast<int16_t>(second))
               ? 1
               : 0;
}

void HandleCallback(DragPiece* piece, const LongPt* current, void* data, uint16_t, uint16_t constraint)
{
    auto* d = static_cast<HandleDrag*>(data);
    PathInPlace path;
    if (piece == nullptr || current == nullptr || d == nullptr || !Open(d->object, &path))
        return;
    LongPt a = path.Get(d->anchor);
    LongPt handle = *current;
    if (d->onLine)
        PlacePointAtDistance(&a, &handle, d->startLength);
    else if ((constraint & kAltCtrl) == kAltCtrl)
        ProjectPointOnRay(&a, &handle, current, d->startAngle);
    path.Set(d->control, handle);
}

void BreakOrCloseAt(int16_t object, int32_t b)
{
    PathPoints points(object);
    int32_t n = points.count();
    if (n < 4)
        return;
    if (IsPathClosed(points.block())) {
        if (StartPathAtPoint(points.block(), static_cast<int16_t>(b), 1) == 0)
            return;
        points.Store();
        return;
    }
    if (b != 1 && b != n)
        return;
    if (!points.Grow(4))
        return;
    LongPt last = points[n], first = points[1];
    LongPt segment[4];
    if (ControlKeyDown())
        SetLineSegment(last.h, last.v, first.h, first.v, segment);
    else
        MakeJoiningSegment(&points[n - 3], segment, &points[1]);
    for (int k = 0; k < 4; ++k)
        points[n + 1 + k] = segment[k];
    points[n + 4] = first;
    points.block()->count = static_cast<uint32_t>(n + 4);
    points.Store();
    if (GetAppGlobalShort(kVarCurrentTool) == kBezierTool)
        SetCurrentTool(kSelectionTool);
}

void DeleteAnchorWithRedraw(int16_t object, int32_t b)
{
    PathPoints points(object);
    if (points.count() <= 2)
        return;
    XorWholeCurve(object);
    DeleteBezierAnchor(b, points.block());
    points.Store();
    XorWholeCurve(object);
}

void TrackBezierPointDrag(int16_t index, int16_t object)
{
    PathInPlace path;
    if (!Open(object, &path))
        return;
    int32_t i = index >= 0 ? index + 1 : 0;
    const std::vector<LongPt> aligned = AlignedCopy(path);
    const auto* block = reinterpret_cast<const PointBlock*>(aligned.data());
    int32_t anchor = i != 0 ? AnchorOfBezierPoint(i, block) : 0;
    bool bezierTool = GetAppGlobalShort(kVarCurrentTool) == kBezierTool;
    LiveDrawHooks()->beginSession();
    if (!bezierTool) {
        ResetTrackFeedback();
        if (anchor != 0)
            SetTrackAnchor(path.Get(anchor));
        if (i != 0)
            TrackSnappedPoint(&PointDragPoint(), kTrackGivenPoint);
        SetTrackObject(object);
    }
    // The feedback is drawn from a known state: the press's session may hold
    // any pen (an empty pattern left by the last drawing draws nothing).
    if (PortProcTable* procs = LivePortProcs()) {
        procs->resetState();
        SetPortPenToObjectPixels(object, 1);
        procs->setPenMode(kPenModeInvert);
        SetAnchorHandleColour();
    }

    if (bezierTool) {
        if (path.count < 4) {
            if (i != 0) {
                LongPt p1 = path.Get(1), p2 = path.Get(2);
                DrawControlLine(&p1, &p2);
                DragLone(object, false, true);
            } else {
                AddSecondAnchor(object);
            }
        } else if (path.closed) {
            MessageBeep(0);
        } else if (i != 0) {
            DragEndHandle(object, anchor);
        } else {
            AppendSegmentByDrag(object);
        }
    } else {
        uint16_t flags = GetConstraintFlags();
        int16_t action = static_cast<int16_t>(PathEditClickMode(PathEditMode(), flags) & 0xFFFF);
        bool onLine = false, handled = false;
        int32_t segment = 0;
        Fixed t = 0;
        if (i == 0) {
            uint32_t packed = LongPtToPoint(&PointDragPoint());
            int16_t hit = 0;
            int32_t param = 0;
            int16_t x = static_cast<int16_t>(packed & 0xFFFF), y = static_cast<int16_t>(packed >> 16);
            if (HitBezierCurve(x, y, object, block, PointBlockSize(path.count), &hit, &param)) {
                i = hit;
                onLine = true;
            } else {
                segment = hit;
                t = param;
            }
        }
        if (i != 0) {
            if (onLine || IsBezierAnchorIndex(i, block) == 0) {
                if (path.count < 4)
                    DragLone(object, false, true);
                else
                    DragBezierHandle(object, i, onLine);
                handled = true;
            } else if (path.count >= 4) {
                if ((flags & ~kConstrainCtrl) == kConstrainAlt) {
                    BreakOrCloseAt(object, i);
                    handled = true;
                } else if (flags == (kConstrainShift | kConstrainCtrl) || action == 3) {
                    DeleteAnchorWithRedraw(object, i);
                    handled = true;
                }
            }
        }
        if (!handled && path.count >= 4) {
            if (flags == kConstrainCtrl || action == 2) {
                PathPoints points(object);
                if (points.Grow(4)) {
                    uint32_t packed = LongPtToPoint(&PointDragPoint());
                    POINT pointer{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
                    int32_t inserted = InsertAnchorAt(i, points.block(), pointer);
                    points.Store();
                    i = inserted;
                }
            } else if (i == 0 && segment != 0) {
                LongPt start = PointDragPoint();
                if (BothSegmentAnchorsSelected(object, segment))
                    TrackSelectedPoints(&start, 0, 1);
                else
                    DragCurveSegment(object, segment, t);
                handled = true;
            }
        }
        if (!handled && i != 0) {
            if (path.count < 4)
                DragLone(object, true, false);
            else
                DragAnchor(object, i);
        }
    }
    if (!bezierTool) {
        EndTrackFeedback();
    } else if (Open(object, &path) && path.count >= 1) {
        SetTrackAnchor(path.Get(path.count));
    }
    SendObjectToolMessage(object, kToolMsgCurveDragDone, nullptr);
    LiveDrawHooks()->endSession();
}
