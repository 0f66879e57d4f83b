// Fuzz entry of the record store: the input is a script of operations on the
// document store. After every operation the store must be sound and its counts
// must agree with what a walk of the index finds.
#pragma once

#include <cstring>

#include "core/record_store.h"
#include "fuzz/fuzz_support.h"
#include "win/global_memory.h"

namespace fuzz {

inline void CheckDocStore()
{
    const DocRecordStore& store = TheDocRecordStore();
    if (!store.index) {
        Check(store.live == 0 && store.allocated == 0, "counts without an index");
        return;
    }
    Check(store.live >= 0 && store.allocated >= store.live, "counts out of order");
    Check(RecordStoreIsSound(static_cast<const uint8_t*>(HLock(store.index)), static_cast<uint32_t>(store.allocated),
                             static_cast<uint32_t>(store.live), static_cast<uint32_t>(GetHandleSize(store.heap))),
          "document store unsound");
}

inline int RunRecordStore(const uint8_t* data, size_t size)
{
    NoLeakedBlocks noLeaks;
    static const FourCharCode kCreators[] = {FourCharCodeOf("Mrdl"), FourCharCodeOf("clrM")};
    static const FourCharCode kTypes[] = {FourCharCodeOf("Page"), FourCharCodeOf("CSet"), FourCharCodeOf("FWPs")};
    static const char* kNames[] = {nullptr, "", "a", "colours", "a name that is longer than twenty-seven"};
    SeedRecordIdGenerator(1);

    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        uint8_t op = next();
        FourCharCode creator = kCreators[op >> 7 & 1];
        FourCharCode type = kTypes[(op >> 4 & 7) % 3];
        uint8_t a = next();
        switch (op & 0x0F) {
        case 0:
        case 1: { // add
            int32_t length = a;
            Handle record = NewHandle(length, GMEM_MOVEABLE);
            Check(record != 0, "no memory for a record");
            memset(HLock(record), a, static_cast<size_t>(length));
            int16_t id = static_cast<int16_t>(next() % 8);
            if (!AddDocRecord(creator, type, record, id, kNames[a % 5]))
                DisposeHandle(record);
            break;
        }
        case 2:
            GetDocRecord(creator, type, static_cast<int16_t>(a % 8), nullptr);
            break;
        case 3:
            GetDocRecord(creator, type, 0, kNames[1 + a % 4]);
            break;
        case 4: { // remove through a handle
            Handle record = GetIndDocRecord(creator, type, static_cast<int16_t>(a % 6));
            if (record) {
                Check(RemoveDocRecord(record) == 1, "cached handle not removable");
                DisposeHandle(record);
            }
            break;
        }
        case 5: {
            Handle record = GetIndDocRecord(creator, type, static_cast<int16_t>(a % 6));
            if (record)
                Check(ReleaseDocRecord(record) == 1, "cached handle not releasable");
            break;
        }
        case 6: {
            Handle record = GetIndDocRecord(creator, type, static_cast<int16_t>(a % 6));
            if (record) {
                Check(DetachDocRecord(record) == 1, "cached handle not detachable");
                DisposeHandle(record);
            }
            break;
        }
        case 7: // copies double a type at most; the cap keeps a run short
            if (CountDocRecords(creator, type) <= 64)
                CopyDocRecordsAsType(creator, type, kCreators[a & 1], kTypes[a % 3]);
            break;
        case 8:
            RemoveAllDocRecords(creator, type);
            break;
        case 9:
            FlushDocRecordHandles();
            break;
        case 10: {
            Handle record = GetIndDocRecord(creator, type, static_cast<int16_t>(a % 6));
            if (record)
                Check(SetDocRecordInfo(record, static_cast<int16_t>(a), kNames[a % 5]) == 1, "info not set");
            break;
        }
        default: {
            char name[kRecordNameSize];
            GetIndDocRecordName(creator, type, static_cast<int16_t>(a % 6), name);
            Check(memchr(name, 0, sizeof name) != nullptr, "unterminated name");
            GetDocRecordName(creator, type, static_cast<int16_t>(a % 8), name);
            GetDocRecordSize(creator, type, static_cast<int16_t>(a % 8));
            break;
        }
        }
        CheckDocStore();
    }

    FlushDocRecordHandles();
    DocRecordStore& store = TheDocRecordStore();
    if (store.index)
        DisposeHandle(store.index);
    if (store.heap)
        DisposeHandle(store.heap);
    store = {};
    return 0;
}

} // namespace fuzz
