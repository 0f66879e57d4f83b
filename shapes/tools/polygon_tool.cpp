// The polygon and freehand tools' press and the finishing of their paths.
#include "shapes/tools/polygon_tool.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/interface_services_system.h"
#include "render/view_mapping.h"
#include "render/zoom_refresh.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/path_records.h"
#include "shapes/geometry/point_block.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shapes/pointedit/point_geometry.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/pointedit/selected_points_drag.h"
#include "shapes/tools/polygon_tracking.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarPointerLeftShape = 9;
constexpr int32_t kVarMode = 29;
constexpr int32_t kVarDrawingDeadline = 31;
constexpr int32_t kVarViewCacheFlags = 40;
constexpr int32_t kVarChangeCount = 58;
constexpr int32_t kVarUndoRefused = 69;
constexpr int32_t kVarUndoKind = 74;
constexpr int32_t kVarKeepTool = 126;
constexpr int32_t kVarDoubleClick = 197;
constexpr int32_t kVarDrawingOptions = 230;
constexpr int32_t kVarCurveFitSetting = 233;
constexpr int32_t kVarHitTestStamp = 244;
constexpr int32_t kVarCtrlAtClick = 245;

constexpr int16_t kFreehandTool = 8;
constexpr int16_t kPaintMode = 30;
constexpr uint8_t kWholePolygonInOnePass = 0x04;
constexpr uint8_t kNewPathsInPointEdit = 0x08;
constexpr int32_t kToolMsgCreated = 145;
constexpr uint32_t kCreatedMask = 0x40000000;
constexpr int16_t kCutPathMark = -96;  // word +26 of a path cut to the limit
constexpr uint16_t kOldWindows = 0x030A;
constexpr int16_t kFewPoints = 200;
constexpr int16_t kManyPoints = 2000;

void BeginDrawing()
{
    if (DrawHookTable* hooks = LiveDrawHooks())
        hooks->beginSession();
}

void EndDrawing()
{
    if (DrawHookTable* hooks = LiveDrawHooks())
        hooks->endSession();
}

void DropPendingInput()
{
    DiscardPendingMessages(WM_LBUTTONDOWN, WM_MBUTTONDBLCLK);
    DiscardPendingMessages(WM_KEYDOWN, WM_KEYLAST);
}

void MarkCut(int16_t object)
{
    ObjectRecord* r = GetObjectRecord(object);
    r->fillPattern = 0;
    r->param1 = kCutPathMark;
}

// The object's point header, read by a copy: object data is only 2-byte
// aligned. False when the data cannot hold it.
bool ReadHeader(int16_t object, PointBlock* header)
{
    const void* data = GetObjectDataPtr(object);
    if (!data || GetObjectRecord(object)->dataSize < sizeof(PointBlock))
        return false;
    std::memcpy(header, data, sizeof *header);
    return true;
}

// A path with more points than the limit keeps the first MaxPathPoints.
void CutToLimit(int16_t object)
{
    PointBlock header{};
    int32_t limit = MaxPathPoints();
    if (!ReadHeader(object, &header) || BlockCount(&header) <= limit)
        return;
    header.count = static_cast<uint32_t>(limit);
    std::memcpy(GetObjectDataPtr(object), &header, sizeof header);
    ResizeObjectData(object, PointBlockSize(limit));
    MarkCut(object);
}

// The first point of the object's data (the start of a one-point polygon).
LongPt FirstPoint(int16_t object)
{
    PointBlock header{};
    LongPt first{};
    if (!ReadHeader(object, &header) || BlockCount(&header) < 1
        || GetObjectRecord(object)->dataSize < static_cast<uint32_t>(PointBlockSize(1)))
        return first;
    std::memcpy(&first, static_cast<const uint8_t*>(GetObjectDataPtr(object)) + sizeof header, sizeof first);
    return first;
}

void FinishInDrawingMode(int16_t object, bool freehand, int16_t feedback)
{
    uint8_t options = GetAppGlobalByte(kVarDrawingOptions);
    ClearSelection();
    AddToSelection(object);
    if (!freehand && feedback) {
        if (options & kNewPathsInPointEdit)
            EnterPointEdit(object);
        RedrawPointEditObject(object);
    }
    if (feedback) {
        SetSelectionState(kSelectionObjects);
        DropPendingInput();
    } else {
        SetAppGlobalShort(kVarViewCacheFlags, static_cast<int16_t>(GetAppGlobalShort(kVarViewCacheFlags) | 1));
        SelectForPointEdit(object, 0);
        SetPathEditMode(1);
        RedrawSelectionHandles();
        SelectOnlyPoint(object, 1);
        if (MouseButtonDown()) {
            LongPt first = FirstPoint(object);
            TrackSelectedPoints(&first, 0, 1);
        }
    }
    if (freehand)
        RedrawObject(kSelectionObject);
    BeginUndo(kUndoCreate);
    if (GetAppGlobalShort(kVarHitTestStamp) != -1)
        SetAppGlobalShort(kVarHitTestStamp, GetAppGlobalShort(kVarChangeCount));
    if (GetAppGlobalShort(kVarKeepTool) != 0 && ((options & kWholePolygonInOnePass) || freehand))
        ClearSelection();
    else
        RedrawSelectionHandles();
}

// In paint editing the path is drawn into the edited image and not kept.
void FinishInPaintEditing(int16_t object, bool pointerLeftShape)
{
    DropPendingInput();
    LongRect bounds;
    GetObjectLongRect(&bounds, object);
    GrowPaintMapToRect(&bounds, 0);
    EndDrawing();
    BeginPaintDrawing();
    DrawObject(object);
    EndPaintDrawing();
    BeginDrawing();
    ClearSelection();
    DisposeObject(object);
    // The edited image's view is refreshed here (RefreshPaintView) once it
    // is built.
    if (pointerLeftShape)
        RefreshSelectionHandles();
}

} // namespace

int16_t FreehandResultMode()
{
    return TheDocumentState().freehandResult;
}

int16_t MaxPathPoints()
{
    if (GetWindowsVersion() < kOldWindows && FreehandResultMode() == kFreehandBezierCurves)
        return kFewPoints;
    return kManyPoints;
}

void PolygonToolMouseDown(uint32_t windowPoint)
{
    auto x = static_cast<int16_t>(windowPoint & 0xFFFF);
    auto y = static_cast<int16_t>(windowPoint >> 16);
    PointToLongPt(x, y, &PointDragPoint());
    if (AnySelectedInPointEdit() == 0) {
        CreatePathByTracking(x, y);
        return;
    }
    if (GetAppGlobalShort(kVarDoubleClick) != 0 && GetAppGlobalByte(kVarCtrlAtClick) == 0) {
        LeavePointEditAll();
        return;
    }
    int16_t object = GetSelectedObject(0);
    int16_t index = PathEditOptionOn(1) ? HitTestObjectPoint(object, POINT{x, y}) : -1;
    RedrawSelectionHandles();
    BeginPointDrag(object, index);
    RedrawSelectionHandles();
}

void CreatePathByTracking(int16_t x, int16_t y)
{
    bool freehand = GetAppGlobalShort(kVarCurrentTool) == kFreehandTool;
    bool paint = GetAppGlobalShort(kVarMode) == kPaintMode;
    bool drawing = GetAppGlobalShort(kVarMode) == kDrawingMode;
    int16_t feedback = (paint || (GetAppGlobalByte(kVarDrawingOptions) & kWholePolygonInOnePass) || freehand) ? 1 : 0;
    if (paint) {
        // The floating paint selection is committed here (CommitPaintSelection)
        // once it is built.
        int16_t refusedBefore = GetAppGlobalShort(kVarUndoRefused);
        BeginUndo(kUndoPaint);
        if (GetAppGlobalShort(kVarUndoKind) != kUndoPaint && refusedBefore == 0)
            return;
    }
    BeginDrawing();
    DeselectAll();
    int16_t object = CheckFreeMemory() == 0 ? NewObjectId() : -1;
    if (object < 0) {
        EndDrawing();
        return;
    }
    if (InitObjectRecord(kKindPolygon, object) != 0) {
        DisposeObject(object);
        EndDrawing();
        return;
    }
    ScalePenToPaintZoom(object);
    int16_t tracked = TrackPolygonPoints(x, y, object, feedback);
    SetAppGlobalLong(kVarDrawingDeadline, static_cast<intptr_t>(GetTickCount() + 20));
    if (!tracked) {
        DisposeObject(object);
        EndDrawing();
        return;
    }
    if (freehand && drawing && FinishFreehandPath(object) == 1) {
        EndDrawing();
        return;
    }
    CutToLimit(object);
    BroadcastToolMessage(kToolMsgCreated, 1, kCreatedMask, nullptr, object);
    if (drawing)
        FinishInDrawingMode(object, freehand, feedback);
    else if (paint)
        FinishInPaintEditing(object, GetAppGlobalShort(kVarPointerLeftShape) != 0);
    EndDrawing();
}

int16_t FinishFreehandPath(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    int16_t mode = FreehandResultMode();
    if (mode == kFreehandSmoothPolygons) {
        ReduceAndSmoothPolygon(object);
        return 0;
    }
    if (mode != kFreehandBezierCurves)
        return 0;
    if (CopyObjectDataToScratch(object) != 0)
        return 0;
    RecalcPathBounds(object);
    LongRect bounds;
    GetObjectLongRect(&bounds, object);
    SetObjectLongRect(&bounds, object);
    Handle scratch = ObjectDataScratchHandle();
    Fixed tolerance = static_cast<Fixed>(GetAppGlobalByte(kVarCurveFitSetting) * 2 - 1) * kFixedOne;
    int16_t status = FitCurveService(&scratch, tolerance, 0, 1, 0, 140, 2, 5);
    SetObjectDataScratchHandle(scratch);
    if (status != 0)
        return status;
    if (SetObjectDataFromHandle(object, scratch, GetHandleSize(scratch)) != 1) {
        DisposeObject(object);
        return 1;
    }
    GetObjectRecord(object)->kind = kKindBezier;
    RecalcBezierBounds(object);
    return 0;
}

int32_t StorePathPoints(int16_t object, Handle* points)
{
    if (!points || !IsObjectIdInUse(object))
        return -1;
    PointBlock* block = LockCheckedPointBlock(*points);
    if (!block)
        return -1;
    int32_t limit = MaxPathPoints();
    if (BlockCount(block) > limit) {
        block->count = static_cast<uint32_t>(limit);
        SetHandleSize(points, PointBlockSize(limit));
        MarkCut(object);
    }
    int32_t size = GetHandleSize(*points);
    if (GetAppGlobalShort(kVarMode) == kPaintMode && AllocObjectData(object, size) == 1) {
        BlockMove(HLock(*points), GetObjectDataPtr(object), size);
        return 1;
    }
    return SetObjectDataFromHandle(object, *points, size);
}
