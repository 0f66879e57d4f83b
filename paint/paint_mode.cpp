// Paint editing: entering and leaving it, and its predicates.
#include "paint/paint_mode.h"

#include "basalt/offscreen_pixmap.h"
#include "document/document_state.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_track.h"
#include "render/document_draw.h"
#include "render/view_mapping.h"
#include "shell/document/actual_size_view.h"
#include "shell/palettes/color_model.h"
#include "shell/palettes/tool_palettes.h"
#include "shell/palettes/tool_selection.h"
#include "text/text_edit.h"
#include "text/text_edit_internal.h"
#include "win/user_rect.h"

namespace {

// Switches the document between drawing mode and pixel editing of one paint object, and answers
// questions about the tool, the map and the object. Entering checks the single selected object,
// then makes the edited map, fills the floating selection from it and publishes both through their
// setters. Leaving puts the selection down first and frees the map after it. The mode and
// paintObject must agree with those two pointers, so a start that fails after the mode has changed
// goes through AbandonPaintMode.
constexpr int16_t kArrowTool = 1;

int16_t gPaintDrag = 0;

// Takes the edited map and the selection down without redrawing: the pixels
// of the selection go back into the map first.
void DisposePaintEditingMaps()
{
    FloatingSelection* selection = FloatingPaintSelection();
    // The pointer is cleared before Dispose runs, so code asking for the floating selection
    // meanwhile finds none; the map below is treated alike.
    SetFloatingPaintSelection(nullptr);
    if (selection != nullptr)
        selection->Dispose();
    COffscrnPixMap* map = EditedPaintMap();
    SetEditedPaintMap(nullptr);
    if (map != nullptr)
        map->Dispose();
}

// A failed start leaves the document as it was: drawing mode, the object
// selected again.
void AbandonPaintMode(int16_t object)
{
    // This works at any stage of a start, since each pointer is tested, but a map not yet
    // published must be disposed by the caller.
    DisposePaintEditingMaps();
    DocumentState& doc = TheDocumentState();
    doc.mode = kDrawingMode;
    doc.paintObject = -1;
    AddObjectToContainer(kSelectionObject, object);
    SetSelectionState(kSelectionObjects);
}

} // namespace

void RefreshSelectionHandles()
{
    RedrawSelectionHandles();
}

int16_t IsPaintToolCurrent()
{
    int16_t tool = TheDocumentState().toolNumber;
    return (tool >= 11 && tool <= 17) || tool == 53 || tool == 54;
}

int16_t IsShapeToolCurrent()
{
    int16_t tool = TheDocumentState().toolNumber;
    return (tool >= 2 && tool <= 10) || tool == 52;
}

int16_t IsPaintMapOpen()
{
    return EditedPaintMap() != nullptr;
}

int16_t ColorMatchesMapColor(const RGBColor* color, const uint8_t* stored)
{
    if (color == nullptr || stored == nullptr)
        return 0;
    // Only high bytes count: a blue of 0x12FF matches a stored 0x12.
    return (color->blue >> 8) == stored[0] && (color->green >> 8) == stored[1] &&
           (color->red >> 8) == stored[2];
}

int16_t CanEditPaintObjectPixels(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    ObjectRecord* record = GetObjectRecord(object);
    int16_t linked = record->linked;
    // A link to itself or to something other than a live paint object is left in place, and the
    // final test on linked then refuses the object.
    if (linked > kSelectionObject && linked != object && IsObjectIdInUse(linked) && GetObjectRecord(linked)->kind == kKindPaint) {
        DisposeObject(linked);
        record = GetObjectRecord(object); // disposal may move the table
        record->linked = 0;
        record->rotation = 0;
        record->attachFlag = 0;
    }
    return record->kind == kKindPaint && record->rotation == 0 && record->attachFlag == 0 &&
           record->linked == 0 && (record->flags & kObjectGuide) == 0;
}

int16_t PaintDragFlag()
{
    return gPaintDrag;
}

void SetPaintDragFlag(int16_t on)
{
    gPaintDrag = on != 0 ? 1 : 0;
}

void RefreshPaintView()
{
    RedrawEditedPaintMap(1);
}

int16_t EnterPaintMode()
{
    DocumentState& doc = TheDocumentState();
    if (doc.mode == kPaintEditingMode || doc.selectionState == kSelectionNone || CountSelected() != 1)
        return 0;
    int16_t object = GetSelectedObject(0);
    if (CanEditPaintObjectPixels(object) == 0)
        return 0;
    doc.changeCount = static_cast<int16_t>(doc.changeCount + 2);
    doc.mode = kPaintEditingMode;
    doc.paintObject = object;
    // From here only paintObject remembers the object, which is why both leaving and abandoning
    // add it to the selection again.
    ClearSelection();
    RedrawSelectionHandles();
    gPaintDrag = 0;

    COffscrnPixMap* map = MakeOffscrnPixMap();
    if (map == nullptr) {
        AbandonPaintMode(object);
        return 0;
    }
    // The map is not published yet, so AbandonPaintMode cannot reach it and it is disposed here.
    if (map->IFromMardelObj(object) != 0) {
        map->Dispose();
        AbandonPaintMode(object);
        return 0;
    }
    SetEditedPaintMap(map);
    FloatingSelection* selection = NewFloatingSelection();
    if (selection == nullptr) {
        AbandonPaintMode(object);
        return 0;
    }
    selection->InitFromSource(map);
    SetFloatingPaintSelection(selection);
    CachePaintScale(map);
    RefreshPaintView();

    // The arrow cannot paint, so the paint group's remembered button is pressed, or button 1 when
    // none is remembered; the id packs the item with the group shifted above it.
    if (doc.toolNumber == kArrowTool) {
        uint16_t item = static_cast<uint16_t>(doc.paintGroupItem != 0 ? doc.paintGroupItem : 1);
        uint16_t id = static_cast<uint16_t>((item & kButtonItemMask) | (kGroupPaint << kButtonGroupShift));
        DispatchToolButton(0, id, nullptr, nullptr);
    }
    ShowActualSizeView(1);
    return 1;
}

void EnterPaintEditing()
{
    RedrawSelectionHandles();
    EnterPaintMode();
}

int16_t ExitPaintMode()
{
    DocumentState& doc = TheDocumentState();
    if (doc.mode != kPaintEditingMode)
        return 0;
    // Text being edited inside the paint object is finished while the map and the selection still
    // exist.
    if (doc.paintTextObject != 0 && doc.editedTextObject == doc.paintTextObject) {
        TESetLeavingPaint(1);
        EndTextEdit();
        TESetLeavingPaint(0);
    }
    // Undo must begin before the maps are taken down, because that step writes the floating pixels
    // into the map; an empty selection has nothing to record.
    FloatingSelection* selection = FloatingPaintSelection();
    if (selection != nullptr && !IsRectEmpty(&selection->pixelBounds))
        BeginUndo(kUndoPaint);
    int16_t object = doc.paintObject;
    DisposePaintEditingMaps();
    HideActualSizeView(1);
    ClearSelection();
    if (IsObjectIdInUse(object))
        AddObjectToContainer(kSelectionObject, object);
    SetSelectionState(kSelectionObjects);
    doc.mode = kDrawingMode;
    doc.paintObject = -1;
    doc.paintTextObject = 0;

    // If the object has gone, the area stays all zero.
    LongRect area = {};
    if (IsObjectIdInUse(object))
        GetObjectLongRect(&area, object);
    RECT window = {};
    LongRectToRect(&area, &window);
    RedrawRect(&window, 1);
    return 1;
}

int16_t LeavePaintMode()
{
    return ExitPaintMode();
}
