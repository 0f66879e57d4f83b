#include "document/flatten.h"

#include <cstring>
#include <initializer_list>

#include "core/active_document.h"
#include "core/byte_order.h"
#include "core/four_char_code.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"
#include "shell/palettes/color_model.h"

namespace {

constexpr int kTreeDepthLimit = 256;
constexpr int32_t kArrowSlotBytes = 32;
constexpr int32_t kEmptyContainerBytes = 10;
constexpr uint32_t kSys7Code = 'S' | 'Y' << 8 | 'S' << 16 | static_cast<uint32_t>('7') << 24;

int16_t gUnflattening = 0;

Handle DataBlockHandle()
{
    Handle block;
    std::memcpy(&block, &TheDocumentState().flattenedObjectData, sizeof block);
    return block;
}

// ---- Flattening ----

struct FlattenWalk {
    Handle* records; // null: nothing is appended
    int16_t result = 0;

    bool Append(const void* bytes, int32_t count, bool data)
    {
        if (records == nullptr || count <= 0)
            return true;
        if (data) {
            Handle block = DataBlockHandle();
            if (AppendToHandle(bytes, &block, count) == -1)
                return Fail();
            std::memcpy(&TheDocumentState().flattenedObjectData, &block, sizeof block);
            return true;
        }
        if (*records == 0 && (*records = NewHandleMoveable(0)) == 0)
            return Fail();
        if (AppendToHandle(bytes, records, count) == -1)
            return Fail();
        return true;
    }

    bool Fail()
    {
        result = -1;
        return false;
    }

    bool Slot(const void* bytes, int32_t count)
    {
        uint8_t slot[kFlattenSlotBytes] = {0};
        std::memcpy(slot, bytes, static_cast<size_t>(count));
        return Append(slot, kFlattenSlotBytes, false);
    }

    bool Attributes(int16_t object)
    {
        const ObjectRecord* record = GetObjectRecord(object);
        if (IsObjectDashed(object) != 0) {
            DashRecord dash{};
            GetObjectDash(object, &dash);
            if (!Slot(&dash, sizeof dash))
                return false;
        }
        if ((record->flags & kObjectSharedArrowhead) != 0) {
            uint8_t arrows[kArrowSlotBytes] = {0};
            if (GetObjectArrows(object, arrows) == 0) {
                result = kFlattenMissingArrows;
                return false;
            }
            if (!Slot(arrows, kArrowSlotBytes))
                return false;
        }
        if (GetObjectRecord(object)->colorPair != 0) {
            ColorStruct fore{};
            ColorStruct back{};
            GetObjectForeColor(object, &fore);
            GetObjectBackColor(object, &back);
            if (!Slot(&fore, sizeof fore) || !Slot(&back, sizeof back))
                return false;
        }
        return true;
    }

    bool Object(int16_t object, bool withChildren, int depth)
    {
        if (!IsObjectIdInUse(object) || object < 2 || depth > kTreeDepthLimit)
            return Fail();
        ObjectRecord copy = *GetObjectRecord(object);
        const bool container = copy.kind == kKindContainer;
        const int16_t children = container && withChildren ? GetChildObject(object, -1) : 0;
        if (container)
            copy.param2 = children;
        if (!Append(&copy, kFlattenSlotBytes, false))
            return false;
        if (!container && copy.dataSize != 0) {
            const void* data = GetObjectDataPtr(object);
            if (data == nullptr || !Append(data, static_cast<int32_t>(copy.dataSize), true))
                return data == nullptr ? Fail() : false;
        }
        if (!Attributes(object) || !Attached(object, depth))
            return false;
        for (int16_t i = 0; i < children; ++i) {
            if (!Object(GetChildObject(object, i), true, depth + 1))
                return false;
        }
        return true;
    }

    bool Attached(int16_t object, int depth)
    {
        const ObjectRecord record = *GetObjectRecord(object);
        const struct {
            int16_t id;
            bool tree;
        } attached[] = {{record.companion, false}, {record.linked, true}, {record.effectData, true},
                        {record.nextAttached, false}};
        for (const auto& link : attached) {
            if (link.id > 0 && !Object(link.id, link.tree, depth + 1))
                return false;
        }
        return true;
    }
};

// ---- Unflattening ----

struct UnflattenWalk {
    const uint8_t* slots;
    int32_t slotCount;
    int32_t index;
    const uint8_t* data;
    int32_t dataLeft;

    const uint8_t* PeekSlot() const
    {
        return index < slotCount ? slots + static_cast<size_t>(index) * kFlattenSlotBytes : nullptr;
    }

    // The slot at the index when there is one; the index moves past it.
    const uint8_t* TakeSlot()
    {
        const uint8_t* slot = PeekSlot();
        if (slot != nullptr)
            ++index;
        return slot;
    }

    static void Dispose(int16_t object, int depth)
    {
        if (!IsObjectIdInUse(object) || object < 2 || depth > kTreeDepthLimit
            || GetObjectRecord(object)->kind == kKindFree)
            return;
        const ObjectRecord record = *GetObjectRecord(object);
        if (record.kind == kKindContainer) {
            const int16_t children = GetChildObject(object, -1);
            for (int16_t i = 0; i < children; ++i)
                Dispose(GetChildObject(object, i), depth + 1);
        }
        for (int16_t link : {record.companion, record.linked, record.effectData, record.nextAttached})
            Dispose(link, depth + 1);
        RemoveObjectFromLayer(object);
        ReleaseObjectData(object);
        GetObjectRecord(object)->kind = kKindFree;
        SetFreeObjectCount(static_cast<int16_t>(FreeObjectCount() + 1));
        ReleaseObjectId(object);
    }

    void RestoreAttributes(int16_t object)
    {
        if (IsObjectDashed(object) != 0 && PeekSlot() != nullptr) {
            DashRecord dash;
            std::memcpy(&dash, TakeSlot(), sizeof dash);
            SetObjectDash(object, &dash);
        }
        if ((GetObjectRecord(object)->flags & kObjectSharedArrowhead) != 0 && PeekSlot() != nullptr) {
            uint8_t arrows[kArrowSlotBytes];
            std::memcpy(arrows, TakeSlot(), sizeof arrows);
            StoreObjectArrows(object, arrows);
        }
        if (GetObjectRecord(object)->colorPair != 0 && index + 1 < slotCount) {
            uint8_t fore[kColorStructSize];
            uint8_t back[kColorStructSize];
            std::memcpy(fore, TakeSlot(), sizeof fore);
            std::memcpy(back, TakeSlot(), sizeof back);
            GetObjectRecord(object)->colorPair = 0;
            SetObjectColors(object, fore, back);
        }
    }

    // One object from the slot at the index, with its attributes and attached
    // objects: its new id, or -1 (nothing of it is left).
    int16_t Object(bool asTree, int depth)
    {
        const uint8_t* slot = TakeSlot();
        if (slot == nullptr || depth > kTreeDepthLimit)
            return -1;
        const int16_t id = NewObjectId();
        if (id < 2)
            return -1;
        ObjectRecord record;
        std::memcpy(&record, slot, sizeof record);
        const bool container = record.kind == kKindContainer;
        const int16_t children = container && asTree ? (record.param2 > 0 ? record.param2 : 0) : 0;
        const uint32_t size = record.dataSize;
        const int16_t zIndex = GetObjectRecord(id)->zIndex;
        record.parent = 0;
        record.zIndex = zIndex;
        record.dataOffset = 0;
        record.dataBlock = 0;
        record.dataSize = 0;
        const int16_t links[] = {record.companion, record.linked, record.effectData, record.nextAttached};
        record.companion = record.linked = record.effectData = record.nextAttached = 0;
        if (container)
            record.param2 = 0;
        *GetObjectRecord(id) = record;
        if (!container && size != 0) {
            if (size > static_cast<uint32_t>(dataLeft)
                || SetObjectData(id, const_cast<uint8_t*>(data), static_cast<int32_t>(size)) != 1) {
                Dispose(id, 0);
                return -1;
            }
            data += size;
            dataLeft -= static_cast<int32_t>(size);
        }
        RestoreAttributes(id);
        if (!RebuildAttached(id, links, depth) || (container && !Container(id, children, depth))) {
            Dispose(id, 0);
            return -1;
        }
        return id;
    }

    bool RebuildAttached(int16_t id, const int16_t* links, int depth)
    {
        // companion, linked, effect data, next attached: the file order.
        const bool trees[] = {false, true, true, false};
        int16_t made[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            if (links[i] <= 0)
                continue;
            made[i] = Object(trees[i], depth + 1);
            if (made[i] < 0) {
                for (int j = 0; j < i; ++j)
                    Dispose(made[j], 0);
                return false;
            }
            RemoveObjectFromLayer(made[i]);
        }
        ObjectRecord* record = GetObjectRecord(id);
        record->companion = made[0];
        record->linked = made[1];
        record->effectData = made[2];
        record->nextAttached = made[3];
        return true;
    }

    // Gives a new container room for its children and fills it.
    bool Container(int16_t id, int16_t children, int depth)
    {
        if (AllocObjectData(id, 2 * (children + 1) + kEmptyContainerBytes) != 1)
            return false;
        std::memset(GetObjectDataPtr(id), 0, 2);
        return Children(id, children, depth + 1);
    }

    bool Children(int16_t container, int16_t children, int depth)
    {
        for (int16_t i = 0; i < children; ++i) {
            const int16_t child = Object(true, depth);
            if (child < 0)
                return false;
            InsertObject(container, child, kInsertAppend);
        }
        return true;
    }
};

bool WalkSys7(int16_t object, int16_t* flag, int depth)
{
    if (!IsObjectIdInUse(object) || depth > kTreeDepthLimit)
        return false;
    const ObjectRecord* record = GetObjectRecord(object);
    if (record->kind == kKindExternal && record->toolCode == kSys7Code)
        *flag = 0;
    if (record->kind != kKindContainer)
        return true;
    const int16_t children = GetChildObject(object, -1);
    for (int16_t i = 0; i < children; ++i)
        WalkSys7(GetChildObject(object, i), flag, depth + 1);
    return true;
}

} // namespace

int32_t AppendToHandle(const void* source, Handle* variable, int32_t count)
{
    if (variable == nullptr || *variable == 0 || count < 0 || (count > 0 && source == nullptr))
        return -1;
    const int32_t start = GetHandleSize(*variable);
    if (SetHandleSizeByRef(variable, start + count) != 0)
        return -1;
    uint8_t* bytes = static_cast<uint8_t*>(HLock(*variable));
    if (bytes == nullptr)
        return -1;
    std::memcpy(bytes + start, source, static_cast<size_t>(count));
    return static_cast<int32_t>(*variable);
}

int16_t FlattenObjects(int16_t root, void* recordBlock)
{
    if (!IsObjectIdInUse(root) || DataBlockHandle() == 0)
        return -1;
    FlattenWalk walk{static_cast<Handle*>(recordBlock)};
    ObjectRecord copy = *GetObjectRecord(root);
    const bool container = copy.kind == kKindContainer;
    const int16_t children = container ? GetChildObject(root, -1) : 0;
    copy.param2 = children;
    copy.nextAttached = copy.linked = copy.effectData = copy.companion = 0;
    copy.flags = static_cast<uint16_t>(copy.flags & ~(kObjectSharedArrowhead | kObjectHasDash));
    copy.colorPair = 0;
    if (!walk.Append(&copy, kFlattenSlotBytes, false))
        return walk.result;
    for (int16_t i = 0; i < children; ++i) {
        if (!walk.Object(GetChildObject(root, i), true, 1))
            return walk.result;
    }
    return 0;
}

int16_t UnflattenObjects(Handle recordBlock, int16_t container, int16_t* slot)
{
    const Handle dataBlock = DataBlockHandle();
    if (slot == nullptr || recordBlock == 0 || dataBlock == 0 || !IsObjectIdInUse(container)
        || GetObjectRecord(container)->kind != kKindContainer)
        return -1;
    const int32_t recordBytes = GetHandleSize(recordBlock);
    if (recordBytes < kFlattenSlotBytes || *slot < 0)
        return -1;
    UnflattenWalk walk{};
    walk.slots = static_cast<const uint8_t*>(HLock(recordBlock));
    walk.slotCount = recordBytes / kFlattenSlotBytes;
    walk.index = *slot;
    walk.data = static_cast<const uint8_t*>(HLock(dataBlock));
    walk.dataLeft = GetHandleSize(dataBlock);
    if (walk.slots == nullptr)
        return -1;
    int16_t children = 0;
    if (walk.index == 0) {
        ObjectRecord root;
        std::memcpy(&root, walk.slots, sizeof root);
        children = root.param2 > 0 ? root.param2 : 0;
        walk.index = 1;
    } else {
        children = GetObjectRecord(container)->param2 > 0 ? GetObjectRecord(container)->param2 : 0;
        GetObjectRecord(container)->param2 = 0;
    }
    const int16_t was = gUnflattening;
    gUnflattening = 1;
    const bool built = walk.Children(container, children, 0);
    gUnflattening = was;
    *slot = static_cast<int16_t>(walk.index);
    return built ? 0 : -1;
}

int16_t UnflattenInProgress()
{
    return gUnflattening;
}

int16_t ClearFlagOnSys7Object(int16_t object, int16_t* flag)
{
    if (flag == nullptr)
        return 0;
    WalkSys7(object, flag, 0);
    return *flag;
}
