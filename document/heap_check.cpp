// CheckDocumentHeap: every block named, no two objects' bytes overlapping.
#include "document/heap_check.h"

#include <algorithm>

#include "core/cursors.h"
#include "core/memory.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"

namespace {

struct DataPlace {
    uint32_t block;
    uint32_t offset;
    uint32_t size;
};

} // namespace

int16_t CheckDocumentHeap()
{
    int32_t blocks = DataBlockCount();
    for (int32_t i = 0; i < blocks; ++i) {
        const HandleTableEntry* entry = DataBlockEntry(i);
        if (!entry || static_cast<int32_t>(entry->usedBytes) < 0 || entry->block == 0)
            return 0;
    }
    int16_t count = ObjectCount();
    int32_t held = GetHandleSize(ObjectTableHandle());
    Handle table = NewHandle(static_cast<int32_t>(count) * static_cast<int32_t>(sizeof(DataPlace)), GMEM_MOVEABLE);
    if (!table)
        return 1;
    auto* places = static_cast<DataPlace*>(HLock(table));
    int32_t used = 0;
    for (int16_t id = 1; id < count; ++id) {
        // Records beyond the table's allocated size hold no data.
        if (ObjectTableBytes(id + 1) > held)
            break;
        const ObjectRecord* r = GetObjectRecord(id);
        if (static_cast<int32_t>(r->dataSize) < 0) {
            DisposeHandle(table);
            return 0;
        }
        if (r->dataSize != 0)
            places[used++] = DataPlace{r->dataBlock, r->dataOffset, r->dataSize};
    }
    // Sorted by block and offset, each range must end before the next begins.
    std::sort(places, places + used, [](const DataPlace& a, const DataPlace& b) {
        return a.block != b.block ? a.block < b.block : a.offset < b.offset;
    });
    int16_t answer = 1;
    for (int32_t i = 1; i < used && answer; ++i) {
        const DataPlace& a = places[i - 1];
        const DataPlace& b = places[i];
        if (a.block == b.block && uint64_t{a.offset} + a.size > b.offset)
            answer = 0;
        if (i % 256 == 0)
            SpinBusyCursor();
    }
    DisposeHandle(table);
    return answer;
}
