// Scaling objects to a frame.
#include "shapes/effects/scale_to_bounds.h"

#include <cstring>
#include <vector>

#include "paint/paint_queries.h"
#include "shapes/pointedit/selected_points_transform.h"
#include "shapes/pointedit/selected_points_drag.h"
#include "shapes/effects/rotation_state.h"
#include "core/app_globals.h"
#include "core/fixed.h"
#include "core/tool_messages.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "render/document_draw.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/text_frames.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_bounds.h"

namespace {

// Fits objects to a new frame, either for good at the commit or as a feedback outline that leaves
// the stored geometry as it was. ScaleObjectToRect maps each member frame of a container by one
// common map and passes it to ScaleSingleObjectToRect, which picks the work by kind and comes back
// to the first for a nested container. A commit also scales pen sizes and corner radii by factors
// from program variables or the frames, and marks rotated objects whose frame changed. MapLongRect
// and MapPointList do the arithmetic.
constexpr int32_t kVarPenWidthFactor = 232;
constexpr int32_t kVarPenHeightFactor = 162;
constexpr int32_t kVarScaleRadii = 164;
constexpr int32_t kVarScaleTextType = 163;
// In 16.16 this is 10/65536 of a unit, enough to absorb the rounding of a mapped frame.
constexpr Fixed kMoveOnlyTolerance = 10;
constexpr int16_t kPenModeXor = 10;
// Effect word of an object whose later rotations no longer start from its source.
constexpr int16_t kEffectRotatedOnce = 4;

Fixed Height(const LongRect& r)
{
    return WrapSub(r.bottom, r.top);
}

Fixed Width(const LongRect& r)
{
    return WrapSub(r.right, r.left);
}

Fixed Abs(Fixed x)
{
    return WrapAbs(x);
}

// Fixed edges mapped from one rect to another, by the factors of their sizes.
struct EdgeMap {
    // Each factor is the new size over the old one in 16.16. A coordinate on the old top or left
    // edge lands exactly on the new one whatever the factor, as its distance is zero.
    Fixed sv, sh;
    const LongRect* from;
    const LongRect* to;
    Fixed V(Fixed v, Fixed fromEdge, Fixed toEdge) const { return WrapAdd(toEdge, FixMul(sv, WrapSub(v, fromEdge))); }
    Fixed H(Fixed h, Fixed fromEdge, Fixed toEdge) const { return WrapAdd(toEdge, FixMul(sh, WrapSub(h, fromEdge))); }
};

EdgeMap MakeEdgeMap(const LongRect* from, const LongRect* to)
{
    return EdgeMap{FixDiv(Height(*to), Height(*from)), FixDiv(Width(*to), Width(*from)), from, to};
}

// The rotation mark: an object with a source copy and a rotation stops being
// rebuilt from its source by later rotations.
void MarkRotated(int16_t object)
{
    ObjectRecord* r = GetObjectRecord(object);
    // RotateCore adds to the stored angle only while attachFlag is 0, so this value makes it store
    // just the new angle. It is assigned, which replaces bits set earlier.
    if (r->linked != 0 && r->rotation != 0)
        r->attachFlag = kEffectRotatedOnce;
}

// An 8.8 pen size as 16.16, times the factor, stored back.
void ScalePenPart(int8_t* whole, uint8_t* fraction, Fixed factor)
{
    // A pen of 1.5 is held as whole 1 and fraction 128, giving 0x00018000; twice that is
    // 0x00030000, stored as 3 and 0. The unsigned cast keeps a whole part above 127 from spreading
    // its sign bit.
    Fixed size = static_cast<Fixed>((static_cast<uint32_t>(static_cast<uint8_t>(*whole)) << 16)
                                    | (static_cast<uint32_t>(*fraction) << 8));
    Fixed scaled = FixMul(size, factor);
    *whole = static_cast<int8_t>(scaled >> 16);
    *fraction = static_cast<uint8_t>((scaled >> 8) & 0xFF);
}

// Must run once per commit and not during feedback, because each call multiplies the stored values
// again. A pen factor of 0 means that the size is left alone.
void ScaleSettingsAtCommit(int16_t object, const LongRect& bounds, const LongRect& frame)
{
    ObjectRecord* r = GetObjectRecord(object);
    Fixed widthFactor = static_cast<Fixed>(GetAppGlobalLong(kVarPenWidthFactor));
    Fixed heightFactor = static_cast<Fixed>(GetAppGlobalLong(kVarPenHeightFactor));
    if (widthFactor != 0)
        ScalePenPart(&r->penWidth, &r->penWidthFrac, widthFactor);
    if (heightFactor != 0)
        ScalePenPart(&r->penHeight, &r->penHeightFrac, heightFactor);
    if (r->kind != kKindRoundRect || GetAppGlobalByte(kVarScaleRadii) == 0)
        return;
    Fixed sh = FixDiv(Width(frame), Width(bounds));
    Fixed sv = FixDiv(Height(frame), Height(bounds));
    // The fraction is cut off, so a value of 7 widened by 1.5 becomes 10, not 10.5.
    r->param1 = static_cast<int16_t>(FixMul(static_cast<Fixed>(r->param1) << 16, sh) >> 16);
    r->param2 = static_cast<int16_t>(FixMul(static_cast<Fixed>(r->param2) << 16, sv) >> 16);
}

// The frame is taken as the line's new end points. For feedback they are stored just long enough
// to draw and then put back, and the bounds are not recomputed.
void ScaleLine(int16_t line, const LongRect& frame, int16_t commit)
{
    LongRect ends;
    if (!GetLineFrame(line, &ends))
        return;
    if (commit) {
        if (!EqualLongRect(&ends, &frame))
            MarkRotated(line);
        SetLineFrame(line, &frame);
        RecalcLineBounds(line);
        return;
    }
    SetLineFrame(line, &frame);
    LongRect outline = frame;
    DrawObjectAsOutline(&outline, line);
    SetLineFrame(line, &ends);
}

void ScalePath(int16_t object, const LongRect& bounds, const LongRect& frame, int16_t commit)
{
    ObjectRecord* r = GetObjectRecord(object);
    const bool bezier = r->kind == kKindBezier;
    // While points are being edited, only the selected ones scale, and the effect frame is the
    // rect they scale from. It then takes the new frame, so the next commit continues from where
    // this one ended.
    if (r->flags & kObjectPointEdit) {
        if (commit) {
            LongRect from = EffectFrameBounds();
            ScaleSelectedPoints(object, &from, &frame);
            SetEffectFrameBounds(&frame);
        }
        DrawSelectedPointPieces();
        return;
    }
    ObjectPointCopy points;
    if (!points.Load(object))
        return;
    if (commit) {
        if (!EqualLongRect(&bounds, &frame)) {
            // MarkRotated tests the linked id, so it has to run before that id is cleared below.
            MarkRotated(object);
            if (r->kind == kKindPolygon && (static_cast<uint16_t>(r->param2) & kObjectSmoothed) && r->linked > 1
                && IsObjectIdInUse(r->linked)) {
                int16_t linked = r->linked;
                // The link is cleared before the disposal, so the polygon does not point to an
                // object that is going away.
                r->linked = 0;
                DisposeObject(linked);
            }
        }
        MapPointList(points.Block(), &bounds, &frame);
        points.Store(object);
        if (bezier)
            RecalcBezierBounds(object);
        else
            RecalcPathBounds(object);
        return;
    }
    // The exact points are kept, since mapping them back through the inverse factors would add
    // rounding at every feedback step.
    ObjectPointCopy saved = points;
    MapPointList(points.Block(), &bounds, &frame);
    points.Store(object);
    DrawPort* port = CurrentPort();
    int16_t penMode = port ? port->penMode : 0;
    // The outline is drawn in XOR mode, so that drawing it a second time erases it. The port's
    // previous mode is put back afterwards.
    if (port && LivePortProcs())
        LivePortProcs()->setPenMode(kPenModeXor);
    LongRect outline = frame;
    DrawObjectAsOutline(&outline, object);
    if (port && LivePortProcs())
        LivePortProcs()->setPenMode(penMode);
    saved.Store(object);
}

} // namespace

// Both edges of an axis are measured from the same old edge. Mapping 10..30 to 100..140 has factor
// 2, so 15..20 becomes 110..120. The rect must not be the same variable as from or to, whose edges
// are still read after its first ones are written.
void MapLongRect(LongRect* r, const LongRect* from, const LongRect* to)
{
    if (!r || !from || !to)
        return;
    EdgeMap m = MakeEdgeMap(from, to);
    r->top = m.V(r->top, from->top, to->top);
    r->left = m.H(r->left, from->left, to->left);
    r->bottom = m.V(r->bottom, from->bottom, to->bottom);
    r->right = m.H(r->right, from->right, to->right);
}

void MapPointList(PointBlock* points, const LongRect* from, const LongRect* to)
{
    if (!points || !from || !to)
        return;
    EdgeMap m = MakeEdgeMap(from, to);
    LongPt* p = BlockPoints(points);
    // Points are counted from 1, as slot 0 is the block's header. Those outside the old rect are
    // mapped by the same factors.
    for (int32_t i = 1; i <= BlockCount(points); ++i) {
        p[i].v = m.V(p[i].v, from->top, to->top);
        p[i].h = m.H(p[i].h, from->left, to->left);
    }
}

void ScaleObjectToRect(int16_t object, const LongRect* frame, int16_t commit)
{
    if (!frame || !CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return;
    const ObjectRecord* r = GetObjectRecord(object);
    if (r->kind != kKindContainer) {
        ScaleSingleObjectToRect(object, frame, commit);
        return;
    }
    const bool composite = (r->flags & kObjectCompositePath) != 0;
    LongRect bounds;
    // The container's rect is read once, before any member changes, so that all members are mapped
    // from the same old frame.
    GetObjectLongRect(&bounds, object);
    // The member list is read first: scaling may move the table.
    std::vector<int16_t> members = ContainerMembers(object);
    for (size_t i = 0; i < members.size(); ++i) {
        // The first member of a composite path gets no feedback outline but is still scaled at the
        // commit.
        if (i == 0 && composite && !commit)
            continue;
        // Scaling an earlier member can dispose of a linked object, so each id is tested when its
        // turn comes. Skipping the container's own id prevents endless recursion.
        if (!IsObjectIdInUse(members[i]) || members[i] == object)
            continue;
        LongRect memberFrame;
        GetScaleFrame(members[i], &memberFrame);
        MapLongRect(&memberFrame, &bounds, frame);
        ScaleSingleObjectToRect(members[i], &memberFrame, commit);
    }
}

void ScaleSingleObjectToRect(int16_t object, const LongRect* frameIn, int16_t commit)
{
    if (!frameIn || !CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return;
    LongRect frame = *frameIn;
    LongRect bounds;
    GetScaleFrame(object, &bounds);
    // Both differences must be within the tolerance. Keeping the old size here stops small
    // rounding errors from adding up when an object is only dragged.
    if (Abs(WrapSub(Height(frame), Height(bounds))) <= kMoveOnlyTolerance
        && Abs(WrapSub(Width(frame), Width(bounds))) <= kMoveOnlyTolerance) {
        // Only moved: the size stays exact.
        frame.bottom = WrapAdd(frame.top, Height(bounds));
        frame.right = WrapAdd(frame.left, Width(bounds));
    }
    // An object shown from a text source (outlines or paint) is rendered again
    // from its text here (ApplyEffectToObject with effect kind 8) once the
    // special effects can rebuild text.
    if (commit)
        ScaleSettingsAtCommit(object, bounds, frame);

    const uint8_t kind = GetObjectRecord(object)->kind;
    switch (kind) {
    case kKindLine: ScaleLine(object, frame, commit); return;
    case kKindPolygon:
    case kKindBezier: ScalePath(object, bounds, frame, commit); return;
    case kKindPaint:
        // The pixels are resampled once, at the commit: stretching them at
        // every step of the feedback would blur them step by step.
        if (commit)
            SetPaintBounds(object, &frame, 1);
        return;
    case kKindContainer:
        ScaleObjectToRect(object, &frame, commit);
        // The container's rect is set last, because the call above still needs the old one to map
        // its members from.
        if (commit)
            SetObjectLongRect(&frame, object);
        return;
    default: break;
    }
    if (!commit) {
        DrawObjectAsOutline(&frame, object);
        return;
    }
    // After the tool has scaled its data, control continues to SetObjectLongRect below, so the
    // object's rect is set as well.
    if (kind == kKindExternal) {
        ScaleToolObject(object, &frame);
        if (!EqualLongRect(&bounds, &frame))
            MarkRotated(object);
    }
    if (kind == kKindText) {
        // Not built yet: a text with a framed layout extension also fits it and scales its size (flags 0x140).
        if (GetAppGlobalShort(kVarScaleTextType) != 0)
            ScaleTextTypeToFrame(object, frame, TextFrameSizesOf(bounds, frame, false), kTextFrameScaledByScale);
        else
            ReflowTextToFrame(object, frame, kTextFrameReflowedByScale);
        return;
    }
    SetObjectLongRect(&frame, object);
    // The hook runs after the new rect is stored, so it can work from the final bounds.
    if (kind == kKindArc)
        ArcBoundsHook(object);
}

void ScaleObjectToRectParts(int16_t object, const RECT* whole, const RECT* fraction, int16_t commit)
{
    if (!whole || !fraction)
        return;
    LongRect frame;
    RECT w = *whole, f = *fraction;
    MakeLongRect(&frame, &w, &f);
    ScaleObjectToRect(object, &frame, commit);
}
