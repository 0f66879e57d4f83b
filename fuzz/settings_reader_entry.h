// Fuzz entry of the settings reader: the input is a whole settings file. A file
// the reader takes must be a sound store that the record-store operations can
// use, and that writes back and reads again.
#pragma once

#include <cstring>

#include "core/record_store.h"
#include "core/settings_file.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

inline void FreeAppStore()
{
    FlushAppRecordHandles();
    AppRecordStore& store = TheAppRecordStore();
    if (store.index)
        DisposeHandle(store.index);
    if (store.heap)
        DisposeHandle(store.heap);
    store = {};
}

inline int RunSettingsReader(const uint8_t* data, size_t size)
{
    NoLeakedBlocks noLeaks;
    std::string path = WriteScratch("FUZZSET.INI", data, size);
    Handle index, heap;
    uint32_t allocated, live;
    int16_t result = ReadRecordStoreFile(path.c_str(), &index, &heap, &allocated, &live);
    Check(result == kStoreFileRead || (result < 0 && !index && !heap && !allocated && !live), "failed read left a store");
    if (result != kStoreFileRead || !index)
        return 0;

    FreeAppStore();
    TheAppRecordStore() = {index, heap, live, allocated};
    for (uint32_t i = 0; i < allocated; ++i) {
        RecordStoreEntry entry;
        ReadRecordStoreEntry(static_cast<const uint8_t*>(HLock(index)) + i * kRecordStoreEntrySize, &entry);
        Check(entry.cachedHandle == 0, "cached handle read from a file");
        if (entry.creator == 0)
            continue;
        int32_t count = CountAppRecords(entry.creator, entry.type);
        Check(count >= entry.position, "count below a position");
        char name[kRecordNameSize];
        GetIndAppRecordName(entry.creator, entry.type, static_cast<int16_t>(entry.position), name);
        Check(memchr(name, 0, sizeof name) != nullptr, "unterminated name");
        GetAppRecord(entry.creator, entry.type, 0, entry.name);
        break;
    }
    // Through a remove (and its compaction) the store stays sound and writable.
    const AppRecordStore& store = TheAppRecordStore();
    for (uint32_t i = 0; i < store.allocated; ++i) {
        RecordStoreEntry entry;
        ReadRecordStoreEntry(static_cast<const uint8_t*>(HLock(store.index)) + i * kRecordStoreEntrySize, &entry);
        if (entry.creator == 0)
            continue;
        Handle record = GetIndAppRecord(entry.creator, entry.type, 1);
        if (record && RemoveAppRecord(record))
            DisposeHandle(record);
        break;
    }
    Check(RecordStoreIsSound(static_cast<const uint8_t*>(HLock(store.index)), store.allocated, store.live,
                             static_cast<uint32_t>(GetHandleSize(store.heap))),
          "store unsound after a remove");
    FlushAppRecordHandles();
    if (store.live > 0) {
        Check(WriteRecordStoreFile(path.c_str(), store.index, store.heap, store.allocated, store.live) == 1,
              "sound store not written");
        Handle index2, heap2;
        uint32_t allocated2, live2;
        Check(ReadRecordStoreFile(path.c_str(), &index2, &heap2, &allocated2, &live2) == kStoreFileRead,
              "written store not read back");
        Check(allocated2 == store.allocated && live2 == store.live, "counts changed through the file");
        DisposeHandle(index2);
        DisposeHandle(heap2);
    }
    FreeAppStore();
    return 0;
}

} // namespace fuzz
