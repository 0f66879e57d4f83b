// An operation walked over every allocation failure: the nth allocation and
// all after it are refused, for n = 1, 2, ... until the operation completes;
// after each refused attempt the caller checks that nothing changed, the heap
// must hold as many blocks as before and GDI objects must not pile up
// (LeakSanitizer sees the rest). Also a description of the active document
// to compare before and after, and the texts the user was shown.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "win/global_memory.h"
#include "win/testing/dialog.h"
#include "win/testing/gdi.h"
#include "win/testing/memory.h"
#include "win/toolhelp.h"
#include "win/user.h"

namespace memory_walk {

inline int HeapBlocks()
{
    GLOBALINFO info{};
    info.dwSize = sizeof info;
    GlobalInfo(&info);
    return info.wcItems;
}

// Blocks of the active document's object data store that hold nothing: the
// store keeps them for the next data rather than freeing them.
inline int EmptyStoreBlocks()
{
    int empty = 0;
    for (int32_t i = 0; i < DataBlockCount(); ++i) {
        const HandleTableEntry* entry = DataBlockEntry(i);
        empty += entry != nullptr && entry->block != 0 && entry->usedBytes == 0 ? 1 : 0;
    }
    return empty;
}

// Heap blocks in use, but for those the store keeps empty.
inline int HeldBlocks()
{
    return HeapBlocks() - EmptyStoreBlocks();
}

// What the heap was asked during the latest attempt of a walk.
inline WinplatMemoryCounters& LastAttempt()
{
    static WinplatMemoryCounters counters{};
    return counters;
}

// Runs `attempt` (answering true when the operation completed) with
// allocations refused from the nth on, n = `first` up to `limit`; after each attempt
// that did not complete, `unchanged(n)` checks what must be as it was. An
// attempt that gives up although no allocation was refused fails the test.
// Answers the n at which the operation completed, 0 when it never did.
template <typename Attempt, typename Check>
DWORD WalkAllocationFailures(DWORD limit, Attempt attempt, Check unchanged, DWORD first = 1)
{
    // Drawing objects that caches make appear once; an attempt that leaves
    // one behind shows on attempt after attempt.
    std::vector<DWORD> keptDrawingObjects;
    DWORD completedAt = 0;
    for (DWORD nth = first; nth <= limit && completedAt == 0; ++nth) {
        const int blocks = HeldBlocks();
        const UINT gdiObjects = WinplatTestGdiObjectCount();
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        const bool completed = attempt();
        LastAttempt() = WinplatGetMemoryCounters();
        const DWORD refused = LastAttempt().injectedFailures;
        WinplatResetMemoryTesting();
        if (completed) {
            completedAt = nth;
            break;
        }
        EXPECT_GT(refused, 0u) << "gave up with memory to spare: " << nth;
        unchanged(nth);
        EXPECT_EQ(HeldBlocks(), blocks) << "blocks left behind: " << nth;
        if (WinplatTestGdiObjectCount() > gdiObjects)
            keptDrawingObjects.push_back(nth);
        if (testing::Test::HasFatalFailure())
            break;
    }
    EXPECT_LE(keptDrawingObjects.size(), 2u) << "drawing objects left behind, first at "
                                             << keptDrawingObjects.front();
    return completedAt;
}

// A record and its data, as bytes; where the data lie in the store is left
// out, as other objects' changes move them.
inline std::vector<uint8_t> RecordAndData(int16_t id)
{
    ObjectRecord record = *GetObjectRecord(id);
    record.dataOffset = 0;
    record.dataBlock = 0;
    const auto* start = reinterpret_cast<const uint8_t*>(&record);
    std::vector<uint8_t> bytes(start, start + sizeof record);
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
    if (data != nullptr)
        bytes.insert(bytes.end(), data, data + GetObjectRecord(id)->dataSize);
    return bytes;
}

inline void DescribeObject(int16_t id, std::set<int16_t>* seen, std::vector<std::vector<uint8_t>>* out)
{
    if (id <= 0 || id >= TheDocumentState().objectCount || !seen->insert(id).second)
        return;
    const ObjectRecord* record = GetObjectRecord(id);
    std::vector<uint8_t> bytes;
    if (record->kind == kKindContainer) {
        // A container's list, not the spare room behind it.
        ObjectRecord plain = *record;
        plain.dataOffset = plain.dataBlock = 0;
        plain.dataSize = 0;
        const auto* start = reinterpret_cast<const uint8_t*>(&plain);
        bytes.assign(start, start + sizeof plain);
        for (int16_t i = -1; i < GetChildObject(id, -1); ++i) {
            const int16_t word = GetChildObject(id, i);
            bytes.push_back(static_cast<uint8_t>(word));
            bytes.push_back(static_cast<uint8_t>(word >> 8));
        }
    } else {
        bytes = RecordAndData(id);
    }
    bytes.insert(bytes.begin(), {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)});
    out->push_back(bytes);
    const int16_t carried[] = {record->linked, record->companion, record->effectData, record->nextAttached};
    if (record->kind == kKindContainer) {
        const int16_t count = GetChildObject(id, -1);
        for (int16_t i = 0; i < count; ++i)
            DescribeObject(GetChildObject(id, i), seen, out);
    }
    for (int16_t other : carried)
        DescribeObject(other, seen, out);
}

// The active document: each layer's record and list, then every object the
// layers and the selection reach (records and data), and the undo step.
inline std::vector<std::vector<uint8_t>> DescribeActiveDocument()
{
    std::vector<std::vector<uint8_t>> out;
    const DocumentState& doc = TheDocumentState();
    SaveLayerObjectList(doc.currentLayer);
    out.push_back({static_cast<uint8_t>(doc.layerCount), static_cast<uint8_t>(doc.currentLayer),
                   static_cast<uint8_t>(doc.undoKind), static_cast<uint8_t>(doc.changeCount & 1)});
    // Records in use that nothing reaches would be lost for good.
    int16_t inUse = 0;
    for (int16_t id = 2; id < doc.objectCount; ++id)
        inUse = static_cast<int16_t>(inUse + (IsObjectIdInUse(id) && GetObjectRecord(id)->kind != kKindFree));
    out.push_back({static_cast<uint8_t>(inUse), static_cast<uint8_t>(inUse >> 8)});
    std::set<int16_t> seen;
    std::vector<int16_t> top;
    for (int16_t index = 0; index < LayerCount(); ++index) {
        const LayerRecord* layer = GetLayerRecord(index);
        if (layer == nullptr)
            continue;
        LayerRecord plain = *layer;
        plain.objectList = 0;
        const auto* start = reinterpret_cast<const uint8_t*>(&plain);
        out.emplace_back(start, start + sizeof plain);
        const auto* slots = static_cast<const uint16_t*>(GlobalLock(layer->objectList));
        std::vector<uint8_t> ids;
        for (uint16_t i = 1; slots != nullptr && i < layer->entries; ++i) {
            top.push_back(static_cast<int16_t>(slots[i]));
            ids.push_back(static_cast<uint8_t>(slots[i]));
            ids.push_back(static_cast<uint8_t>(slots[i] >> 8));
        }
        GlobalUnlock(layer->objectList);
        out.push_back(ids);
    }
    for (int16_t id : top)
        DescribeObject(id, &seen, &out);
    DescribeObject(kSelectionObject, &seen, &out);
    DescribeObject(doc.undoCopyObject, &seen, &out);
    return out;
}

// What the modal window up now tells the user: an alert's problem and its
// "error / location" line, a message dialog's text, or a message box's.
inline std::string ToldText(HWND window)
{
    char text[512] = "";
    if (HWND problem = GetDlgItem(window, 1000)) {
        GetWindowText(problem, text, sizeof text);
        std::string told = text;
        GetWindowText(GetDlgItem(window, 1002), text, sizeof text);
        return told + " (" + text + ")";
    }
    if (HWND message = GetDlgItem(window, 100)) {
        GetWindowText(message, text, sizeof text);
        return text;
    }
    char caption[64];
    UINT type;
    if (WinplatTestLastMessageBox(text, sizeof text, caption, sizeof caption, &type))
        return text;
    return "";
}

} // namespace memory_walk
