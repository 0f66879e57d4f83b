// Edge lines, mapping through them, and the stored effect state.
#include "shapes/effects/effect_mapping.h"

#include <cmath>
#include <cstring>

#include "shapes/pointedit/selected_points_transform.h"
#include "core/extended.h"
#include "core/tool_messages.h"
#include "document/groups.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "paint/paint_effect_resample.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/line_bounds.h"
#include "win/global_memory.h"

namespace {

// Slope and intercept become 16.16 fixed-point numbers in MapPointsThroughEffect, whose whole part
// runs from -32768 to 32767. These limits keep both inside that range.
constexpr long double kLowestLine = -32700.0L;
constexpr long double kHighestLine = 32766.0L;
constexpr int16_t kRefused = -99;

// Effect data: the fields of the stored state.
constexpr int32_t kStoredObjectBounds = 0;
// These offsets repeat the layout of EffectDataRecord and must change with it. The text bounds at
// 16 are skipped because loading does not use them.
constexpr int32_t kStoredEffectFrame = 32;
constexpr int32_t kStoredRotationFrame = 48;
constexpr int32_t kStoredKind = 64;
constexpr int32_t kStoredHandle = 66;
constexpr int32_t kStoredEdge = 68;
constexpr int32_t kStoredFrameSize = 72;
constexpr int32_t kStoredFrameBlock = 88;

// The edge code, slope and intercept describe one line and are set together by SetEffectEdgeLine.
// Stored effect data keeps the edge code but not the line.
int16_t gEdge = 0;
long double gSlope = 0.0L;
long double gIntercept = 0.0L;
int16_t gRememberedHandle = -1;

long double X(Fixed f)
{
    return Fix2X(f);
}

bool InRange(long double x)
{
    // An edge whose ends share the same h divides by zero and gives an infinity or no number at
    // all; the finite test catches both.
    return std::isfinite(x) && x >= kLowestLine && x <= kHighestLine;
}

template <typename T>
T Load(const uint8_t* data, int32_t offset)
{
    T value;
    // Copying the bytes avoids an unaligned read. The caller must have checked that the value lies
    // inside the data.
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

// The fixed corner of an edge move and the edge code.
void FixedCornerOf(int16_t corner, bool vertical, int16_t* fixedCorner, int16_t* edge)
{
    // A vertical move tilts the top or bottom edge about its other end, a horizontal one the left
    // or right edge. Corner 2 moved vertically keeps corner 3 fixed and gives the bottom edge;
    // moved horizontally it keeps corner 1 and gives the right edge.
    static const int16_t kVerticalPartner[4] = {1, 0, 3, 2};
    static const int16_t kVerticalEdge[4] = {kEdgeTop, kEdgeTop, kEdgeBottom, kEdgeBottom};
    static const int16_t kHorizontalPartner[4] = {3, 2, 1, 0};
    static const int16_t kHorizontalEdge[4] = {kEdgeLeft, kEdgeRight, kEdgeRight, kEdgeLeft};
    *fixedCorner = vertical ? kVerticalPartner[corner] : kHorizontalPartner[corner];
    *edge = vertical ? kVerticalEdge[corner] : kHorizontalEdge[corner];
}

void MapLine(int16_t line, int16_t kind)
{
    LongRect ends;
    if (!GetLineFrame(line, &ends))
        return;
    // The first element is the header with a count of 2; the other two give room for the points,
    // so no memory has to be allocated.
    PointBlock block[3] = {{0, 2}, {}, {}};
    LongPt* p = BlockPoints(block);
    p[1] = {ends.top, ends.left};
    p[2] = {ends.bottom, ends.right};
    MapPointsThroughEffect(block, kind);
    // The ends go back in their own order without sorting, so the line keeps its direction even if
    // top ends up below bottom.
    ends = LongRect{p[1].v, p[1].h, p[2].v, p[2].h};
    SetLineFrame(line, &ends);
    RecalcLineBounds(line);
}

void MapPath(int16_t object, int16_t kind)
{
    ObjectPointCopy points;
    // If the points cannot be loaded they stay as they are, and the bounds are still worked out
    // again below.
    if (points.Load(object)) {
        MapPointsThroughEffect(points.Block(), kind);
        points.Store(object);
    }
    if (GetObjectRecord(object)->kind == kKindBezier)
        RecalcBezierBounds(object);
    else
        RecalcPathBounds(object);
}

void MapToolObject(int16_t object, int16_t kind)
{
    int16_t tool = ToolIndexOfObject(object);
    // No tool answers for this object, so it stays unchanged and no error is reported.
    if (tool < 0)
        return;
    ToolTransformRecord record = {};
    record.object = object;
    record.operation = kind;
    record.edge = gEdge;
    LongRect b;
    GetObjectLongRect(&b, object);
    GetLongRectCenter(&record.centre, &b);
    Fixed size = 0;
    record.reference = GetEffectMapParams(&size, gEdge, kind);
    record.size = size;
    // For these effects the two fields carry the slope and intercept of the edge line, as pointers
    // to the live values.
    record.sine = &gSlope;
    record.cosine = &gIntercept;
    SendToolMessage(tool, &record, kToolMsgTransform, 0);
}

int16_t MapObject(int16_t object, int16_t prepared, int depth)
{
    // The depth limit stops groups nested too deeply, or containing themselves, from exhausting
    // the stack.
    if (depth > 64 || !IsObjectIdInUse(object))
        return -1;
    // In point editing only the selected points are mapped, and the object is not prepared from
    // its source first.
    if (GetObjectRecord(object)->flags & kObjectPointEdit) {
        ApplyEffectToSelectedPoints(object, gEdge, CurrentEffectKind());
        return 0;
    }
    if (!prepared) {
        int16_t error = ApplyEffectToObject(object, 0);
        if (error != 0)
            return error;
    }
    const int16_t kind = CurrentEffectKind();
    // The record is fetched after ApplyEffectToObject, which works on the object and may change
    // it.
    ObjectRecord* r = GetObjectRecord(object);
    r->attachFlag = kind;
    switch (r->kind) {
    case kKindPaint:
        return ApplyEffectToPaintObject(object);
    case kKindLine: MapLine(object, kind); return 0;
    case kKindPolygon:
    case kKindBezier: MapPath(object, kind); return 0;
    case kKindExternal: MapToolObject(object, kind); return 0;
    case kKindContainer: {
        int16_t result = 0;
        for (int16_t member : ContainerMembers(object)) {
            // Members are always prepared on their own, whatever the container's caller passed.
            // The first error stops the loop; members already mapped stay so, and the group's
            // bounds are still updated.
            result = MapObject(member, 0, depth + 1);
            if (result != 0)
                break;
        }
        RecalcGroupBounds(object);
        return result;
    }
    default: return 0;
    }
}

void OffsetFrame(LongRect* r, Fixed dh, Fixed dv)
{
    OffsetLongRect(r, dh, dv);
}

} // namespace

int16_t EffectEdgeCode()
{
    return gEdge;
}

void SetEffectEdgeCode(int16_t edge)
{
    gEdge = edge;
}

long double* EffectEdgeSlope()
{
    // Callers get the variable itself, so writing through the pointer changes the line of the next
    // mapping.
    return &gSlope;
}

long double* EffectEdgeIntercept()
{
    return &gIntercept;
}

int16_t RememberedEffectHandle()
{
    return gRememberedHandle;
}

void SetRememberedEffectHandle(int16_t handle)
{
    gRememberedHandle = handle;
}

int16_t SetEffectEdgeLine(Handle frame, int32_t oldV, int32_t oldH, int16_t corner)
{
    if (frame == 0 || corner < 0 || corner > 3)
        return -1;
    PointBlock* block = LockCheckedPointBlock(frame);
    if (!block || BlockCount(block) < 4)
        return -1;
    LongPt* p = BlockPoints(block);
    LongPt& moved = p[corner + 1];
    // An unmoved corner gives no new line, and -1 tells the caller not to map.
    if (moved.v == oldV && moved.h == oldH)
        return -1;
    // A rotation needs no edge line, so the old one stays.
    if (CurrentEffectKind() == kEffectFreeRotate)
        return 0;
    const Fixed dh = WrapAbs(WrapSub(moved.h, oldH)), dv = WrapAbs(WrapSub(moved.v, oldV));
    const bool vertical = dh <= dv;
    // Only the larger move counts, and the other coordinate is put back in the frame itself. Equal
    // moves count as vertical.
    if (vertical)
        moved.h = oldH;
    else
        moved.v = oldV;
    int16_t fixedCorner = 0, edge = 0;
    FixedCornerOf(corner, vertical, &fixedCorner, &edge);
    const LongPt fixed = p[fixedCorner + 1];
    // The line has the form v = slope * h + intercept for all four edges. With the top edge from
    // (v 0, h 0) to (v 0, h 100) and corner 0 moved down to v 20, the slope is -0.2 and the
    // intercept 20, so the edge is at v 10 for h 50.
    gSlope = (X(fixed.v) - X(moved.v)) / (X(fixed.h) - X(moved.h));
    gIntercept = X(moved.v) - X(moved.h) * gSlope;
    gEdge = edge;
    // A left or right edge that is hardly tilted is very steep: 100 high and moved sideways by
    // 0.002, it has a slope of 50000 and is refused. The values are already set by then, so a
    // caller must not map after -1.
    if (!InRange(gIntercept) || !InRange(gSlope))
        return -1;
    return 0;
}

Fixed GetEffectMapParams(Fixed* size, int16_t edge, int16_t kind)
{
    const LongRect r = EffectFrameBounds();
    const Fixed height = WrapSub(r.bottom, r.top), width = WrapSub(r.right, r.left);
    const Fixed centreV = WrapAdd(r.top, height / 2), centreH = WrapAdd(r.left, width / 2);
    Fixed reference = 0, extent = 0;
    switch (edge) {
    case kEdgeTop:
        // The reference is the line that stays in place, and the extent runs from it to the edge,
        // with its sign. A frame from 0 to 100 gives 100 and -100 for the top edge, or 50 and -50
        // in a two-side perspective. Skew measures from the edge itself and does not need the
        // extent.
        reference = kind == kEffectSkew ? r.top : r.bottom;
        extent = WrapSub(r.top, r.bottom);
        if (kind == kEffectTwoSidePerspective) {
            reference = centreV;
            extent = -(height / 2);
        }
        break;
    case kEdgeBottom:
        reference = kind == kEffectSkew ? r.bottom : r.top;
        extent = height;
        if (kind == kEffectTwoSidePerspective) {
            reference = centreV;
            extent = height / 2;
        }
        break;
    case kEdgeLeft:
        reference = kind == kEffectSkew ? r.left : r.right;
        extent = WrapSub(r.left, r.right);
        if (kind == kEffectTwoSidePerspective) {
            reference = centreH;
            extent = -(width / 2);
        }
        break;
    default:
        reference = kind == kEffectSkew ? r.right : r.left;
        extent = width;
        if (kind == kEffectTwoSidePerspective) {
            reference = centreH;
            extent = width / 2;
        }
        break;
    }
    if (size)
        *size = extent;
    return reference;
}

void MapPointsThroughEffect(PointBlock* points, int16_t kind)
{
    if (!points || gEdge < kEdgeTop || gEdge > kEdgeRight)
        return;
    // Converted once for all points; SetEffectEdgeLine has checked that both values fit.
    const Fixed k = X2Fix(gSlope), c = X2Fix(gIntercept);
    Fixed size = 0;
    const Fixed reference = GetEffectMapParams(&size, gEdge, kind);
    const bool columns = gEdge == kEdgeTop || gEdge == kEdgeBottom;
    LongPt* p = BlockPoints(points);
    for (int32_t i = 1; i <= BlockCount(points); ++i) {
        // One coordinate of each point moves and the edge is read at the other, so a point's new
        // place never feeds back into its own calculation.
        Fixed& moved = columns ? p[i].v : p[i].h;
        // For the left and right edges the line is solved for h, which is why the slope becomes
        // the divisor.
        const Fixed edgeAt = columns ? WrapAdd(FixMul(k, p[i].h), c) : FixDiv(WrapSub(p[i].v, c), k);
        const Fixed d = WrapSub(edgeAt, reference);
        // Skew adds the edge's shift; the others scale the distance from the reference. With the
        // edge at v 10 in a frame from 0 to 100, a skew takes v 40 to 50. A one-side perspective
        // scales by -90 / -100 = 0.9 and gives 100 - 60 * 0.9 = 46.
        if (kind == kEffectSkew)
            moved = WrapAdd(moved, d);
        else
            moved = WrapAdd(reference, FixMul(WrapSub(moved, reference), FixDiv(d, size)));
    }
}

int16_t MapObjectThroughEffect(int16_t object, int16_t prepared)
{
    if (!CurrentObjectTableBase())
        return -1;
    return MapObject(object, prepared, 0);
}

int16_t LoadEffectState(int16_t object, int16_t drop)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return kRefused;
    const int16_t holder = GetObjectRecord(object)->effectData;
    // Every refusal comes before the running state is touched, so after one the current effect
    // goes on as it was.
    if (holder <= kSelectionObject || holder == object || !IsObjectIdInUse(holder))
        return kRefused;
    const uint32_t size = GetObjectRecord(holder)->dataSize;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(holder));
    // Effect data comes from documents: the frame block must lie inside it
    // and hold the points it claims.
    if (!data || size < static_cast<uint32_t>(kStoredFrameBlock + 8))
        return kRefused;
    const uint32_t frameSize = Load<uint32_t>(data, kStoredFrameSize);
    if (frameSize < 8 || frameSize > size - kStoredFrameBlock || frameSize > 65532u)
        return kRefused;
    const uint32_t count = Load<uint32_t>(data, kStoredFrameBlock + 4);
    if (count > (frameSize - 8) / 8)
        return kRefused;
    Handle frame = NewHandle(static_cast<int32_t>(frameSize), GMEM_MOVEABLE);
    if (frame == 0)
        return kRefused;
    // The frame is copied out because it has to outlive the holder, which may be disposed of
    // below.
    std::memcpy(HLock(frame), data + kStoredFrameBlock, frameSize);
    LongRect stored = Load<LongRect>(data, kStoredObjectBounds);
    LongRect effectFrame = Load<LongRect>(data, kStoredEffectFrame);
    LongRect rotationFrame = Load<LongRect>(data, kStoredRotationFrame);
    const int16_t kind = Load<int16_t>(data, kStoredKind);
    const int16_t handle = Load<int16_t>(data, kStoredHandle);
    const int16_t edge = Load<int16_t>(data, kStoredEdge);

    LongRect now;
    GetObjectLongRect(&now, object);
    // The object may have been moved since its effect was stored, so both frames and the points
    // follow its top left: stored left 10 and current left 35 shift them by 25. A change of size
    // is not taken into account.
    const Fixed dh = WrapSub(now.left, stored.left), dv = WrapSub(now.top, stored.top);
    OffsetFrame(&effectFrame, dh, dv);
    OffsetFrame(&rotationFrame, dh, dv);
    auto* block = static_cast<PointBlock*>(HLock(frame));
    OffsetPointList(block, dh, dv);

    // The old frame goes only now that its replacement is complete.
    DisposeEffectFrame();
    AdoptEffectFrame(frame);
    SetEffectFrameBounds(&effectFrame);
    SetRotationFrame(&rotationFrame);
    SetCurrentEffectKind(kind);
    gRememberedHandle = handle;
    gEdge = edge;
    SetRegenerateFromSource(1);
    SetMembersCarryRotations(false);
    SetEffectRefusalCode(0);
    if (drop) {
        // The link is cleared first, and nothing is read from the holder's data after this point.
        GetObjectRecord(object)->effectData = 0;
        DisposeObject(holder);
    }
    return 0;
}
