// Paint undo: the copy of the edited object and the saved floating selection.
#include "paint/paint_undo.h"

#include <cstddef>
#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/duplicate.h"
#include "document/layer_lists.h"
#include "document/object_data.h"
#include "document/object_bookkeeping.h"
#include "document/object_helpers.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_internal.h"
#include "document/undo_record.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_effects.h"
#include "paint/paint_mode.h"
#include "paint/paint_track.h"
#include "render/document_draw.h"
#include "render/view_mapping.h"
#include "shell/palettes/tool_selection.h"
#include "win/user_rect.h"

namespace {

// Lets a paint step be undone and redone by exchange. SavePaintUndo keeps a duplicate of the
// edited object outside the layers and has SaveSelectionForUndo copy the floating selection into
// the undo buffers. PerformPaintUndo swaps the two object records, builds a new pixel map over the
// result and trades the selection with the buffers, so the next call reverses it. The undo fields
// of the document state carry the copy's id, the target and the saved shape between calls.
// ConsumeObjectForUndo has to follow SavePaintUndo, which disposes of an object consumed earlier.
constexpr int32_t kVarExactCopy = 226;
constexpr int32_t kPixelBuffer = 0;
constexpr int32_t kMaskBuffer = 1;
constexpr int32_t kThirdBuffer = 2;

// The edited object the undo copy was made from, and whether a kind-8 step
// has been saved since.
int16_t gCopyOwner = -1;
bool gRepeatSaved = false;

// Where the object that Lasso > select by object consumed stood: its layer
// and its slot in that layer's list.
int16_t gConsumedLayer = -1;
int16_t gConsumedPosition = 0;

constexpr int16_t kArrowToolButton = 1;

// Ids up to and including kSelectionObject fail before the table is asked, so the selection
// container does not count as a live object.
bool IsLive(int16_t id)
{
    return id > kSelectionObject && IsObjectIdInUse(id);
}

// The image header of a paint object's data, copied out: the data store
// keeps object data on even offsets only.
bool InfoOf(int16_t object, BITMAPINFOHEADER* info)
{
    if (!IsLive(object) || GetObjectRecord(object)->dataSize < sizeof(PaintObjectData))
        return false;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (data == nullptr)
        return false;
    std::memcpy(info, data + offsetof(PaintObjectData, info), sizeof *info);
    return true;
}

// The copy can take the edited object's bytes as they are.
bool CopyFits(int16_t copy, int16_t edited)
{
    BITMAPINFOHEADER a, b;
    // The equal dataSize is what lets SavePaintUndo copy the edited bytes straight over the copy's
    // without leaving its block.
    return InfoOf(copy, &a) && InfoOf(edited, &b) && a.biWidth == b.biWidth && a.biHeight == b.biHeight
           && a.biBitCount == b.biBitCount && GetObjectRecord(copy)->dataSize == GetObjectRecord(edited)->dataSize;
}

void EmptyBuffers()
{
    for (int32_t which : {kPixelBuffer, kMaskBuffer, kThirdBuffer})
        if (UndoBuffer(which) != 0)
            SizeUndoBuffer(which, 0);
}

RECT SavedBounds()
{
    const StoredRect& r = TheDocumentState().undoRect;
    return RECT{r.left, r.top, r.right, r.bottom};
}

// The bounds pass through 16-bit fields, so they must lie in -32768..32767 to come back unchanged
// from SavedBounds.
void SetSavedBounds(const RECT& r)
{
    TheDocumentState().undoRect = StoredRect{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                                             static_cast<int16_t>(r.right), static_cast<int16_t>(r.bottom)};
}

// The buffer's handle goes into the map and the map's into the buffer.
void ExchangeStorage(COffscrnPixMap* map, int32_t which)
{
    // Handles change places and no pixels are copied, so each block keeps a single owner and a
    // second call restores both sides.
    Handle held = UndoBuffer(which);
    Handle previous = static_cast<Handle>(map->SwapStorage(static_cast<int32_t>(held)));
    SetUndoBuffer(which, previous);
}

// The selection's document rectangle, recomputed from its bounds.
void SetSelectionDocRect(FloatingSelection* selection, COffscrnPixMap* map)
{
    LongRect area;
    if (map->RectToMardelSpace(&selection->pixelBounds, &area) == 0)
        selection->SetBound(&area);
}

// The mask that the saved shape asks for, made, kept or given up.
void ReconcileMask(FloatingSelection* selection)
{
    DocumentState& doc = TheDocumentState();
    // The saved selection had a mask and the present one has none. A new 1-bit mask takes the
    // saved bits; the buffer is then emptied and the saved shape becomes a rectangle, because that
    // is what the other side now holds. If the mask cannot be made, the selection goes on without
    // one.
    if (doc.undoSavedState == kSelectionShapeMasked && selection->mask == nullptr) {
        COffscrnPixMap* mask = MakeOffscrnPixMap();
        if (mask != nullptr && mask->IOffPixMap(&selection->bounds, 1, 10, 10, nullptr, ColorTableRequest(1, 0)) == 0) {
            ExchangeStorage(mask, kMaskBuffer);
            mask->SetBound(&selection->bounds);
            selection->mask = mask;
        } else if (mask != nullptr) {
            mask->Dispose();
        }
        SizeUndoBuffer(kMaskBuffer, 0);
        doc.undoSavedState = kSelectionShapeRectangle;
        return;
    }
    // The reverse case: the present mask moves to the buffer. The saved shape becomes masked only
    // when that copy succeeds; otherwise the next exchange brings back a plain rectangle.
    if (doc.undoSavedState == kSelectionShapeRectangle && selection->mask != nullptr) {
        COffscrnPixMap* mask = selection->mask;
        int32_t size = mask->GetStorageSize();
        if (CopyIntoUndoBuffer(kMaskBuffer, mask->DereferenceStorage(), size) == 0)
            doc.undoSavedState = kSelectionShapeMasked;
        mask->Dispose();
        selection->mask = nullptr;
        return;
    }
    // Both sides have masks, so their storage is traded and the saved shape stays as it is.
    if (doc.undoSavedState == kSelectionShapeMasked && selection->mask != nullptr) {
        selection->mask->DeleteOffDC();
        ExchangeStorage(selection->mask, kMaskBuffer);
        selection->mask->SetBound(&selection->bounds);
    }
}

void ExchangeSelection(FloatingSelection* selection, COffscrnPixMap* map)
{
    DocumentState& doc = TheDocumentState();
    // Also right when nothing floats now: with {10,10,50,40} saved, the selection takes those
    // bounds and its empty ones are stored. The state stays other than kSelectionShapeNone, so the
    // next exchange empties the selection again.
    if (doc.undoSavedState != kSelectionShapeNone) {
        RECT saved = SavedBounds();
        SetSavedBounds(selection->pixelBounds);
        selection->pixelBounds = saved;
        // The offscreen contexts go before the storage beneath them is traded.
        selection->DeleteOffDC();
        if (selection->mask != nullptr)
            selection->mask->DeleteOffDC();
        ExchangeStorage(selection, kPixelBuffer);
        SetSelectionDocRect(selection, map);
        ReconcileMask(selection);
        selection->BuildOutline();
        return;
    }
    if (IsRectEmpty(&selection->pixelBounds))
        return;
    // A step made with nothing floating: what floats now is kept for redo.
    if (SaveSelectionForUndo(kUndoPaint) != 0)
        return;
    // Empty pixelBounds mean that nothing floats, as SaveSelectionForUndo tests. The pixels were
    // copied, not moved, so their storage stays with the selection.
    selection->pixelBounds = RECT{0, 0, 0, 0};
    if (selection->mask != nullptr) {
        selection->mask->Dispose();
        selection->mask = nullptr;
    }
    selection->BuildOutline();
}

// The undo of Lasso > select by object: the consumed object goes back to its
// slot in its layer and is selected with the painting, which is left. The
// lifted pixels are put back first, so that leaving makes no new step and
// the saved selection serves the redo.
void GiveBackConsumedObject()
{
    DocumentState& doc = TheDocumentState();
    int16_t object = doc.undoDissolvedGroup;
    int16_t painting = doc.paintObject;
    // Moving the id from undoDissolvedGroup to undoNewGroup turns the next undo into a redo:
    // PerformPaintUndo no longer comes here, and ReopenPaintObject finds the object to consume
    // again.
    doc.undoDissolvedGroup = 0;
    doc.undoNewGroup = object;
    int16_t current = CurrentLayer();
    SaveLayerObjectList(current);
    // The object's old layer may be gone by now; the current layer then takes it.
    int16_t layer = GetLayerRecord(gConsumedLayer) != nullptr ? gConsumedLayer : current;
    if (layer != current)
        SelectLayer(layer);
    InsertObjectInLayer(object, gConsumedPosition);
    SaveLayerObjectList(layer);
    if (layer != current)
        SelectLayer(current);
    if (FloatingSelection* selection = FloatingPaintSelection(); selection != nullptr)
        selection->DropSelection();
    ExitPaintMode();
    InvalidateObject(object);
    CommitToolButton(kArrowToolButton, nullptr);
    ClearSelection();
    if (IsLive(painting))
        AddToSelection(painting);
    AddToSelection(object);
    SetSelectionState(kSelectionObjects);
    // Set unless both the returned object and the painting lie in the current layer.
    if (layer != current || (IsLive(painting) && FindLayerOfObject(painting) != layer))
        SetMultiLayerSelection(true);
    RedrawSelectionHandles();
}

// Outside paint editing the object the step was made for is opened again.
bool ReopenPaintObject()
{
    DocumentState& doc = TheDocumentState();
    if (doc.mode == kPaintEditingMode)
        return true;
    int16_t object = doc.undoTargetObject;
    if (!IsLive(object))
        return false;
    // The target is made the sole selection first, since EnterPaintEditing is given no object.
    DeselectAll();
    AddObjectToContainer(kSelectionObject, object);
    SetSelectionState(kSelectionObjects);
    // Redo of Lasso > select by object: the object is consumed again.
    int16_t consumed = doc.undoNewGroup;
    // ConsumeObjectForUndo sets undoDissolvedGroup once more, so a further undo can give the
    // object back.
    if (IsLive(consumed)) {
        doc.undoNewGroup = 0;
        LongRect painting, shape;
        GetObjectLongRect(&painting, object);
        GetObjectLongRect(&shape, consumed);
        ConsumeObjectForUndo(consumed);
        // Redrawing is needed where the consumed shape stuck out of the painting: with a painting
        // spanning 0 to 100 and a shape spanning 90 to 120, the part from 100 to 120 would stay on
        // screen.
        bool beyond = shape.left < painting.left || shape.top < painting.top || shape.right > painting.right
                      || shape.bottom > painting.bottom;
        if (beyond) {
            InvalidateObject(consumed);
            RedrawObject(object);
        }
    }
    RedrawSelectionHandles();
    SetWideOpenClip();
    EnterPaintEditing();
    // The saved shape is passed on as a tool number, so these two constants must keep matching the
    // selection tools' numbers.
    if (doc.undoSavedState == kSelectionShapeMasked || doc.undoSavedState == kSelectionShapeRectangle)
        SetCurrentTool(doc.undoSavedState);
    return doc.mode == kPaintEditingMode;
}

} // namespace

int16_t SaveSelectionForUndo(int16_t)
{
    DocumentState& doc = TheDocumentState();
    FloatingSelection* selection = FloatingPaintSelection();
    // Nothing floating counts as success. The buffers are left alone, and the state alone tells
    // ExchangeSelection that they hold no selection.
    if (selection == nullptr || IsRectEmpty(&selection->pixelBounds)) {
        doc.undoSavedState = kSelectionShapeNone;
        return 0;
    }
    int32_t size = selection->GetStorageSize();
    // Both buffers are sized before anything is copied, so a failure returns with the saved shape
    // and bounds unchanged. SavePaintUndo then clears the undo; ExchangeSelection leaves the
    // selection floating.
    if (SizeUndoBuffer(kPixelBuffer, size) != 0)
        return -108;
    int32_t maskSize = 0;
    if (selection->mask != nullptr) {
        maskSize = selection->mask->GetStorageSize();
        if (SizeUndoBuffer(kMaskBuffer, maskSize) != 0)
            return -108;
        doc.undoSavedState = kSelectionShapeMasked;
    } else {
        doc.undoSavedState = kSelectionShapeRectangle;
    }
    std::memcpy(HLock(UndoBuffer(kPixelBuffer)), selection->DereferenceStorage(), static_cast<size_t>(size));
    if (maskSize > 0)
        std::memcpy(HLock(UndoBuffer(kMaskBuffer)), selection->mask->DereferenceStorage(),
                    static_cast<size_t>(maskSize));
    SetSavedBounds(selection->pixelBounds);
    return 0;
}

int16_t SavePaintUndo(int16_t kind)
{
    DocumentState& doc = TheDocumentState();
    // A consumed object can no longer come back.
    doc.undoNewGroup = 0;
    // An object consumed for the previous step loses its way back once a new step is saved, so it
    // is disposed of here. Consuming before saving would destroy the object just taken.
    if (doc.undoDissolvedGroup != 0) {
        DisposeUndoCopy(doc.undoDissolvedGroup);
        doc.undoDissolvedGroup = 0;
    }
    if (doc.undoRefusedKind == kUndoPaint || doc.undoRefusedKind == kUndoPaintStep)
        return 1;
    if (doc.mode != kPaintEditingMode)
        return 0;
    // A run of kind-8 steps keeps the copy made by its first one, so a single undo goes back to
    // before the whole run.
    if (kind == kUndoPaintStep && doc.undoKind == kUndoPaintStep && gRepeatSaved)
        return 0;
    int16_t edited = doc.paintObject;
    int16_t copy = doc.undoCopyObject;
    // The existing copy is reused when it was made from this object and has the same size and
    // depth. The bytes are overwritten, which saves a new duplicate for each stroke.
    if (kind == kUndoPaint && copy != -1 && IsLive(edited) && gCopyOwner == edited && CopyFits(copy, edited)) {
        EmptyBuffers();
        doc.undoSavedState = kSelectionShapeNone;
        doc.undoTargetObject = edited;
        std::memcpy(GetObjectDataPtr(copy), GetObjectDataPtr(edited), GetObjectRecord(edited)->dataSize);
    } else {
        ClearUndo();
        doc.undoTargetObject = edited;
        SetUndoTime(kUndoCopyTime);
        // This setting and the undo time hold just for DuplicateObject. Both are reset before the
        // result is tested, so a failed copy leaves neither behind.
        SetAppGlobalShort(kVarExactCopy, 1);
        copy = IsLive(edited) ? DuplicateObject(edited) : -1;
        SetAppGlobalShort(kVarExactCopy, 0);
        SetUndoTime(0);
        EmptyPaintChangedRect();
        if (copy == -1) {
            // Remembering the refusal makes later saves return 1 at once instead of trying the
            // copy again.
            doc.undoRefusedKind = kind;
            return -1;
        }
        // Out of the layer, the duplicate is reachable through undoCopyObject but is no longer
        // part of the drawing.
        RemoveObjectFromLayer(copy);
        doc.undoCopyObject = copy;
    }
    gCopyOwner = edited;
    if (kind == kUndoPaintStep)
        gRepeatSaved = true;
    // An object copy without its selection would restore half a state, so the copy is given up
    // too.
    if (SaveSelectionForUndo(kind) != 0) {
        ClearUndo();
        return -1;
    }
    // Set last, when the object and the selection have both been saved.
    doc.undoKind = kind;
    return 0;
}

void PerformPaintUndo()
{
    DocumentState& doc = TheDocumentState();
    DisposeSelectionEffect();
    if (doc.mode == kPaintEditingMode && IsLive(doc.undoDissolvedGroup)) {
        GiveBackConsumedObject();
        return;
    }
    if (!ReopenPaintObject())
        return;
    // Read after ReopenPaintObject, which may just have entered paint editing.
    int16_t edited = doc.paintObject;
    int16_t copy = doc.undoCopyObject;
    FloatingSelection* selection = FloatingPaintSelection();
    if (!IsLive(edited) || !IsLive(copy) || selection == nullptr)
        return;

    RefreshSelectionHandles();
    COffscrnPixMap* old = EditedPaintMap();
    // The shared pointer is cleared before the map goes, so that nothing called meanwhile finds a
    // disposed map. This must precede the record exchange, as the map holds the object's data
    // locked.
    SetEditedPaintMap(nullptr);
    if (old != nullptr)
        old->Dispose(); // unlocks the edited object's data
    // Both rectangles are taken before the exchange: the edited object's present place and the one
    // it is about to get.
    LongRect before, after;
    GetObjectLongRect(&before, edited);
    GetObjectLongRect(&after, copy);
    ObjectRecord* a = GetObjectRecord(copy);
    ObjectRecord* b = GetObjectRecord(edited);
    // An external object linked to the copy stays where it is.
    if (IsLive(a->nextAttached) && GetObjectRecord(a->nextAttached)->kind == kKindExternal) {
        a = GetObjectRecord(copy);
        b = GetObjectRecord(edited);
        // The exchange of whole records below swaps the links a second time, which cancels this
        // one. If the copy links to 7 and the edited object to 0, they hold 0 and 7 here, then 7
        // and 0 again.
        std::swap(a->nextAttached, b->nextAttached);
    }
    a = GetObjectRecord(copy);
    b = GetObjectRecord(edited);
    ObjectRecord held;
    // The contents change places under fixed ids, so paintObject and undoCopyObject stay valid and
    // the copy now holds the state for redo.
    std::memcpy(&held, a, sizeof held);
    std::memcpy(a, b, sizeof held);
    std::memcpy(b, &held, sizeof held);
    // A tool that keeps data of its own for the object follows the ids.
    if (FourCharCode code = ObjectToolCode(copy))
        NotifyToolRecordExchange(code, edited, copy);

    COffscrnPixMap* map = MakeOffscrnPixMap();
    // The old map is already disposed of, so without a new one paint editing cannot go on and is
    // left.
    if (map == nullptr || map->IFromMardelObj(edited) != 0) {
        if (map != nullptr)
            map->Dispose();
        ExitPaintMode();
        return;
    }
    SetEditedPaintMap(map);
    // The selection still refers to the disposed map until this is set; ExchangeSelection then
    // needs the new map to convert the bounds.
    selection->source = map;
    CachePaintScale(map);
    ExchangeSelection(selection, map);

    LongRect both;
    UnionLongRect(&before, &after, &both);
    // The window is redrawn when the old place reaches beyond the new one: spans 0 to 120 and 0 to
    // 100 join to 0 to 120, which differs from the new 0 to 100.
    if (EqualLongRect(&both, &after) == 0) {
        RECT window;
        LongRectToRect(&both, &window);
        RedrawRect(&window, 1);
    }
    RefreshSelectionHandles();
    RefreshPaintView();
    EmptyPaintChangedRect();
}

void ConsumeObjectForUndo(int16_t object)
{
    DocumentState& doc = TheDocumentState();
    int16_t current = CurrentLayer();
    // The working list is stored before the layers are searched and another one is perhaps
    // selected.
    SaveLayerObjectList(current);
    int16_t layer = FindLayerOfObject(object);
    if (layer < 0)
        return;
    if (layer != current)
        SelectLayer(layer);
    int16_t slot = RemoveObjectFromLayer(object);
    SaveLayerObjectList(layer);
    if (layer != current)
        SelectLayer(current);
    if (slot <= 0)
        return;
    // Recorded only after a successful removal; undoDissolvedGroup is what makes PerformPaintUndo
    // give the object back.
    gConsumedLayer = layer;
    gConsumedPosition = slot;
    doc.undoDissolvedGroup = object;
}
