// Where the object table, the data store and the layers keep their state in
// the active document: handles and counters of the table, the block table,
// the layer table and the current layer.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/global_memory.h"

struct LayerRecord;

Handle ObjectTableHandle();
void SetObjectTableHandle(Handle handle);
int16_t ObjectCapacity();          // records the table has room for
void SetObjectCapacity(int16_t capacity);
int16_t ObjectCount();             // records in use, the next new id
void SetObjectCount(int16_t count);
int16_t FreeListHead();
void SetFreeListHead(int16_t id);
int16_t FreeObjectCount();
void SetFreeObjectCount(int16_t count);
void RaiseChangeCounter();         // +2 for every change of an object

Handle DataBlockTableHandle();
void SetDataBlockTableHandle(Handle handle);
uint32_t DataBlockTableCount();
void SetDataBlockTableCount(uint32_t count);

Handle LayerTableHandle();
int16_t LayerCount();
int16_t CurrentLayer();
void SetCurrentLayer(int16_t layer);
uint16_t CurrentLayerLiveEntries(); // live entries of the current layer's list
void SetCurrentLayerLiveEntries(uint16_t entries);
LayerRecord* CurrentLayerCopy();    // the document's copy of the current record
void SetCurrentPaintSettings(uint16_t settings);
bool MultiLayerSelection();
void SetMultiLayerSelection(bool on);

Handle ObjectDataScratchHandle();
void SetObjectDataScratchHandle(Handle handle);

// Locks a document handle and keeps its lock count at one, so that handles
// locked again and again (the tables are re-derived after every change) do not
// pile up counts; null for handle 0 or a wrong handle.
void* LockDocumentHandle(Handle handle);
// The same for plain global memory (data blocks).
void* LockDocumentBlock(HGLOBAL block);

// Test and start-up access to the layer table's place.
void SetLayerTableHandle(Handle handle);
void SetLayerCount(int16_t count);
