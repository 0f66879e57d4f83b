#include "shell/document/drag_move.h"

#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/events.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/drawing_area.h"
#include "document/duplicate.h"
#include "document/groups.h"
#include "document/guides.h"
#include "document/guides_view.h"
#include "document/object_data.h"
#include "document/object_helpers.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_lock.h"
#include "document/snapping.h"
#include "document/undo_record.h"
#include "render/blend_hooks_drag.h"
#include "render/document_draw.h"
#include "render/document_draw_pages.h"
#include "render/draw_hooks.h"
#include "render/outline_view.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/path_records.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/drag_readout.h"
#include "shell/document/track_feedback.h"
#include "win/system.h"
#include "win/user_input.h"
#include "win/resource.h"

namespace {

constexpr int32_t kVarReadoutKind = 12;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarWireFrame = 51;
constexpr int32_t kVarUndoCopyObject = 75;
constexpr int32_t kVarSpecialRendering = 171;
constexpr int32_t kVarHitTestStamp = 244;
constexpr int32_t kVarConstrain = 254;
constexpr int32_t kVarMoving = 291;
constexpr int16_t kMoveReadout = -5;
constexpr DWORD kDragDelay = 160;
constexpr DWORD kStepInterval = 96;
constexpr int16_t kNotXorMode = 10;
constexpr int16_t kCopyMode = 9;
constexpr int16_t kFrameVerb = 1;
constexpr Fixed kTextMargin = 4 << 16;
constexpr int32_t kToolMsgOutline = 104;
constexpr uint8_t kKindHiddenContainer = kKindContainer + kKindHiddenOffset;

struct DragState {
    int16_t object;
    LongRect start;     // the bounds at the press
    LongRect current;   // where the outline is drawn
    bool hasOutline;    // the outline rectangle differs from the bounds
    LongRect outline;   // the outline rectangle at the press
    LongPt grab;        // start's top-left minus the pointer at the press
    bool duplicated;
};

bool PointerMoved(POINT click)
{
    POINT now{0, 0};
    GetViewMouse(&now);
    return now.x != click.x || now.y != click.y;
}

// Waits the click delay; false when the button came up.
bool WaitForDrag(DWORD clickTime)
{
    while (GetTickCount() - clickTime < kDragDelay) {
        if (!MouseButtonDown())
            return false;
        PumpMessagesUntilClick();
    }
    return MouseButtonDown() != FALSE;
}

// The frame the page-tile walk draws (the walk's data is too narrow for a
// pointer).
LongRect gTileFrame{};

int16_t DrawTileFrame(LongRect* /*tile*/, int16_t /*column*/, int16_t /*row*/, int32_t /*data*/)
{
    if (PortProcTable* procs = LivePortProcs())
        procs->rect(kFrameVerb, &gTileFrame);
    return 0;
}

// The outline rectangle of lines, containers and tool objects that report
// one; false when the bounds serve.
bool OutlineRect(int16_t object, LongRect* out)
{
    ObjectRecord* record = GetObjectRecord(object);
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    if (record->kind == kKindLine)
        return LineOutlineBounds(out, object) != 0;
    if (record->kind == kKindContainer || record->kind == kKindHiddenContainer) {
        if (!ContainerOutlineBounds(object, out))
            return false;
        return !EqualLongRect(out, &bounds);
    }
    if (record->kind == kKindExternal) {
        struct {
            LongRect* rect;
            int16_t object;
        } request{out, object};
        *out = bounds;
        int16_t tool = ToolIndexOfObject(object);
        return tool >= 0 && SendToolMessage(tool, &request, kToolMsgOutline, object) != 0;
    }
    return false;
}

// Moves `bounds` to follow the pointer and snaps it (through the outline
// rectangle when there is one).
void PlaceCandidate(const DragState& drag, const LongPt& pointer, LongRect* out)
{
    LongRect moved = drag.start;
    Fixed dh = pointer.h + drag.grab.h - drag.start.left;
    Fixed dv = pointer.v + drag.grab.v - drag.start.top;
    OffsetLongRect(&moved, dh, dv);
    if (drag.hasOutline) {
        LongRect outline = drag.outline;
        OffsetLongRect(&outline, dh, dv);
        LongRect snapped = outline;
        SnapRectToGuidesAndGrid(&snapped);
        OffsetLongRect(&moved, snapped.left - outline.left, snapped.top - outline.top);
    } else {
        SnapRectToGuidesAndGrid(&moved);
    }
    *out = moved;
}

bool SameWindowRect(const LongRect& a, const LongRect& b)
{
    RECT wa, wb;
    LongRect ca = a, cb = b;
    LongRectToRect(&ca, &wa);
    LongRectToRect(&cb, &wb);
    return wa.left == wb.left && wa.top == wb.top && wa.right == wb.right && wa.bottom == wb.bottom;
}

// The readout shows the offset from the start; the markers follow the
// rectangle's corner.
void ShowMoveReadout(const DragState& drag)
{
    LongPt offset{drag.start.top - drag.current.top, drag.start.left - drag.current.left};
    SetReadoutMoveView(POINT{DocToWindowH(drag.current.left), DocToWindowV(drag.current.top)});
    SetAppGlobalShort(kVarReadoutKind, kMoveReadout);
    UpdateDragReadout(reinterpret_cast<intptr_t>(&offset));
}

// A copy of the selection container is a group: its members go into the
// layer in its place, without joining the selection. Answers the members.
std::vector<int16_t> DissolveCopyIntoLayer(int16_t copy)
{
    std::vector<int16_t> members;
    int16_t count = GetChildObject(copy, -1);
    for (int16_t i = 0; i < count; ++i)
        members.push_back(GetChildObject(copy, i));
    if (DissolveIntoContainer(copy, kSelectionObject, 1) != 0)
        return {copy};
    for (int16_t member : members)
        RemoveFromContainer(member, kSelectionObject);
    return members;
}

// The copies join the undo step of created objects, which begins when it is
// not running yet.
void NoteStampForUndo(const std::vector<int16_t>& copies)
{
    DocumentState& doc = TheDocumentState();
    bool fresh = doc.undoKind != kUndoCreate;
    if (fresh)
        BeginUndo(kUndoCreate);
    int16_t list = GetAppGlobalShort(kVarUndoCopyObject);
    if (list < 2 || !IsObjectIdInUse(list))
        return;
    GetObjectRecord(list)->kind = kKindContainer;
    void* ids = GetObjectDataPtr(list);
    if (fresh && ids && GetObjectRecord(list)->dataSize >= 2)
        WriteListWord(ids, 0, 0);
    for (int16_t copy : copies)
        InsertObject(list, copy, kInsertAppend);
    GetObjectRecord(list)->kind = kKindRectangle;
}

// Ctrl at the start drags a copy instead of the object; Ctrl+Alt during the
// drag leaves a copy at the current place. Answers the object to drag.
int16_t DuplicateOnDrag(DragState& drag, bool during)
{
    if (!ControlKeyDown() || (during && !AltKeyDown()) || CheckFreeMemory() != 0)
        return drag.object;
    int16_t copy = DuplicateObject(drag.object);
    if (copy < 0)
        return drag.object;
    drag.duplicated = true;
    RemoveDragBlendHooks();
    bool container = drag.object == kSelectionObject;
    if (during) {
        OffsetObject(copy, drag.current.left - drag.start.left, drag.current.top - drag.start.top);
        DrawObjectOnPages(copy);
        NoteStampForUndo(container ? DissolveCopyIntoLayer(copy) : std::vector<int16_t>{copy});
        InstallDragBlendHooks();
        return drag.object;
    }
    LongRect source = drag.start;
    ClearSelection();
    int16_t first = copy;
    if (container) {
        first = GetChildObject(copy, 0);
        DissolveGroup(copy);
    } else {
        AddToSelection(copy);
    }
    BeginUndo(kUndoCreate);
    SetRememberedDuplicateSource(&source);
    SetSelectionState(kSelectionObjects);
    SetRememberedDuplicate(first);
    InstallDragBlendHooks();
    return container ? kSelectionObject : copy;
}

void SetFeedbackPen(int16_t object, const LongPt& half)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs)
        return;
    if (GetObjectRecord(object)->kind == kKindText)
        procs->setPenSize(kFixedOne, kFixedOne);
    else
        procs->setPenSize(2 * half.h, 2 * half.v);
    procs->setPenMode(kNotXorMode);
}

} // namespace

int16_t LineOutlineBounds(LongRect* out, int16_t line)
{
    if (!out || line < 2 || !IsObjectIdInUse(line))
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(GetObjectDataPtr(line));
    LineData data{};
    if (!bytes || !ReadLineData(bytes, static_cast<int32_t>(GetObjectRecord(line)->dataSize), &data))
        return 0;
    LineDataEnds(&data, out);
    return 1;
}

int16_t ContainerOutlineBounds(int16_t container, LongRect* out)
{
    if (!out || !IsObjectIdInUse(container))
        return 0;
    ObjectRecord* record = GetObjectRecord(container);
    bool hidden = record->kind == kKindHiddenContainer;
    if (hidden)
        record->kind = kKindContainer;
    int16_t count = GetChildObject(container, -1);
    bool any = false;
    for (int16_t i = 0; i < count; ++i) {
        int16_t member = GetChildObject(container, i);
        if (member < 2 || !IsObjectIdInUse(member))
            continue;
        LongRect r{};
        uint8_t kind = GetObjectRecord(member)->kind;
        bool have = true;
        if (kind == kKindLine)
            have = LineOutlineBounds(&r, member) != 0;
        else if (kind == kKindContainer || kind == kKindHiddenContainer)
            have = ContainerOutlineBounds(member, &r) != 0;
        else
            GetObjectLongRect(&r, member);
        if (!have)
            GetObjectLongRect(&r, member);
        if (kind == kKindText)
            r.left -= kTextMargin;
        if (any)
            UnionLongRect(out, &r, out);
        else
            *out = r;
        any = true;
    }
    if (hidden)
        GetObjectRecord(container)->kind = kKindHiddenContainer;
    return any ? 1 : 0;
}

void DrawDragOutline(int16_t object, const LongRect* rect)
{
    PortProcTable* procs = LivePortProcs();
    if (!rect || !procs || !IsObjectIdInUse(object))
        return;
    procs->setPenMode(kNotXorMode);
    uint8_t kind = GetObjectRecord(object)->kind;
    if (kind >= kKindHiddenOffset && kind != kKindFree)
        kind = static_cast<uint8_t>(kind - kKindHiddenOffset);
    LongRect at = *rect;
    if (kind == kKindPaint || kind == kKindContainer) {
        gTileFrame = at;
        ForEachPageTile(&at, DrawTileFrame, 0);
        return;
    }
    if (kind == kKindLine || kind == 8 || kind == kKindPolygon || kind == kKindBezier) {
        // Moving never resizes: the path drawn offset to the rectangle is the
        // path scaled into it.
        LongRect bounds{};
        GetObjectLongRect(&bounds, object);
        Fixed dh = at.left - bounds.left;
        Fixed dv = at.top - bounds.top;
        uint16_t flags = GetObjectRecord(object)->flags;
        GetObjectRecord(object)->flags = static_cast<uint16_t>(flags & ~kObjectLocked);
        OffsetObject(object, dh, dv);
        GetObjectLongRect(&bounds, object);
        DrawObjectAsOutline(&bounds, object);
        OffsetObject(object, -dh, -dv);
        GetObjectRecord(object)->flags = flags;
        return;
    }
    DrawObjectAsOutline(&at, object);
}

int16_t AutoScrollDuringDrag(int16_t scroll)
{
    POINT pointer{0, 0};
    GetViewMouse(&pointer);
    RECT area;
    GetDrawingAreaRect(&area);
    bool outside = pointer.x < area.left || pointer.x >= area.right || pointer.y < area.top
                   || pointer.y >= area.bottom;
    if (!scroll || !outside)
        return outside ? 1 : 0;
    bool wireFrame = GetAppGlobalShort(kVarWireFrame) != 0;
    if (wireFrame)
        EndOutlineView();
    int16_t state = GetAppGlobalShort(kVarSelectionState);
    SetAppGlobalShort(kVarSelectionState, kSelectionNone);
    AutoScrollAtCursor();
    SetAppGlobalShort(kVarSelectionState, state);
    if (wireFrame)
        BeginOutlineView();
    return 1;
}

int16_t DragMoveSelection(POINT click, int16_t object, DWORD clickTime)
{
    if (object < kSelectionObject || !IsObjectIdInUse(object))
        return 0;
    if (!WaitForDrag(clickTime))
        return 0;
    if (CheckSelectionLocked(false) == kLockRefused)
        return -1;
    DrawHookTable* hooks = LiveDrawHooks();
    PortProcTable* procs = LivePortProcs();
    if (!hooks || !procs)
        return 0;

    hooks->beginSession();
    DeselectAllPoints();
    SetAppGlobalByte(kVarMoving, 1);
    SetAppGlobalByte(kVarConstrain, 0);
    LongPt press{};
    PointToLongPt(static_cast<int16_t>(click.x), static_cast<int16_t>(click.y), &press);
    DragState drag{};
    drag.object = object;
    LongPt half{};
    GetPenHalfWidth(object, &half);
    GetObjectLongRect(&drag.start, object);
    BeginUndo(kUndoDrag);
    SetAppGlobalShort(kVarSpecialRendering, static_cast<int16_t>(GetAppGlobalShort(kVarSpecialRendering) + 1));
    // The prepared image of the objects (the image-drag and live-drag
    // options) is built here once offscreen drag images are built; the drag
    // shows outlines meanwhile.
    InstallDragBlendHooks();
    drag.object = DuplicateOnDrag(drag, false);
    object = drag.object;
    GetObjectLongRect(&drag.start, object);

    InvalidateObject(object);
    bool wireFrame = GetAppGlobalShort(kVarWireFrame) != 0;
    if (wireFrame)
        BeginOutlineView();
    SetFeedbackPen(object, half);
    drag.hasOutline = OutlineRect(object, &drag.outline);
    drag.grab = LongPt{drag.start.top - press.v, drag.start.left - press.h};
    PlaceCandidate(drag, press, &drag.current);
    LongRect pressRect = drag.current;
    DrawDragOutline(object, &drag.current);

    ResetTrackFeedback();
    SetTrackAnchor(&press, click);
    SetTrackObject(object);
    SetReadoutFirstUpdate();
    DWORD last = 0;
    bool tab = TabKeyDown() != FALSE;
    int16_t snapState = IsSnapActive();
    while (MouseButtonDown()) {
        PumpMessagesUntilClick();
        NotifyToolsOfEvent(nullptr, 3);
        LongPt pointer{};
        TrackSnappedPoint(&pointer, kTrackNoSnap);
        DWORD now = GetTickCount();
        LongRect candidate{};
        PlaceCandidate(drag, pointer, &candidate);
        bool nowTab = TabKeyDown() != FALSE;
        int16_t nowSnap = IsSnapActive();
        bool change = !SameWindowRect(candidate, drag.current) || nowTab != tab || nowSnap != snapState;
        bool outside = AutoScrollDuringDrag(0) != 0;
        bool step = now - last > kStepInterval && change && !EqualLongRect(&candidate, &drag.current);
        if (!step && !outside)
            continue;
        last = now;
        tab = nowTab;
        snapState = nowSnap;
        DrawDragOutline(object, &drag.current);
        DuplicateOnDrag(drag, true);
        if (AutoScrollDuringDrag(1))
            PlaceCandidate(drag, pointer, &candidate);
        drag.current = candidate;
        SetFeedbackPen(object, half);
        DrawDragOutline(object, &drag.current);
        ShowMoveReadout(drag);
    }

    EndTrackFeedback();
    DrawDragOutline(object, &drag.current);
    // The objects land where the button came up, even when the outline had
    // not caught up with the last moves.
    LongPt released{};
    TrackSnappedPoint(&released, kTrackNoSnap);
    PlaceCandidate(drag, released, &drag.current);
    Fixed dh = drag.current.left - drag.start.left;
    Fixed dv = drag.current.top - drag.start.top;
    if (dh != 0 || dv != 0 || PointerMoved(click))
        OffsetObject(object, dh, dv);
    if (wireFrame)
        EndOutlineView();
    RemoveDragBlendHooks();
    SetAppGlobalByte(kVarMoving, 0);
    SetAppGlobalShort(kVarSpecialRendering, static_cast<int16_t>(GetAppGlobalShort(kVarSpecialRendering) - 1));
    ClearReadoutMoveView();
    if (!SameWindowRect(drag.current, pressRect)) {
        SetAppGlobalShort(kVarHitTestStamp, -1);
        RedrawObject(object);
    }
    SetCursorShape(LoadCursor(0, IDC_ARROW));
    procs->setPenMode(kCopyMode);
    hooks->endSession();
    if (drag.duplicated)
        return static_cast<int16_t>(TellToolsSelectionChanged());
    return 0;
}
