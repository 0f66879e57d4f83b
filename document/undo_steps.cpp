// The save step of each undo kind: what BeginUndo stores in the record so that
// PerformUndo can reverse the step.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/batch_layer_removal.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/duplicate.h"
#include "document/groups.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/undo_internal.h"
#include "document/undo_record.h"
#include "paint/paint_undo.h"
#include "shapes/pointedit/point_edit_list.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarBusyReferenceTime = 31;
constexpr int32_t kVarKeepUndo = 210;
constexpr int32_t kVarExactCopy = 226;
constexpr int32_t kVarSelectionState = 43;
constexpr int16_t kChangeObjectLimit = 10000;
constexpr int32_t kMessageUndoReplaced = 174;

DocumentState& State() { return TheDocumentState(); }

int16_t Refuse(int16_t kind)
{
    State().undoRefusedKind = kind;
    return -1;
}

bool RefusedBefore(int16_t kind, int16_t other1 = 0, int16_t other2 = 0)
{
    int16_t refused = State().undoRefusedKind;
    return refused == kind || (other1 != 0 && refused == other1) || (other2 != 0 && refused == other2);
}

// Copies of the step are made with the duplicator's alert off and, where the
// kind asks for it, the locked flag and z index of each copy kept.
struct CopyScope {
    explicit CopyScope(bool exact)
    {
        SetUndoTime(kUndoCopyTime);
        if (exact)
            SetAppGlobalShort(kVarExactCopy, 1);
    }
    ~CopyScope()
    {
        SetUndoTime(0);
        SetAppGlobalShort(kVarExactCopy, 0);
    }
};

// The flat copy of the selection as undoCopyObject; false when none was made.
bool SaveFlatSelectionCopy()
{
    CopyScope scope(true);
    int16_t copy = MakeFlatSelectionCopy();
    if (copy < 0)
        return false;
    State().undoCopyObject = copy;
    return true;
}

// An exact copy of source, out of its layer, as undoCopyObject; false when
// none was made.
bool SaveExactCopy(int16_t source)
{
    int16_t copy;
    {
        CopyScope scope(true);
        copy = DuplicateObject(source);
    }
    if (copy < 0)
        return false;
    RemoveObjectFromLayer(copy);
    State().undoCopyObject = copy;
    return true;
}

// Kind 3: a copy of the one object the step replaces, out of its layer.
int16_t SaveReplace()
{
    if (RefusedBefore(kUndoReplace))
        return -1;
    DocumentState& doc = State();
    int16_t target = doc.undoTargetObject;
    if (!IsLiveObject(target))
        return Refuse(kUndoReplace);
    if (!SaveExactCopy(target))
        return Refuse(kUndoReplace);
    doc.undoKind = kUndoReplace;
    if (FourCharCode code = ObjectToolCode(target))
        NotifyToolObjectUndo(code, target, 0);
    return 0;
}

// Kind 12: a full copy of every selected object, the selection's list and
// the layer's list as they were.
int16_t SaveChange()
{
    if (RefusedBefore(kUndoChange))
        return -1;
    int16_t count = 0;
    CountNestedObjects(kSelectionObject, &count, kChangeObjectLimit + 1);
    if (count > kChangeObjectLimit)
        return -1;
    DocumentState& doc = State();
    if (!SaveExactCopy(kSelectionObject))
        return Refuse(kUndoChange);
    if (CopySelectionList(kUndoSelectionBuffer) != 0 || CopyCurrentLayerList(kUndoListBuffer) != 0) {
        doc.undoRefusedKind = kUndoChange;
        ClearUndo();
        return -1;
    }
    doc.undoSavedCount = doc.layerListEntries;
    doc.undoSavedState = GetAppGlobalShort(kVarSelectionState);
    doc.undoKind = kUndoChange;
    SetUndoPointSets(CopyPointEditList());
    if (CopySelectionList(kUndoDataBuffer) != 0) {
        uint16_t none = 0;
        CopyIntoUndoBuffer(kUndoDataBuffer, &none, 2);
    }
    return 0;
}

// Kinds 4, 5 and 10: the layer lists before the step and the selection's list.
int16_t SaveDeleteOrCreate(int16_t kind)
{
    if (RefusedBefore(kUndoDelete, kUndoCreate, kUndoDuplicate))
        return -1;
    DocumentState& doc = State();
    doc.undoAllLayersFlag = doc.var174;
    if (doc.var174 != 0) {
        Handle buffer = UndoBuffer(kUndoSelectionBuffer);
        int16_t error = SaveAllLayerLists(&buffer);
        SetUndoBuffer(kUndoSelectionBuffer, buffer);
        if (error != 0)
            return Refuse(kind);
    } else {
        int16_t entries = doc.layerListEntries;
        // New objects already stand at the end of the list.
        if (kind != kUndoDelete)
            --entries;
        doc.undoSavedState = entries;
        if (CopyCurrentLayerList(kUndoListBuffer) != 0)
            return Refuse(kind);
    }
    if (!SaveFlatSelectionCopy())
        return Refuse(kind);
    if (kind == kUndoDelete) {
        int16_t copy = doc.undoCopyObject;
        GetObjectRecord(copy)->kind = kKindContainer;
        int16_t count = GetChildObject(kSelectionObject, -1);
        std::vector<int16_t> deleted;
        for (int16_t i = 0; i < count; ++i) {
            int16_t object = GetChildObject(kSelectionObject, i);
            if (IsLiveObject(object))
                deleted.push_back(object);
        }
        RemoveEachObjectFromLayer(deleted);
        for (int16_t object : deleted) {
            // The redraw after the deletion must cover what the objects carry.
            for (int16_t a = GetObjectRecord(object)->nextAttached, guard = 0; IsLiveObject(a) && guard < 1000;
                 a = GetObjectRecord(a)->nextAttached, ++guard)
                UnionObjectBounds(kSelectionObject, a);
        }
    }
    doc.undoKind = kind;
    NotifyContainerToolObjects(doc.undoCopyObject, 0);
    return 0;
}

// Kinds 6 and 7: where the selection was.
int16_t SaveMove(int16_t kind)
{
    if (RefusedBefore(kUndoDrag, kUndoNudge))
        return -1;
    DocumentState& doc = State();
    doc.undoAllLayersFlag = doc.var174;
    if (!SaveFlatSelectionCopy())
        return Refuse(kind);
    doc.undoKind = kind;
    return 0;
}

// Kinds 13 and 23: the order of the layer's list; kind 101: every layer's list.
int16_t SaveReorderOrLayer(int16_t kind)
{
    DocumentState& doc = State();
    doc.undoAllLayersFlag = doc.var174;
    if (kind == kUndoLayer) {
        Handle buffer = UndoBuffer(kUndoListBuffer);
        int16_t error = SaveAllLayerLists(&buffer);
        SetUndoBuffer(kUndoListBuffer, buffer);
        if (error != 0)
            return Refuse(kind);
    } else {
        if (RefusedBefore(kind))
            return -1;
        if (CopyCurrentLayerList(kUndoListBuffer) != 0) {
            doc.undoRefusedKind = kind;
            ClearUndo();
            return -1;
        }
    }
    // Without room for the selection's list the step still stands.
    CopySelectionList(kUndoSelectionBuffer);
    doc.undoKind = kind;
    return 0;
}

int16_t SaveColors()
{
    DocumentState& doc = State();
    Handle table = doc.colorTable;
    if (table == 0 || GetHandleSize(table) < kUndoColorTableBytes)
        return Refuse(kUndoColors);
    if (CopyIntoUndoBuffer(kUndoListBuffer, HLock(table), kUndoColorTableBytes) != 0)
        return Refuse(kUndoColors);
    doc.undoKind = kUndoColors;
    return 0;
}

// Kind 24: an empty container out of the layers that the caller fills.
int16_t SaveContainer()
{
    if (RefusedBefore(kUndoContainer))
        return -1;
    DocumentState& doc = State();
    int16_t copy = NewObjectId();
    if (copy < 0) {
        doc.undoCopyObject = 0;
        return Refuse(kUndoContainer);
    }
    RemoveObjectFromLayer(copy);
    if (InitObjectRecord(kKindContainer, copy) != 0) {
        // InitObjectRecord left it an empty rectangle without data.
        doc.undoCopyObject = copy;
        DisposeUndoCopy(copy);
        doc.undoCopyObject = 0;
        return Refuse(kUndoContainer);
    }
    doc.undoCopyObject = copy;
    doc.undoKind = kUndoContainer;
    return 0;
}

int16_t SaveGroup()
{
    DocumentState& doc = State();
    doc.undoAllLayersFlag = doc.var174;
    if (doc.var174 != 0) {
        Handle buffer = UndoBuffer(kUndoSelectionBuffer);
        int16_t error = SaveAllLayerLists(&buffer);
        SetUndoBuffer(kUndoSelectionBuffer, buffer);
        if (error != 0)
            return Refuse(kUndoGroup);
    } else {
        if (RefusedBefore(kUndoGroup))
            return -1;
        doc.undoSavedState = doc.layerListEntries;
        if (CopyCurrentLayerList(kUndoListBuffer) != 0)
            return Refuse(kUndoGroup);
    }
    doc.undoKind = kUndoGroup;
    return 0;
}

// Kind 25: copies of the selected objects standing in their places in a copy
// of the layer's list, so that the undo can put them back in place of the
// composite made of them.
int16_t SaveComposite()
{
    DocumentState& doc = State();
    doc.undoSavedState = doc.layerListEntries;
    doc.undoSavedCount = CurrentLayer();
    int16_t copy;
    {
        CopyScope scope(false);
        copy = DuplicateObject(kSelectionObject);
    }
    if (copy < 0)
        return Refuse(kUndoComposite);
    RemoveObjectFromLayer(copy);
    doc.undoCopyObject = copy;
    std::vector<int16_t> copies = ListedIds(copy);
    for (int16_t id : copies) {
        if (IsLiveObject(id))
            GetObjectRecord(id)->parent = 0;
    }
    if (CopyCurrentLayerList(kUndoListBuffer) != 0) {
        DisposeUndoCopy(copy);
        doc.undoCopyObject = -1;
        return Refuse(kUndoComposite);
    }
    std::vector<int16_t> selected = ListedIds(kSelectionObject);
    Handle list = UndoBuffer(kUndoListBuffer);
    auto* slots = static_cast<uint16_t*>(HLock(list));
    int32_t entries = std::min<int32_t>(doc.layerListEntries, GetHandleSize(list) / 2);
    for (int32_t slot = 1; slot < entries && slots != nullptr; ++slot) {
        auto at = std::find(selected.begin(), selected.end(), static_cast<int16_t>(slots[slot]));
        auto index = static_cast<size_t>(at - selected.begin());
        if (at != selected.end() && index < copies.size())
            slots[slot] = static_cast<uint16_t>(copies[index]);
    }
    doc.undoNewGroup = 0;
    doc.undoDissolvedGroup = 0;
    doc.undoKind = kUndoComposite;
    return 0;
}

int16_t RunStep(int16_t kind)
{
    switch (kind) {
    case kUndoTyping:
    case kUndoTextStyle:
    case kUndoJustification:
    case kUndoLeading:
        return SaveTextUndo(kind);
    case kUndoReplace:
        return SaveReplace();
    case kUndoChange:
        return SaveChange();
    case kUndoDelete:
    case kUndoCreate:
    case kUndoDuplicate:
        return SaveDeleteOrCreate(kind);
    case kUndoDrag:
    case kUndoNudge:
        return SaveMove(kind);
    case kUndoReorder:
    case kUndoShuffle:
    case kUndoLayer:
        return SaveReorderOrLayer(kind);
    case kUndoColors:
        return SaveColors();
    case kUndoContainer:
        return SaveContainer();
    case kUndoGroup:
        return SaveGroup();
    case kUndoComposite:
        return SaveComposite();
    default:
        // Kinds the caller stores itself, and kinds that only an Undo makes.
        return 0;
    }
}

} // namespace

int16_t SaveUndoState(int16_t kind)
{
    SetAppGlobalLong(kVarBusyReferenceTime, static_cast<int32_t>(GetTickCount() + 20));
    SetAppGlobalShort(kVarKeepUndo, 0);
    if (kind == kUndoPaint || kind == kUndoPaintStep) {
        // Paint editing keeps its own undo state; a save refused before
        // lets the operation go on without undo.
        return SavePaintUndo(kind) < 0 ? static_cast<int16_t>(-kind) : 0;
    }
    BroadcastUndoMessage(kMessageUndoReplaced);
    ClearUndo();
    int16_t result = RunStep(kind);
    if (result == 0)
        State().undoRefusedKind = 0;
    return result;
}
