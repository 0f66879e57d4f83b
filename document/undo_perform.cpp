// PerformUndo: the reversal of each undo kind. Every reversal exchanges what
// the record saved with what the document holds now, so the record then
// describes the redo.
#include "document/undo_perform.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/long_geometry.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/guides.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_internal.h"
#include "document/undo_record.h"
#include "paint/paint_mode.h"
#include "paint/paint_undo.h"
#include "render/document_draw.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shapes/pointedit/point_marks.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarBusyReferenceTime = 31;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarAlignmentObject = 244;
constexpr int32_t kVarEditFlags = 230;
constexpr uint8_t kEditFlagPointEditMode = 0x08;
constexpr int32_t kAlertNoUndoMemory = 33;
constexpr int32_t kMessageUndoStarts = 159;
constexpr int32_t kMessageUndoEnds = 160;
constexpr int32_t kMessageToolUndo = 58;
constexpr int32_t kLocationReorder = -27001;
constexpr int32_t kLocationChange = -27002;
constexpr int32_t kLocationDelete = -27008;
constexpr int32_t kLocationCreate = -27009;

DocumentState& State() { return TheDocumentState(); }

// The list buffers cannot be made exchangeable: the step is dropped.
void FailUndo(int16_t error, int32_t location)
{
    ClearUndo();
    AlertByNumber(kAlertNoUndoMemory, error, location);
}

// zIndex of every listed object of the current layer set to its slot.
void RenumberCurrentLayer()
{
    Handle list = CurrentLayerList();
    if (list == 0)
        return;
    auto* slots = static_cast<uint16_t*>(HLock(list));
    int32_t held = GetHandleSize(list) / 2;
    int32_t entries = CurrentLayerLiveEntries() < held ? CurrentLayerLiveEntries() : held;
    for (int32_t slot = 1; slot < entries; ++slot) {
        auto id = static_cast<int16_t>(slots[slot]);
        if (IsLiveObject(id))
            GetObjectRecord(id)->zIndex = static_cast<int16_t>(slot);
    }
}

// The current layer's id-list handle and the saved list buffer change places;
// with `counts` the live entry count and `count` change places too. Freed ids
// are dropped from the list that goes into the layer.
void ExchangeCurrentList(int16_t* count)
{
    Handle saved = UndoBuffer(kUndoListBuffer);
    Handle current = CurrentLayerList();
    if (count != nullptr) {
        uint16_t entries = static_cast<uint16_t>(*count);
        DropFreedIdsFromList(saved, &entries);
        *count = static_cast<int16_t>(CurrentLayerLiveEntries());
        SetCurrentLayerLiveEntries(entries);
    } else {
        uint16_t entries = CurrentLayerLiveEntries();
        DropFreedIdsFromList(saved, &entries);
        SetCurrentLayerLiveEntries(entries);
    }
    SetCurrentLayerList(saved);
    SetUndoBuffer(kUndoListBuffer, current);
    SaveLayerObjectList(CurrentLayer());
    RenumberCurrentLayer();
}

// True when the first `entries` slots of both lists hold the same ids: a
// reorder can only be exchanged while nothing was added or taken meanwhile.
bool SameIds(Handle a, Handle b, int32_t entries)
{
    if (a == 0 || b == 0 || GetHandleSize(a) < entries * 2 || GetHandleSize(b) < entries * 2)
        return false;
    const auto* sa = static_cast<const uint16_t*>(HLock(a));
    const auto* sb = static_cast<const uint16_t*>(HLock(b));
    std::vector<uint16_t> left(sa + 1, sa + (entries > 1 ? entries : 1));
    std::vector<uint16_t> right(sb + 1, sb + (entries > 1 ? entries : 1));
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

// The ids a container lists, after the stale ones were dropped.
std::vector<int16_t> ListedObjects(int16_t container)
{
    std::vector<int16_t> ids;
    if (!IsLiveObject(container))
        return ids;
    DropStaleUndoIds(container);
    return ListedIds(container);
}

// The all-layers exchange of kinds 4, 22, 50, 51 and 101: the current lists
// go into a new buffer, the saved ones into the layers, the new buffer into
// slot `which`. False when the current lists could not be saved (the saved
// ones were still restored when they fit).
bool ExchangeAllLayerLists(int32_t which)
{
    Handle current = 0;
    int16_t saveError = SaveAllLayerLists(&current);
    Handle saved = UndoBuffer(which);
    int16_t restoreError = RestoreAllLayerLists(saved);
    if (restoreError != 0) {
        if (current != 0)
            DisposeHandle(current);
        return false;
    }
    const LayerRecord* layer = GetLayerRecord(CurrentLayer());
    if (layer != nullptr)
        SetCurrentLayerLiveEntries(layer->entries);
    RenumberCurrentLayer();
    if (saveError != 0) {
        if (current != 0)
            DisposeHandle(current);
        return false;
    }
    if (saved != 0)
        DisposeHandle(saved);
    SetUndoBuffer(which, current);
    return true;
}

// The selection's area is recorded and repainted, its bounds recomputed and
// its handles shown: the end of every undo that leaves objects selected.
void ShowChangedSelection()
{
    RecalcGroupBounds(kSelectionObject);
    if (GetChildObject(kSelectionObject, -1) > 0)
        SetAppGlobalShort(kVarSelectionState, 1);
    InvalidateObject(kSelectionObject);
    RedrawObject(kSelectionObject);
    RedrawSelectionHandles();
}

// The handles of the selection as it is before an undo changes it.
void HideSelectionHandles()
{
    RedrawSelectionHandles();
}

// Adds the objects the container lists to the selection; stops at the first
// one memory cannot take (its alert said so) and answers false then.
bool SelectListedObjects(int16_t container)
{
    int16_t selected = GetChildObject(kSelectionObject, -1);
    SelectionBatch batch;
    for (int16_t id : ListedObjects(container)) {
        AddObjectToSelection(id);
        if (GetChildObject(kSelectionObject, -1) != ++selected)
            return false;
    }
    return true;
}

// Objects a deletion took away are back in the layer: their tools hear of it
// and they become the selection.
void SelectRestoredObjects(const std::vector<int16_t>& objects)
{
    SelectionBatch batch;
    for (int16_t id : objects) {
        if (FourCharCode code = ObjectToolCode(id))
            NotifyToolObjectUndo(code, id, 1);
        AddObjectToSelection(id);
    }
}

void SetKindByte(int16_t id, uint8_t kind)
{
    if (IsLiveObject(id))
        GetObjectRecord(id)->kind = kind;
}

void UndoDeleteAllLayers(int16_t kind)
{
    DocumentState& doc = State();
    int16_t copy = doc.undoCopyObject;
    // The listed objects are checked while the record still owns them.
    if (kind == kUndoDelete)
        ListedObjects(copy);
    bool saved = ExchangeAllLayerLists(kUndoSelectionBuffer);
    HideSelectionHandles();
    EmptySelection();
    // Emptying the selection ends a multi-layer one: the step's flag returns.
    doc.var174 = doc.undoAllLayersFlag;
    if (kind == kUndoDelete) {
        SetKindByte(copy, kKindRectangle);
        SelectRestoredObjects(ListedObjects(copy));
        doc.undoKind = kUndoDeleteAllLayers;
    } else {
        // The objects left the layers again: the record owns them, and the
        // area they covered is drawn without them.
        SetKindByte(copy, kKindContainer);
        doc.undoKind = kUndoDelete;
        if (IsLiveObject(copy)) {
            RecalcGroupBounds(copy);
            InvalidateObject(copy);
            RedrawObject(copy);
        }
    }
    if (!saved) {
        doc.var174 = 0;
        doc.undoAllLayersFlag = 0;
        ClearUndo();
    }
    if (kind == kUndoDelete)
        ShowChangedSelection();
    BroadcastSelectionChanged();
}

// Kinds 4 and 22: the deleted objects go back where they were.
void UndoDelete(int16_t kind)
{
    DocumentState& doc = State();
    doc.var174 = doc.undoAllLayersFlag;
    if (doc.undoAllLayersFlag != 0) {
        UndoDeleteAllLayers(kind);
        return;
    }
    int16_t error = EqualizeLayerListSizes();
    if (error != 0) {
        FailUndo(error, kLocationDelete);
        return;
    }
    int16_t copy = doc.undoCopyObject;
    // The listed objects are checked while the record still owns them.
    std::vector<int16_t> objects = ListedObjects(copy);
    int16_t count = doc.undoSavedState;
    ExchangeCurrentList(&count);
    doc.undoSavedState = count;
    HideSelectionHandles();
    EmptySelection();
    SelectRestoredObjects(objects);
    SetKindByte(copy, kKindRectangle);
    doc.undoKind = kUndoCreate;
    ShowChangedSelection();
    BroadcastSelectionChanged();
}

// Kinds 5 and 10: the new objects leave the layer and the record owns them.
void UndoCreate()
{
    DocumentState& doc = State();
    if (doc.undoAllLayersFlag != 0) {
        // Saved with every layer's list: the all-layers exchange takes them out.
        doc.var174 = doc.undoAllLayersFlag;
        UndoDeleteAllLayers(kUndoDeleteAllLayers);
        return;
    }
    int16_t error = EqualizeLayerListSizes();
    if (error != 0) {
        FailUndo(error, kLocationCreate);
        return;
    }
    int16_t copy = doc.undoCopyObject;
    ListedObjects(copy);
    int16_t count = doc.undoSavedState;
    ExchangeCurrentList(&count);
    doc.undoSavedState = count;
    SetKindByte(copy, kKindContainer);
    RecalcGroupBounds(copy);
    NotifyContainerToolObjects(copy, 1);
    HideSelectionHandles();
    EmptySelection();
    if (IsLiveObject(copy)) {
        InvalidateObject(copy);
        RedrawObject(copy);
    }
    doc.undoKind = kUndoDelete;
}

// Kinds 6, 7 and 19: the selection goes back to where the copy says it was.
void UndoMove(int16_t kind)
{
    DocumentState& doc = State();
    HideSelectionHandles();
    EmptySelection();
    doc.var174 = doc.undoAllLayersFlag;
    int16_t copy = doc.undoCopyObject;
    if (!IsLiveObject(copy))
        return;
    if (!SelectListedObjects(copy)) {
        // Moving only some would tear the drag apart: none moves, and the
        // step stays for another try.
        RedrawSelectionHandles();
        AlertByNumber(kAlertNoUndoMemory, memFullErr, 0);
        return;
    }
    RecalcGroupBounds(kSelectionObject);
    LongRect before;
    GetObjectLongRect(&before, copy);
    // The copy keeps where the selection is now, for the redo.
    const ObjectRecord* selection = GetObjectRecord(kSelectionObject);
    int16_t bounds[4];
    uint16_t fractions[4];
    std::memcpy(bounds, selection->bounds, sizeof bounds);
    std::memcpy(fractions, selection->boundsFrac, sizeof fractions);
    ObjectRecord* saved = GetObjectRecord(copy);
    std::memcpy(saved->bounds, bounds, sizeof bounds);
    std::memcpy(saved->boundsFrac, fractions, sizeof fractions);
    InvalidateObject(kSelectionObject);
    LongRect now;
    GetObjectLongRect(&now, kSelectionObject);
    if (GetChildObject(kSelectionObject, -1) > 0)
        OffsetObject(kSelectionObject, before.left - now.left, before.top - now.top);
    if (kind == kUndoNudge)
        doc.undoKind = kUndoDrag;
    RecalcGroupBounds(kSelectionObject);
    RedrawObject(kSelectionObject);
    if (kind != kUndoDragSelectionOnly && GetChildObject(kSelectionObject, -1) > 0) {
        SetAppGlobalShort(kVarSelectionState, 1);
        RedrawSelectionHandles();
    }
    BroadcastSelectionChanged();
}

// Kinds 13, 21 and 23: the layer's order changes places with the saved one.
void UndoReorder()
{
    DocumentState& doc = State();
    int16_t error = EqualizeLayerListSizes();
    if (error != 0) {
        FailUndo(error, kLocationReorder);
        return;
    }
    if (!SameIds(CurrentLayerList(), UndoBuffer(kUndoListBuffer), CurrentLayerLiveEntries())) {
        // Objects came or went since the step: its order no longer applies.
        ClearUndo();
        return;
    }
    ExchangeCurrentList(nullptr);
    doc.undoKind = kUndoReordered;
    RedrawPendingArea();
}

void UndoColors()
{
    Handle table = State().colorTable;
    Handle saved = UndoBuffer(kUndoListBuffer);
    if (table == 0 || saved == 0 || GetHandleSize(table) < kUndoColorTableBytes
        || GetHandleSize(saved) < kUndoColorTableBytes)
        return;
    auto* a = static_cast<uint8_t*>(HLock(table));
    auto* b = static_cast<uint8_t*>(HLock(saved));
    if (a == nullptr || b == nullptr)
        return;
    for (int32_t i = 0; i < kUndoColorTableBytes; ++i)
        std::swap(a[i], b[i]);
}

// Exchanges two whole records; each keeps its own z index and parent link,
// and a container's children follow their record.
void ExchangeRecords(int16_t a, int16_t b)
{
    ObjectRecord ra;
    ObjectRecord rb;
    std::memcpy(&ra, GetObjectRecord(a), sizeof ra);
    std::memcpy(&rb, GetObjectRecord(b), sizeof rb);
    std::swap(ra.zIndex, rb.zIndex);
    std::swap(ra.parent, rb.parent);
    std::memcpy(GetObjectRecord(a), &rb, sizeof rb);
    std::memcpy(GetObjectRecord(b), &ra, sizeof ra);
    for (int16_t id : {a, b}) {
        if (GetObjectRecord(id)->kind != kKindContainer)
            continue;
        int16_t count = GetChildObject(id, -1);
        for (int16_t i = 0; i < count; ++i) {
            int16_t child = GetChildObject(id, i);
            if (IsLiveObject(child))
                GetObjectRecord(child)->parent = id;
        }
    }
}

// Kind 3: the object and its saved copy change records.
void UndoReplace()
{
    DocumentState& doc = State();
    int16_t target = doc.undoTargetObject;
    int16_t copy = doc.undoCopyObject;
    if (!IsLiveObject(target) || !IsLiveObject(copy) || target == copy)
        return;
    // The edited map holds the target's pixels: editing ends first.
    if (doc.mode == kPaintEditingMode && doc.paintObject == target)
        LeavePaintMode();
    // An external object's attached record stays with the record it serves.
    HideSelectionHandles();
    ObjectRecord* t = GetObjectRecord(target);
    ObjectRecord* c = GetObjectRecord(copy);
    if (IsLiveObject(c->nextAttached) && GetObjectRecord(c->nextAttached)->kind == kKindExternal)
    {
        int16_t attached = t->nextAttached;
        t->nextAttached = c->nextAttached;
        c->nextAttached = attached;
    }
    ExchangeRecords(target, copy);
    if (FourCharCode code = ObjectToolCode(copy)) {
        NotifyToolRecordExchange(code, target, copy);
        NotifyToolObjectUndo(code, target, 1);
    }
    InvalidateObject(copy);
    if (GetAppGlobalShort(kVarSelectionState) != -1)
        RecalcGroupBounds(kSelectionObject);
    RedrawObject(target);
    RedrawSelectionHandles();
    BroadcastSelectionChanged();
}

// The first step of kind 12: with a saved selection state of 1, the
// selection's list and the saved one change places, and so do the states.
void SwapSelectionUndoData()
{
    DocumentState& doc = State();
    if (doc.undoSavedState != 1)
        return;
    Handle saved = UndoBuffer(kUndoDataBuffer);
    int32_t n = saved != 0 ? GetHandleSize(saved) : 0;
    int32_t have = static_cast<int32_t>(GetObjectRecord(kSelectionObject)->dataSize);
    if (have < n) {
        if (ResizeObjectData(kSelectionObject, n) != 1)
            n = 0;
    } else if (SizeUndoBuffer(kUndoDataBuffer, have) != 0) {
        n = 0;
    }
    auto* a = static_cast<uint8_t*>(GetObjectDataPtr(kSelectionObject));
    auto* b = static_cast<uint8_t*>(HLock(UndoBuffer(kUndoDataBuffer)));
    if (a != nullptr && b != nullptr) {
        for (int32_t i = 0; i < n; ++i)
            std::swap(a[i], b[i]);
    }
    SetUndoPointSets(SwapPointEditList(UndoPointSets()));
    int16_t state = GetAppGlobalShort(kVarSelectionState);
    SetAppGlobalShort(kVarSelectionState, doc.undoSavedState);
    doc.undoSavedState = state;
    // The list that came back may name objects a tool freed since.
    std::vector<int16_t> selected = ListedIds(kSelectionObject);
    void* ids = GetObjectDataPtr(kSelectionObject);
    if (ids == nullptr)
        return;
    int16_t kept = 0;
    for (int16_t id : selected) {
        if (IsLiveObject(id))
            WriteListWord(ids, 1 + kept++, id);
    }
    WriteListWord(ids, 0, kept);
}

// Kind 12: every selected object and its saved copy change records.
void UndoChange()
{
    DocumentState& doc = State();
    int16_t copy = doc.undoCopyObject;
    if (!IsLiveObject(copy))
        return;
    HideSelectionHandles();
    SwapSelectionUndoData();
    std::vector<int16_t> copies = ListedIds(copy);
    Handle list = UndoBuffer(kUndoSelectionBuffer);
    int32_t held = list != 0 ? GetHandleSize(list) / 2 : 0;
    const auto* saved = static_cast<const uint16_t*>(list != 0 ? HLock(list) : nullptr);
    for (size_t i = 0; i < copies.size() && saved != nullptr && static_cast<int32_t>(i + 1) < held; ++i) {
        auto object = static_cast<int16_t>(saved[i + 1]);
        if (!IsLiveObject(object) || !IsLiveObject(copies[i]) || object == copies[i])
            continue;
        FourCharCode code = ObjectToolCode(object);
        ExchangeRecords(object, copies[i]);
        if (code != 0)
            NotifyToolRecordExchange(code, object, copies[i]);
        if (GetAppGlobalByte(kVarEditFlags) & kEditFlagPointEditMode)
            EnterPointEdit(object);
    }
    if (doc.undoSavedCount != static_cast<int16_t>(CurrentLayerLiveEntries()) || doc.undoNewGroup != 0
        || doc.undoDissolvedGroup != 0) {
        int16_t error = EqualizeLayerListSizes();
        if (error != 0) {
            FailUndo(error, kLocationChange);
            return;
        }
        int16_t count = doc.undoSavedCount;
        ExchangeCurrentList(&count);
        doc.undoSavedCount = count;
        int16_t group = doc.undoNewGroup;
        doc.undoNewGroup = doc.undoDissolvedGroup;
        doc.undoDissolvedGroup = group;
    }
    // The scratch record covers the objects before and after the exchange.
    InvalidateObject(copy);
    RecalcGroupBounds(copy);
    LongRect before;
    GetObjectLongRect(&before, kScratchObject);
    LongRect after;
    GetObjectLongRect(&after, copy);
    UnionLongRect(&before, &after, &before);
    SetObjectLongRect(&before, kScratchObject);
    RecalcGroupBounds(kSelectionObject);
    RedrawObject(kSelectionObject);
    RedrawAllPointHandles();
    RedrawSelectionHandles();
    BroadcastSelectionChanged();
}

// Kind 24: the selected objects and the copies change records pairwise.
void UndoContainer()
{
    int16_t copy = State().undoCopyObject;
    if (copy == 0 || !IsLiveObject(copy))
        return;
    std::vector<int16_t> copies = ListedObjects(copy);
    int16_t selected = GetChildObject(kSelectionObject, -1);
    if (selected <= 0 || selected != static_cast<int16_t>(copies.size()))
        return;
    HideSelectionHandles();
    InvalidateObject(kSelectionObject);
    for (int16_t i = 0; i < selected; ++i) {
        int16_t object = GetChildObject(kSelectionObject, i);
        if (IsLiveObject(object) && object != copies[static_cast<size_t>(i)])
            ExchangeRecords(object, copies[static_cast<size_t>(i)]);
    }
    if (GetAppGlobalByte(kVarEditFlags) & kEditFlagPointEditMode)
        EnterPointEditAll();
    RecalcGroupBounds(kSelectionObject);
    RedrawObject(kSelectionObject);
    RedrawSelectionHandles();
}

// Kind 26: the layer's list and count change places with the saved ones and
// the copy's ownership toggles.
void UndoOwnerToggle()
{
    DocumentState& doc = State();
    int16_t error = EqualizeLayerListSizes();
    if (error != 0) {
        FailUndo(error, kLocationChange);
        return;
    }
    int16_t count = doc.undoSavedCount;
    ExchangeCurrentList(&count);
    doc.undoSavedCount = count;
    int16_t copy = doc.undoCopyObject;
    if (IsLiveObject(copy)) {
        uint8_t kind = GetObjectRecord(copy)->kind;
        SetKindByte(copy, kind == kKindContainer ? kKindRectangle : kKindContainer);
    }
    HideSelectionHandles();
    EmptySelection();
    if (IsLiveObject(copy)) {
        InvalidateObject(copy);
        RedrawObject(copy);
    }
}

// Kind 25: the layer's list and the saved one change places, so the copies of
// the objects a composite was made of stand in its place again (or the
// composite in theirs); the copies and the composite change owners.
void UndoComposite()
{
    DocumentState& doc = State();
    HideSelectionHandles();
    EmptySelection();
    int16_t current = CurrentLayer();
    SaveLayerObjectList(current);
    int16_t layer = doc.undoSavedCount;
    bool elsewhere = layer != current && GetLayerRecord(layer) != nullptr;
    if (elsewhere)
        SelectLayer(layer);
    int16_t error = EqualizeLayerListSizes();
    if (error != 0) {
        if (elsewhere)
            SelectLayer(current);
        FailUndo(error, kLocationCreate);
        return;
    }
    int16_t copy = doc.undoCopyObject;
    if (IsLiveObject(copy)) {
        uint8_t kind = GetObjectRecord(copy)->kind;
        SetKindByte(copy, kind == kKindContainer ? kKindRectangle : kKindContainer);
    }
    std::swap(doc.undoNewGroup, doc.undoDissolvedGroup);
    int16_t count = doc.undoSavedState;
    ExchangeCurrentList(&count);
    doc.undoSavedState = count;
    if (elsewhere)
        SelectLayer(current);
    if (IsLiveObject(copy)) {
        InvalidateObject(copy);
        RedrawObject(copy);
    }
}

// Kinds 50 and 51: the group is taken apart or made again.
void UndoGroup(int16_t kind)
{
    DocumentState& doc = State();
    HideSelectionHandles();
    EmptySelection();
    doc.var174 = doc.undoAllLayersFlag;
    bool saved = true;
    if (doc.undoAllLayersFlag != 0) {
        saved = ExchangeAllLayerLists(kUndoSelectionBuffer);
    } else {
        int16_t error = EqualizeLayerListSizes();
        if (error != 0) {
            FailUndo(error, kLocationCreate);
            return;
        }
        int16_t count = doc.undoSavedState;
        ExchangeCurrentList(&count);
        doc.undoSavedState = count;
    }
    if (kind == kUndoGroup) {
        int16_t group = doc.undoNewGroup;
        if (IsLiveObject(group)) {
            SelectionBatch batch;
            int16_t children = GetChildObject(group, -1);
            for (int16_t i = 0; i < children; ++i) {
                int16_t child = GetChildObject(group, i);
                if (!IsLiveObject(child))
                    continue;
                AddObjectToSelection(child);
                GetObjectRecord(child)->parent = 0;
            }
            SetKindByte(group, kKindRectangle);
        }
        doc.undoDissolvedGroup = group;
        doc.undoNewGroup = 0;
        doc.undoKind = kUndoUngroup;
    } else {
        int16_t group = doc.undoDissolvedGroup;
        if (IsLiveObject(group)) {
            SetKindByte(group, kKindContainer);
            int16_t children = GetChildObject(group, -1);
            for (int16_t i = 0; i < children; ++i) {
                int16_t child = GetChildObject(group, i);
                if (IsLiveObject(child))
                    GetObjectRecord(child)->parent = group;
            }
            AddObjectToSelection(group);
        }
        doc.undoNewGroup = group;
        doc.undoDissolvedGroup = 0;
        doc.undoKind = kUndoGroup;
    }
    ShowChangedSelection();
    if (!saved)
        ClearUndo();
    BroadcastSelectionChanged();
}

// Kind 101: the objects go back to the layer they were sent from. Every
// layer's list was saved: the target's list is trimmed to its count whenever
// another layer becomes the working one, so the ids sent to it would not
// survive in its own list for a redo.
void UndoLayer()
{
    DocumentState& doc = State();
    HideSelectionHandles();
    EmptySelection();
    doc.var174 = doc.undoAllLayersFlag;
    if (!ExchangeAllLayerLists(kUndoListBuffer))
        ClearUndo();
    RedrawPendingArea();
}

} // namespace

int16_t EqualizeLayerListSizes()
{
    Handle list = CurrentLayerList();
    Handle saved = UndoBuffer(kUndoListBuffer);
    if (list == 0)
        return nilHandleErr;
    int32_t listSize = GetHandleSize(list);
    int32_t savedSize = saved != 0 ? GetHandleSize(saved) : 0;
    if (savedSize > listSize) {
        int16_t error = SetHandleSizeByRef(&list, savedSize);
        SetCurrentLayerList(list);
        return error;
    }
    if (savedSize < listSize)
        return SizeUndoBuffer(kUndoListBuffer, listSize);
    return 0;
}

int16_t RestoreAllLayerLists(Handle buffer)
{
    if (buffer == 0)
        return nilHandleErr;
    int32_t size = GetHandleSize(buffer);
    // Walk the buffer once to check it against the layers.
    std::vector<int32_t> offsets;
    int32_t at = 0;
    for (int16_t index = 0; index < LayerCount(); ++index) {
        if (at + 2 > size)
            return -1;
        uint16_t entries;
        std::memcpy(&entries, static_cast<uint8_t*>(HLock(buffer)) + at, 2);
        if (at + 2 + entries * 2 > size)
            return -1;
        offsets.push_back(at);
        at += 2 + entries * 2;
    }
    for (int16_t index = 0; index < LayerCount(); ++index) {
        LayerRecord* layer = GetLayerRecord(index);
        uint16_t entries;
        std::memcpy(&entries, static_cast<uint8_t*>(HLock(buffer)) + offsets[static_cast<size_t>(index)], 2);
        Handle list = layer->objectList;
        int32_t want = entries * 2;
        if (list == 0 || GetHandleSize(list) >= want)
            continue;
        int16_t error = SetHandleSizeByRef(&list, want);
        GetLayerRecord(index)->objectList = list;
        if (index == CurrentLayer())
            CurrentLayerCopy()->objectList = list;
        if (error != 0)
            return error;
    }
    for (int16_t index = 0; index < LayerCount(); ++index) {
        LayerRecord* layer = GetLayerRecord(index);
        if (layer->objectList == 0)
            continue;
        const auto* from = static_cast<const uint8_t*>(HLock(buffer)) + offsets[static_cast<size_t>(index)];
        uint16_t entries;
        std::memcpy(&entries, from, 2);
        auto* slots = static_cast<uint16_t*>(HLock(layer->objectList));
        if (entries > 0)
            std::memcpy(slots, from + 2, static_cast<size_t>(entries) * 2);
        DropFreedIdsFromList(layer->objectList, &entries);
        GetLayerRecord(index)->entries = entries;
    }
    return 0;
}

void PerformUndo()
{
    BroadcastUndoMessage(kMessageUndoStarts);
    SetAppGlobalShort(kVarAlignmentObject, -1);
    SetAppGlobalLong(kVarBusyReferenceTime, static_cast<int32_t>(GetTickCount() + 20));
    int16_t kind = State().undoKind;
    switch (kind) {
    case kUndoPaint:
    case kUndoPaintStep:
        PerformPaintUndo();
        break;
    case kUndoReplace:
        UndoReplace();
        break;
    case kUndoDelete:
    case kUndoDeleteAllLayers:
        UndoDelete(kind);
        break;
    case kUndoCreate:
    case kUndoDuplicate:
        UndoCreate();
        break;
    case kUndoDrag:
    case kUndoNudge:
    case kUndoDragSelectionOnly:
        UndoMove(kind);
        break;
    case kUndoReorder:
    case kUndoReordered:
    case kUndoShuffle:
        UndoReorder();
        break;
    case kUndoGuide:
    case kUndoGuideWithObjects:
        PerformGuideUndo(kind);
        break;
    case kUndoColors:
        UndoColors();
        break;
    case kUndoChange:
        UndoChange();
        break;
    case kUndoContainer:
        UndoContainer();
        break;
    case kUndoComposite:
        UndoComposite();
        break;
    case kUndoTyping:
    case kUndoTextEditing:
    case kUndoTextStyle:
    case kUndoJustification:
    case kUndoLeading:
        PerformTextUndo(kind);
        break;
    case kUndoOwnerToggle:
        UndoOwnerToggle();
        break;
    case kUndoGroup:
    case kUndoUngroup:
        UndoGroup(kind);
        break;
    case kUndoLayer:
        UndoLayer();
        break;
    case kUndoTool:
        SendUndoToolMessage(kMessageToolUndo);
        break;
    default:
        break;
    }
    BroadcastUndoMessage(kMessageUndoEnds);
}
