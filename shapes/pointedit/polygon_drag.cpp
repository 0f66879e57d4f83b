// TrackPolygonPointDrag.
#include "shapes/pointedit/polygon_drag.h"

#include "core/app_globals.h"
#include "core/input_state.h"
#include "document/snapping.h"
#include "render/draw_hooks.h"
#include "render/path_hit_test.h"
#include "render/view_mapping.h"
#include "shapes/geometry/point_block.h"
#include "shapes/pointedit/bezier_points.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shapes/pointedit/polygon_points.h"
#include "shapes/pointedit/selected_points_drag.h"
#include "shell/palettes/tool_selection.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarExtendPoints = 254;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kPolygonTool = 9;
constexpr int16_t kActionEdit = 1;
constexpr int16_t kActionAdd = 2;
constexpr int16_t kActionDelete = 3;

POINT WindowOf(const LongPt& p)
{
    uint32_t packed = LongPtToPoint(&p);
    return POINT{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
}

uint32_t Packed(POINT p)
{
    return static_cast<uint16_t>(p.x) | (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16);
}

// Both end points of the pressed edge selected (added with the extend flag).
void SelectEdgeEnds(int16_t object, const PointBlock* block, int32_t edge)
{
    int32_t count = BlockCount(block);
    int32_t first = edge, second = edge + 1;
    if (IsPathClosed(block) && first == 1)
        first = count;  // the last point stands for the first
    if (GetAppGlobalByte(kVarExtendPoints) == 0)
        DeselectAllPoints();
    SelectPoint(object, static_cast<int16_t>(first));
    SelectPoint(object, static_cast<int16_t>(second));
}

// The polygon tool closes the polygon when its new vertex comes within
// 9 pixels of the first one.
void CloseWhenBackAtStart(int16_t object, const int16_t* pen)
{
    PathPoints points(object);
    int32_t count = points.count();
    if (count < 3 || !PointsNearlyEqual(points[count], points[1]))
        return;
    XorPolygonEdge(points.block(), count - 1, pen);
    points[count] = points[1];
    XorPolygonEdge(points.block(), count - 1, pen);
    points.Store();
    SetCurrentTool(kSelectionTool);
}

} // namespace

int16_t TrackPolygonPointDrag(int16_t object, int16_t index, int16_t, int16_t, int16_t smoothed, const int16_t* pen)
{
    PathPoints points(object);
    if (points.block() == nullptr)
        return -1;
    int32_t b = index;
    uint16_t flags = GetConstraintFlags();
    bool polygonTool = GetAppGlobalShort(kVarCurrentTool) == kPolygonTool;
    bool closed = IsPathClosed(points.block()) != 0;
    bool refused = false, beeped = false;
    LiveDrawHooks()->beginSession();

    if ((flags & kConstrainAlt) && b >= 0) {
        if (closed || points.Grow(1))
            OpenOrClosePolygonAt(points.block(), b, closed ? 1 : 0, smoothed, pen);
        else
            refused = true;
        points.Store();
    } else if (static_cast<int16_t>(PathEditClickMode(PathEditMode(), flags) & 0xFFFF) == kActionDelete) {
        if (b >= 0) {
            refused = beeped = DeletePolygonPoint(points.block(), object, b, smoothed, pen) != 0;
            points.Store();
        }
    } else {
        int16_t action = static_cast<int16_t>(PathEditClickMode(PathEditMode(), flags) & 0xFFFF);
        POINT pointer = WindowOf(PointDragPoint());
        bool edgePress = false, inserted = false;
        if (b < 0 && !smoothed && !polygonTool && action == kActionEdit) {
            int32_t edge = 1;
            if (HitTestPolygonEdge(points.block(), Packed(pointer), &edge) >= 0) {
                SelectEdgeEnds(object, points.block(), edge);
                edgePress = true;
            }
        }
        if (!edgePress && (action == kActionAdd || b < 0)) {
            bool ctrl = polygonTool && (flags & kConstrainCtrl);
            if (!points.Grow(ctrl ? 2 : 1)) {
                refused = true;
            } else {
                int32_t at = -1;
                if (!polygonTool && !smoothed)
                    at = InsertPointOnEdge(points.block(), pointer, pen);
                if (at >= 0) {
                    b = at;
                    inserted = true;
                } else if (polygonTool) {
                    OrientCurveToSelectedEnd(object, points.block());
                    b = points.count() - 1;
                } else if (b < 0) {
                    refused = true;
                }
                if (!refused && at < 0) {
                    InsertPolygonPointAfter(points.block(), b, smoothed, pen);
                    inserted = true;
                    if (polygonTool) {
                        b = points.count() - 1;
                        LongPt tracked = PointDragPoint();
                        TrackSnappedPoint(&tracked, kTrackGivenPoint);
                        points[b + 1] = tracked;
                        XorPolygonEdge(points.block(), b, pen);
                        if (ctrl)
                            InsertPolygonPointAfter(points.block(), b, smoothed, pen);
                    }
                }
            }
        }
        if (inserted || polygonTool)
            DeselectAllPoints();
        if (!refused)
            refused = !points.Store();
        if (!refused && b >= 0 && b < points.count()) {
            bool drag = edgePress || (ClickSelectPoint(object, static_cast<int16_t>(b + 1)) & 0xFF) == 0;
            if (drag) {
                LongPt start = edgePress ? PointDragPoint() : points[b + 1];
                // The drag feedback of the selection tool is anchored at `start` here.
                if (MouseButtonDown())
                    TrackSelectedPoints(&start, inserted ? 1 : 0, 0);
            }
        }
        if (polygonTool && !refused)
            CloseWhenBackAtStart(object, pen);
    }
    LiveDrawHooks()->endSession();
    if (refused) {
        if (!beeped)
            MessageBeep(0);
        return -1;
    }
    return 0;
}
