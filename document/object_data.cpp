// The object data store: shared blocks of at most 65,536 bytes packed from
// offset 0, blocks of their own for larger data, and the offset fix-ups that
// keep every record pointing at its bytes.
#include "document/object_data.h"

#include <cstring>

#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "win/global_memory.h"

namespace {

// Empty blocks keep a little memory instead of none: a moveable block cannot
// be resized to 0 bytes.
constexpr DWORD kEmptyBlockBytes = 10;

uint32_t RoundEven(uint32_t size)
{
    return (size + 1) & ~1u;
}

HandleTableEntry* Entries()
{
    return static_cast<HandleTableEntry*>(LockDocumentHandle(DataBlockTableHandle()));
}

HGLOBAL BlockOf(const HandleTableEntry* entry)
{
    return static_cast<HGLOBAL>(entry->block & 0xFFFF);
}

uint8_t* BlockBytes(const HandleTableEntry* entry)
{
    return static_cast<uint8_t*>(LockDocumentBlock(BlockOf(entry)));
}

bool ResizeBlockMemory(HandleTableEntry* entry, uint32_t bytes)
{
    HGLOBAL block = BlockOf(entry);
    if (!block)
        return false;
    return GlobalReAlloc(block, bytes ? bytes : kEmptyBlockBytes, GMEM_MOVEABLE) != 0;
}

unsigned LockCount(const HandleTableEntry* entry)
{
    return entry->blockFlags & kBlockLockMask;
}

bool HasData(const ObjectRecord* r)
{
    return r->dataSize != 0;
}

// Whether the record's range lies inside what its block holds; records read
// from a document may say otherwise.
bool RangeInBlock(const ObjectRecord* r, const HandleTableEntry* entry)
{
    HGLOBAL memory = BlockOf(entry);
    uint64_t end = static_cast<uint64_t>(r->dataOffset) + r->dataSize;
    return memory && end <= entry->usedBytes && entry->usedBytes <= GlobalSize(memory);
}

// The record of an object whose data lies in a block the table holds.
ObjectRecord* RecordWithData(int16_t id)
{
    if (!IsObjectIdInUse(id))
        return nullptr;
    ObjectRecord* r = GetObjectRecord(id);
    if (!HasData(r) || r->dataBlock >= DataBlockCount())
        return nullptr;
    return RangeInBlock(r, DataBlockEntry(r->dataBlock)) ? r : nullptr;
}

struct OffsetShift {
    uint16_t block;
    uint32_t after;   // records whose offset is above this move
    int32_t delta;
};

int16_t ShiftOffset(int16_t, ObjectRecord* r, intptr_t data)
{
    const auto* shift = reinterpret_cast<const OffsetShift*>(data);
    if (HasData(r) && r->dataBlock == shift->block && r->dataOffset > shift->after)
        r->dataOffset = static_cast<uint16_t>(r->dataOffset + shift->delta);
    return 0;
}

void ShiftOffsetsAfter(int32_t index, uint32_t offset, int32_t delta)
{
    OffsetShift shift{static_cast<uint16_t>(index), offset, delta};
    ForEachObjectRecord(ShiftOffset, reinterpret_cast<intptr_t>(&shift));
}

void PlaceRecord(int16_t id, int32_t block, int32_t offset, uint32_t size)
{
    ObjectRecord* r = GetObjectRecord(id);
    r->dataBlock = static_cast<uint16_t>(block);
    r->dataOffset = static_cast<uint16_t>(offset);
    r->dataSize = size;
}

void ClearPlace(int16_t id)
{
    PlaceRecord(id, 0, 0, 0);
}

// A block with room for `size` bytes (an existing one or a new one) and the
// bytes allocated there; false when memory failed.
bool AllocSomewhere(uint32_t size, int32_t* block, int32_t* offset)
{
    *block = FindDataBlockWithRoom(size);
    if (*block < 0)
        *block = NewDataBlock();
    if (*block < 0)
        return false;
    *offset = AllocInDataBlock(*block, size);
    return *offset != 1;
}

// New object data starts as zeros until its owner writes it, so no byte of
// earlier memory reaches a saved file.
void ClearBlockBytes(HandleTableEntry* entry, uint32_t offset, uint32_t size)
{
    uint8_t* bytes = BlockBytes(entry);
    if (bytes && size)
        std::memset(bytes + offset, 0, size);
}

} // namespace

HandleTableEntry* DataBlockEntry(int32_t index)
{
    if (index < 0 || index >= DataBlockCount())
        return nullptr;
    HandleTableEntry* entries = Entries();
    return entries ? entries + index : nullptr;
}

int32_t DataBlockCount()
{
    Handle table = DataBlockTableHandle();
    if (!table)
        return 0;
    int32_t held = GetHandleSize(table) / static_cast<int32_t>(sizeof(HandleTableEntry));
    uint32_t count = DataBlockTableCount();
    return count < static_cast<uint32_t>(held) ? static_cast<int32_t>(count) : held;
}

int32_t FindEmptyDataBlock()
{
    int32_t count = DataBlockCount();
    for (int32_t i = 0; i < count; ++i) {
        HandleTableEntry* entry = DataBlockEntry(i);
        if (entry->usedBytes != 0)
            continue;
        if (BlockOf(entry))
            GlobalFree(BlockOf(entry));
        entry->block = 0;
        return i + 1;
    }
    return 0;
}

int32_t FindDataBlockWithRoom(uint32_t size)
{
    int32_t count = DataBlockCount();
    for (int32_t i = 0; i < count; ++i) {
        const HandleTableEntry* entry = DataBlockEntry(i);
        if (LockCount(entry) != 0)
            continue;
        if (size <= kSharedBlockLimit) {
            if (entry->usedBytes <= kSharedBlockLimit && kSharedBlockLimit - entry->usedBytes >= size)
                return i;
        } else if (entry->usedBytes == 0 && entry->objectCount == 0) {
            return i;
        }
    }
    return -1;
}

int32_t NewDataBlock()
{
    int32_t index = FindEmptyDataBlock() - 1;
    if (index < 0) {
        Handle table = DataBlockTableHandle();
        int32_t count = DataBlockCount();
        if (!table || SetHandleSizeByRef(&table, (count + 1) * static_cast<int32_t>(sizeof(HandleTableEntry))) != 0)
            return -1;
        SetDataBlockTableCount(static_cast<uint32_t>(count + 1));
        index = count;
        DataBlockEntry(index)->block = 0;
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, kEmptyBlockBytes);
    HandleTableEntry* entry = DataBlockEntry(index);
    *entry = HandleTableEntry{};
    if (!memory)
        return -1;
    entry->block = memory;
    return index;
}

int32_t AllocInDataBlock(int32_t index, uint32_t size)
{
    HandleTableEntry* entry = DataBlockEntry(index);
    if (!entry)
        return 1;
    if (!BlockOf(entry)) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size ? size : kEmptyBlockBytes);
        if (!memory)
            return 1;
        *entry = HandleTableEntry{};
        entry->block = memory;
    }
    if (size > kSharedBlockLimit) {
        // Large data starts its own block at offset 0.
        if (entry->objectCount != 0 || entry->usedBytes != 0 || !ResizeBlockMemory(entry, size))
            return 1;
        ClearBlockBytes(entry, 0, size);
        entry->usedBytes = size;
        entry->objectCount = 1;
        return 0;
    }
    uint32_t used = entry->usedBytes;
    if (used > kSharedBlockLimit || used + size > kSharedBlockLimit || !ResizeBlockMemory(entry, used + size))
        return 1;
    ClearBlockBytes(entry, used, size);
    entry->usedBytes = used + size;
    entry->objectCount += 1;
    return static_cast<int32_t>(used);
}

int16_t RemoveFromDataBlock(int32_t index, uint32_t offset, uint32_t length)
{
    HandleTableEntry* entry = DataBlockEntry(index);
    if (!entry || offset > entry->usedBytes || length > entry->usedBytes - offset)
        return -1;
    uint32_t tail = entry->usedBytes - length - offset;
    uint8_t* bytes = BlockBytes(entry);
    if (!bytes)
        return -1;
    std::memmove(bytes + offset, bytes + offset + length, tail);
    entry->usedBytes -= length;
    if (entry->objectCount)
        entry->objectCount -= 1;
    bool resized = ResizeBlockMemory(entry, entry->usedBytes);
    // With nothing behind the range no other object's offset can change.
    if (tail != 0)
        ShiftOffsetsAfter(index, offset, -static_cast<int32_t>(length));
    return resized ? 0 : -1;
}

int16_t ResizeInDataBlock(int32_t index, uint32_t offset, uint32_t oldSize, uint32_t newSize)
{
    HandleTableEntry* entry = DataBlockEntry(index);
    if (!entry || offset > entry->usedBytes || oldSize > entry->usedBytes - offset)
        return 1;
    uint32_t used = entry->usedBytes;
    uint32_t tail = used - oldSize - offset;
    uint32_t grown = used + newSize - oldSize;
    if (newSize > oldSize && !ResizeBlockMemory(entry, grown))
        return 1;
    entry = DataBlockEntry(index);
    uint8_t* bytes = BlockBytes(entry);
    if (!bytes)
        return 1;
    std::memmove(bytes + offset + newSize, bytes + offset + oldSize, tail);
    entry->usedBytes = grown;
    if (newSize < oldSize)
        ResizeBlockMemory(entry, grown);
    if (tail != 0)
        ShiftOffsetsAfter(index, offset, static_cast<int32_t>(newSize) - static_cast<int32_t>(oldSize));
    return 0;
}

void* GetObjectDataPtr(int16_t id)
{
    if (!IsObjectIdInUse(id))
        return nullptr;
    const ObjectRecord* r = GetObjectRecord(id);
    HandleTableEntry* entry = DataBlockEntry(r->dataBlock);
    if (!entry || !RangeInBlock(r, entry))
        return nullptr;
    uint8_t* bytes = BlockBytes(entry);
    return bytes ? bytes + r->dataOffset : nullptr;
}

uint16_t GetObjectDataBlockHandle(int16_t id)
{
    if (!IsObjectIdInUse(id))
        return 0;
    const HandleTableEntry* entry = DataBlockEntry(GetObjectRecord(id)->dataBlock);
    return entry ? static_cast<uint16_t>(entry->block & 0xFFFF) : 0;
}

int16_t AllocObjectData(int16_t id, int32_t size)
{
    if (!IsObjectIdInUse(id) || size < 0)
        return -1;
    if (size != 0 && DataBatchOpen())
        FlushDataJournal();
    if (HasData(GetObjectRecord(id)))
        return ResizeObjectData(id, size);
    if (size == 0)
        return 1;
    RaiseChangeCounter();
    uint32_t rounded = RoundEven(static_cast<uint32_t>(size));
    int32_t block = 0;
    int32_t offset = 0;
    if (!AllocSomewhere(rounded, &block, &offset))
        return memFullErr;
    PlaceRecord(id, block, offset, rounded);
    return 1;
}

int16_t ResizeObjectData(int16_t id, int32_t size)
{
    if (!IsObjectIdInUse(id) || size < 0)
        return -1;
    if (size != 0 && DataBatchOpen())
        FlushDataJournal();
    uint32_t newSize = RoundEven(static_cast<uint32_t>(size));
    ObjectRecord* r = GetObjectRecord(id);
    uint32_t oldSize = r->dataSize;
    if (newSize == oldSize)
        return 1;
    if (oldSize == 0)
        return AllocObjectData(id, static_cast<int32_t>(newSize));
    if (!RecordWithData(id))
        return -1;
    RaiseChangeCounter();
    int32_t block = r->dataBlock;
    uint32_t offset = r->dataOffset;
    HandleTableEntry* entry = DataBlockEntry(block);
    if (oldSize > kSharedBlockLimit) {
        // Only growing can fail: memory that cannot shrink still holds the
        // bytes, and a release must free the block for reuse whatever happens
        // (else nothing would own it).
        if (!ResizeBlockMemory(entry, newSize ? newSize : 1) && newSize > oldSize)
            return memFullErr;
        entry->usedBytes = newSize;
        // An own block left empty holds no object any more.
        if (newSize == 0)
            entry->objectCount = 0;
    } else if (newSize == 0 && DataBatchOpen()) {
        JournalReleasedData(static_cast<int16_t>(block), static_cast<uint16_t>(offset), oldSize);
    } else if (newSize == 0) {
        // A release takes the object out of its block's count as well.
        RemoveFromDataBlock(block, offset, oldSize);
    } else if (newSize < oldSize || newSize - oldSize <= kSharedBlockLimit - entry->usedBytes) {
        if (ResizeInDataBlock(block, offset, oldSize, newSize) != 0)
            return memFullErr;
    } else {
        int32_t newBlock = 0;
        int32_t newOffset = 0;
        if (!AllocSomewhere(newSize, &newBlock, &newOffset))
            return memFullErr;
        const uint8_t* from = BlockBytes(DataBlockEntry(block));
        uint8_t* to = BlockBytes(DataBlockEntry(newBlock));
        if (!from || !to)
            return memFullErr;
        std::memcpy(to + newOffset, from + offset, oldSize < newSize ? oldSize : newSize);
        PlaceRecord(id, newBlock, newOffset, newSize);
        RemoveFromDataBlock(block, offset, oldSize);
    }
    if (newSize == 0)
        ClearPlace(id);
    else
        GetObjectRecord(id)->dataSize = newSize;
    return 1;
}

int16_t SetObjectData(int16_t id, void* source, int32_t size)
{
    if (!IsObjectIdInUse(id) || size < 0 || (size > 0 && !source))
        return -1;
    if (DataBatchOpen())
        FlushDataJournal();
    int16_t result = ResizeObjectData(id, 0);
    if (result != 1)
        return result;
    result = ResizeObjectData(id, size);
    if (result != 1)
        return result;
    if (size > 0) {
        void* to = GetObjectDataPtr(id);
        if (!to)
            return memFullErr;
        std::memcpy(to, source, static_cast<size_t>(size));
    }
    return 1;
}

int16_t SetObjectDataFromHandle(int16_t id, Handle handle, int32_t size)
{
    if (size < 0 || size > GetHandleSize(handle))
        return nilHandleErr;
    void* source = HLock(handle);
    if (!source && size > 0)
        return nilHandleErr;
    return SetObjectData(id, source, size);
}

int16_t ReleaseObjectData(int16_t id)
{
    return ResizeObjectData(id, 0);
}

int16_t ShrinkObjectData(int16_t id, int32_t size)
{
    if (!IsObjectIdInUse(id) || size < 0)
        return -1;
    if (DataBatchOpen())
        FlushDataJournal();
    ObjectRecord* r = GetObjectRecord(id);
    uint32_t wanted = size == 0 ? r->dataSize : static_cast<uint32_t>(size);
    uint32_t rounded = RoundEven(wanted);
    const HandleTableEntry* entry = RecordWithData(id) ? DataBlockEntry(r->dataBlock) : nullptr;
    if (!entry || r->dataOffset + r->dataSize >= entry->usedBytes)
        return ResizeObjectData(id, static_cast<int32_t>(rounded));
    // The data lies inside its block: carry it to the end of some block, where
    // later growth is cheap. The new place is had first, so that an object
    // keeps its data when memory runs out.
    int32_t block = r->dataBlock;
    uint32_t offset = r->dataOffset;
    uint32_t oldSize = r->dataSize;
    uint32_t kept = rounded < oldSize ? rounded : oldSize;
    int32_t newBlock = 0;
    int32_t newOffset = 0;
    if (!AllocSomewhere(rounded, &newBlock, &newOffset))
        return memFullErr;
    // The allocation may have moved the old block's memory.
    const uint8_t* from = BlockBytes(DataBlockEntry(block));
    uint8_t* to = BlockBytes(DataBlockEntry(newBlock));
    if (!from || !to)
        return memFullErr;
    std::memmove(to + newOffset, from + offset, kept);
    RaiseChangeCounter();
    RemoveFromDataBlock(block, offset, oldSize);
    if (newBlock == block && static_cast<uint32_t>(newOffset) > offset)
        newOffset -= static_cast<int32_t>(oldSize);
    PlaceRecord(id, newBlock, newOffset, rounded);
    return 1;
}

int32_t SwapObjectDataHandle(int16_t id, void* handle, int32_t size)
{
    auto* swapped = static_cast<uint32_t*>(handle);
    ObjectRecord* r = RecordWithData(id);
    if (!r || !swapped || size <= 0)
        return 0;
    HandleTableEntry* entry = DataBlockEntry(r->dataBlock);
    HGLOBAL incoming = static_cast<HGLOBAL>(*swapped & 0xFFFF);
    if (entry->objectCount != 1 || !incoming || GlobalSize(incoming) < static_cast<DWORD>(size))
        return 0;
    uint32_t oldUsed = entry->usedBytes;
    uint32_t outgoing = entry->block;
    entry->block = incoming;
    entry->usedBytes = static_cast<uint32_t>(size);
    *swapped = outgoing;
    r->dataOffset = 0;
    r->dataSize = static_cast<uint32_t>(size);
    RaiseChangeCounter();
    return static_cast<int32_t>(oldUsed);
}

int16_t AdoptHandleAsObjectData(int16_t id, Handle handle, int32_t size)
{
    if (!IsObjectIdInUse(id) || !handle || size < 0)
        return -1;
    if (DataBatchOpen())
        FlushDataJournal();
    if (size == 0)
        size = GetHandleSize(handle);
    if (size <= 0)
        return -1;
    ObjectRecord* r = RecordWithData(id);
    if (r) {
        RemoveFromDataBlock(r->dataBlock, r->dataOffset, r->dataSize);
        ClearPlace(id);
    }
    HGLOBAL memory = static_cast<HGLOBAL>(handle & 0xFFFF);
    if (!GlobalReAlloc(memory, static_cast<DWORD>(size), GMEM_MOVEABLE))
        return -1;
    int32_t index = FindEmptyDataBlock() - 1;
    if (index < 0) {
        Handle table = DataBlockTableHandle();
        int32_t count = DataBlockCount();
        if (!table || SetHandleSizeByRef(&table, (count + 1) * static_cast<int32_t>(sizeof(HandleTableEntry))) != 0)
            return -1;
        SetDataBlockTableCount(static_cast<uint32_t>(count + 1));
        index = count;
    }
    HandleTableEntry* entry = DataBlockEntry(index);
    *entry = HandleTableEntry{};
    entry->block = memory;
    entry->objectCount = 1;
    entry->usedBytes = static_cast<uint32_t>(size);
    PlaceRecord(id, index, 0, static_cast<uint32_t>(size));
    RaiseChangeCounter();
    return 1;
}

int16_t LockObjectData(int16_t id)
{
    ObjectRecord* r = RecordWithData(id);
    // Without data there is nothing to keep in place.
    if (!r)
        return IsObjectIdInUse(id) ? 1 : -1;
    HandleTableEntry* entry = DataBlockEntry(r->dataBlock);
    unsigned locks = LockCount(entry);
    if (locks != 0) {
        if (locks < kBlockLockMask)
            entry->blockFlags = (entry->blockFlags & ~kBlockLockMask) | (locks + 1);
        return 1;
    }
    if (entry->objectCount == 1) {
        entry->blockFlags = (entry->blockFlags & ~kBlockLockMask) | 1;
        return 1;
    }
    if (DataBatchOpen())
        FlushDataJournal();
    r = GetObjectRecord(id);
    int32_t block = r->dataBlock;
    uint32_t offset = r->dataOffset;
    uint32_t size = r->dataSize;
    int32_t own = NewDataBlock();
    if (own < 0)
        return memFullErr;
    int32_t at = AllocInDataBlock(own, size);
    if (at == 1)
        return memFullErr;
    const uint8_t* from = BlockBytes(DataBlockEntry(block));
    uint8_t* to = BlockBytes(DataBlockEntry(own));
    if (!from || !to)
        return memFullErr;
    std::memcpy(to + at, from + offset, size);
    PlaceRecord(id, own, at, size);
    RemoveFromDataBlock(block, offset, size);
    entry = DataBlockEntry(own);
    entry->blockFlags = (entry->blockFlags & ~kBlockLockMask) | 1;
    return 1;
}

int16_t UnlockObjectData(int16_t id)
{
    ObjectRecord* r = RecordWithData(id);
    if (!r)
        return 1;
    HandleTableEntry* entry = DataBlockEntry(r->dataBlock);
    unsigned locks = LockCount(entry);
    if (locks != 0)
        entry->blockFlags = (entry->blockFlags & ~kBlockLockMask) | (locks - 1);
    return 1;
}
