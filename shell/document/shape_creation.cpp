/*
 * Turns a press of a creation tool into a new object, or into work on an existing text.
 * CreateShapeByDragging drives it: it snaps the point, makes a zero-size object, lets the drag or
 * a tool module size it, then decides from the final bounds and the current mode what becomes of
 * it. The result can be edited as text, selected as a shape, drawn into the painting, handed to a
 * tool as a bare rectangle, or disposed. The text helpers all go through BeginEditWithDefaults,
 * which needs an object that already exists. Two file-level variables carry state: the arc flag
 * during one press, and a tool object that may wait from one press to the next.
 */
#include "shell/document/shape_creation.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_objects.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/hit_test.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "paint/paint_mode.h"
#include "paint/paint_mode_commands.h"
#include "paint/paint_mode_objects.h"
#include "paint/paint_drawing.h"
#include "paint/paint_queries.h"
#include "paint/paint_tools.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/effects/resize_drag.h"
#include "shell/document/mouse_down.h"
#include "text/text_attributes.h"
#include "text/text_draw.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_selection.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarMode = 29;
constexpr int32_t kVarRedrawFlags = 40;
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarConstrainMode = 101;
constexpr int32_t kVarLastTracked = 102;
constexpr int32_t kVarKeepTool = 126;
constexpr int32_t kVarCreationMode = 138;
constexpr int32_t kVarHitTestStamp = 244;
constexpr int32_t kVarMoving = 291;
constexpr int16_t kTextTool = 2;
constexpr int16_t kLineTool = 3;
constexpr int16_t kArcTool = 7;
constexpr int16_t kPaintObjectTool = 18;
constexpr int16_t kToolObjectTool = 52;
constexpr int16_t kPaintMode = 30;
constexpr int16_t kCreationDrag = 2;
constexpr int16_t kLineDrag = 3;
constexpr int16_t kAlignClickMode = 3;
constexpr int16_t kDuplicateMode = -99;
constexpr int16_t kNotXorMode = 10;
constexpr int16_t kSmallestText = 20;
constexpr int32_t kToolMsgCreated = 145;
constexpr uint32_t kCap1HearsCreation = 0x40000000u;
constexpr int32_t kToolMsgAlignPoint = 61;
constexpr int32_t kToolMsgDuplicateRect = -1000;
constexpr int32_t kModeRectBytes = 46;
constexpr int16_t kTextOriginInset = 2;
constexpr FourCharCode kAlignTool = FourCharCodeOf("Alin");
constexpr FourCharCode kDuplicateTool = FourCharCodeOf("DupM");
constexpr FourCharCode kMacroTool = FourCharCodeOf("Macr");

// Set only while CreateShapeByDragging runs with the arc tool. Each return after it is set must
// clear it, or ArcCreationActive would go on answering true.
bool gArcCreation = false;
// Object a tool module asked to hold over to a later press, 0 when there is none. It is checked
// for being in use before it is taken up again, since it may have been disposed in between.
int16_t gPendingToolObject = 0;

bool InPaintMode()
{
    return GetAppGlobalShort(kVarMode) == kPaintMode;
}

void SetLastTracked(POINT point)
{
    // The global takes two 16-bit words, x first and then y, so the point is narrowed before it is
    // stored.
    int16_t words[2] = {static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)};
    AccessAppGlobal(kVarLastTracked, words, kAppGlobalSet);
}

// The window rectangle of the new object's bounds.
RECT WindowBounds(int16_t object)
{
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    RECT window;
    LongRectToRect(&bounds, &window);
    return window;
}

// Exempts objects from the too-small test. A horizontal or vertical line has bounds with no height
// or width and is still a proper line; a macro object counts as soon as it holds data.
bool KeptAlthoughSmall(int16_t object)
{
    const ObjectRecord* record = GetObjectRecord(object);
    if (record->kind == kKindLine)
        return true;
    return record->toolCode == kMacroTool && record->dataSize > 0;
}

// The caret goes 2 units inside the text's top-left corner.
void ClickAtTextOrigin(int16_t object)
{
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    // Coordinates are 16.16 fixed point, so the inset is 2 << 16. A text whose left edge is at
    // 100.0 gets its click at 102.0, which is then converted to window pixels.
    Fixed inset = static_cast<Fixed>(kTextOriginInset) << 16;
    POINT at{DocToWindowH(bounds.left + inset), DocToWindowV(bounds.top + inset)};
    Handle record = TEGlobalRecord();
    TEClick(at, 0, &record);
}

void BeginEditWithDefaults(int16_t object)
{
    // When the edit cannot begin, neither the defaults nor the click may follow, because both act
    // on the global edit record. Callers see no result and must compare TEEditedObject themselves.
    if (BeginTextEdit(object) == -1)
        return;
    ApplyTextDefaults(TEGlobalRecord());
    ClickAtTextOrigin(object);
}

int16_t CurrentJustification()
{
    // Without an attribute set the answer is 0, which BeginNewTextAt treats as text starting at
    // the click.
    const auto* attributes = reinterpret_cast<const TextAttributeSet*>(AppGlobalAddress(8));
    return attributes ? attributes->justification : 0;
}

// The object that ends creation is made a plain rectangle (so that no data
// of its kind is looked at) and disposed.
void DisposeFailedObject(int16_t object)
{
    // Ids below 2 never name an object here, and a record already marked free must not be disposed
    // a second time. The checks let callers pass an id whose creation failed half way.
    if (object < 2 || !IsObjectIdInUse(object) || GetObjectRecord(object)->kind == kKindFree)
        return;
    GetObjectRecord(object)->kind = kKindRectangle;
    DisposeObject(object);
}

} // namespace

bool ArcCreationActive()
{
    return gArcCreation;
}

int16_t FinishToolObjectCreation(const LongPt* point, int16_t* object)
{
    if (!point || !object)
        return 2;
    constexpr int32_t kKeepPending = -103;
    constexpr int32_t kUsePending = -104;
    constexpr int32_t kStopKeep = -102;
    constexpr int32_t kStopDispose = -101;
    // Answer 0 goes on with the object. -103 and -102 both stop and keep it, the first also
    // remembering it. -104 goes on with the remembered object. -101 and all other values dispose
    // of it, returning 1 and 2 respectively.
    int32_t answer = CreateToolObject(*object, point);
    if (answer == 0)
        return 0;
    if (answer == kKeepPending) {
        gPendingToolObject = *object;
        return 1;
    }
    if (answer == kUsePending) {
        // The object made for this press gives way to the pending one, and the caller's id is
        // changed to match. If the pending object is gone, the new one stays. The slot is emptied
        // either way, so a pending object is used once.
        if (gPendingToolObject > 1 && IsObjectIdInUse(gPendingToolObject)) {
            DisposeFailedObject(*object);
            *object = gPendingToolObject;
        }
        gPendingToolObject = 0;
        return 0;
    }
    if (answer == kStopKeep)
        return 1;
    DisposeFailedObject(*object);
    return answer == kStopDispose ? 1 : 2;
}

void SendPointToAlignTool(POINT point)
{
    LongPt doc{};
    PointToLongPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &doc);
    int16_t tool = FindToolIndex(kAlignTool);
    if (tool >= 0)
        SendToolMessage(tool, &doc, kToolMsgAlignPoint, reinterpret_cast<intptr_t>(&doc));
    // The mode is left even when the tool is not found, so the next press creates shapes again.
    SetAppGlobalShort(kVarCreationMode, 0);
}

int16_t PrepareModeRectObject(int16_t object)
{
    ObjectRecord* record = GetObjectRecord(object);
    record->param1 = 0;
    LongRect bounds{};
    // The bounds are read before allocation so that they can be copied into the new block. If
    // allocation fails the object is disposed here, and the caller must not touch it after a
    // result of 1.
    GetObjectLongRect(&bounds, object);
    if (AllocObjectData(object, kModeRectBytes) != 1) {
        DisposeFailedObject(object);
        return 1;
    }
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(object));
    // The rectangle sits at the start of the 46-byte block and the remaining bytes are zero.
    std::memset(data, 0, kModeRectBytes);
    std::memcpy(data, &bounds, sizeof bounds);
    return 0;
}

void SendRectToModeTool(int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return;
    // The rectangle is copied out first because the object is disposed before the tool hears of
    // it. The tool thus gets coordinates only, and the helper object is gone from the document by
    // then.
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    // This branch returns without changing the creation mode, while the align branch below resets
    // it to 0.
    if (GetAppGlobalShort(kVarCreationMode) == kDuplicateMode) {
        DisposeFailedObject(object);
        int16_t tool = FindToolIndex(kDuplicateTool);
        if (tool >= 0)
            SendToolMessage(tool, &bounds, kToolMsgDuplicateRect, reinterpret_cast<intptr_t>(&bounds));
        return;
    }
    // LongPt holds v before h, so the corners are top-left and then bottom-right.
    LongPt corners[2] = {{bounds.top, bounds.left}, {bounds.bottom, bounds.right}};
    DisposeFailedObject(object);
    int16_t tool = FindToolIndex(kAlignTool);
    if (tool >= 0)
        SendToolMessage(tool, corners, kToolMsgAlignPoint, reinterpret_cast<intptr_t>(corners));
    SetAppGlobalShort(kVarCreationMode, 0);
}

void BeginNewTextAt(int16_t x, int16_t y, int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object) || TEEditedObject() == object)
        return;
    LongPt at{};
    PointToLongPt(x, y, &at);
    Fixed size = 10 << 16;
    int16_t justification = CurrentJustification();
    // The frame is moved so that the click stays at the text's anchor. For a click at h = 100,
    // centred text (1) gets a frame from 95 to 105, right-aligned text (-1) one from 90 to 100,
    // and other text one from 100 to 110.
    if (justification == 1)
        at.h -= 5 << 16;
    else if (justification == -1)
        at.h -= size;
    LongRect frame{at.v, at.h, at.v + size, at.h + size};
    SetObjectLongRect(&frame, object);
    // Word +28 is the text's no-wrap word: a text begun by a click grows with
    // its lines instead of breaking them at the 10-unit frame.
    GetObjectRecord(object)->param2 = 1;
    // In paint mode the text becomes the paint text object here once paint
    // editing is built.
    BeginEditWithDefaults(object);
}

bool BeginTypedText(int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return false;
    BeginEditWithDefaults(object);
    // BeginEditWithDefaults reports nothing, so success is read from which object is now being
    // edited.
    return TEEditedObject() == object;
}

void BeginTextObjectEdit(int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object) || TEEditedObject() == object)
        return;
    BeginEditWithDefaults(object);
}

int16_t TextToolClick(POINT point, uint16_t modifiers)
{
    int16_t x = static_cast<int16_t>(point.x);
    int16_t y = static_cast<int16_t>(point.y);
    int16_t layer = CurrentLayer();
    int16_t object = ObjectAtLayerPosition(layer, FindObjectAtPointInLayers(x, y, &layer));
    int16_t text = object;
    bool attached = false;
    // A hit on a shape with attached text redirects the edit to the linked text object. The
    // shape's own id is kept, as SwapInAttachedText needs both.
    if (object > 1 && EditAttachedText(object, 1)) {
        text = GetObjectRecord(object)->linked;
        attached = true;
    }
    // A press away from any text closes the running edit and returns 0, which lets
    // CreateShapeByDragging go on to drag out a new text.
    if (text < 2 || !IsObjectIdInUse(text) || GetObjectRecord(text)->kind != kKindText) {
        EndTextEdit();
        return 0;
    }
    // A press in the text already being edited skips this block and only moves the caret. For
    // another text the old edit ends first; if the lock check or BeginTextEdit refuses, the result
    // is still 1, so no new text is created on top of it.
    if (text != TEEditedObject()) {
        EndTextEdit();
        DeselectAll();
        if (CheckObjectLocked(text) == kLockRefused)
            return 1;
        if (BeginTextEdit(text) == -1)
            return 1;
        Handle record = TEGlobalRecord();
        // The selection is hidden before the text is redrawn and activated only afterwards, so no
        // highlight is painted in the middle of the switch.
        TEHideSelection(record);
        if (attached)
            SwapInAttachedText(object, text);
        DrawHookTable* hooks = LiveDrawHooks();
        if (hooks)
            hooks->beginSession();
        TEDrawText(nullptr, record, 0);
        if (hooks)
            hooks->endSession();
    }
    DocumentState& doc = TheDocumentState();
    if (doc.undoKind == kUndoTyping)
        doc.undoKind = kUndoTextEditing;
    Handle record = TEGlobalRecord();
    TEActivate(&record);
    // Attached text is activated without a click, so the press point does not place its caret.
    // Otherwise Shift extends the selection to the point instead of starting a new one.
    if (!attached)
        TEClick(point, (modifiers & kClickShift) ? 1 : 0, &record);
    return 1;
}

// The shape just dragged out, drawn into the edited image by the paint
// port; the shape itself goes, its pixels stay.
void DrawShapeIntoPaint(int16_t object)
{
    // The order matters: the paint selection is dropped first, the object's colours are added
    // before drawing needs them, and the object is disposed only once its pixels are in the image.
    DropPaintSelection();
    const ObjectRecord* record = GetObjectRecord(object);
    if (record->nextAttached > 1 || record->kind == kKindContainer || record->toolCode == kMacroTool)
        AddObjectColorsToPaintMap(object);
    BeginPaintDrawing();
    ThePaintToolProcTable()->drawObject(object);
    EndPaintDrawing();
    DisposeObject(object);
    RefreshPaintView();
}

int16_t CreateShapeByDragging(POINT point, uint16_t modifiers)
{
    int16_t tool = GetAppGlobalShort(kVarCurrentTool);
    LongPt doc{};
    PointToLongPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &doc);
    // A line uses its own constraint value while it is being dragged, so the general creation
    // value 2 becomes 3.
    if (tool == kLineTool && GetAppGlobalShort(kVarConstrainMode) == kCreationDrag)
        SetAppGlobalShort(kVarConstrainMode, kLineDrag);
    SnapToGuidesAndGrid(&doc);
    OfferPointToTools(&doc);
    if (CheckFreeMemory() != 0)
        return 0;
    // Leaving paint mode has to come before the mode is read below, so a new paint object is never
    // treated as a shape drawn into the old painting.
    if (tool == kPaintObjectTool) {
        LeavePaintMode();
        DeselectAll();
    }
    const bool painting = InPaintMode();
    // Text typed into a painting is not drawn into it yet.
    if (painting && tool == kTextTool)
        return 0;
    // The undo state is taken before any object or pixel changes, and a failure ends the press
    // with nothing to clean up.
    if (painting && BeginUndo(kUndoPaint) != 0)
        return 0;
    SetAppGlobalByte(kVarMoving, 1);
    if (tool == kTextTool && TextToolClick(point, modifiers))
        return 0;
    if (tool == kArcTool)
        gArcCreation = true;
    int16_t mode = GetAppGlobalShort(kVarCreationMode);
    if (mode == kAlignClickMode) {
        SendPointToAlignTool(point);
        gArcCreation = false;
        return 0;
    }
    // Only ordinary creation drops the selection. In a tool's creation mode the dragged rectangle
    // is a temporary helper, and the objects selected before stay selected.
    if (mode == 0)
        DeselectAll();

    int16_t object = NewObjectId();
    if (object < 2) {
        gArcCreation = false;
        return 0;
    }
    if (InitObjectRecord(tool, object) != 0) {
        DisposeFailedObject(object);
        gArcCreation = false;
        return 0;
    }
    InvalidateObject(object);
    // The object starts with no size at the snapped point, so a press without a drag leaves empty
    // bounds, which the test after the drag recognises.
    LongRect start{doc.v, doc.h, doc.v, doc.h};
    SetObjectLongRect(&start, object);
    DrawHookTable* hooks = LiveDrawHooks();
    PortProcTable* procs = LivePortProcs();
    hooks->beginSession();
    procs->resetState();
    // With this pen mode, drawing an outline twice restores what was beneath it, which lets the
    // drag move the outline.
    procs->setPenMode(kNotXorMode);
    if (painting) {
        // The paint port starts from the same pen.
        BeginPaintDrawing();
        procs->resetState();
        procs->setPenMode(kNotXorMode);
        EndPaintDrawing();
    }
    // Ordinary shapes track with their own pen. A mode rectangle gets a data block instead; if
    // that fails the object is already disposed, so only the session and the arc flag remain to be
    // closed.
    if (mode == 0) {
        SetPenFromObject(object, 1);
    } else if (PrepareModeRectObject(object)) {
        hooks->endSession();
        gArcCreation = false;
        return 0;
    }
    // The window point is snapped apart from the document point, so the last tracked position
    // agrees with the place where the object starts.
    POINT snapped = point;
    SnapViewPointToGuidesAndGrid(&snapped);
    SetLastTracked(snapped);

    if (tool == kToolObjectTool) {
        // The object id is passed by address because a module may swap in its pending object;
        // everything below must use the updated id.
        int16_t answer = FinishToolObjectCreation(&doc, &object);
        if (answer != 0) {
            hooks->endSession();
            gArcCreation = false;
            // Answer 1 stays 1 and tells the caller to keep the tool, while answer 2 becomes 0.
            return static_cast<int16_t>(answer & 1);
        }
    } else {
        ResizeObjectByHandle(object, &doc, kResizeNewShape);
    }
    hooks->endSession();
    if (mode != 0) {
        SendRectToModeTool(object);
        gArcCreation = false;
        return 0;
    }
    BroadcastToolMessage(kToolMsgCreated, 1, kCap1HearsCreation, &object, object);

    RECT window = WindowBounds(object);
    bool empty = window.right <= window.left || window.bottom <= window.top;
    // Measured in window pixels: a text dragged 20 pixels wide counts as a click and starts a
    // small text at the press point, one 21 pixels wide keeps its dragged frame. Other shapes fail
    // only when the width or height is zero.
    bool narrowText = tool == kTextTool && window.right - window.left <= kSmallestText;
    if ((empty || narrowText) && !KeptAlthoughSmall(object)) {
        if (tool == kTextTool)
            BeginNewTextAt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), object);
        else
            DisposeFailedObject(object);
        if (painting)
            RefreshPaintView();
        gArcCreation = false;
        return 0;
    }
    if (tool == kPaintObjectTool) {
        CreatePaintObjectFromRect(object);
        gArcCreation = false;
        return 0;
    }
    bool text = GetObjectRecord(object)->kind == kKindText;
    // Inside a painting a shape leaves only its pixels, so the selection and creation undo below
    // are skipped; the paint undo begun earlier covers it.
    if (painting && !text) {
        DrawShapeIntoPaint(object);
        gArcCreation = false;
        return 0;
    }
    if (!text) {
        DrawObjectOnPages(object);
        // Only bit 0 is added, so redraw requests already in the word survive.
        SetAppGlobalShort(kVarRedrawFlags, static_cast<int16_t>(GetAppGlobalShort(kVarRedrawFlags) | 1));
        InvalidateObject(object);
        RedrawObject(object);
    }
    if (text) {
        BeginTextObjectEdit(object);
    } else {
        ClearSelection();
        AddToSelection(object);
        SetSelectionState(kSelectionObjects);
        // The undo record is begun while the new object is the sole selection. The selection may
        // be cleared only after this, as happens below when the tool is kept for further shapes.
        BeginUndo(kUndoCreate);
        SetAppGlobalShort(kVarHitTestStamp, GetAppGlobalShort(kVarChangeCounter));
        if (GetAppGlobalShort(kVarKeepTool) != 0)
            ClearSelection();
        else
            RedrawSelectionHandles();
        TellToolsSelectionChanged();
    }
    gArcCreation = false;
    return 0;
}
