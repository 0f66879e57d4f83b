// Helpers of the undo record: list and selection copies, the flat copy of the
// selection record, and the checks against records freed behind its back.
#include <cstring>
#include <vector>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/layer_membership.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/undo_internal.h"
#include "document/undo_record.h"

namespace {

// The u16 count and ids of a container's data; null when it has none.
uint8_t* ContainerList(int16_t container, int32_t* count)
{
    *count = 0;
    if (!IsObjectIdInUse(container) || GetObjectRecord(container)->dataSize < 2)
        return nullptr;
    auto* list = static_cast<uint8_t*>(GetObjectDataPtr(container));
    if (list == nullptr)
        return nullptr;
    int32_t held = static_cast<int32_t>((GetObjectRecord(container)->dataSize - 2) / 2);
    int32_t stored = static_cast<uint16_t>(ReadListWord(list, 0));
    *count = stored < held ? stored : held;
    return list;
}

} // namespace

bool IsLiveObject(int16_t id)
{
    return id > kSelectionObject && IsObjectIdInUse(id) && GetObjectRecord(id)->kind != kKindFree;
}

Handle CurrentLayerList()
{
    const LayerRecord* layer = GetLayerRecord(CurrentLayer());
    return layer != nullptr ? layer->objectList : 0;
}

void SetCurrentLayerList(Handle list)
{
    LayerRecord* layer = GetLayerRecord(CurrentLayer());
    if (layer != nullptr)
        layer->objectList = list;
    CurrentLayerCopy()->objectList = list;
}

int16_t CopyCurrentLayerList(int32_t which)
{
    Handle list = CurrentLayerList();
    if (list == 0)
        return nilHandleErr;
    int32_t size = GetHandleSize(list);
    return CopyIntoUndoBuffer(which, HLock(list), size);
}

int16_t CopySelectionList(int32_t which)
{
    int32_t count = 0;
    uint8_t* list = ContainerList(kSelectionObject, &count);
    uint16_t empty = 0;
    if (list == nullptr)
        return CopyIntoUndoBuffer(which, &empty, 2);
    // The count may claim more than the data holds; the copy says what it holds.
    int16_t error = CopyIntoUndoBuffer(which, list, 2 + count * 2);
    if (error == 0) {
        uint16_t held = static_cast<uint16_t>(count);
        std::memcpy(HLock(UndoBuffer(which)), &held, 2);
    }
    return error;
}

int16_t MakeFlatSelectionCopy()
{
    int16_t copy = NewObjectId();
    if (copy < 0)
        return -1;
    RemoveObjectFromLayer(copy);
    ObjectRecord record;
    std::memcpy(&record, GetObjectRecord(kSelectionObject), sizeof record);
    record.kind = kKindRectangle;
    record.dataSize = 0;
    record.dataOffset = 0;
    record.dataBlock = 0;
    record.parent = 0;
    record.nextAttached = 0;
    record.linked = 0;
    record.effectData = 0;
    record.companion = 0;
    std::memcpy(GetObjectRecord(copy), &record, sizeof record);
    int32_t count = 0;
    if (ContainerList(kSelectionObject, &count) == nullptr)
        return copy;
    int32_t bytes = static_cast<int32_t>(GetObjectRecord(kSelectionObject)->dataSize);
    if (AllocObjectData(copy, bytes) != 1) {
        DisposeObject(copy);
        return -1;
    }
    // Both lie in the store; nothing moves between the allocation and the copy.
    std::memmove(GetObjectDataPtr(copy), GetObjectDataPtr(kSelectionObject), static_cast<size_t>(bytes));
    return copy;
}

void DropStaleUndoIds(int16_t copy)
{
    int32_t count = 0;
    uint8_t* list = ContainerList(copy, &count);
    if (list == nullptr)
        return;
    bool owned = GetObjectRecord(copy)->kind == kKindContainer;
    // The layer search reads the records' counts: the current one first.
    SaveLayerObjectList(CurrentLayer());
    // One pass over the layers answers for every listed id.
    const std::vector<bool> inLayer = owned ? ObjectsInLayers() : std::vector<bool>{};
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        int16_t id = ReadListWord(list, 1 + i);
        if (!IsLiveObject(id) || id == copy)
            continue;
        // A member of the record's own group (a composite an Undo took
        // apart) names it as its parent and goes with it.
        int16_t parent = GetObjectRecord(id)->parent;
        if (owned && ((parent != 0 && parent != copy) || inLayer[static_cast<size_t>(id)]))
            continue;
        WriteListWord(list, 1 + kept, id);
        ++kept;
    }
    WriteListWord(list, 0, static_cast<int16_t>(kept));
}

std::vector<int16_t> ListedIds(int16_t record)
{
    std::vector<int16_t> ids;
    int32_t count = 0;
    const uint8_t* list = ContainerList(record, &count);
    if (list == nullptr)
        return ids;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(ReadListWord(list, 1 + i));
    return ids;
}

void DropFreedIdsFromList(Handle list, uint16_t* entries)
{
    if (list == 0 || entries == nullptr)
        return;
    auto* slots = static_cast<uint16_t*>(HLock(list));
    int32_t held = GetHandleSize(list) / 2;
    if (slots == nullptr || held < 1) {
        *entries = held < 1 ? 0 : 1;
        return;
    }
    int32_t count = *entries < held ? *entries : held;
    int32_t kept = 1;
    for (int32_t slot = 1; slot < count; ++slot) {
        auto id = static_cast<int16_t>(slots[slot]);
        if (!IsLiveObject(id))
            continue;
        slots[kept] = static_cast<uint16_t>(id);
        ++kept;
    }
    *entries = static_cast<uint16_t>(count < 1 ? count : kept);
}

void DisposeUndoCopy(int16_t copy)
{
    if (!IsLiveObject(copy))
        return;
    // The record's own objects lie in no layer and no container; an id that
    // does (a damaged or crafted record) is not the record's to free.
    SaveLayerObjectList(CurrentLayer());
    if (GetObjectRecord(copy)->parent != 0 || FindLayerOfObject(copy) >= 0)
        return;
    // A container disposes what it lists: only what the record still owns.
    if (GetObjectRecord(copy)->kind == kKindContainer)
        DropStaleUndoIds(copy);
    DisposeObject(copy);
}

void EmptySelection()
{
    ClearSelection();
}

void AddObjectToSelection(int16_t object)
{
    if (IsLiveObject(object))
        AddToSelection(object);
}

DCluster* UndoPointSets()
{
    return static_cast<DCluster*>(ActiveDocument().undoPointSets);
}

void SetUndoPointSets(DCluster* list)
{
    ActiveDocument().undoPointSets = list;
}
