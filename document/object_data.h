// The object data store: the variable-length data of drawing objects.
//
// Small data of many objects share blocks of at most 65,536 bytes, packed from
// offset 0; data above 65,536 bytes has a block of its own. A record names its
// data by block index, offset and size (always even). Releasing or resizing
// data moves the rest of its block and corrects the other objects' offsets; a
// batch defers the packing of released data so that disposing a large tree
// moves each block once.
//
// Data pointers are short-lived: any call of this store on an object of the
// same block may move the block's bytes, so callers fetch the pointer again,
// or lock the object's data first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

// One entry of the block table (stored with the document).
struct HandleTableEntry {
    uint32_t block;        // global handle in the low word; 0 = no memory yet
    uint32_t objectCount;  // objects whose data lies in the block
    uint32_t usedBytes;    // bytes in use, packed from offset 0
    uint32_t blockFlags;   // bits 0-3: lock count
};
static_assert(sizeof(HandleTableEntry) == 16 && offsetof(HandleTableEntry, usedBytes) == 8,
              "HandleTableEntry is 16 bytes");

constexpr uint32_t kSharedBlockLimit = 65536;
constexpr uint32_t kBlockLockMask = 0x0F;

// Results: 1 done, memFullErr (-108) out of memory, -1 for an id outside the
// table or a negative size. SetObjectData's source must not lie in the store:
// releasing the old data first may move it.
void* GetObjectDataPtr(int16_t id);
uint16_t GetObjectDataBlockHandle(int16_t id);
int16_t AllocObjectData(int16_t id, int32_t size);
int16_t ResizeObjectData(int16_t id, int32_t size);
int16_t SetObjectData(int16_t id, void* source, int32_t size);
int16_t SetObjectDataFromHandle(int16_t id, Handle handle, int32_t size);
int16_t ReleaseObjectData(int16_t id);
int16_t ShrinkObjectData(int16_t id, int32_t size);
int32_t SwapObjectDataHandle(int16_t id, void* handle, int32_t size);
int16_t AdoptHandleAsObjectData(int16_t id, Handle handle, int32_t size);
int16_t LockObjectData(int16_t id);
int16_t UnlockObjectData(int16_t id);

// Batches of releases (nestable).
void BeginDataBatch();
void EndDataBatch();
void FlushDataJournal();
// True while a batch is open.
bool DataBatchOpen();

// One entry of the release journal.
#pragma pack(push, 2)
struct DataJournalEntry {
    int16_t block;
    uint16_t offset;
    uint32_t length;      // while applied: bytes removed from the block so far
    uint16_t objectCount;
};
#pragma pack(pop)
static_assert(sizeof(DataJournalEntry) == 10, "journal entries are 10 bytes");

// Journal routines: the position of the first entry not below (block,
// offset); noting a released range; packing the noted ranges now.
int32_t FindJournalEntry(int16_t block, uint16_t offset);
void JournalReleasedData(int16_t block, uint16_t offset, uint32_t length);
void ApplyDataJournal();

// The open journal's entries and their number (null and 0 without a batch).
const DataJournalEntry* DataJournalEntries(int32_t* count);

// Block routines the store is built from.
int32_t FindEmptyDataBlock();
int32_t FindDataBlockWithRoom(uint32_t size);
int32_t NewDataBlock();
int32_t AllocInDataBlock(int32_t index, uint32_t size);
int16_t RemoveFromDataBlock(int32_t index, uint32_t offset, uint32_t length);
int16_t ResizeInDataBlock(int32_t index, uint32_t offset, uint32_t oldSize, uint32_t newSize);
// The entry of block `index` (null when the table has none).
HandleTableEntry* DataBlockEntry(int32_t index);
int32_t DataBlockCount();
