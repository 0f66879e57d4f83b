// The fields are those of the active DocumentState.
#include "document/object_bookkeeping.h"

#include "core/active_document.h"
#include "document/layer_lists.h"

namespace {

DocumentState& State()
{
    return ActiveDocument().state;
}

} // namespace

Handle ObjectTableHandle() { return State().objectTable; }
void SetObjectTableHandle(Handle handle) { State().objectTable = handle; }
int16_t ObjectCapacity() { return State().objectCapacity; }
void SetObjectCapacity(int16_t capacity) { State().objectCapacity = capacity; }
int16_t ObjectCount() { return State().objectCount; }
void SetObjectCount(int16_t count) { State().objectCount = count; }
int16_t FreeListHead() { return State().freeObjectHead; }
void SetFreeListHead(int16_t id) { State().freeObjectHead = id; }
int16_t FreeObjectCount() { return State().freeObjectCount; }
void SetFreeObjectCount(int16_t count) { State().freeObjectCount = count; }

void RaiseChangeCounter()
{
    State().changeCount = static_cast<int16_t>(State().changeCount + 2);
}

Handle DataBlockTableHandle() { return State().objectDataBlockTable; }
void SetDataBlockTableHandle(Handle handle) { State().objectDataBlockTable = handle; }
uint32_t DataBlockTableCount() { return static_cast<uint32_t>(State().objectDataBlockCount); }
void SetDataBlockTableCount(uint32_t count) { State().objectDataBlockCount = static_cast<int32_t>(count); }

Handle LayerTableHandle() { return State().layerTable; }
int16_t LayerCount() { return State().layerCount; }
int16_t CurrentLayer() { return State().currentLayer; }
void SetCurrentLayer(int16_t layer) { State().currentLayer = layer; }
uint16_t CurrentLayerLiveEntries() { return static_cast<uint16_t>(State().layerListEntries); }
void SetCurrentLayerLiveEntries(uint16_t entries) { State().layerListEntries = static_cast<int16_t>(entries); }

LayerRecord* CurrentLayerCopy()
{
    return reinterpret_cast<LayerRecord*>(State().currentLayerRecord);
}

void SetCurrentPaintSettings(uint16_t settings) { State().layerFlagsCopy = static_cast<int16_t>(settings); }
bool MultiLayerSelection() { return State().var174 != 0; }
void SetMultiLayerSelection(bool on) { State().var174 = on ? 1 : 0; }

Handle ObjectDataScratchHandle() { return State().objectDataScratch; }
void SetObjectDataScratchHandle(Handle handle) { State().objectDataScratch = handle; }

void* LockDocumentHandle(Handle handle)
{
    if (!handle)
        return nullptr;
    void* at = HLock(handle);
    if (at)
        LockDocumentBlock(static_cast<HGLOBAL>(handle & 0xFFFF));
    return at;
}

void* LockDocumentBlock(HGLOBAL block)
{
    if (!block)
        return nullptr;
    void* at = GlobalLock(block);
    while (at && (GlobalFlags(block) & GMEM_LOCKCOUNT) > 1)
        GlobalUnlock(block);
    return at;
}

void SetLayerTableHandle(Handle handle) { State().layerTable = handle; }
void SetLayerCount(int16_t count) { State().layerCount = count; }
