// The release journal: while a batch is open, released ranges of shared blocks
// are noted (sorted by block and offset, adjacent ranges merged) instead of
// packed at once; applying the journal packs each block in one pass and
// corrects every record's offset in one pass over the table.
#include <cstring>

#include "core/cursors.h"
#include "core/memory.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "win/global_memory.h"

namespace {

constexpr int32_t kJournalStep = 100;

struct Journal {
    Handle handle = 0;
    DataJournalEntry* entries = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint16_t nesting = 0;
};

Journal gJournal;

bool Below(const DataJournalEntry& e, int16_t block, uint16_t offset)
{
    return e.block < block || (e.block == block && e.offset < offset);
}

bool GrowJournal()
{
    uint32_t capacity = gJournal.capacity + kJournalStep;
    if (SetHandleSize(&gJournal.handle, static_cast<int32_t>(capacity * sizeof(DataJournalEntry))) != 0)
        return false;
    gJournal.entries = static_cast<DataJournalEntry*>(LockDocumentHandle(gJournal.handle));
    gJournal.capacity = capacity;
    return gJournal.entries != nullptr;
}

void InsertEntry(uint32_t at, int16_t block, uint16_t offset, uint32_t length)
{
    DataJournalEntry* e = gJournal.entries;
    std::memmove(e + at + 1, e + at, (gJournal.count - at) * sizeof(DataJournalEntry));
    e[at] = DataJournalEntry{block, offset, length, 1};
    ++gJournal.count;
}

void RemoveEntry(uint32_t at)
{
    DataJournalEntry* e = gJournal.entries;
    std::memmove(e + at, e + at + 1, (gJournal.count - at - 1) * sizeof(DataJournalEntry));
    --gJournal.count;
}

// Packs the run of entries [first, end) that all name `block`.
void PackBlock(uint32_t first, uint32_t end)
{
    DataJournalEntry* e = gJournal.entries;
    HandleTableEntry* entry = DataBlockEntry(e[first].block);
    uint8_t* bytes = entry ? static_cast<uint8_t*>(LockDocumentBlock(static_cast<HGLOBAL>(entry->block & 0xFFFF)))
                           : nullptr;
    uint32_t removed = 0;
    uint32_t objects = 0;
    for (uint32_t i = first; i < end; ++i) {
        // A range that no longer fits the block is left out (and its running
        // total stays what it was, so later offsets are not disturbed).
        uint32_t offset = e[i].offset;
        uint32_t length = e[i].length;
        if (bytes && offset >= removed && offset + length <= entry->usedBytes) {
            uint32_t tail = entry->usedBytes - offset - length;
            std::memmove(bytes + offset - removed, bytes + offset + length - removed, tail);
            removed += length;
            objects += e[i].objectCount;
        }
        e[i].length = removed;
    }
    if (!bytes)
        return;
    entry->usedBytes -= removed;
    entry->objectCount = objects < entry->objectCount ? entry->objectCount - objects : 0;
    GlobalReAlloc(static_cast<HGLOBAL>(entry->block & 0xFFFF), entry->usedBytes ? entry->usedBytes : 10,
                  GMEM_MOVEABLE);
}

int16_t CorrectOffset(int16_t, ObjectRecord* r, intptr_t)
{
    if (r->dataSize == 0)
        return 0;
    int16_t block = static_cast<int16_t>(r->dataBlock);
    int32_t p = FindJournalEntry(block, r->dataOffset);
    if (p > 0 && gJournal.entries[p - 1].block == block)
        r->dataOffset = static_cast<uint16_t>(r->dataOffset - gJournal.entries[p - 1].length);
    return 0;
}

} // namespace

bool DataBatchOpen()
{
    return gJournal.nesting > 0;
}

const DataJournalEntry* DataJournalEntries(int32_t* count)
{
    if (count)
        *count = DataBatchOpen() ? static_cast<int32_t>(gJournal.count) : 0;
    return DataBatchOpen() ? gJournal.entries : nullptr;
}

int32_t FindJournalEntry(int16_t block, uint16_t offset)
{
    uint32_t low = 0;
    uint32_t high = gJournal.count;
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (Below(gJournal.entries[middle], block, offset))
            low = middle + 1;
        else
            high = middle;
    }
    return static_cast<int32_t>(low);
}

void JournalReleasedData(int16_t block, uint16_t offset, uint32_t length)
{
    if (!DataBatchOpen())
        return;
    if (gJournal.count >= gJournal.capacity && !GrowJournal()) {
        // Releases are never lost: pack what is noted and start again. The
        // new range moves down with the bytes packed before it.
        ApplyDataJournal();
        int32_t p = FindJournalEntry(block, offset);
        if (p > 0 && gJournal.entries[p - 1].block == block)
            offset = static_cast<uint16_t>(offset - gJournal.entries[p - 1].length);
        gJournal.count = 0;
    }
    if (gJournal.count == 0) {
        gJournal.entries[0] = DataJournalEntry{block, offset, length, 1};
        gJournal.count = 1;
        return;
    }
    DataJournalEntry* e = gJournal.entries;
    uint32_t p = static_cast<uint32_t>(FindJournalEntry(block, offset));
    if (p > 0 && e[p - 1].block == block && e[p - 1].offset + e[p - 1].length == offset) {
        DataJournalEntry& before = e[p - 1];
        before.length += length;
        before.objectCount = static_cast<uint16_t>(before.objectCount + 1);
        if (p < gJournal.count && e[p].block == block && before.offset + before.length == e[p].offset) {
            e[p].offset = before.offset;
            e[p].length += before.length;
            e[p].objectCount = static_cast<uint16_t>(e[p].objectCount + before.objectCount);
            RemoveEntry(p - 1);
        }
        return;
    }
    if (p < gJournal.count && e[p].block == block && offset + length == e[p].offset) {
        e[p].offset = static_cast<uint16_t>(e[p].offset - length);
        e[p].length += length;
        e[p].objectCount = static_cast<uint16_t>(e[p].objectCount + 1);
        return;
    }
    InsertEntry(p, block, offset, length);
}

void ApplyDataJournal()
{
    if (gJournal.count == 0 || !gJournal.entries)
        return;
    uint32_t first = 0;
    while (first < gJournal.count) {
        uint32_t end = first + 1;
        while (end < gJournal.count && gJournal.entries[end].block == gJournal.entries[first].block)
            ++end;
        SpinBusyCursor();
        PackBlock(first, end);
        first = end;
    }
    ForEachObjectRecord(CorrectOffset, 0);
}

void FlushDataJournal()
{
    if (!DataBatchOpen())
        return;
    ApplyDataJournal();
    gJournal.count = 0;
    if (gJournal.capacity != kJournalStep
        && SetHandleSize(&gJournal.handle, kJournalStep * static_cast<int32_t>(sizeof(DataJournalEntry))) == 0) {
        gJournal.capacity = kJournalStep;
        gJournal.entries = static_cast<DataJournalEntry*>(LockDocumentHandle(gJournal.handle));
    }
}

void BeginDataBatch()
{
    if (gJournal.nesting > 0) {
        ++gJournal.nesting;
        return;
    }
    Handle handle = NewHandle(kJournalStep * static_cast<int32_t>(sizeof(DataJournalEntry)), GMEM_MOVEABLE);
    auto* entries = static_cast<DataJournalEntry*>(LockDocumentHandle(handle));
    if (!entries) {
        if (handle)
            DisposeHandle(handle);
        return;
    }
    gJournal = Journal{handle, entries, kJournalStep, 0, 1};
}

void EndDataBatch()
{
    if (gJournal.nesting > 1) {
        --gJournal.nesting;
        return;
    }
    if (gJournal.nesting == 0)
        return;
    ApplyDataJournal();
    DisposeHandle(gJournal.handle);
    gJournal = Journal{};
}
