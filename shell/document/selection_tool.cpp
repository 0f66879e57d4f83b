/*
 * Turns a press of the selection tool into a drag, a selection change or an edit.
 * SelectToolMouseDown tries the possible targets in a fixed order: handles, guides, empty space,
 * the object's own tool, a double click, point editing, and last selecting and moving. The first
 * that takes the press ends it. Drags run to their end inside these calls, and the kind of drag is
 * passed on through application globals. The selection handles are taken off before a drag and put
 * back after it, so every early return has to keep their redraws balanced.
 */
#include "shell/document/selection_tool.h"

#include "paint/paint_mode.h"
#include "shapes/effects/effect_frame.h"
#include "core/app_globals.h"
#include "core/events.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/guides.h"
#include "document/guides_drag.h"
#include "document/hit_test.h"
#include "document/object_bookkeeping.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/snapping.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "render/blend_hooks_drag.h"
#include "shapes/effects/resize_drag.h"
#include "shapes/kinds/arc_editing.h"
#include "shapes/kinds/corner_radius_drag.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/document/drag_move.h"
#include "shell/document/mouse_down.h"
#include "shell/document/rulers.h"
#include "shell/document/track_feedback.h"
#include "shell/document/view_window.h"
#include "shell/frame/menu_dispatch.h"
#include "shell/palettes/tool_selection.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarConstrainMode = 101;
constexpr int32_t kVarLastTracked = 102;
constexpr int32_t kVarDoubleClickAction = 127;
constexpr int32_t kVarDoubleClick = 197;
constexpr int32_t kVarConstrainOff = 212;
constexpr int32_t kVarSelectionOptions = 230;
constexpr int32_t kVarCtrlAtClick = 245;
constexpr int32_t kVarConstrain = 254;

constexpr int16_t kSelectionTool = 1;
constexpr int16_t kTextTool = 2;
constexpr int16_t kMoveDrag = 3;
constexpr int16_t kCornerDrag = 4;
constexpr int16_t kNoPoint = -32000;
constexpr uint8_t kHandleDragWhole = 0x40;
constexpr uint8_t kHandlesDragPoints = 0x08;
constexpr DWORD kToggleWait = 320;
constexpr int16_t kPenModeXor = 10;
constexpr int32_t kToolMsgObjectClick = 153;
constexpr uint32_t kCap1ObjectClicks = 0x80000000u;
constexpr uint16_t kObjectSpecsCommand = 3332;
constexpr int16_t kActionPlain = 0;
constexpr int16_t kActionEdit = 1;
constexpr int16_t kActionSpecs = 2;

bool IsPath(uint8_t kind)
{
    return kind == kKindPolygon || kind == kKindBezier;
}

// The object must exist, as the record is read without a test.
bool InPointEdit(int16_t object)
{
    return (GetObjectRecord(object)->flags & kObjectPointEdit) != 0;
}

// Climbs the parents to the outermost group: if 9 lies in 7 and 7 in 5, which has no parent, the
// result is 5. An object without a valid parent is returned itself.
int16_t TopLevelOf(int16_t object)
{
    // A parent chain longer than the table is broken: stop there.
    for (int16_t guard = 0; guard < kObjectTableLimit; ++guard) {
        int16_t parent = GetObjectRecord(object)->parent;
        if (parent <= kSelectionObject || !IsObjectIdInUse(parent))
            return object;
        object = parent;
    }
    return object;
}

void SetLastTracked(int16_t x, int16_t y)
{
    int16_t words[2] = {x, y};
    AccessAppGlobal(kVarLastTracked, words, kAppGlobalSet);
}

// The object whose handle the point hits: the single selected one, the one
// whose handle is hit, or the first selected.
int16_t HandleOwner(POINT point)
{
    if (CountSelected() == 1)
        return GetSelectedObject(0);
    // With several objects selected the hit decides. An id that is not in use falls back to the
    // first selected object.
    int16_t owner = FindObjectByHandleHit(kSelectionObject, point);
    if (owner > kSelectionObject && IsObjectIdInUse(owner))
        return owner;
    return GetSelectedObject(0);
}

// The option to resize everything together never applies to an object in point editing.
bool DragsWholeSelection(int16_t object)
{
    return (GetAppGlobalByte(kVarSelectionOptions) & kHandleDragWhole) != 0 && !InPointEdit(object);
}

// Call this before the object changes. A whole-selection drag records a change, a single one a
// replacement, and for that the target must be stored before BeginUndo.
void BeginHandleUndo(int16_t object)
{
    if (DragsWholeSelection(object)) {
        InvalidateObject(kSelectionObject);
        BeginUndo(kUndoChange);
        return;
    }
    InvalidateObject(object);
    TheDocumentState().undoTargetObject = object;
    BeginUndo(kUndoReplace);
}

// The object extent that proportional resizing keeps; 0 asks for a square.
void RecordObjectExtent(int16_t object)
{
    ObjectRecord* record = GetObjectRecord(object);
    uint8_t kind = record->kind;
    bool keeps = kind == kKindText || kind == kKindContainer || kind == kKindPaint || kind == kKindPicture
                 || (kind >= 8 && kind <= kKindBezier);
    ViewClickState& click = GetViewClickState();
    // Cleared first, so that a kind that does not keep its proportions cannot inherit the extent
    // of an earlier click.
    click.extentWidth = 0;
    click.extentHeight = 0;
    // Tool objects keep their extent when their tool answers message 117;
    // that question is asked with the resize by handles.
    if (!keeps)
        return;
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    // The bounds may run backwards, hence the absolute value. The shift drops the fraction: left
    // 200 and right 79.25 give a width of 120.
    click.extentWidth = static_cast<int16_t>(LongAbs(bounds.right - bounds.left) >> 16);
    click.extentHeight = static_cast<int16_t>(LongAbs(bounds.bottom - bounds.top) >> 16);
}

// Picks the kind of drag from the handle code. The special codes for corner radius, arc end and
// tool handles count only for objects that are not paths; everything else is a resize. All
// branches run on to the end, where the hook session is closed and the result redrawn.
void DragHandleOf(int16_t object, int16_t code, POINT point)
{
    ObjectRecord* record = GetObjectRecord(object);
    uint8_t kind = record->kind;
    // These special handles start with the constraint on and without a last tracked point, so
    // nothing from an earlier drag carries over.
    if (code >= kHandleCornerSize && code <= 99) {
        SetAppGlobalByte(kVarConstrain, 1);
        SetAppGlobalByte(kVarCtrlAtClick, 0);
        SetAppGlobalShort(kVarConstrainMode, kCornerDrag);
        GetTrackState().directionPending = false;
        SetLastTracked(kNoPoint, kNoPoint);
        EndTrackFeedback();
    }
    DrawHookTable* hooks = LiveDrawHooks();
    hooks->beginSession();
    SetPenFromObject(object, 1);
    if (!IsPath(kind) && code == kHandleCornerSize) {
        BeginHandleUndo(object);
        // The blend hooks must be removed at the end of the same branch. The arc and tool branches
        // do not install them.
        InstallDragBlendHooks();
        SetAppGlobalByte(kVarConstrainOff, 1);
        LongRect frame{};
        GetObjectLongRect(&frame, object);
        LivePortProcs()->setPenMode(kPenModeXor);
        DrawObjectAsOutline(&frame, object);
        TrackCornerRadius(object, static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
        RemoveDragBlendHooks();
    } else if (!IsPath(kind) && code == kHandleArcEnd) {
        BeginHandleUndo(object);
        DragArcAngleHandle(object);
    } else if (!IsPath(kind) && code > kHandleArcEnd) {
        BeginHandleUndo(object);
        SendToolObjectMessage57(object, code);
    } else {
        RecordObjectExtent(object);
        // A line's record takes the code of the dragged handle before the resize begins.
        if (kind == kKindLine)
            GetObjectRecord(object)->param1 = code;
        InstallDragBlendHooks();
        if (IsPath(kind)) {
            BeginHandleUndo(object);
            // Handle codes count from 0 here, but the drag procedures get them counted from 1:
            // code 3 is passed as 4.
            DragPathHandle(object, point, static_cast<int16_t>(code + 1));
        } else {
            LongPt start{};
            PointToLongPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &start);
            TrackObjectResize(object, &start, static_cast<int16_t>(code + 1), 1);
        }
        RemoveDragBlendHooks();
        // The selection's own bounds must follow the object's new size.
        RecalcGroupBounds(kSelectionObject);
    }
    hooks->endSession();
    // The area redrawn matches what BeginHandleUndo invalidated: the whole selection or the one
    // object.
    RedrawObject(DragsWholeSelection(object) ? kSelectionObject : object);
}

// With Shift on one of several selected objects: a release within 320 ms
// takes it out of the selection.
bool ReleasedForToggle(DWORD clickTime)
{
    // The unsigned subtraction stays right when the tick count wraps: a click at 0xFFFFFFF0 and a
    // tick of 0x10 are 32 ms apart.
    while (GetTickCount() - clickTime < kToggleWait) {
        if (!MouseButtonDown())
            return true;
        PumpMessagesUntilClick();
    }
    // Catches a release that came in during the last pass of the loop.
    return !MouseButtonDown();
}

void SelectClickedObject(int16_t object)
{
    AddToSelection(object);
    SetSelectionState(kSelectionObjects);
    // An object in point editing is redrawn, as the selection state has just gone back to whole
    // objects.
    if (InPointEdit(object)) {
        InvalidateObject(object);
        RedrawObject(object);
    }
    SetAppGlobalShort(kVarConstrainMode, kMoveDrag);
}

} // namespace

// Expects the handle code counted from 1. An option decides whether the handle drags the path's
// points or resizes the whole path; ids below 2 and unused ids do nothing.
void DragPathHandle(int16_t object, POINT point, int16_t code)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return;
    if (GetAppGlobalByte(kVarSelectionOptions) & kHandlesDragPoints) {
        BeginPointDrag(object, code);
        return;
    }
    LongPt start{};
    PointToLongPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &start);
    ResizeObjectByHandle(object, &start, code);
}

// Returns 1 when the press was used up by a handle, and 0 when the caller should go on looking for
// a target.
int16_t TrackSelectionHandle(POINT point)
{
    if (GetSelectionState() == kSelectionNone || HitAnySelectionHandle(point) == 0)
        return 0;
    RedrawSelectionHandles();
    int16_t object = HandleOwner(point);
    if (object <= kSelectionObject || !IsObjectIdInUse(object)) {
        // Puts back the handles taken off above, since no drag follows.
        RedrawSelectionHandles();
        return 0;
    }
    if (InPointEdit(object) || GetSelectionState() == kSelectionEffectHandles) {
        SetEmptyClickFlag(false);
        // The handles are put back before point editing takes over, so this way out must not
        // redraw them again.
        RedrawSelectionHandles();
        ReshapeMouseDown(point);
        return 1;
    }
    int16_t code = HitSelectionHandle(object, point);
    if (GetObjectRecord(object)->kind == kKindLine)
        SetAppGlobalShort(kVarConstrainMode, kMoveDrag);
    DragHandleOf(object, code, point);
    RedrawSelectionHandles();
    return 1;
}

int16_t FindClickedObject(POINT point, uint16_t modifiers)
{
    int16_t x = static_cast<int16_t>(point.x);
    int16_t y = static_cast<int16_t>(point.y);
    int16_t layer = CurrentLayer();
    int16_t position = -1;
    // Tab steps to the next object under the pointer, unless Alt is down as well.
    if (TabKeyDown() && (modifiers & kClickAlt) == 0) {
        position = FindNextObjectAtPoint(x, y, &layer);
    } else if (MultiLayerSelection() && GetSelectionState() != kSelectionNone) {
        int16_t member = HitTestObject(x, y, kSelectionObject);
        // With a selection across layers, a selected object under the pointer wins before the
        // layers are searched. The hit is counted from 1, so member 3 is index 2 of the selection.
        if (member > 0) {
            int16_t id = GetSelectedObject(static_cast<int16_t>(member - 1));
            if (id > kSelectionObject)
                return id;
        }
        position = FindObjectAtPointInLayers(x, y, &layer);
    } else {
        position = FindObjectAtPointInLayers(x, y, &layer);
    }
    // The layer was handed to the search by address, so the position is looked up in the layer the
    // search left there.
    return ObjectAtLayerPosition(layer, position);
}

// Returns 1 after a handle or guide drag and 0 in all other cases, even when an object was
// selected or moved.
int16_t SelectToolMouseDown(POINT point, uint16_t modifiers)
{
    if (TrackSelectionHandle(point))
        return 1;

    LongPt doc{};
    PointToLongPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &doc);
    // The tolerance is shared state. It is changed for this one search and restored at once,
    // before any drag can use it.
    int16_t tolerance = GuideTolerancePixels();
    SetGuideTolerancePixels(kGuideHitTolerance);
    GuideRef guide = FindNearestGuides(&doc);
    SetGuideTolerancePixels(tolerance);
    if (guide != 0) {
        DragGuide(guide);
        return 1;
    }

    int16_t clicked = FindClickedObject(point, modifiers);
    // A press on nothing starts a marquee.
    if (clicked <= kSelectionObject || !IsObjectIdInUse(clicked)) {
        MarqueeSelect(point, modifiers);
        return 0;
    }
    int16_t tool = ToolIndexOfObject(clicked);
    if (tool >= 0 && (ToolCapabilityLong(tool, 1) & kCap1ObjectClicks) != 0) {
        // The tool gets a copy, so whatever it writes there does not move the click. An answer
        // other than 0 means that it has dealt with the press.
        POINT data = point;
        if (SendToolMessage(tool, &data, kToolMsgObjectClick, clicked) != 0)
            return 0;
    }
    // This comes after the tool's message, so a tool that asks for object clicks sees a double
    // click first.
    if (GetAppGlobalShort(kVarDoubleClick) != 0) {
        DoubleClickSelection(point, modifiers);
        return 0;
    }
    // In point editing a path starts a point drag. Any other kind ends the press here, with no
    // selection or move.
    if (InPointEdit(clicked)) {
        if (IsPath(GetObjectRecord(clicked)->kind)) {
            BeginPointDrag(clicked, -1);
            SetEmptyClickFlag(false);
        }
        return 0;
    }

    DWORD clickTime = GetTickCount();
    // Selecting and moving work on the outermost group, while clicked keeps the member that was
    // hit.
    int16_t object = TopLevelOf(clicked);
    bool shift = (modifiers & kClickShift) != 0;
    // From here until the end the handles are off.
    if (GetSelectionState() != kSelectionNone) {
        ReturnToObjectSelection();
        RedrawSelectionHandles();
        // A plain press on a selected object keeps the whole selection, so that several objects
        // can be moved together. With Shift, only a quick release on one of several deselects; a
        // longer press goes on to the drag, and a sole selected object stays selected.
        if (!shift) {
            if (!IsObjectSelected(object))
                ClearSelection();
        } else if (IsObjectSelected(object) && CountSelected() > 1 && ReleasedForToggle(clickTime)) {
            DeselectObject(object);
            RedrawSelectionHandles();
            return 0;
        }
    }
    if (!IsObjectSelected(object))
        SelectClickedObject(object);
    else
        SetAppGlobalShort(kVarConstrainMode, kMoveDrag);

    // One object is dragged under its own id, several through the selection object.
    int16_t dragged = CountSelected() == 1 ? GetSelectedObject(0) : kSelectionObject;
    // Snapped before it is stored, so the last tracked point and the drag start from the same
    // place.
    SnapViewPointToGuidesAndGrid(&point);
    SetLastTracked(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
    // If the button is already up there is no drag. A click with the Ctrl flag set then selects
    // the path points of the object hit, not of its group.
    if (MouseButtonDown()) {
        SetAppGlobalByte(kVarCtrlAtClick, 0);
        DragMoveSelection(point, dragged, clickTime);
        RecalcGroupBounds(kSelectionObject);
    } else if (GetAppGlobalByte(kVarCtrlAtClick) != 0) {
        SelectPathPointsOf(clicked);
    }
    RedrawSelectionHandles();
    return 0;
}

void ObjectSpecsCommand()
{
    EventRecord none{};
    DoMenuCommand(kObjectSpecsCommand, &none);
}

// A single, unlocked external object is reshaped by its tool; all other selections enter point
// editing. Pass 0 when the caller has already begun the undo step.
void ReshapeCommand(int16_t beginUndo)
{
    if (GetSelectionState() == kSelectionNone || CountSelected() == 0)
        return;
    int16_t only = CountSelected() == 1 ? GetSelectedObject(0) : static_cast<int16_t>(0);
    if (only > kSelectionObject && GetObjectRecord(only)->kind == kKindExternal
        && (GetObjectRecord(only)->flags & kObjectLocked) == 0) {
        if (beginUndo) {
            TheDocumentState().undoTargetObject = only;
            BeginUndo(kUndoReplace);
        }
        SetCurrentTool(kSelectionTool);
        HideRulerMarkers();
        ReshapeToolObject(only);
        return;
    }
    EnterPointEditForSelection();
}

void DoubleClickSelection(POINT point, uint16_t modifiers)
{
    LeavePaintMode();
    int16_t x = static_cast<int16_t>(point.x);
    int16_t y = static_cast<int16_t>(point.y);
    int16_t layer = CurrentLayer();
    int16_t object = ObjectAtLayerPosition(layer, FindObjectAtPointInLayers(x, y, &layer));
    int16_t action = GetAppGlobalShort(kVarDoubleClickAction);
    // When the path clicked and the others are already in point editing, return before DeselectAll
    // can end it.
    if (action == kActionEdit && object > kSelectionObject && IsPath(GetObjectRecord(object)->kind)
        && AllPathsInPointEdit() && GetSelectionState() != kSelectionNone)
        return;
    DeselectAll();
    if (object <= kSelectionObject || !IsObjectIdInUse(object))
        return;
    AddToSelection(object);
    SetSelectionState(kSelectionObjects);
    RedrawSelectionHandles();

    ObjectRecord* record = GetObjectRecord(object);
    uint8_t kind = record->kind;
    int16_t attached = record->nextAttached;
    // Looks only at the first attached object, and only text counts.
    bool attachedText = attached > kSelectionObject && IsObjectIdInUse(attached)
                        && GetObjectRecord(attached)->kind == kKindText;
    if (action == kActionSpecs) {
        ObjectSpecsCommand();
    } else if (action == kActionPlain || action == kActionEdit) {
        // The undo step is begun here for both actions, which is why ReshapeCommand is called with
        // 0 below.
        TheDocumentState().undoTargetObject = object;
        BeginUndo(kUndoReplace);
        bool composite = kind == kKindContainer && (record->flags & kObjectCompositePath) != 0;
        // A composite path is reshaped under the plain action too. The other kinds open something
        // only under the edit action.
        if (composite && CountSelected() == 1) {
            ReshapeCommand(0);
        } else if (action == kActionEdit) {
            // These kinds open the specs dialog, but not when they carry text: then the double
            // click goes to the text further down.
            bool specs = (kind >= kKindLine && kind <= kKindArc) || kind == kKindContainer
                         || kind == kKindPicture || kind == kKindMetafile;
            if (kind == kKindPaint)
                EnterPaintEditing();
            else if (specs && !attachedText)
                ObjectSpecsCommand();
            else if (IsPath(kind) || kind == kKindExternal)
                ReshapeCommand(0);
        }
    }
    if (kind != kKindText && !attachedText)
        return;
    // The press is sent again with the text tool. The double-click flag is 0 meanwhile, so that it
    // counts as a single click, and goes back to 1 afterwards.
    SetAppGlobalShort(kVarDoubleClick, 0);
    SetViewTripleClick(0);
    SetCurrentTool(kTextTool);
    if (PortProcTable* procs = LivePortProcs())
        procs->resetState();
    HandleViewMouseDown(point, modifiers);
    SetAppGlobalShort(kVarDoubleClick, 1);
}
