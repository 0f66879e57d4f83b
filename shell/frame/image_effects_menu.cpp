// Image Effects and Lasso commands.
#include "shell/frame/image_effects_menu.h"

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/groups.h"
#include "document/object_disposal.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "paint/brush_tools.h"
#include "paint/bucket_fill.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_effects.h"
#include "paint/paint_mode.h"
#include "paint/paint_mode_commands.h"
#include "paint/paint_mode_depth.h"
#include "paint/paint_queries.h"
#include "paint/paint_undo.h"
#include "paint/selection_mask.h"
#include "render/document_draw.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "shell/frame/menu_numbers.h"
#include "shell/palettes/color_model.h"
#include "shell/palettes/tool_selection.h"
#include "win/user.h"
#include "win/user_rect.h"

namespace {

constexpr int32_t kVarUndoTime = 100;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kLassoTool = 11;
constexpr Fixed kOnePoint = 0x10000;

// The undo step Trace Edges began: repeated traces share it.
int32_t gTraceUndoTime = 0;
DocumentState* gTraceUndoDocument = nullptr;

FloatingSelection* SelectionWithPixels()
{
    if (TheDocumentState().mode != kPaintEditingMode || EditedPaintMap() == nullptr)
        return nullptr;
    FloatingSelection* selection = FloatingPaintSelection();
    if (selection == nullptr || IsRectEmpty(&selection->pixelBounds))
        return nullptr;
    return selection;
}

// The selection's document bounds follow its pixel bounds in the map.
void PlaceSelection(FloatingSelection* selection)
{
    LongRect area;
    if (selection->source->RectToMardelSpace(&selection->pixelBounds, &area) == 0)
        selection->SetBound(&area);
    if (selection->mask != nullptr)
        selection->mask->SetBound(&selection->bounds);
}

void ReapplyMask(FloatingSelection* selection)
{
    if (selection->mask != nullptr)
        selection->ApplyMask();
}

void PatternFill()
{
    FloatingSelection* selection = SelectionWithPixels();
    if (selection == nullptr)
        return;
    BeginUndo(kUndoPaint);
    // The floating pixels are painted over: what they covered keeps them.
    selection->TransferPixels(kTransferPutDown);
    MatchPaintDepthToColors();
    PlaceSelection(selection);
    if (selection->BeginOffscreen() == 0) {
        PortProcTable* procs = LivePortProcs();
        if (procs != nullptr) {
            ColorStruct fore, back;
            GetCurrentColorSpec(1, &fore);
            GetCurrentColorSpec(0, &back);
            procs->setColors(&fore, &back);
            SetFillPatternBrush(TheDocumentState().fillIndex, 1);
            LongRect area = selection->bounds;
            InsetLongRect(&area, -kOnePoint, -kOnePoint);
            procs->rect(kVerbFill, &area);
        }
        selection->EndOffscreen();
    }
    ReapplyMask(selection);
    RefreshPaintView();
}

void InvertSelection()
{
    FloatingSelection* selection = SelectionWithPixels();
    if (selection == nullptr)
        return;
    BeginUndo(kUndoPaint);
    if (InvertPaintColors(EditedPaintMap()) != 0)
        return;
    selection->Invert();
    ReapplyMask(selection);
    RefreshPaintView();
}

void CropImages()
{
    if (CountSelected() == 0)
        return;
    BeginUndo(kUndoChange);
    RedrawSelectionHandles();
    bool empty = false;
    for (int16_t i = 0; i < CountSelected(); ++i) {
        int16_t object = GetSelectedObject(i);
        InvalidateObject(object);
        empty = CropPaintObject(object) == -1 || empty;
        RedrawObject(object);
    }
    RecalcGroupBounds(kSelectionObject);
    RedrawSelectionHandles();
    if (empty)
        MessageBeep(10);
}

void TraceEdges()
{
    FloatingSelection* selection = SelectionWithPixels();
    if (selection == nullptr || selection->mask != nullptr)
        return;
    DocumentState& doc = TheDocumentState();
    bool sameStep = doc.undoKind == kUndoPaint && gTraceUndoDocument == &doc
                    && gTraceUndoTime == GetAppGlobalLong(kVarUndoTime);
    if (!sameStep) {
        BeginUndo(kUndoPaint);
        gTraceUndoDocument = &doc;
        gTraceUndoTime = GetAppGlobalLong(kVarUndoTime);
    }
    if (selection->BeginBitModify() != 0)
        return;
    PixMapBitsInfo info;
    if (GetPixMapBitsInfo(&info, selection) != nullptr)
        TracePixMapEdges(&info, static_cast<int32_t>(selection->SourceFillValue()));
    selection->EndBitModify();
    RefreshPaintView();
}

// --- Lasso -------------------------------------------------------------------

// The selection's bounds shrink to what its mask still selects.
void FitSelectionToMask(FloatingSelection* selection)
{
    if (selection->mask == nullptr)
        return;
    RECT used = {};
    if (selection->mask->MinPixRectangle(&used) == 0) {
        selection->DropSelection();
        return;
    }
    OffsetRect(&used, selection->pixelBounds.left, selection->pixelBounds.top);
    if (EqualRect(&used, &selection->pixelBounds) == 0)
        selection->SetSelectionRect(&used, 0);
}

void InvertLasso()
{
    FloatingSelection* selection = SelectionWithPixels();
    if (selection == nullptr)
        return;
    BeginUndo(kUndoPaint);
    if (selection->SetSelectionRect(nullptr, 1) != 0 || selection->mask == nullptr)
        return;
    // What floated goes back into the painting and the rest is lifted.
    selection->TransferPixels(kTransferPutDown);
    selection->mask->Invert();
    selection->TransferPixels(kTransferLift);
    FitSelectionToMask(selection);
    selection->BuildOutline();
    RefreshPaintView();
}

void SelectTogether(int16_t painting, int16_t made)
{
    ClearSelection();
    AddToSelection(painting);
    AddToSelection(made);
    SetSelectionState(kSelectionObjects);
    if (FindLayerOfObject(painting) != FindLayerOfObject(made))
        SetMultiLayerSelection(true);
    RecalcGroupBounds(kSelectionObject);
    RedrawSelectionHandles();
}

void LassoToObject()
{
    FloatingSelection* selection = SelectionWithPixels();
    if (selection == nullptr)
        return;
    int16_t painting = TheDocumentState().paintObject;
    ClearUndo();
    PlaceSelection(selection);
    // Pixels outside the lasso are not part of the new object.
    ReapplyMask(selection);
    COffscrnPixMap* copy = MakeOffscrnPixMap();
    if (copy == nullptr)
        return;
    copy->bounds = selection->bounds;
    copy->fillColor = selection->fillColor;
    if (copy->Copy(selection) == 0)
        return; // a failed copy disposes itself
    int16_t made = copy->ConvertToMardelObj();
    copy->Dispose();
    if (made < 1)
        return;
    // The pixels moved into the new object: the painting keeps the hole.
    selection->TransferPixels(kTransferClearSelection);
    ExitPaintMode();
    CommitToolButton(kSelectionTool, nullptr);
    RedrawObject(made);
    SelectTogether(painting, made);
}

void LassoFromObject()
{
    int16_t painting = -1;
    int16_t shape = -1;
    for (int16_t i = 0; i < CountSelected(); ++i) {
        int16_t object = GetSelectedObject(i);
        if (painting < 0 && GetObjectRecord(object)->kind == kKindPaint)
            painting = object;
        else if (shape < 0)
            shape = object;
    }
    if (painting < 0 || shape < 0)
        return;
    ClearUndo();
    RedrawSelectionHandles();
    ClearSelection();
    AddToSelection(painting);
    SetSelectionState(kSelectionObjects);
    EnterPaintEditing();
    FloatingSelection* selection = FloatingPaintSelection();
    COffscrnPixMap* map = EditedPaintMap();
    if (TheDocumentState().mode != kPaintEditingMode || selection == nullptr || map == nullptr)
        return;
    LongRect mapArea, shapeArea;
    map->GetBound(&mapArea);
    GetObjectLongRect(&shapeArea, shape);
    selection->SelectPixels(nullptr, kSelectNew, shape);
    SetCurrentTool(kLassoTool);
    BeginUndo(kUndoPaint);
    InvalidateObject(shape);
    ConsumeObjectForUndo(shape);
    bool beyond = shapeArea.left < mapArea.left || shapeArea.top < mapArea.top
                  || shapeArea.right > mapArea.right || shapeArea.bottom > mapArea.bottom;
    if (beyond)
        InvalidateObject(painting);
    RefreshPaintView();
    RefreshSelectionHandles();
}

void RefineMask(uint16_t command)
{
    FloatingSelection* selection = SelectionWithPixels();
    if (selection == nullptr)
        return;
    BeginUndo(kUndoPaint);
    bool expand = command == 7429;
    // Expand may grow over the whole painting; the others need a mask over
    // the present bounds.
    RECT present = selection->pixelBounds;
    if (expand && selection->SetSelectionRect(nullptr, 1) != 0)
        return;
    if (!expand && selection->mask == nullptr && selection->SetSelectionRect(&present, 1) != 0)
        return;
    if (selection->mask == nullptr)
        return;
    // The mask is judged against the painting under it.
    selection->TransferPixels(kTransferPutDown);
    if (command == 7428)
        ShrinkMaskToImage(selection);
    else if (expand)
        GrowMaskToSameColor(selection);
    else
        RemoveBackgroundFromMask(selection);
    selection->TransferPixels(kTransferLift);
    FitSelectionToMask(selection);
    selection->BuildOutline();
    RefreshPaintView();
}

} // namespace

void DoImageEffectsCommand(int16_t item, const EventRecord*)
{
    switch (MenuCommandId(kMenuImageEffects, item)) {
    case 7169: PatternFill(); break;
    case 7170: InvertSelection(); break;
    case 7171: CropImages(); break;
    case 7172: TraceEdges(); break;
    default: break;
    }
}

void DoLassoCommand(int16_t item, const EventRecord*)
{
    DisposeSelectionEffect();
    const uint16_t command = MenuCommandId(kMenuLasso, item);
    switch (command) {
    case 7425: InvertLasso(); break;
    case 7426: LassoToObject(); break;
    case 7427: LassoFromObject(); break;
    case 7428:
    case 7429:
    case 7430: RefineMask(command); break;
    default: break;
    }
}
