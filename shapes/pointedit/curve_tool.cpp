// The Bezier tool's presses and drags.
#include "shapes/pointedit/curve_tool.h"

#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/hit_test.h"
#include "document/layer_lists.h"
#include "document/object_attributes.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/draw_hooks.h"
#include "render/path_hit_test.h"
#include "render/view_mapping.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/pointedit/bezier_points.h"
#include "shapes/pointedit/curve_drags.h"
#include "shapes/pointedit/handle_slots.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shapes/pointedit/point_geometry.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/pointedit/segment_feedback.h"
#include "shell/palettes/tool_selection.h"
#include "document/snapping.h"

namespace {

constexpr int32_t kVarSelectionOptions = 230;
constexpr int32_t kVarDoubleClick = 197;
constexpr int32_t kVarClickCtrl = 245;
constexpr int32_t kVarViewCacheFlags = 40;
constexpr uint8_t kNoFirstHandle = 0x20;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kUndoPointEdit = 12;
constexpr int32_t kToolMsgCreated = 145;

bool Same(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}

LongPt Mirror(const LongPt& p, const LongPt& about)
{
    LongPt out;
    MirrorPointAbout(&out, &about, &p);
    return out;
}

bool NoFirstHandle()
{
    return (GetAppGlobalByte(kVarSelectionOptions) & kNoFirstHandle) != 0;
}

LongPt TrackedPoint()
{
    LongPt p = PointDragPoint();
    TrackSnappedPoint(&p, kTrackGivenPoint);
    return p;
}

// The drag of a new segment's end handle: s is the segment's first point.
struct AppendDrag {
    int16_t object;
    int32_t s;
    LongPt preview[2];  // the end anchor and the handle being pulled out
};

void AppendHandleCallback(DragPiece* piece, const LongPt* q, void* data, uint16_t, uint16_t constraint)
{
    auto* d = static_cast<AppendDrag*>(data);
    PathInPlace path;
    if (piece == nullptr || q == nullptr || !OpenPathInPlace(d->object, &path) || d->s + 3 > path.count)
        return;
    if (piece->flags & 0x02) {
        d->preview[1] = *q;
        SetHandleSlot(2, nullptr, q, GetHandleSlot(2, nullptr, nullptr));
        return;
    }
    LongPt start = path.Get(d->s), end = path.Get(d->s + 3);
    if (!TabKeyDown())
        path.Set(d->s + 2, Mirror(*q, end));
    if (NoFirstHandle()) {
        path.Set(d->s + 1, start);
    } else if (constraint == kConstrainCtrl) {
        path.Set(d->s + 1, start);
        path.Set(d->s + 2, end);
    } else {
        LongPt slotB;
        if (GetHandleSlot(3, nullptr, &slotB) != 0)
            path.Set(d->s + 1, slotB);
    }
}

// The three pieces of a new segment's drag: the segment, its second control
// line and the handle being pulled out of its end anchor.
void DragNewSegment(int16_t object, int32_t s)
{
    PathInPlace path;
    if (!OpenPathInPlace(object, &path) || s + 3 > path.count)
        return;
    AppendDrag d{object, s, {path.Get(s + 3), path.Get(s + 3)}};
    PointDragSet* set = NewPointDragSet(1);
    if (set == nullptr)
        return;
    set->AddPiece(kPieceSegment, 0x01, object, path.At(s));
    set->AddPiece(kPieceControlLine, 0, 0, path.At(s + 2));
    set->AddPiece(kPieceControlLine, 0x02, 0, reinterpret_cast<uint8_t*>(d.preview));
    TrackPointDrag(set, 1, nullptr, &AppendHandleCallback, &d);
    set->Dispose();
    // The pulled-out handle stays in slot 2 for the next segment, hidden.
    SetHandleSlot(2, &d.preview[0], &d.preview[1], 1);
    ShowHandleSlots(2, 0);
    ShowHandleSlots(3, 0);
}

struct EndDrag {
    int16_t object;
    int32_t in;        // the incoming control
    int32_t anchor;
    int32_t out;       // the outgoing control, 0 at the last anchor
    LongPt preview[2];
    Fixed inLength, outLength;
};

void EndHandleCallback(DragPiece* piece, const LongPt* q, void* data, uint16_t flags, uint16_t constraint)
{
    auto* d = static_cast<EndDrag*>(data);
    PathInPlace path;
    if (piece == nullptr || q == nullptr || !OpenPathInPlace(d->object, &path))
        return;
    if ((constraint & (kConstrainAlt | kConstrainCtrl)) == (kConstrainAlt | kConstrainCtrl))
        return;
    bool exact = (constraint & kConstrainAlt) != 0;
    LongPt a = path.Get(d->anchor);
    if (flags & 0x02) {
        LongPt out = *q;
        if (!exact)
            PlacePointAtDistance(&a, &out, d->outLength);
        if (d->out != 0 && piece->kind == kPieceSegment)
            path.Set(d->out, out);
        else if (piece->kind == kPieceControlLine)
            d->preview[1] = out;
    }
    if ((flags & 0x01) && d->in != 0) {
        LongPt in = Mirror(*q, a);
        if (!exact)
            PlacePointAtDistance(&a, &in, d->inLength);
        path.Set(d->in, in);
    }
}

// The current layer's objects, topmost first.
std::vector<int16_t> CurrentLayerTopDown()
{
    std::vector<int16_t> ids;
    int16_t layer = TheDocumentState().currentLayer;
    for (int16_t position = 1; position < 32767; ++position) {
        int16_t id = ObjectAtLayerPosition(layer, position);
        if (id < 0)
            break;
        ids.push_back(id);
    }
    return std::vector<int16_t>(ids.rbegin(), ids.rend());
}

} // namespace

void AppendSegmentByDrag(int16_t object)
{
    PathPoints points(object);
    int32_t n = points.count();
    if (n < 4 || !points.Grow(4))
        return;
    LongPt slotA, slotB;
    GetHandleSlot(2, &slotA, &slotB);
    bool shownHandle = Same(points[n], slotA);
    OrientCurveToSelectedEnd(object, points.block());
    DeselectAllPoints();
    LongPt start = points[n];
    LongPt end = TrackedPoint();
    points[n + 1] = start;
    points[n + 3] = end;
    points[n + 4] = end;
    if (shownHandle) {
        points[n + 2] = slotB;
        SetHandleSlot(3, &slotA, &slotB, 0);
    } else {
        points[n + 2] = Mirror(points[n - 1], start);
    }
    points.block()->count = static_cast<uint32_t>(n + 4);
    bool closes = PointsNearlyEqual(end, points[1]) != 0;
    if (closes) {
        points[n + 3] = points[1];
        points[n + 4] = points[1];
    }
    if (!points.Store())
        return;
    RecalcBezierBounds(object);
    PathPoints stored(object);
    XorDrawBezierSegment(&stored[n + 1]);
    SelectOnlyPoint(object, static_cast<int16_t>(n + 4));
    if (closes) {
        DragHandlePair(object, 2, 0x02);
        SetCurrentTool(kSelectionTool);
        return;
    }
    DragNewSegment(object, n + 1);
}

void AddSecondAnchor(int16_t object)
{
    PathPoints points(object);
    if (points.count() != 2 || !points.Grow(2))
        return;
    ResetHandleSlots();
    LongPt end = TrackedPoint();
    bool closes = PointsNearlyEqual(end, points[1]) != 0;
    if (closes)
        end = points[1];
    if (NoFirstHandle())
        points[2] = points[1];
    points[3] = end;
    points[4] = end;
    points.block()->count = 4;
    if (!points.Store())
        return;
    RecalcBezierBounds(object);
    PathPoints stored(object);
    XorDrawBezierSegment(&stored[1]);
    SelectOnlyPoint(object, 4);
    DragNewSegment(object, 1);
    if (closes)
        SetCurrentTool(kSelectionTool);
}

void DragEndHandle(int16_t object, int32_t anchor)
{
    SelectOnlyPoint(object, static_cast<int16_t>(anchor));
    {
        PathPoints points(object);
        if (points.block() == nullptr || points.count() < 4)
            return;
        OrientCurveToSelectedEnd(object, points.block());
        if (anchor == 1)
            anchor = points.count();
        points.Store();
    }
    PathInPlace path;
    if (!OpenPathInPlace(object, &path))
        return;
    int32_t n = path.count;
    bool last = anchor == n;
    EndDrag d{};
    d.object = object;
    d.anchor = anchor;
    d.in = last ? n - 1 : anchor - 2;
    d.out = last ? 0 : anchor + 1;
    LongPt a = path.Get(anchor);
    d.preview[0] = a;
    d.preview[1] = last ? Mirror(path.Get(d.in), a) : path.Get(d.out);
    d.inLength = d.in >= 1 ? PointDistance(path.Get(d.in), a) : 0;
    d.outLength = PointDistance(d.preview[1], a);
    PointDragSet* set = NewPointDragSet(1);
    if (set == nullptr)
        return;
    int32_t before = last ? n - 3 : anchor - 4;
    if (before >= 1)
        set->AddPiece(kPieceSegment, 0x01, object, path.At(before));
    if (d.in >= 1)
        set->AddPiece(kPieceControlLine, 0, 0, path.At(d.in));
    if (!last && anchor + 3 <= n) {
        set->AddPiece(kPieceSegment, 0x02, object, path.At(anchor));
        set->AddPiece(kPieceControlLine, 0, 0, path.At(anchor));
    } else {
        set->AddPiece(kPieceControlLine, 0x02, 0, reinterpret_cast<uint8_t*>(d.preview));
    }
    TrackPointDrag(set, 1, nullptr, &EndHandleCallback, &d);
    set->Dispose();
    if (!last) {
        SetCurrentTool(kSelectionTool);
        return;
    }
    DrawControlLine(&d.preview[0], &d.preview[1]);  // the preview line goes
    SetHandleSlot(2, &d.preview[0], &d.preview[1], 0);
}

int16_t FindPathEndNear(int16_t excluded, POINT point, int16_t* index)
{
    for (int16_t id : CurrentLayerTopDown()) {
        if (!IsObjectIdInUse(id) || GetObjectRecord(id)->kind != kKindBezier)
            continue;
        LongRect bounds;
        GetObjectLongRect(&bounds, id);
        RECT r;
        LongRectToRect(&bounds, &r);
        if (point.x < r.left - 3 || point.x > r.right + 3 || point.y < r.top - 3 || point.y > r.bottom + 3)
            continue;
        PathPoints points(id);
        int32_t n = points.count();
        int16_t hit = -1;
        if (n <= 3 && n >= 1)
            hit = 0;
        else if (n > 3 && !IsPathClosed(points.block()))
            hit = HitTestObjectPoint(id, point);
        if (hit == 0 || (hit == n - 1 && id != excluded)) {
            if (index != nullptr)
                *index = hit;
            return id;
        }
    }
    return 0;
}

void NewCurveByDrag(POINT point)
{
    DeselectAll();
    if (CheckFreeMemory() != 0)
        return;
    int16_t object = NewObjectId();
    if (object < 0)
        return;
    if (InitObjectRecord(kKindBezier, object) != 0) {
        DisposeObject(object);
        return;
    }
    LongPt press;
    PointToLongPt(point.x, point.y, &press);
    PointDragPoint() = press;
    // An anchor and its handle, the handle following the pointer.
    LongPt block[3] = {LongPt{}, press, press};
    PointBlock header{0, 2};
    std::memcpy(&block[0], &header, sizeof header);
    RECT mark;
    SetRectCentered(point.x, point.y, 3, 3, &mark);
    PointDragSet* set = NewPointDragSet(1);
    if (set != nullptr) {
        set->AddPiece(kPieceControlLine, 0x02, 0, reinterpret_cast<uint8_t*>(&block[1]));
        TrackPointDrag(
            set, 0, nullptr,
            [](DragPiece* piece, const LongPt* q, void*, uint16_t, uint16_t) { WritePiecePoint(*piece, 1, *q); },
            nullptr);
        set->Dispose();
        DrawControlLine(&block[1], &block[2]);
    }
    if (SetObjectData(object, block, sizeof block) != 1) {
        DisposeObject(object);
        return;
    }
    RecalcBezierBounds(object);
    BroadcastToolMessage(kToolMsgCreated, 0, 0, nullptr, object);
    AddToSelection(object);
    BeginUndo(kUndoCreate);
    SetAppGlobalShort(kVarViewCacheFlags, static_cast<int16_t>(GetAppGlobalShort(kVarViewCacheFlags) | 1));
    EnterPointEdit(object);
    SelectOnlyPoint(object, 1);
    RedrawSelectionHandles();
    SetPathEditMode(1);
}

int16_t JoinCurveAtEnd(int16_t a, int16_t b, int16_t hit)
{
    DeselectAll();
    DeselectAllPoints();
    AddToSelection(a);
    AddToSelection(b);
    RecalcGroupBounds(kSelectionObject);
    BeginUndo(kUndoPointEdit);
    SetUndoBegunFlag();
    PathPoints pb(b);
    int32_t nb = pb.count();
    if (hit != 0 || nb < 4)
        ReverseObjectPoints(b);
    PathPoints other(b);
    PathPoints joined(a);
    int32_t na = joined.count();
    nb = other.count();
    if (other.block() == nullptr || joined.block() == nullptr || na < 2 || nb < 2)
        return 0;
    // The connecting segment runs from a's end anchor to b's first point; a
    // curve still being drawn (an anchor and a handle) is itself the start of
    // the segment, and a short b gives only its anchor and handle.
    bool shortA = na < 4, shortB = nb < 4;
    int32_t end = shortA ? 4 : na + 4;
    int32_t total = end + (shortB ? 0 : nb);
    if (!joined.Grow(total - na))
        return 0;
    LongPt aEnd = shortA ? joined[1] : joined[na];
    LongPt bFirst = other[1];
    LongPt segment[4];
    if (!shortA && !shortB) {
        MakeJoiningSegment(&joined[na - 3], segment, &other[1]);
    } else {
        segment[0] = aEnd;
        segment[1] = shortA ? joined[2] : Mirror(joined[na - 1], aEnd);
        segment[2] = Mirror(other[2], bFirst);
        segment[3] = bFirst;
    }
    for (int k = 0; k < 4; ++k)
        joined[end - 3 + k] = segment[k];
    if (!shortB) {
        for (int32_t i = 1; i <= nb; ++i)
            joined[end + i] = other[i];
    }
    joined.block()->count = static_cast<uint32_t>(total);
    if (!joined.Store())
        return 0;
    DeselectObject(b);
    RemovePointEditRecord(b);
    if (TheDocumentState().undoKind == kUndoPointEdit)
        RemoveObjectFromLayer(b);
    else
        DisposeObject(b);
    RecalcBezierBounds(a);
    EnterPointEdit(a);
    return static_cast<int16_t>(shortB ? end - 1 : end);  // b's first anchor, 0-based
}

void PointEditMouseDown(POINT point)
{
    LiveDrawHooks()->beginSession();
    PointToLongPt(point.x, point.y, &PointDragPoint());
    int16_t object = 0, index = -1;
    if (AnySelectedInPointEdit() == 0 && !TabKeyDown()) {
        object = FindPathEndNear(0, point, &index);
        if (object != 0) {
            DeselectAll();
            AddToSelection(object);
            EnterPointEdit(object);
        }
    }
    if (AnySelectedInPointEdit() == 0) {
        NewCurveByDrag(point);
        LiveDrawHooks()->endSession();
        return;
    }
    if (GetAppGlobalShort(kVarDoubleClick) != 0 && GetAppGlobalByte(kVarClickCtrl) == 0) {
        LeavePointEditAll();
        LiveDrawHooks()->endSession();
        return;
    }
    if (object == 0) {
        object = GetSelectedObject(0);
        index = HitTestObjectPoint(object, point);
    }
    if (!TabKeyDown()) {
        int16_t end = -1;
        int16_t other = FindPathEndNear(object, point, &end);
        if (other != 0 && other != object)
            index = JoinCurveAtEnd(object, other, end);
    }
    RedrawSelectionHandles();
    BeginPointDrag(object, index);
    RedrawSelectionHandles();
    TakeUndoBegunFlag();
    LiveDrawHooks()->endSession();
}
