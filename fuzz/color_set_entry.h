// Fuzz entry of the colour-set reader: the input is cut into the three records a
// document stores for its colour set ('CSet', 'CVal', 'CNam'). Whatever they
// hold, the set read back must agree with its own handles, and the records
// (and any other record) must be left exactly as they were.
#pragma once

#include <cstring>
#include <vector>

#include "core/four_char_code.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "fuzz/fuzz_support.h"
#include "shell/palettes/color_sets.h"
#include "win/global_memory.h"

namespace fuzz {

inline Handle RecordOf(const uint8_t* data, size_t size)
{
    Handle record = NewHandle(static_cast<int32_t>(size), GMEM_MOVEABLE);
    Check(record != 0, "no memory for a record");
    if (size > 0)
        memcpy(HLock(record), data, size);
    return record;
}

inline std::vector<uint8_t> StoredBytes(FourCharCode type)
{
    static const FourCharCode kCreator = FourCharCodeOf("clrM");
    Handle record = GetDocRecord(kCreator, type, 100, nullptr);
    if (!record)
        return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(HLock(record));
    std::vector<uint8_t> copy(bytes, bytes + GetHandleSize(record));
    GlobalUnlock(static_cast<HGLOBAL>(record));
    return copy;
}

// The set must describe its own handles: count colours of 16 bytes, count
// counted names inside the names handle, a selection inside the colours.
inline void CheckColorSet(const ColorSet& set)
{
    int32_t count = set.count;
    Check(count >= 0 && count <= 4096, "count out of range");
    Handle colors = set.colors;
    Handle names = set.names;
    if (count == 0)
        return;
    Check(colors != 0 && names != 0, "colours without handles");
    Check(GetHandleSize(colors) >= count * 16, "colours handle too small");
    int32_t namesSize = GetHandleSize(names);
    const uint8_t* name = static_cast<const uint8_t*>(HLock(names));
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        Check(at < namesSize, "names cut short");
        at += 1 + name[at];
        Check(at <= namesSize, "a name runs past the handle");
    }
    GlobalUnlock(static_cast<HGLOBAL>(names));
    int32_t start = set.selectionStart;
    int32_t end = set.selectionEnd;
    Check(start >= 0 && start <= end && end < count, "selection outside the colours");
    Check(set.name[0] <= kColorSetNameMaxLength, "set name too long");
}

inline int RunColorSet(const uint8_t* data, size_t size)
{
    static const FourCharCode kCreator = FourCharCodeOf("clrM");
    static const FourCharCode kTypes[] = {FourCharCodeOf("CSet"), FourCharCodeOf("CVal"), FourCharCodeOf("CNam")};
    if (size < 4)
        return 0;
    // Two 16-bit lengths cut the rest into the header and values; names take the remainder.
    size_t lengths[3];
    lengths[0] = data[0] | data[1] << 8;
    lengths[1] = data[2] | data[3] << 8;
    data += 4;
    size -= 4;
    lengths[0] = lengths[0] % (size + 1);
    lengths[1] = lengths[1] % (size - lengths[0] + 1);
    lengths[2] = size - lengths[0] - lengths[1];

    NoLeakedBlocks noLeaks;
    std::vector<uint8_t> before[3];
    for (int i = 0; i < 3; ++i) {
        Handle record = RecordOf(data, lengths[i]);
        Check(AddDocRecord(kCreator, kTypes[i], record, 100, nullptr) != 0, "record not added");
        before[i].assign(data, data + lengths[i]);
        data += lengths[i];
    }

    LoadDocumentColorSet();
    CheckColorSet(*GetCurrentColorSet());
    for (int i = 0; i < 3; ++i)
        Check(StoredBytes(kTypes[i]) == before[i], "a record was changed");

    RemoveDocumentColorSet();
    DisposeColorSet(GetCurrentColorSet());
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
