// DeleteSelectedPoints, CanJoinPaths, JoinPaths and SmoothCommand.
#include "shapes/pointedit/point_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/memory.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "shell/app/interface_drawing.h"
#include "document/object_attributes.h"
#include "document/object_pen.h"
#include "shapes/kinds/object_id_set.h"
#include "render/view_mapping.h"
#include "shapes/geometry/object_point_lists.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/path_records.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/pointedit/bezier_points.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/pointedit/polygon_points.h"
#include "shapes/pointedit/selected_points_move.h"
#include "shell/editing/lock_command.h"
#include "shell/palettes/tool_selection.h"
#include "win/user_paint.h"

namespace {

constexpr int16_t kSelectionReshape = 97;
constexpr int16_t kUndoPointEdit = 12;
constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarSelectionOptions = 230;
constexpr uint8_t kStraightJoin = 0x20;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kPolygonTool = 9;
constexpr int16_t kBezierTool = 10;
constexpr int32_t kToolMsgSmooth = 102;
constexpr int16_t kMergePixels = 15;

int16_t CurrentTool()
{
    return GetAppGlobalShort(kVarCurrentTool);
}

bool IsClosedList(const std::vector<LongPt>& p)
{
    size_t n = p.size() - 1;
    return n >= 2 && p[1].h == p[n].h && p[1].v == p[n].v;
}

// A point list handle's points, index 0 unused; empty for a damaged handle.
std::vector<LongPt> ListPoints(Handle list)
{
    std::vector<LongPt> points;
    const PointBlock* block = LockCheckedPointBlock(list);
    if (block == nullptr)
        return points;
    points.resize(static_cast<size_t>(BlockCount(block)) + 1);
    std::memcpy(points.data(), block, 8 * points.size());
    return points;
}

void DisposeList(Handle list)
{
    if (list != 0)
        DisposeHandle(list);
}

// The two objects' point lists, both polygon lists unless either cannot
// become a polygon.
bool TakeLists(int16_t a, int16_t b, bool* bezier, std::vector<LongPt>* pa, std::vector<LongPt>* pb)
{
    *bezier = !(CanConvertToPolygon(a) && CanConvertToPolygon(b));
    if (*bezier && !(CanConvertToBezier(a) && CanConvertToBezier(b)))
        return false;
    Handle la = *bezier ? GetBezierPointList(a) : GetPolygonPointList(a);
    Handle lb = *bezier ? GetBezierPointList(b) : GetPolygonPointList(b);
    *pa = ListPoints(la);
    *pb = ListPoints(lb);
    DisposeList(la);
    DisposeList(lb);
    return !pa->empty() && !pb->empty();
}

Fixed Distance(const LongPt& a, const LongPt& b)
{
    return PointDistance(a, b);
}

void ReverseList(std::vector<LongPt>& p)
{
    std::reverse(p.begin() + 1, p.end());
}

// Removes an object that the join or the point deletion consumed: kept out of
// its layer for the undo step of kind 12, else disposed.
void RemoveConsumedObject(int16_t object)
{
    RemovePointEditRecord(object);
    DeselectObject(object);
    if (TheDocumentState().undoKind == kUndoPointEdit)
        RemoveObjectFromLayer(object);
    else
        DisposeObject(object);
}

void DeletePointsOfObject(int16_t object)
{
    PathPoints points(object);
    PointBlock* block = points.block();
    if (block == nullptr)
        return;
    ObjectIdSet* set = GetSelectedPointSet(object);
    if (set == nullptr)
        return;
    std::vector<int16_t> selected;
    for (int32_t i = 1; i <= set->GetNumItems(); ++i)
        selected.push_back(set->IdAt(i));
    std::sort(selected.begin(), selected.end());
    bool bezier = GetObjectRecord(object)->kind == kKindBezier;
    int16_t smoothed = (GetObjectRecord(object)->flags & 1) ? 1 : 0;
    int32_t closingAnchor = bezier && IsPathClosed(block) ? BlockCount(block) : 0;
    bool deleteClosing = false;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        int32_t index = *it;
        if (index < 1 || index > BlockCount(block))
            continue;
        if (!bezier) {
            DeletePolygonPointAt(index - 1, block, smoothed);
            continue;
        }
        if (index == closingAnchor) {
            deleteClosing = true;  // after the others, while it still closes the curve
            continue;
        }
        DeleteBezierAnchor(index, block);
    }
    if (deleteClosing)
        DeleteBezierAnchor(BlockCount(block), block);
    points.Store();
}

} // namespace

void DeleteSelectedPoints()
{
    if (GetSelectionState() == kSelectionReshape)
        return;
    RedrawSelectionHandles();
    std::vector<int16_t> whole;
    for (int16_t object : PointEditObjects()) {
        if (AllVisitedPointsSelected(object)) {
            ClearUndo();
            whole.push_back(object);
            continue;
        }
        DeletePointsOfObject(object);
    }
    for (int16_t object : whole) {
        RemovePointEditRecord(object);
        DeselectObject(object);
        DisposeObject(object);
    }
    RecalcBoundsOfEditedObjects();
    ClearPointEditList();
    if (CountSelected() == 0) {
        SetSelectionState(kSelectionNone);
    } else {
        int16_t tool = CurrentTool();
        int16_t first = GetSelectedObject(0);
        PathPoints points(first);
        int32_t count = points.count();
        if ((tool == kPolygonTool || tool == kBezierTool) && (count > 2 || (tool == kPolygonTool && count == 2)))
            SelectPoint(first, static_cast<int16_t>(count));
    }
    RedrawSelectionHandles();
    InvalidateActiveView();
}

int16_t CanJoinPaths(int16_t a, int16_t b)
{
    if (a == b || !IsObjectIdInUse(a) || !IsObjectIdInUse(b) || IsLockedOrGuide(a) || IsLockedOrGuide(b))
        return 0;
    bool bezier = false;
    std::vector<LongPt> pa, pb;
    if (!TakeLists(a, b, &bezier, &pa, &pb))
        return 0;
    size_t least = bezier ? 4 : 2;
    if (pa.size() - 1 < least || pb.size() - 1 < least)
        return 0;
    return IsClosedList(pa) || IsClosedList(pb) ? 0 : 1;
}

JoinEnds ChooseJoinEnds(int16_t a, int16_t b, int32_t countA, int32_t countB, const LongPt* pa, const LongPt* pb)
{
    auto oneEndSelected = [](int16_t object, int32_t count, int32_t* end) {
        if (!IsObjectInPointEdit(object))
            return false;
        bool first = IsPointSelected(object, 1) != 0;
        bool last = IsPointSelected(object, static_cast<int16_t>(count)) != 0;
        if (first == last)
            return false;
        *end = first ? 1 : count;
        return true;
    };
    JoinEnds ends{1, 1};
    if (oneEndSelected(a, countA, &ends.endA) && oneEndSelected(b, countB, &ends.endB))
        return ends;
    ends = JoinEnds{1, 1};
    Fixed best = Distance(pa[1], pb[1]);
    const JoinEnds others[] = {{1, countB}, {countA, 1}, {countA, countB}};
    for (JoinEnds e : others) {
        Fixed d = Distance(pa[e.endA], pb[e.endB]);
        if (d < best) {
            best = d;
            ends = e;
        }
    }
    return ends;
}

void JoinPaths(int16_t a, int16_t b)
{
    if (CanJoinPaths(a, b) == 0) {
        MessageBeep(0);
        return;
    }
    BeginUndo(kUndoPointEdit);
    bool bezier = false;
    std::vector<LongPt> pa, pb;
    if (!TakeLists(a, b, &bezier, &pa, &pb)) {
        MessageBeep(0);
        return;
    }
    int32_t ca = static_cast<int32_t>(pa.size()) - 1;
    int32_t cb = static_cast<int32_t>(pb.size()) - 1;
    JoinEnds ends = ChooseJoinEnds(a, b, ca, cb, pa.data(), pb.data());
    bool merge = DocLengthToWindowH(Distance(pa[ends.endA], pb[ends.endB])) <= kMergePixels;
    if (ShiftKeyDown())
        merge = !merge;
    // The joined end of a becomes its last point, that of b its first.
    if (ends.endA == 1)
        ReverseList(pa);
    if (ends.endB != 1)
        ReverseList(pb);

    std::vector<LongPt> joined(pa.begin(), pa.end());
    LongPt& endA = joined.back();
    if (!bezier) {
        if (merge) {
            endA.h = endA.h / 2 + pb[1].h / 2;
            endA.v = endA.v / 2 + pb[1].v / 2;
            joined.insert(joined.end(), pb.begin() + 2, pb.end());
        } else {
            joined.insert(joined.end(), pb.begin() + 1, pb.end());
        }
    } else if (merge) {
        // The shared anchor is the midpoint; the controls beside it move with
        // their anchors.
        LongPt mid{endA.v / 2 + pb[1].v / 2, endA.h / 2 + pb[1].h / 2};
        LongPt& controlA = joined[joined.size() - 2];
        controlA.h += mid.h - endA.h;
        controlA.v += mid.v - endA.v;
        pb[2].h += mid.h - pb[1].h;
        pb[2].v += mid.v - pb[1].v;
        endA = mid;
        pb[1] = mid;
        joined.insert(joined.end(), pb.begin() + 1, pb.end());
    } else {
        LongPt segment[4];
        bool straight = ((GetAppGlobalByte(kVarSelectionOptions) & kStraightJoin) != 0) != (ControlKeyDown() != 0);
        if (straight) {
            SetLineSegment(endA.h, endA.v, pb[1].h, pb[1].v, segment);
        } else {
            // MakeJoiningSegment reads a's last segment and b's first one.
            MakeJoiningSegment(&joined[joined.size() - 4], segment, &pb[1]);
        }
        joined.insert(joined.end(), segment, segment + 4);
        joined.insert(joined.end(), pb.begin() + 1, pb.end());
    }
    PointBlock header{0, static_cast<uint32_t>(joined.size() - 1)};
    std::memcpy(joined.data(), &header, sizeof header);
    if (SetObjectData(a, joined.data(), PointBlockSize(static_cast<int32_t>(joined.size()) - 1)) != 1) {
        MessageBeep(0);
        return;
    }
    RemovePointEditRecord(a);
    GetObjectRecord(a)->kind = bezier ? kKindBezier : kKindPolygon;
    RecalcPolyOrBezierBounds(a);
    RemoveConsumedObject(b);
    RecalcGroupBounds(kSelectionObject);
    InvalidateActiveView();
}

void SmoothCommand(int16_t mode)
{
    if (GetSelectionState() != kSelectionObjects)
        return;
    BeginUndo(kUndoPointEdit);
    std::vector<int16_t> objects;
    for (int16_t i = 0; i < CountSelected(); ++i)
        objects.push_back(GetSelectedObject(i));
    RedrawSelectionHandles();
    for (int16_t object : objects) {
        if (!IsObjectIdInUse(object) || IsLockedOrGuide(object))
            continue;
        if (GetObjectRecord(object)->kind == kKindExternal) {
            int16_t data[2] = {mode, object};
            SendToolMessage(ToolIndexOfObject(object), nullptr, kToolMsgSmooth, reinterpret_cast<intptr_t>(data));
            continue;
        }
        SetPolygonSmooth(object, mode);
    }
    if (CurrentTool() == kPolygonTool)
        SetCurrentTool(kSelectionTool);
    RedrawSelectionHandles();
    InvalidateObject(kSelectionObject);
    RedrawObject(kSelectionObject);
}

void SelectAllAnchorsCommand()
{
    LiveDrawHooks()->beginSession();
    RedrawSelectionHandles();
    ClearPointEditList();
    for (int16_t i = 0; i < CountSelected(); ++i) {
        int16_t object = GetSelectedObject(i);
        if (IsObjectInPointEdit(object))
            SelectAllAnchorsOf(object);
    }
    RedrawSelectionHandles();
    LiveDrawHooks()->endSession();
}
