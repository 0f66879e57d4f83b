#include "mrsole/native_data.h"

#include <cstring>

#include "core/byte_order.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_table.h"
#include "mrsole/ole_core.h"
#include "win/global_memory.h"

namespace mrsole {

namespace {

// Program variables the exchange reads and sets.
constexpr int32_t kVarCurrentLayer = 5;
constexpr int32_t kVarLayerCount = 26;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarFlattenData = 274;

constexpr int16_t kSelectionContainer = 1;
constexpr int16_t kSelectionHasObjects = 1;
constexpr uint8_t kKindPlainRectangle = 4;
constexpr int32_t kContainerSlack = 10;
constexpr int32_t kFontListHeaderBytes = 8;

constexpr int32_t kMsgObjectsPasted = 184;
constexpr int16_t kPastedCapabilityIndex = 2;
constexpr uint32_t kPastedCapabilityMask = 1u << 12;

void SetFlattenData(const ServiceCaller& services, Handle data)
{
    services.SetAppGlobalShort(kVarFlattenData, static_cast<int16_t>(data));
}

Handle FlattenData(const ServiceCaller& services)
{
    return static_cast<uint16_t>(services.GetAppGlobalShort(kVarFlattenData));
}

void FreeTemporaries(const ServiceCaller& services, Handle records, Handle data)
{
    if (records != 0)
        services.DisposeHandle(records);
    if (data != 0)
        services.DisposeHandle(data);
    SetFlattenData(services, 0);
}

// The layer record of `index` from the document's layer table, checked
// against the table's size.
bool ReadLayerRecord(const ServiceCaller& services, int16_t index, LayerRecord* out)
{
    const auto* state = reinterpret_cast<const DocumentState*>(OleState().documentState);
    if (state == nullptr || index < 0)
        return false;
    Handle table = state->layerTable;
    int32_t size = services.GetHandleSize(table);
    int32_t offset = static_cast<int32_t>(index) * static_cast<int32_t>(sizeof(LayerRecord));
    if (size < offset + static_cast<int32_t>(sizeof(LayerRecord)))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(services.HLock(table));
    if (bytes == nullptr)
        return false;
    std::memcpy(out, bytes + offset, sizeof *out);
    return true;
}

// The ids of a layer's list (slot 0 holds none): count and a pointer to the
// first id, or false when the list is shorter than its record says.
bool LayerIds(const ServiceCaller& services, const LayerRecord& layer, const uint16_t** ids, int32_t* count)
{
    *ids = nullptr;
    *count = layer.entries > 0 ? layer.entries - 1 : 0;
    if (*count == 0)
        return true;
    int32_t size = services.GetHandleSize(layer.objectList);
    if (size < static_cast<int32_t>(layer.entries) * 2)
        return false;
    const auto* list = static_cast<const uint16_t*>(services.HLock(layer.objectList));
    if (list == nullptr)
        return false;
    *ids = list + 1;
    return true;
}

// Gathers the ids of every visible layer into a temporary container and
// flattens it. The gathered objects keep their layers; the container goes.
bool FlattenVisibleLayers(const ServiceCaller& services, Handle* records)
{
    int16_t container = services.NewObjectId();
    if (container < 2 || services.InitObjectRecord(kKindContainer, container) != 0)
        return false;
    services.RemoveObjectFromLayer(container);
    services.SaveLayerObjectList(services.GetAppGlobalShort(kVarCurrentLayer));

    int32_t total = 0;
    bool gathered = services.ResizeObjectData(container, 2 + kContainerSlack) == 1;
    int16_t layerCount = services.GetAppGlobalShort(kVarLayerCount);
    for (int16_t index = 0; gathered && index < layerCount; ++index) {
        LayerRecord layer{};
        const uint16_t* ids = nullptr;
        int32_t count = 0;
        if (!ReadLayerRecord(services, index, &layer) || layer.active == 0)
            continue;
        if (!LayerIds(services, layer, &ids, &count) || count == 0)
            continue;
        // A failing resize ends the gathering with what is already in.
        if (services.ResizeObjectData(container, (total + count + 1) * 2 + kContainerSlack) != 1)
            break;
        // The resize may have moved the layer list: take it again.
        LayerIds(services, layer, &ids, &count);
        auto* data = static_cast<uint8_t*>(services.GetObjectDataPtr(container));
        if (data == nullptr || ids == nullptr)
            break;
        std::memcpy(data + (total + 1) * 2, ids, static_cast<size_t>(count) * 2);
        total += count;
    }
    auto* data = static_cast<uint8_t*>(services.GetObjectDataPtr(container));
    bool flattened = false;
    if (data != nullptr) {
        WriteLE16(data, static_cast<uint16_t>(total));
        services.RecalcGroupBounds(container);
        flattened = services.FlattenObjects(container, records) == 0;
    }

    // The container adopted the objects: give them back to their layers and
    // dispose of it as a plain shape so that its children stay.
    data = static_cast<uint8_t*>(services.GetObjectDataPtr(container));
    for (int32_t i = 0; data != nullptr && i < total; ++i) {
        int16_t id = static_cast<int16_t>(ReadLE16(data + (i + 1) * 2));
        if (ObjectRecord* record = services.GetObjectRecord(id))
            record->parent = 0;
    }
    services.SetObjectKind(container, kKindPlainRectangle);
    services.DisposeObject(container);
    return flattened;
}

// Copies `count` bytes into the handle in *target, sized to fit.
bool CopyIntoHandle(const ServiceCaller& services, Handle* target, const uint8_t* bytes, uint32_t count)
{
    if (services.SetHandleSizeByRef(target, static_cast<int32_t>(count)) != 0)
        return false;
    if (count == 0)
        return true;
    auto* into = static_cast<uint8_t*>(services.HLock(*target));
    if (into == nullptr)
        return false;
    std::memcpy(into, bytes, count);
    return true;
}

// True when the block's framing fits inside its handle: both parts and a
// font table whose stated length stays inside what is left.
bool NativeFramingFits(const uint8_t* block, int32_t size, uint32_t* len1, uint32_t* len2)
{
    if (block == nullptr || size < kNativeHeaderBytes)
        return false;
    *len1 = ReadLE32(block);
    *len2 = ReadLE32(block + 4);
    uint64_t parts = static_cast<uint64_t>(*len1) + *len2;
    uint64_t room = static_cast<uint64_t>(size) - kNativeHeaderBytes;
    if (parts > room || room - parts < kFontListHeaderBytes)
        return false;
    const uint8_t* fonts = block + kNativeHeaderBytes + parts;
    uint64_t fontBytes = ReadLE32(fonts + 4);
    return fontBytes <= room - parts - kFontListHeaderBytes;
}

} // namespace

uint16_t _GetNative(int16_t selectionOnly, int16_t object)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return kNativeFailed;
    Handle result = services.NewHandle(0, GMEM_DDESHARE | GMEM_ZEROINIT);
    Handle records = services.NewHandleMoveable(0);
    Handle data = services.NewHandleMoveable(0);
    bool ok = result != 0 && records != 0 && data != 0;
    if (ok) {
        SetFlattenData(services, data);
        if (selectionOnly != 0)
            ok = services.FlattenObjects(object, &records) == 0;
        else
            ok = FlattenVisibleLayers(services, &records);
    }
    // The flatten may have replaced the data handle when it grew it.
    data = FlattenData(services);
    if (ok) {
        uint32_t len1 = static_cast<uint32_t>(services.GetHandleSize(records));
        uint32_t len2 = static_cast<uint32_t>(services.GetHandleSize(data));
        ok = services.SetHandleSizeByRef(&result, static_cast<int32_t>(len1 + len2 + kNativeHeaderBytes)) == 0;
        auto* out = ok ? static_cast<uint8_t*>(services.HLock(result)) : nullptr;
        ok = out != nullptr;
        if (ok) {
            WriteLE32(out, len1);
            WriteLE32(out + 4, len2);
            if (len1 != 0)
                std::memcpy(out + kNativeHeaderBytes, services.HLock(records), len1);
            if (len2 != 0)
                std::memcpy(out + kNativeHeaderBytes + len1, services.HLock(data), len2);
            ok = services.WriteFontTableToHandle(&result) == 0;
        }
    }
    FreeTemporaries(services, records, data);
    if (!ok) {
        if (result != 0)
            services.DisposeHandle(result);
        return kNativeFailed;
    }
    return static_cast<uint16_t>(result);
}

int32_t _PutNative(int32_t handle, int16_t ignored, int16_t container)
{
    (void)ignored;
    ServiceCaller services = OleServices();
    Handle block = static_cast<Handle>(handle);
    if (block == 0 || services.Entry() == nullptr)
        return 0;
    Handle records = services.NewHandleMoveable(0);
    Handle data = services.NewHandleMoveable(0);
    SetFlattenData(services, data);
    uint32_t len1 = 0;
    uint32_t len2 = 0;
    bool ok = records != 0 && data != 0;
    // Outside bytes: every length is checked against the handle first.
    ok = ok && NativeFramingFits(static_cast<const uint8_t*>(services.HLock(block)), services.GetHandleSize(block),
                                 &len1, &len2);
    ok = ok && CopyIntoHandle(services, &records, static_cast<const uint8_t*>(services.HLock(block)) + kNativeHeaderBytes, len1);
    ok = ok && CopyIntoHandle(services, &data, static_cast<const uint8_t*>(services.HLock(block)) + kNativeHeaderBytes + len1, len2);
    SetFlattenData(services, data);
    if (ok && container == kSelectionContainer) {
        services.DeselectAll();
        services.SetAppGlobalShort(kVarSelectionState, kSelectionHasObjects);
    }
    int16_t index = 0;
    ok = ok && services.UnflattenObjects(records, container, &index) != -1;
    if (ok) {
        services.BroadcastToolMessage(kMsgObjectsPasted, kPastedCapabilityIndex, kPastedCapabilityMask, nullptr,
                                      container);
        auto* fonts = static_cast<uint8_t*>(services.HLock(block)) + kNativeHeaderBytes + len1 + len2;
        services.ReadFontTableAndRemap(container, fonts);
        RECT bounds{};
        services.UnionAttachedBounds(container, &bounds, &bounds);
        services.RecalcGroupBounds(container);
    }
    data = FlattenData(services);
    FreeTemporaries(services, records, data);
    if (ok)
        services.SaveLayerObjectList(services.GetAppGlobalShort(kVarCurrentLayer));
    return ok ? 1 : 0;
}

} // namespace mrsole
