// Moving and nudging the selected points.
#include "shapes/pointedit/selected_points_move.h"

#include <algorithm>
#include <vector>

#include "basalt/dcluster.h"
#include "core/app_globals.h"
#include "document/groups.h"
#include "document/object_bookkeeping.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "render/view_mapping.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/kinds/object_id_set.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_marks.h"
#include "shell/document/document_scrolling.h"

namespace {

constexpr int32_t kVarEditFlags = 230;
constexpr uint8_t kEditFlagAutoScroll = 0x02;
constexpr int32_t kMaxParentDepth = 512;

bool Same(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}


void AddCurveAnchor(std::vector<bool>& moved, int32_t a, int32_t count, bool closed)
{
    auto mark = [&](int32_t i) {
        if (i >= 1 && i <= count)
            moved[static_cast<size_t>(i)] = true;
    };
    if (count <= 3) {
        // A curve still being drawn: the point and its neighbours move alone.
        mark(a);
        return;
    }
    mark(a);
    if (a == count) {
        mark(count - 1);
        if (closed) {
            mark(1);
            mark(2);
        }
        return;
    }
    if (a != 1) {
        mark(a - 2);
        mark(a - 1);
    } else if (closed) {
        mark(count - 1);
        mark(count);
    }
    mark(a + 1);
}

Fixed PixelsToDocH(int16_t pixels)
{
    return pixels < 0 ? -WindowLengthToDocH(static_cast<int16_t>(-pixels)) : WindowLengthToDocH(pixels);
}

Fixed PixelsToDocV(int16_t pixels)
{
    return pixels < 0 ? -WindowLengthToDocV(static_cast<int16_t>(-pixels)) : WindowLengthToDocV(pixels);
}

// The point indexes (ascending) that moving the object's selected points
// moves; keepCoincident leaves points lying on a moved point in place.
std::vector<int16_t> MovedPointIndexes(int16_t object, bool keepCoincident)
{
    std::vector<int16_t> indexes;
    ObjectIdSet* set = GetSelectedPointSet(object);
    std::vector<LongPt> p = ReadPathPoints(object);
    if (set == nullptr || p.size() < 2)
        return indexes;
    int32_t count = static_cast<int32_t>(p.size()) - 1;
    bool closed = count >= 2 && Same(p[1], p[static_cast<size_t>(count)]);
    bool curve = GetObjectRecord(object)->kind == kKindBezier;
    std::vector<bool> moved(p.size(), false);
    for (int32_t k = 1; k <= set->GetNumItems(); ++k) {
        int32_t i = set->IdAt(k);
        if (i < 1 || i > count)
            continue;
        if (curve) {
            AddCurveAnchor(moved, i, count, closed);
            continue;
        }
        moved[static_cast<size_t>(i)] = true;
        if (closed && (i == count || i == 1))
            moved[static_cast<size_t>(i == count ? 1 : count)] = true;
        if (!keepCoincident && i < count && Same(p[static_cast<size_t>(i + 1)], p[static_cast<size_t>(i)]))
            moved[static_cast<size_t>(i + 1)] = true;
    }
    for (int32_t i = 1; i <= count; ++i) {
        if (moved[static_cast<size_t>(i)])
            indexes.push_back(static_cast<int16_t>(i));
    }
    return indexes;
}

} // namespace

void MoveSelectedPointsBy(Fixed dh, Fixed dv)
{
    for (int16_t object : PointEditObjects()) {
        std::vector<int16_t> moved = MovedPointIndexes(object, false);
        std::vector<LongPt> p = ReadPathPoints(object);
        for (int16_t i : moved) {
            p[static_cast<size_t>(i)].h += dh;
            p[static_cast<size_t>(i)].v += dv;
        }
        WritePathPoints(object, p);
    }
}

void RecalcBoundsOfEditedObjects()
{
    for (int16_t object : PointEditObjects()) {
        RecalcPolyOrBezierBounds(object);
        int16_t parent = GetObjectRecord(object)->parent;
        for (int32_t depth = 0; parent > 1 && IsObjectIdInUse(parent) && depth < kMaxParentDepth; ++depth) {
            RecalcGroupBounds(parent);
            parent = GetObjectRecord(parent)->parent;
        }
    }
    RecalcGroupBounds(kSelectionObject);
}

int16_t NudgeSelectedPoints(int16_t dx, int16_t dy)
{
    if (AnyPointEdit() == 0 || PointEditObjects().empty())
        return 0;
    BeginUndo(kUndoChange);
    InvalidateObject(kSelectionObject);
    RedrawSelectionHandles();
    RedrawAllPointHandles();
    SuspendHandleFeedback();
    MoveSelectedPointsBy(PixelsToDocH(dx), PixelsToDocV(dy));
    RecalcBoundsOfEditedObjects();
    RedrawObject(kSelectionObject);
    if (GetAppGlobalByte(kVarEditFlags) & kEditFlagAutoScroll) {
        LongRect bounds;
        if (GetSelectionHandleBounds(&bounds)) {
            RECT r;
            LongRectToRect(&bounds, &r);
            ScrollToShowRect(&r);
        }
    }
    ResumeHandleFeedback();
    RedrawSelectionHandles();
    return 1;
}
