#include "core/record_store.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/byte_order.h"
#include "win/global_memory.h"

// ---- Entries ----

void ReadRecordStoreEntry(const uint8_t* bytes, RecordStoreEntry* entry)
{
    entry->creator = ReadLE32(bytes + 0);
    entry->type = ReadLE32(bytes + 4);
    entry->id = static_cast<int16_t>(ReadLE16(bytes + 8));
    memcpy(entry->name, bytes + 10, kRecordNameSize);
    entry->offset = ReadLE32(bytes + 38);
    entry->length = ReadLE32(bytes + 42);
    entry->cachedHandle = ReadLE32(bytes + 46);
    entry->next = ReadLE32(bytes + 50);
    entry->previous = ReadLE32(bytes + 54);
    entry->position = ReadLE16(bytes + 58);
}

void WriteRecordStoreEntry(const RecordStoreEntry& entry, uint8_t* bytes)
{
    WriteLE32(bytes + 0, entry.creator);
    WriteLE32(bytes + 4, entry.type);
    WriteLE16(bytes + 8, static_cast<uint16_t>(entry.id));
    memcpy(bytes + 10, entry.name, kRecordNameSize);
    WriteLE32(bytes + 38, entry.offset);
    WriteLE32(bytes + 42, entry.length);
    WriteLE32(bytes + 46, entry.cachedHandle);
    WriteLE32(bytes + 50, entry.next);
    WriteLE32(bytes + 54, entry.previous);
    WriteLE16(bytes + 58, entry.position);
    memset(bytes + 60, 0, 4);
}

// ---- Soundness of a stored store ----

BOOL RecordStoreIsSound(const uint8_t* index, uint32_t allocated, uint32_t live, uint32_t heapLength)
{
    if (live > allocated || (allocated > 0 && !index))
        return FALSE;

    struct Range {
        uint32_t offset, length;
    };
    std::vector<Range> ranges;
    std::vector<uint64_t> chainKeys;
    std::vector<RecordStoreEntry> entries(allocated);
    uint32_t records = 0;
    for (uint32_t i = 0; i < allocated; ++i) {
        RecordStoreEntry& entry = entries[i];
        ReadRecordStoreEntry(index + static_cast<size_t>(i) * kRecordStoreEntrySize, &entry);
        if (static_cast<uint64_t>(entry.offset) + entry.length > heapLength)
            return FALSE;
        if (entry.length > 0)
            ranges.push_back({entry.offset, entry.length});
        if (entry.creator == 0)
            continue;
        ++records;
        if (!memchr(entry.name, 0, kRecordNameSize))
            return FALSE;
        if (entry.position == 0 || entry.next >= allocated || entry.previous >= allocated)
            return FALSE;
        if (entry.position == 1)
            chainKeys.push_back(static_cast<uint64_t>(entry.creator) << 32 | entry.type);
    }
    if (records != live)
        return FALSE;

    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].offset < ranges[i - 1].offset + ranges[i - 1].length)
            return FALSE;
    }

    std::sort(chainKeys.begin(), chainKeys.end());
    if (std::adjacent_find(chainKeys.begin(), chainKeys.end()) != chainKeys.end())
        return FALSE;

    // Walk each chain from its first entry; every record must be met exactly once.
    std::vector<bool> visited(allocated, false);
    uint32_t met = 0;
    for (uint32_t first = 0; first < allocated; ++first) {
        const RecordStoreEntry& head = entries[first];
        if (head.creator == 0 || head.position != 1)
            continue;
        uint32_t at = first;
        for (uint32_t position = 1;; ++position) {
            const RecordStoreEntry& entry = entries[at];
            if (visited[at] || entry.creator != head.creator || entry.type != head.type
                || entry.position != position)
                return FALSE;
            visited[at] = true;
            ++met;
            if (entries[entry.next].previous != at)
                return FALSE;
            if (entry.next == first)
                break;
            at = entry.next;
        }
    }
    return met == live ? TRUE : FALSE;
}

// ---- The two stores and the working copy ----

namespace {

AppRecordStore gAppStore;
DocRecordStore gDocStore;
int16_t gError = kRecordStoreOk;

enum class StoreKind { App, Doc };
StoreKind gLastUsed = StoreKind::App;

constexpr FourCharCode kFreeType = FourCharCodeOf("ZEPH");
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The four values of one store, widened, with the limit its counts can hold.
struct Store {
    Handle index;
    Handle heap;
    uint32_t live;
    uint32_t allocated;
    uint32_t maxEntries;
};

Store LoadStore(StoreKind kind)
{
    gLastUsed = kind;
    if (kind == StoreKind::App)
        return {gAppStore.index, gAppStore.heap, gAppStore.live, gAppStore.allocated,
                GLOBAL_MAX_BLOCK_SIZE / kRecordStoreEntrySize};
    return {gDocStore.index, gDocStore.heap,
            static_cast<uint32_t>(gDocStore.live < 0 ? 0 : gDocStore.live),
            static_cast<uint32_t>(gDocStore.allocated < 0 ? 0 : gDocStore.allocated), 0x7FFF};
}

void SaveStore(StoreKind kind, const Store& store)
{
    if (kind == StoreKind::App) {
        gAppStore = {store.index, store.heap, store.live, store.allocated};
        return;
    }
    gDocStore = {store.index, store.heap, static_cast<int16_t>(store.live),
                 static_cast<int16_t>(store.allocated)};
}

// Runs one operation on the working copy of a store and writes it back.
template <typename Operation>
auto OnStore(StoreKind kind, Operation operation)
{
    Store store = LoadStore(kind);
    auto result = operation(store);
    SaveStore(kind, store);
    return result;
}

uint8_t* IndexBytes(const Store& store)
{
    return store.index ? static_cast<uint8_t*>(HLock(store.index)) : nullptr;
}

uint8_t* HeapBytes(const Store& store)
{
    return store.heap ? static_cast<uint8_t*>(HLock(store.heap)) : nullptr;
}

uint32_t HeapLength(const Store& store)
{
    int32_t length = store.heap ? GetHandleSize(store.heap) : 0;
    return length > 0 ? static_cast<uint32_t>(length) : 0;
}

RecordStoreEntry EntryAt(const Store& store, uint32_t i)
{
    RecordStoreEntry entry;
    ReadRecordStoreEntry(IndexBytes(store) + static_cast<size_t>(i) * kRecordStoreEntrySize, &entry);
    return entry;
}

void PutEntry(const Store& store, uint32_t i, const RecordStoreEntry& entry)
{
    WriteRecordStoreEntry(entry, IndexBytes(store) + static_cast<size_t>(i) * kRecordStoreEntrySize);
}

bool IsRecord(const RecordStoreEntry& entry)
{
    return entry.creator != 0 && entry.position != 0;
}

bool HasCodes(const RecordStoreEntry& entry, FourCharCode creator, FourCharCode type)
{
    return IsRecord(entry) && entry.creator == creator && entry.type == type;
}

void CopyName(char* to, const char* from)
{
    memset(to, 0, kRecordNameSize);
    if (from)
        strncpy(to, from, kRecordNameSize - 1);
}

// Walks the index in order and answers the first entry `match` accepts.
template <typename Match>
uint32_t FindEntry(const Store& store, Match match)
{
    const uint8_t* index = IndexBytes(store);
    if (!index)
        return kNone;
    for (uint32_t i = 0; i < store.allocated; ++i) {
        RecordStoreEntry entry;
        ReadRecordStoreEntry(index + static_cast<size_t>(i) * kRecordStoreEntrySize, &entry);
        if (match(entry))
            return i;
    }
    return kNone;
}

uint32_t FindFirstOfType(const Store& store, FourCharCode creator, FourCharCode type)
{
    return FindEntry(store, [&](const RecordStoreEntry& e) { return HasCodes(e, creator, type) && e.position == 1; });
}

uint32_t FindById(const Store& store, FourCharCode creator, FourCharCode type, int16_t id)
{
    return FindEntry(store, [&](const RecordStoreEntry& e) { return HasCodes(e, creator, type) && e.id == id; });
}

uint32_t FindByName(const Store& store, FourCharCode creator, FourCharCode type, const char* name)
{
    return FindEntry(store, [&](const RecordStoreEntry& e) {
        return HasCodes(e, creator, type) && strncmp(e.name, name, kRecordNameSize) == 0;
    });
}

uint32_t FindByHandle(const Store& store, Handle data)
{
    if (!data)
        return kNone;
    return FindEntry(store, [&](const RecordStoreEntry& e) { return IsRecord(e) && e.cachedHandle == data; });
}

uint32_t CountOfType(const Store& store, FourCharCode creator, FourCharCode type)
{
    uint32_t first = FindFirstOfType(store, creator, type);
    if (first == kNone)
        return 0;
    return EntryAt(store, EntryAt(store, first).previous).position;
}

uint32_t FindByPosition(const Store& store, FourCharCode creator, FourCharCode type, uint32_t position)
{
    if (position == 0 || CountOfType(store, creator, type) < position)
        return kNone;
    return FindEntry(store, [&](const RecordStoreEntry& e) { return HasCodes(e, creator, type) && e.position == position; });
}

// ---- Ids ----

uint32_t gRandomState = 0;
bool gRandomSeeded = false;

int16_t DrawCandidate()
{
    if (!gRandomSeeded) {
        gRandomState = static_cast<uint32_t>(time(nullptr));
        gRandomSeeded = true;
    }
    gRandomState = gRandomState * 214013u + 2531011u;
    int32_t r = static_cast<int32_t>(gRandomState >> 16 & 0x7FFF);
    return static_cast<int16_t>(32767 * r / 32768);
}

bool TypeHasId(const Store& store, FourCharCode creator, FourCharCode type, int16_t id)
{
    return FindById(store, creator, type, id) != kNone;
}

// Draws until a candidate is free. Past many draws (a type that holds nearly
// every id) the free ids are searched in order instead; -1 when none is left.
int16_t UniqueIdIn(const Store& store, FourCharCode creator, FourCharCode type)
{
    int16_t candidate = DrawCandidate();
    if (!store.index || store.live == 0)
        return candidate;
    if (FindFirstOfType(store, creator, type) == kNone) {
        gError = kRecordStoreNotFound;
        return -1;
    }
    for (int draws = 0; draws < 65536; ++draws) {
        if (!TypeHasId(store, creator, type, candidate))
            return candidate;
        candidate = DrawCandidate();
    }
    for (int16_t id = 0; id < 32767; ++id) {
        if (!TypeHasId(store, creator, type, id))
            return id;
    }
    return -1;
}

// ---- Operations ----

Handle HandOut(Store& store, uint32_t i)
{
    RecordStoreEntry entry = EntryAt(store, i);
    if (entry.cachedHandle) {
        gError = kRecordStoreOk;
        return entry.cachedHandle;
    }
    Handle data = NewHandle(static_cast<int32_t>(entry.length), GMEM_MOVEABLE);
    if (!data) {
        gError = kRecordStoreNoMemory;
        return 0;
    }
    BlockMove(HeapBytes(store) + entry.offset, HLock(data), static_cast<int32_t>(entry.length));
    entry.cachedHandle = data;
    PutEntry(store, i, entry);
    gError = kRecordStoreOk;
    return data;
}

int16_t CreateStore(Store& store, RecordStoreEntry entry, Handle data, uint32_t length)
{
    Handle index = NewHandleCore(kRecordStoreEntrySize, GMEM_MOVEABLE);
    Handle heap = index ? NewHandleCore(static_cast<int32_t>(length), GMEM_MOVEABLE) : 0;
    if (!heap) {
        if (index)
            DisposeHandle(index);
        gError = kRecordStoreNoMemory;
        return 0;
    }
    BlockMove(HLock(data), HLock(heap), static_cast<int32_t>(length));
    entry.position = 1;
    entry.next = entry.previous = 0;
    entry.offset = 0;
    store = {index, heap, 1, 1, store.maxEntries};
    PutEntry(store, 0, entry);
    gError = kRecordStoreOk;
    return 1;
}

int16_t Add(Store& store, FourCharCode creator, FourCharCode type, Handle data, int16_t id, const char* name)
{
    int32_t size = data ? GetHandleSize(data) : 0;
    if (creator == 0 || !data || MemError() != 0 || size < 0) {
        gError = kRecordStoreNotFound;
        return 0;
    }
    uint32_t length = static_cast<uint32_t>(size);

    RecordStoreEntry entry = {};
    entry.creator = creator;
    entry.type = type;
    CopyName(entry.name, name);
    entry.id = id != 0 ? id : UniqueIdIn(store, creator, type);
    entry.length = length;
    entry.cachedHandle = data;

    // One handle caches one record: an older record that held it forgets it.
    uint32_t holder = FindByHandle(store, data);
    if (holder != kNone) {
        RecordStoreEntry old = EntryAt(store, holder);
        old.cachedHandle = 0;
        PutEntry(store, holder, old);
    }

    if (!store.index)
        return CreateStore(store, entry, data, length);

    uint32_t first = FindFirstOfType(store, creator, type);
    if (first != kNone && EntryAt(store, EntryAt(store, first).previous).position == 0xFFFF) {
        gError = kRecordStoreNoMemory;
        return 0;
    }
    uint32_t slot = FindEntry(store, [](const RecordStoreEntry& e) { return e.creator == 0; });
    if (slot == kNone && store.allocated >= store.maxEntries) {
        gError = kRecordStoreNoMemory;
        return 0;
    }

    // Grow the index, then the heap. An index left larger after a failure is
    // harmless: only `allocated` entries count, and the heap stays exact.
    uint32_t heapLength = HeapLength(store);
    if (static_cast<uint64_t>(heapLength) + length > GLOBAL_MAX_BLOCK_SIZE) {
        gError = kRecordStoreNoMemory;
        return 0;
    }
    Handle index = store.index;
    if (slot == kNone
        && SetHandleSizeByRef(&index, static_cast<int32_t>((store.allocated + 1) * kRecordStoreEntrySize)) != 0) {
        gError = kRecordStoreNoMemory;
        return 0;
    }
    store.index = index;
    Handle heap = store.heap;
    bool grown = heap ? SetHandleSizeByRef(&heap, static_cast<int32_t>(heapLength + length)) == 0
                      : (heap = NewHandleCore(static_cast<int32_t>(length), GMEM_MOVEABLE)) != 0;
    if (!grown) {
        if (slot == kNone)
            SetHandleSizeByRef(&index, static_cast<int32_t>(store.allocated * kRecordStoreEntrySize));
        store.index = index;
        gError = kRecordStoreNoMemory;
        return 0;
    }
    if (slot == kNone) {
        slot = store.allocated;
        store.allocated += 1;
    }
    store.index = index;
    store.heap = heap;

    BlockMove(HLock(data), HeapBytes(store) + heapLength, static_cast<int32_t>(length));
    entry.offset = heapLength;
    if (first == kNone) {
        entry.position = 1;
        entry.next = entry.previous = slot;
    } else {
        uint32_t lastIndex = EntryAt(store, first).previous;
        RecordStoreEntry last = EntryAt(store, lastIndex);
        entry.previous = lastIndex;
        entry.next = first;
        entry.position = static_cast<uint16_t>(last.position + 1);
        last.next = slot;
        PutEntry(store, lastIndex, last);
        RecordStoreEntry head = EntryAt(store, first);
        head.previous = slot;
        PutEntry(store, first, head);
    }
    PutEntry(store, slot, entry);
    store.live += 1;
    gError = kRecordStoreOk;
    return 1;
}

// Drops the bytes of free entries from the heap and the free entries from the
// index. A step that cannot be done leaves the store sound with its free
// entries, which later adds reuse.
void Compact(Store& store)
{
    if (!store.index || store.live == store.allocated)
        return;
    Handle mapHandle = NewHandleCore(static_cast<int32_t>(store.allocated * sizeof(uint32_t)), GMEM_MOVEABLE);
    if (!mapHandle)
        return;
    uint32_t* newIndexOf = static_cast<uint32_t*>(HLock(mapHandle));

    // Heap: each free entry's bytes go; everything above moves down.
    uint32_t heapLength = HeapLength(store);
    uint32_t removed = 0;
    for (uint32_t i = 0; i < store.allocated; ++i) {
        RecordStoreEntry gone = EntryAt(store, i);
        if (gone.creator != 0 || gone.length == 0)
            continue;
        uint32_t end = gone.offset + gone.length;
        uint8_t* heap = HeapBytes(store);
        BlockMove(heap + end, heap + gone.offset, static_cast<int32_t>(heapLength - removed - end));
        for (uint32_t j = 0; j < store.allocated; ++j) {
            RecordStoreEntry other = EntryAt(store, j);
            if (j == i || other.offset <= gone.offset)
                continue;
            // Only an empty record can start inside the range: it moves to its start.
            other.offset = other.offset >= end ? other.offset - gone.length : gone.offset;
            PutEntry(store, j, other);
        }
        removed += gone.length;
        gone.length = 0;
        PutEntry(store, i, gone);
    }
    if (removed > 0) {
        Handle heap = store.heap;
        if (SetHandleSizeByRef(&heap, static_cast<int32_t>(heapLength - removed)) == 0)
            store.heap = heap;
    }

    // Index: records move down over the free entries, then links are renumbered.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < store.allocated; ++i)
        newIndexOf[i] = EntryAt(store, i).creator != 0 ? kept++ : kNone;
    for (uint32_t i = 0; i < store.allocated; ++i) {
        if (newIndexOf[i] == kNone)
            continue;
        RecordStoreEntry entry = EntryAt(store, i);
        entry.next = newIndexOf[entry.next];
        entry.previous = newIndexOf[entry.previous];
        PutEntry(store, newIndexOf[i], entry);
    }
    store.allocated = kept;
    Handle index = store.index;
    if (SetHandleSizeByRef(&index, static_cast<int32_t>(kept * kRecordStoreEntrySize)) == 0)
        store.index = index;
    DisposeHandle(mapHandle);
}

int16_t Remove(Store& store, Handle data)
{
    uint32_t i = FindByHandle(store, data);
    if (i == kNone) {
        gError = kRecordStoreNotFound;
        return 0;
    }
    RecordStoreEntry entry = EntryAt(store, i);
    uint32_t following = CountOfType(store, entry.creator, entry.type) - entry.position;
    if (entry.next != i) {
        RecordStoreEntry previous = EntryAt(store, entry.previous);
        previous.next = entry.next;
        PutEntry(store, entry.previous, previous);
        RecordStoreEntry next = EntryAt(store, entry.next);
        next.previous = entry.previous;
        PutEntry(store, entry.next, next);
        uint32_t at = entry.next;
        for (uint32_t k = 0; k < following; ++k) {
            RecordStoreEntry moved = EntryAt(store, at);
            moved.position -= 1;
            PutEntry(store, at, moved);
            at = moved.next;
        }
    }
    RecordStoreEntry free = {};
    free.type = kFreeType;
    // No record has the free entries' codes, so their id is always -1.
    free.id = -1;
    CopyName(free.name, " ");
    free.offset = entry.offset;
    free.length = entry.length;
    PutEntry(store, i, free);
    store.live -= 1;
    Compact(store);
    gError = kRecordStoreOk;
    return 1;
}

// Clears the cached handle of the record holding it; true when one did.
bool Forget(Store& store, Handle data)
{
    uint32_t i = FindByHandle(store, data);
    if (i == kNone)
        return false;
    RecordStoreEntry entry = EntryAt(store, i);
    entry.cachedHandle = 0;
    PutEntry(store, i, entry);
    return true;
}

void Flush(Store& store)
{
    if (!store.index)
        return;
    for (uint32_t i = 0; i < store.allocated; ++i) {
        RecordStoreEntry entry = EntryAt(store, i);
        if (!entry.cachedHandle)
            continue;
        if (IsRecord(entry))
            DisposeHandle(entry.cachedHandle);
        entry.cachedHandle = 0;
        PutEntry(store, i, entry);
    }
}

int16_t RemoveAll(Store& store, FourCharCode creator, FourCharCode type)
{
    int16_t failure = 0;
    uint32_t count = CountOfType(store, creator, type);
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t i = FindByPosition(store, creator, type, 1);
        Handle data = i != kNone ? HandOut(store, i) : 0;
        if (!data || !Remove(store, data)) {
            failure = gError;
            continue;
        }
        DisposeHandle(data);
    }
    gError = failure;
    return failure;
}

// Each copy is made from the stored bytes into a handle of its own, so the
// source records keep their cached handles.
int16_t CopyAsType(Store& store, FourCharCode creator, FourCharCode type, FourCharCode newCreator,
                   FourCharCode newType)
{
    int16_t failure = 0;
    uint32_t count = CountOfType(store, creator, type);
    for (uint32_t position = 1; position <= count; ++position) {
        uint32_t i = FindByPosition(store, creator, type, position);
        if (i == kNone) {
            failure = kRecordStoreNotFound;
            continue;
        }
        RecordStoreEntry source = EntryAt(store, i);
        Handle copy = NewHandleCore(static_cast<int32_t>(source.length), GMEM_MOVEABLE);
        if (!copy) {
            failure = kRecordStoreNoMemory;
            continue;
        }
        BlockMove(HeapBytes(store) + source.offset, HLock(copy), static_cast<int32_t>(source.length));
        if (!Add(store, newCreator, newType, copy, source.id, source.name))
            failure = gError;
        else
            Forget(store, copy);
        DisposeHandle(copy);
    }
    gError = failure;
    return failure;
}

// ---- Lookups shared by both forms ----

Handle Get(Store& store, FourCharCode creator, FourCharCode type, int16_t id, const char* name)
{
    if (!store.index || (id == 0) == (name == nullptr)) {
        gError = kRecordStoreNotFound;
        return 0;
    }
    uint32_t i = id != 0 ? FindById(store, creator, type, id) : FindByName(store, creator, type, name);
    if (i == kNone) {
        gError = kRecordStoreNotFound;
        return 0;
    }
    return HandOut(store, i);
}

Handle GetInd(Store& store, FourCharCode creator, FourCharCode type, int16_t position)
{
    uint32_t i = position > 0 ? FindByPosition(store, creator, type, static_cast<uint32_t>(position)) : kNone;
    if (i == kNone) {
        gError = kRecordStoreNotFound;
        return 0;
    }
    return HandOut(store, i);
}

int32_t Count(Store& store, FourCharCode creator, FourCharCode type)
{
    uint32_t count = CountOfType(store, creator, type);
    gError = count ? kRecordStoreOk : kRecordStoreNotFound;
    return static_cast<int32_t>(count);
}

int16_t GetId(Store& store, FourCharCode creator, FourCharCode type, const char* name)
{
    uint32_t i = name ? FindByName(store, creator, type, name) : kNone;
    if (i == kNone) {
        gError = kRecordStoreNotFound;
        return 0;
    }
    gError = kRecordStoreOk;
    return EntryAt(store, i).id;
}

int16_t GetName(Store& store, FourCharCode creator, FourCharCode type, int16_t id, char* name)
{
    uint32_t i = id != 0 && name ? FindById(store, creator, type, id) : kNone;
    if (i == kNone) {
        gError = kRecordStoreNotFound;
        return 0;
    }
    gError = kRecordStoreOk;
    RecordStoreEntry entry = EntryAt(store, i);
    if (entry.name[0] == 0)
        return 0;
    memcpy(name, entry.name, kRecordNameSize);
    return 1;
}

int16_t GetIndName(Store& store, FourCharCode creator, FourCharCode type, int16_t position, char* name)
{
    if (!name)
        return 0;
    uint32_t i = position > 0 ? FindByPosition(store, creator, type, static_cast<uint32_t>(position)) : kNone;
    if (i == kNone) {
        name[0] = 0;
        gError = kRecordStoreNotFound;
        return 0;
    }
    memcpy(name, EntryAt(store, i).name, kRecordNameSize);
    gError = kRecordStoreOk;
    return 0;
}

int16_t GetInfo(Store& store, Handle data, FourCharCode* creator, FourCharCode* type, int16_t* id, char* name)
{
    uint32_t i = FindByHandle(store, data);
    if (i == kNone) {
        gError = kRecordStoreNotFound;
        return 0;
    }
    RecordStoreEntry entry = EntryAt(store, i);
    if (creator)
        *creator = entry.creator;
    if (type)
        *type = entry.type;
    if (id)
        *id = entry.id;
    if (name)
        memcpy(name, entry.name, kRecordNameSize);
    gError = kRecordStoreOk;
    return 1;
}

} // namespace

AppRecordStore& TheAppRecordStore()
{
    return gAppStore;
}

DocRecordStore& TheDocRecordStore()
{
    return gDocStore;
}

int16_t RecordStoreError()
{
    return gError;
}

int16_t UniqueRecordId(FourCharCode creator, FourCharCode type)
{
    return OnStore(gLastUsed, [&](Store& s) {
        gError = kRecordStoreOk;
        return UniqueIdIn(s, creator, type);
    });
}

void SeedRecordIdGenerator(uint32_t seed)
{
    gRandomState = seed;
    gRandomSeeded = true;
}

// ---- The App and Doc forms ----

#define RECORD_STORE_FORMS(App, Kind)                                                                  \
    int16_t Add##App##Record(FourCharCode creator, FourCharCode type, Handle data, int16_t id,         \
                             const char* name)                                                         \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return Add(s, creator, type, data, id, name); });         \
    }                                                                                                  \
    Handle Get##App##Record(FourCharCode creator, FourCharCode type, int16_t id, const char* name)    \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return Get(s, creator, type, id, name); });               \
    }                                                                                                  \
    Handle GetInd##App##Record(FourCharCode creator, FourCharCode type, int16_t position)             \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return GetInd(s, creator, type, position); });            \
    }                                                                                                  \
    int32_t Count##App##Records(FourCharCode creator, FourCharCode type)                              \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return Count(s, creator, type); });                       \
    }                                                                                                  \
    int16_t Get##App##RecordId(FourCharCode creator, FourCharCode type, const char* name)             \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return GetId(s, creator, type, name); });                 \
    }                                                                                                  \
    int16_t Get##App##RecordName(FourCharCode creator, FourCharCode type, int16_t id, char* name)     \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return GetName(s, creator, type, id, name); });           \
    }                                                                                                  \
    void GetInd##App##RecordName(FourCharCode creator, FourCharCode type, int16_t position, char* name) \
    {                                                                                                  \
        OnStore(Kind, [&](Store& s) { return GetIndName(s, creator, type, position, name); });         \
    }                                                                                                  \
    int16_t Get##App##RecordInfo(Handle data, FourCharCode* creator, FourCharCode* type, int16_t* id, \
                                 char* name)                                                           \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return GetInfo(s, data, creator, type, id, name); });     \
    }                                                                                                  \
    int16_t Remove##App##Record(Handle data)                                                           \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return Remove(s, data); });                               \
    }                                                                                                  \
    int16_t RemoveAll##App##Records(FourCharCode creator, FourCharCode type)                          \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return RemoveAll(s, creator, type); });                   \
    }                                                                                                  \
    int16_t Copy##App##RecordsAsType(FourCharCode creator, FourCharCode type, FourCharCode newCreator, \
                                     FourCharCode newType)                                             \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return CopyAsType(s, creator, type, newCreator, newType); }); \
    }                                                                                                  \
    int16_t Release##App##Record(Handle data)                                                          \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) {                                                           \
            bool cached = Forget(s, data);                                                             \
            if (data)                                                                                  \
                DisposeHandle(data);                                                                   \
            return static_cast<int16_t>(cached);                                                       \
        });                                                                                            \
    }                                                                                                  \
    int16_t Detach##App##Record(Handle data)                                                           \
    {                                                                                                  \
        return OnStore(Kind, [&](Store& s) { return static_cast<int16_t>(Forget(s, data)); });         \
    }                                                                                                  \
    void Flush##App##RecordHandles()                                                                   \
    {                                                                                                  \
        OnStore(Kind, [&](Store& s) {                                                                  \
            Flush(s);                                                                                  \
            return 0;                                                                                  \
        });                                                                                            \
    }

RECORD_STORE_FORMS(App, StoreKind::App)
RECORD_STORE_FORMS(Doc, StoreKind::Doc)

#undef RECORD_STORE_FORMS

int32_t GetDocRecordSize(FourCharCode creator, FourCharCode type, int16_t id)
{
    return OnStore(StoreKind::Doc, [&](Store& s) -> int32_t {
        uint32_t i = FindById(s, creator, type, id);
        if (i == kNone) {
            gError = kRecordStoreNotFound;
            return 0;
        }
        gError = kRecordStoreOk;
        return static_cast<int32_t>(EntryAt(s, i).length);
    });
}

int16_t SetDocRecordInfo(Handle data, int16_t id, const char* name)
{
    return OnStore(StoreKind::Doc, [&](Store& s) -> int16_t {
        uint32_t i = FindByHandle(s, data);
        if (i == kNone) {
            gError = kRecordStoreNotFound;
            return 0;
        }
        RecordStoreEntry entry = EntryAt(s, i);
        entry.id = id;
        CopyName(entry.name, name);
        PutEntry(s, i, entry);
        gError = kRecordStoreOk;
        return 1;
    });
}
