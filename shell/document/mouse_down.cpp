/*
 * Takes a press in a document view from the raw point to the handler of the current tool.
 * HandleViewMouseDown snaps the point to the guides, has PrepareViewMouseDown reset the click
 * state and perhaps switch tools, and then offers the press to hand scrolling, zooming and the
 * edited text before DispatchToTool. The handler's answer goes to FinishViewMouseDown, which
 * decides whether the selection tool comes back. State is shared through the program variables and
 * gClick, so the preparation has to come before any tracking. Presses taken by scrolling, zooming
 * or the text skip the finishing step.
 */
#include "shell/document/mouse_down.h"

#include "shapes/pointedit/curve_tool.h"
#include "shapes/tools/polygon_tool.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/hit_test.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/snapping.h"
#include "document/undo_record.h"
#include "paint/paint_mode_clicks.h"
#include "render/draw_hooks.h"
#include "render/view_mapping.h"
#include "render/zoom.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/selection_tool.h"
#include "shell/document/shape_creation.h"
#include "shell/document/track_feedback.h"
#include "shell/palettes/tool_selection.h"
#include "text/text_layout.h"
#include "text/text_selection.h"
#include "win/user_rect.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarMode = 29;
constexpr int32_t kVarConstrainMode = 101;
constexpr int32_t kVarKeepTool = 126;
constexpr int32_t kVarLastTracked = 102;
constexpr int32_t kVarUnreadLong = 195;
constexpr int32_t kVarConstrainOff = 212;
constexpr int32_t kVarTabAtClick = 221;
constexpr int32_t kVarSelectionOptions = 230;
constexpr int32_t kVarCtrlAtClick = 245;
constexpr int32_t kVarConstrain = 254;
constexpr int32_t kVarMoving = 291;
constexpr int32_t kVarPreviousTool = 329;

constexpr int16_t kSelectionTool = 1;
constexpr int16_t kTextTool = 2;
constexpr int16_t kFreehandTool = 8;
constexpr int16_t kPolygonTool = 9;
constexpr int16_t kBezierTool = 10;
constexpr int16_t kHandTool = 25;
constexpr int16_t kZoomTool = 26;
constexpr int16_t kModeToolNumber = 58;
constexpr int16_t kDrawingMode = 29;
constexpr int16_t kCreationDrag = 2;
constexpr uint8_t kPolygonReturns = 0x04;

// Partly reset for each press by PrepareViewMouseDown and open to changes through
// GetViewClickState, which returns a reference.
ViewClickState gClick{};
bool gEmptyClick = false;

bool Has(uint16_t modifiers, uint16_t group)
{
    return (modifiers & group) != 0;
}

// Only guides catch the press point; the grid does not.
POINT SnapPressToGuides(POINT point)
{
    // Guides are matched in document coordinates, so the point is converted there and back; the
    // rest of the press works with the snapped pixel.
    LongPt doc{};
    PointToLongPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &doc);
    SnapToGuides(&doc);
    return POINT{DocToWindowH(doc.h), DocToWindowV(doc.v)};
}

// The previous tool comes back after an Alt-click on nothing.
void ReturnToPreviousTool(POINT point)
{
    int16_t previous = GetAppGlobalShort(kVarPreviousTool);
    // The polygon and Bezier tools keep the selection; any other returning tool starts with
    // nothing selected.
    if (previous != kPolygonTool && previous != kBezierTool)
        DeselectAll();
    SetCurrentTool(previous);
    SetToolCursor(static_cast<int32_t>(MAKELONG(point.x, point.y)));
    ResetTrackFeedback();
    // Needed here for the polygon and Bezier tools, as PrepareViewMouseDown sets no anchor while
    // one of them is current.
    LongPt anchor{};
    PointToLongPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &anchor);
    SetTrackAnchor(&anchor, point);
}

// Selection tool with Alt on nothing: the tool used before comes back.
void TakeAltForPreviousTool(POINT point)
{
    // Alt on a handle belongs to the handle, and a tool that is being kept is not exchanged.
    if (CanDragHandleAt(point) || GetAppGlobalShort(kVarKeepTool) != 0)
        return;
    int16_t x = static_cast<int16_t>(point.x);
    int16_t y = static_cast<int16_t>(point.y);
    int16_t under = GetObjectAtPoint(x, y);
    // Just ids above 1 are looked up; an object in point editing takes the Alt-click itself.
    if (under > 1 && (GetObjectRecord(under)->flags & kObjectPointEdit) != 0)
        return;
    // With Ctrl held the tool changes only when nothing at all (-1) is under the point. The byte
    // is current because PrepareViewMouseDown sets it before calling here.
    if (GetAppGlobalByte(kVarCtrlAtClick) != 0 && under != -1)
        return;
    ReturnToPreviousTool(point);
}

// Maps tool numbers to handlers. The answer matters to FinishViewMouseDown: anything but 0 keeps
// the tool current. Handlers without an answer, and numbers with no handler, give 0.
int16_t DispatchToTool(int16_t tool, POINT point, uint16_t modifiers)
{
    switch (tool) {
    case kSelectionTool:
        return SelectToolMouseDown(point, modifiers);
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 18:
    case 52:
        return CreateShapeByDragging(point, modifiers);
    case kModeToolNumber:
        // Just the low byte of the module's reply is the answer.
        return static_cast<int16_t>(SendMouseDownToCurrentTool() & 0xFF);
    case kBezierTool:
        PointEditMouseDown(point);
        return 0;
    case kFreehandTool:
    case kPolygonTool:
        // The point travels packed in one value, x in the low word and y in the high word.
        PolygonToolMouseDown(static_cast<uint32_t>(MAKELONG(point.x, point.y)));
        return 0;
    case 11:
    case 12:
    case 57:
        PaintSelectToolMouseDown(point, modifiers);
        return 0;
    case 13:
    case 14:
    case 16:
    case 17:
    case 53:
    case 54:
        PaintToolMouseDown(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), modifiers);
        return 0;
    case 15:
        BucketToolMouseDown(point, modifiers);
        return 0;
    default:
        return 0;
    }
}

} // namespace

ViewClickState& GetViewClickState()
{
    return gClick;
}

bool EmptyClickFlag()
{
    return gEmptyClick;
}

void SetEmptyClickFlag(bool on)
{
    gEmptyClick = on;
}

// May change the current tool, so callers must read the tool after this call, not before.
void PrepareViewMouseDown(POINT point, uint16_t modifiers)
{
    // Set first because TakeAltForPreviousTool reads it.
    SetAppGlobalByte(kVarCtrlAtClick, ControlKeyDown() ? 1 : 0);
    PaintEffectMouseDown(point);
    int16_t tool = GetAppGlobalShort(kVarCurrentTool);
    bool alt = Has(modifiers, kClickAlt);
    // Alt leaves these two tools for the selection tool, which then handles this same press. The
    // resets below are skipped, so the constrain byte and gClick keep their earlier values.
    if ((tool == kPolygonTool || tool == kBezierTool) && alt) {
        SetCurrentTool(kSelectionTool);
        return;
    }
    if (tool == kSelectionTool && alt)
        TakeAltForPreviousTool(point);

    // Can only add Ctrl to what the key state gave above; it does not clear the byte.
    if (Has(modifiers, kClickCtrl))
        SetAppGlobalByte(kVarCtrlAtClick, 1);
    SetAppGlobalByte(kVarConstrain, Has(modifiers, kClickShift) ? 1 : 0);
    GetTrackState().directionPending = true;
    SetAppGlobalByte(kVarConstrainOff, 0);
    gClick.controlBit = Has(modifiers, kClickFromTool);
    SetAppGlobalShort(kVarTabAtClick, TabKeyDown() ? 1 : 0);
    SetAppGlobalShort(kVarConstrainMode, kCreationDrag);
    gClick.extentWidth = 0;
    gClick.extentHeight = 0;
    SetAppGlobalByte(kVarMoving, 0);
    gClick.pixelMapGrown = false;
    SetAppGlobalLong(kVarUnreadLong, 0);
    // Read again, since the Alt-click may have brought another tool back.
    int16_t now = GetAppGlobalShort(kVarCurrentTool);
    // The polygon and Bezier tools keep the anchor they have, as their shapes are built over
    // several presses.
    if (now != kPolygonTool && now != kBezierTool) {
        LongPt anchor{};
        PointToLongPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &anchor);
        SetTrackAnchor(&anchor, point);
    }
}

void FinishViewMouseDown(int16_t answer)
{
    constexpr int16_t kToolRectangle98 = 98;
    constexpr int16_t kRectangleTool = 4;
    gClick.pixelMapGrown = false;
    int16_t tool = GetAppGlobalShort(kVarCurrentTool);
    // Tool 98 is turned into 4 before the tests below, so it goes back to the selection tool like
    // the rectangle.
    if (tool == kToolRectangle98) {
        tool = kRectangleTool;
        SetAppGlobalShort(kVarCurrentTool, tool);
    }
    // Outside drawing mode, with the tool being kept, or after a nonzero answer, the tool stays.
    if (GetAppGlobalShort(kVarMode) != kDrawingMode || GetAppGlobalShort(kVarKeepTool) != 0 || answer != 0)
        return;
    if (tool == kSelectionTool || tool == kTextTool || (tool >= 11 && tool <= 17) || tool == kHandTool
        || tool == kZoomTool || tool == 60 || tool == kBezierTool)
        return;
    // The polygon tool gives way only when its option bit is set.
    if (tool == kPolygonTool && (GetAppGlobalByte(kVarSelectionOptions) & kPolygonReturns) == 0)
        return;
    SetCurrentTool(kSelectionTool);
}

namespace {

// With the text tool, a press into the text being edited (its box, with the
// empty line after a final return, grown by 3 pixels and 2 more below) is a
// click in the text.
bool ClickIntoEditedText(POINT point, uint16_t modifiers)
{
    if (GetAppGlobalShort(kAppGlobalEditedText) == -1 || GetAppGlobalShort(kVarCurrentTool) != kTextTool)
        return false;
    Handle record = TEGlobalRecord();
    const TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr)
        return false;
    RECT whole = edit->destination, fraction = edit->destinationFraction;
    LongRect box;
    MakeLongRect(&box, &whole, &fraction);
    const char* text = static_cast<const char*>(HLock(edit->text));
    // A final return opens an empty line that the box does not include, so the last line's height
    // is added to it. The metrics handle is measured first, so the last entry is read only if it
    // is really there.
    if (text != nullptr && edit->textLength > 0 && edit->lineCount > 0 && text[edit->textLength - 1] == '\r'
        && GetHandleSize(edit->lineMetrics) >= static_cast<int32_t>(sizeof(LineMetrics)) * edit->lineCount) {
        const auto* metrics = static_cast<const LineMetrics*>(HLock(edit->lineMetrics));
        box.bottom += metrics[edit->lineCount - 1].height;
    }
    RECT area;
    LongRectToRect(&box, &area);
    // A box ending at 100 catches presses down to about 105 (3 plus 2), but just 3 pixels beyond
    // its other sides.
    InflateRect(&area, 3, 3);
    area.bottom = static_cast<int16_t>(area.bottom + 2);
    if (!PtInRect(&area, point))
        return false;
    DocumentState& doc = TheDocumentState();
    // Relabelled before the click moves the insertion point, so the record no longer counts as
    // plain typing.
    if (doc.undoKind == kUndoTyping)
        doc.undoKind = kUndoTextEditing;
    TEActivate(&record);
    // Shift extends the existing text selection instead of starting a new one.
    TEClick(point, Has(modifiers, kClickShift) ? 1 : 0, &record);
    return true;
}

} // namespace

void HandleViewMouseDown(POINT point, uint16_t modifiers)
{
    // Snapped before anything else, so the anchor, the hit tests and the handler all work from the
    // same point.
    point = SnapPressToGuides(point);
    PrepareViewMouseDown(point, modifiers);
    int16_t tool = GetAppGlobalShort(kVarCurrentTool);
    // The space bar scrolls with any tool, and it wins over the zoom keys tested next.
    if (SpaceKeyDown() || tool == kHandTool) {
        HandScroll();
        return;
    }
    bool ctrl = Has(modifiers, kClickCtrl);
    bool alt = Has(modifiers, kClickAlt);
    bool shift = Has(modifiers, kClickShift);
    if ((ctrl && alt && shift) || (ctrl && alt && TabKeyDown()) || tool == kZoomTool) {
        // Set again because PrepareViewMouseDown returns before setting it when Alt is pressed
        // with the polygon or Bezier tool.
        SetAppGlobalByte(kVarConstrain, shift ? 1 : 0);
        ZoomToolTrack(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
        return;
    }
    SwitchPaintModeAtClick(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
    // The handles and feedback of the press are drawn in one session.
    DrawHookTable* hooks = LiveDrawHooks();
    // Each way out from here on must end the session if it was begun.
    if (hooks)
        hooks->beginSession();
    if (ClickIntoEditedText(point, modifiers)) {
        if (hooks)
            hooks->endSession();
        return;
    }
    // Uses the tool read before SwitchPaintModeAtClick, while FinishViewMouseDown reads the
    // variable afresh.
    int16_t answer = DispatchToTool(tool, point, modifiers);
    if (hooks)
        hooks->endSession();
    FinishViewMouseDown(static_cast<int16_t>(answer & 0xFF));
}
