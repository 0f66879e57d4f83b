#include "document/layer_transfer.h"

#include <cstring>
#include <vector>

#include "core/active_document.h"
#include "core/byte_order.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands_internal.h"
#include "document/file_commands_ole.h"
#include "document/file_dialogs.h"
#include "document/groups.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "shell/frame/frame_window.h"
#include "win/global_memory.h"
#include "win/user.h"

namespace {

constexpr uint8_t kKindPlainRectangle = 4;

// A temporary container (kind 99) in the current layer's place, left out of
// the layer, with `count` ids of `ids`; 0 when memory ran out.
int16_t MakeLayerContainer(const uint16_t* ids, int32_t count)
{
    int16_t container = NewObjectId();
    if (container < 2 || InitObjectRecord(kKindContainer, container) != 0)
        return 0;
    RemoveObjectFromLayer(container);
    if (ResizeObjectData(container, (count + 1) * 2) != 1) {
        SetObjectKind(container, kKindPlainRectangle);
        DisposeObject(container);
        return 0;
    }
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(container));
    WriteLE16(data, static_cast<uint16_t>(count));
    if (count > 0)
        std::memcpy(data + 2, ids, static_cast<size_t>(count) * 2);
    return container;
}

// The container's listed ids.
std::vector<int16_t> ContainerIds(int16_t container)
{
    std::vector<int16_t> ids;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(container));
    if (data == nullptr)
        return ids;
    const ObjectRecord* record = GetObjectRecord(container);
    int32_t size = record != nullptr ? static_cast<int32_t>(record->dataSize) : 0;
    int32_t count = size >= 2 ? ReadLE16(data) : 0;
    if (count > (size - 2) / 2)
        count = (size - 2) / 2;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(static_cast<int16_t>(ReadLE16(data + 2 + i * 2)));
    return ids;
}

// Disposes the container as a plain shape, so that its objects stay.
void DropContainer(int16_t container)
{
    for (int16_t id : ContainerIds(container)) {
        if (ObjectRecord* record = GetObjectRecord(id))
            record->parent = 0;
    }
    SetObjectKind(container, kKindPlainRectangle);
    DisposeObject(container);
}

} // namespace

void StoreActiveBlock(void* to)
{
    SaveDocRecordStoreToState();
    BlockMove(&ActiveDocument(), to, DocumentStateCopySize());
}

void LoadActiveBlock(const void* from)
{
    BlockMove(from, &ActiveDocument(), DocumentStateCopySize());
    LoadDocRecordStoreFromState();
    MakeCurrentObjectTable();
}

void LayerBox(UINT before, const uint8_t* countedName, UINT after)
{
    char text[160];
    char part[64];
    char caption[64];
    LoadProgramString(before, text, sizeof text);
    char name[24];
    size_t length = countedName[0] < sizeof name ? countedName[0] : sizeof name - 1;
    std::memcpy(name, countedName + 1, length);
    name[length] = '\0';
    AppendCString(text, sizeof text, name);
    LoadProgramString(after, part, sizeof part);
    AppendCString(text, sizeof text, part);
    LoadProgramString(kProgramNameString, caption, sizeof caption);
    MessageBox(FrameWindow(), text, caption, MB_OK);
}

uint16_t FlattenLayer(int16_t layer, LayerRecord* record)
{
    SelectLayer(layer);
    SaveLayerObjectList(layer);
    const LayerRecord* source = GetLayerRecord(layer);
    if (source == nullptr)
        return 0;
    *record = *source;
    int32_t count = record->entries > 1 ? record->entries - 1 : 0;
    std::vector<uint16_t> ids;
    if (count > 0) {
        if (record->objectList == 0 || GetHandleSize(record->objectList) < (count + 1) * 2)
            return 0;
        const auto* slots = static_cast<const uint16_t*>(HLock(record->objectList));
        ids.assign(slots + 1, slots + 1 + count);
    }
    int16_t container = MakeLayerContainer(ids.data(), count);
    if (container == 0)
        return 0;
    RecalcGroupBounds(container);
    uint16_t block = OleGetNative(1, container);
    DropContainer(container);
    SaveLayerObjectList(layer);
    return block;
}

bool AddLayerOnTop(const LayerRecord& source, bool replaceFirst)
{
    SaveLayerObjectList(CurrentLayer());
    if (replaceFirst) {
        LayerRecord* layer = GetLayerRecord(0);
        if (layer == nullptr)
            return false;
        uint32_t list = layer->objectList;
        *layer = source;
        layer->objectList = list;
        layer->entries = 1;
        SelectLayer(0);
        return true;
    }
    int16_t index = LayerCount();
    Handle table = LayerTableHandle();
    if (SetHandleSize(&table, (index + 1) * static_cast<int32_t>(sizeof(LayerRecord))) != 0)
        return false;
    SetLayerTableHandle(table);
    Handle list = NewHandle(2, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (list == 0)
        return false;
    SetLayerCount(static_cast<int16_t>(index + 1));
    LayerRecord* layer = GetLayerRecord(index);
    if (layer == nullptr) {
        SetLayerCount(index);
        DisposeHandle(list);
        return false;
    }
    *layer = source;
    layer->objectList = list;
    layer->entries = 1;
    SelectLayer(index);
    return true;
}

int16_t PutLayerObjects(uint16_t block)
{
    int16_t container = MakeLayerContainer(nullptr, 0);
    if (container == 0)
        return 0;
    int16_t put = OlePutNative(block, container) == 1 ? 1 : 0;
    std::vector<int16_t> ids = ContainerIds(container);
    DropContainer(container);
    for (int16_t id : ids)
        AppendToCurrentLayer(id);
    SaveLayerObjectList(CurrentLayer());
    return put;
}
