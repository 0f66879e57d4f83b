// Layer id lists: insertion, removal and search, and making a layer current.
#include "document/layer_lists.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/memory.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"

namespace {

constexpr int32_t kVarLayerDepthSwitch = 2;
constexpr int32_t kVar24BitPaint = 219;
constexpr int32_t kListSpareBytes = 20;

// The slots of a list handle and how many the handle holds.
uint16_t* LockList(Handle list, int32_t* slots)
{
    *slots = 0;
    if (!list)
        return nullptr;
    auto* at = static_cast<uint16_t*>(LockDocumentHandle(list));
    if (at)
        *slots = GetHandleSize(list) / 2;
    return at;
}

// zIndex of the objects in slots from .. entries - 1 set to their slots.
void RenumberSlots(const uint16_t* slots, int32_t from, int32_t entries)
{
    int16_t count = ObjectCount();
    for (int32_t slot = from; slot < entries; ++slot) {
        int16_t id = static_cast<int16_t>(slots[slot]);
        if (id >= 0 && id < count)
            GetObjectRecord(id)->zIndex = static_cast<int16_t>(slot);
    }
}

// The slot of `id` in slots 1 .. entries - 1, or 0.
int32_t FindSlot(const uint16_t* slots, int32_t entries, int16_t id)
{
    for (int32_t slot = 1; slot < entries; ++slot) {
        if (static_cast<int16_t>(slots[slot]) == id)
            return slot;
    }
    return 0;
}

// The current layer's list with room for one more slot (grown when a caller
// outran the table's capacity); null when there is none.
uint16_t* CurrentListWithRoom(int32_t live)
{
    LayerRecord* layer = GetLayerRecord(CurrentLayer());
    if (!layer || !layer->objectList)
        return nullptr;
    Handle list = layer->objectList;
    int32_t slots = 0;
    uint16_t* at = LockList(list, &slots);
    if (at && slots > live)
        return at;
    if (SetHandleSizeByRef(&list, (live + 1) * 2 + kListSpareBytes) != 0)
        return nullptr;
    return LockList(list, &slots);
}

} // namespace

LayerRecord* GetLayerRecord(int16_t index)
{
    Handle table = LayerTableHandle();
    if (!table || index < 0 || index >= LayerCount())
        return nullptr;
    if (GetHandleSize(table) < (index + 1) * static_cast<int32_t>(sizeof(LayerRecord)))
        return nullptr;
    auto* records = static_cast<LayerRecord*>(LockDocumentHandle(table));
    return records ? records + index : nullptr;
}

void InsertObjectInLayer(int16_t object, int16_t position)
{
    if (object <= 1 || object >= ObjectCount() || position <= 0)
        return;
    int32_t live = CurrentLayerLiveEntries();
    if (live < 1)
        live = 1;
    if (position > live)
        position = static_cast<int16_t>(live);
    uint16_t* slots = CurrentListWithRoom(live);
    if (!slots)
        return;
    std::memmove(slots + position + 1, slots + position, static_cast<size_t>(live - position) * 2);
    slots[position] = static_cast<uint16_t>(object);
    ++live;
    SetCurrentLayerLiveEntries(static_cast<uint16_t>(live));
    RenumberSlots(slots, position, live);
}

void AppendToCurrentLayer(int16_t object)
{
    if (object <= 2 || object >= ObjectCount())
        return;
    int32_t live = CurrentLayerLiveEntries();
    if (live < 1)
        live = 1;
    uint16_t* slots = CurrentListWithRoom(live);
    if (!slots)
        return;
    slots[live] = static_cast<uint16_t>(object);
    GetObjectRecord(object)->zIndex = static_cast<int16_t>(live);
    SetCurrentLayerLiveEntries(static_cast<uint16_t>(live + 1));
}

int32_t RemoveIdFromObjectList(int16_t id, uint16_t* entries, uint32_t list)
{
    RaiseChangeCounter();
    if (!entries)
        return static_cast<int32_t>(0x80000000u);
    int32_t held = 0;
    uint16_t* slots = LockList(list, &held);
    int32_t count = *entries;
    // A count beyond the handle is damage; only the slots held are searched.
    int32_t searched = count < held ? count : held;
    int32_t slot = 0;
    if (slots) {
        // A listed object's zIndex is its slot: try that first, then the top
        // slot, where an object just made stands before its record is filled
        // (a copy takes its original's zIndex).
        int16_t hint = IsObjectIdInUse(id) ? GetObjectRecord(id)->zIndex : 0;
        if (hint > 0 && hint < searched && static_cast<int16_t>(slots[hint]) == id)
            slot = hint;
        else if (searched > 1 && static_cast<int16_t>(slots[searched - 1]) == id)
            slot = searched - 1;
        else
            slot = FindSlot(slots, searched, id);
    }
    if (slot == 0)
        return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(count));
    std::memmove(slots + slot, slots + slot + 1, static_cast<size_t>(searched - slot - 1) * 2);
    --searched;
    *entries = static_cast<uint16_t>(searched);
    RenumberSlots(slots, slot, searched);
    return slot;
}

namespace {

// A slot, or for an absent id the entry count with bit 15 set (the low word
// of the list answer alone would not carry the mark).
int16_t SlotAnswer(int32_t answer)
{
    return static_cast<int16_t>(answer < 0 ? (answer & 0x7FFF) | 0x8000 : answer);
}

} // namespace

int16_t RemoveObjectFromLayer(int16_t object)
{
    int16_t current = CurrentLayer();
    if (!MultiLayerSelection()) {
        LayerRecord* layer = GetLayerRecord(current);
        uint16_t live = CurrentLayerLiveEntries();
        int32_t slot = RemoveIdFromObjectList(object, &live, layer ? layer->objectList : 0);
        SetCurrentLayerLiveEntries(live);
        return SlotAnswer(slot);
    }
    int32_t slot = static_cast<int32_t>(0x80000000u);
    for (int16_t index = 0; index < LayerCount(); ++index) {
        LayerRecord* layer = GetLayerRecord(index);
        if (!layer)
            break;
        if (index == current) {
            uint16_t live = CurrentLayerLiveEntries();
            slot = RemoveIdFromObjectList(object, &live, layer->objectList);
            SetCurrentLayerLiveEntries(live);
            layer = GetLayerRecord(index);
            layer->entries = live;
        } else {
            uint16_t entries = layer->entries;
            slot = RemoveIdFromObjectList(object, &entries, layer->objectList);
            GetLayerRecord(index)->entries = entries;
        }
        if (slot >= 0)
            break;
    }
    return SlotAnswer(slot);
}

int16_t FindLayerOfObject(int16_t object)
{
    for (int16_t index = static_cast<int16_t>(LayerCount() - 1); index >= 0; --index) {
        LayerRecord* layer = GetLayerRecord(index);
        if (!layer)
            continue;
        int32_t held = 0;
        uint16_t* slots = LockList(layer->objectList, &held);
        int32_t entries = layer->entries < held ? layer->entries : held;
        if (slots && FindSlot(slots, entries, object) != 0)
            return index;
    }
    return -1;
}

void SaveLayerObjectList(int16_t layer)
{
    LayerRecord* record = GetLayerRecord(layer);
    if (!record)
        return;
    record->objectList = CurrentLayerCopy()->objectList;
    record->entries = CurrentLayerLiveEntries();
}

void SelectLayer(int16_t layer)
{
    LayerRecord* target = GetLayerRecord(layer);
    if (!target)
        return;
    int16_t current = CurrentLayer();
    if (layer != current) {
        // Memory failures of these resizes leave the lists as they were; the
        // list stays usable either way.
        LayerRecord* old = GetLayerRecord(current);
        if (old && old->objectList) {
            Handle list = old->objectList;
            SetHandleSizeByRef(&list, old->entries * 2);
        }
    }
    target = GetLayerRecord(layer);
    LayerRecord copy;
    std::memcpy(&copy, target, sizeof copy);
    std::memcpy(CurrentLayerCopy(), &copy, sizeof copy);
    SetCurrentLayerLiveEntries(copy.entries);
    SetCurrentLayer(layer);
    SetCurrentPaintSettings(static_cast<uint16_t>(copy.paintSettings | copy.dimmed << 8));
    if (copy.objectList) {
        Handle list = copy.objectList;
        SetHandleSizeByRef(&list, ObjectCapacity() * 2 + kListSpareBytes);
    }
}

int16_t GetLayerDepth(int16_t layer)
{
    if (GetAppGlobalShort(kVarLayerDepthSwitch) == 0)
        return 1;
    LayerRecord* record = GetLayerRecord(layer);
    if (!record)
        return 0;
    uint8_t flags = record->layerFlags;
    if ((flags & 3) == 1)
        return 0;
    if (flags & 4)
        return 1;
    if ((flags & 0x0C) == 8)
        return GetAppGlobalShort(kVar24BitPaint) != 0 ? 32 : 8;
    return 8;
}
