// The object table and data store under load: creating, resizing and disposing
// objects of mixed kinds and data sizes, and walking a large object tree.
//
// The table holds at most 32,760 records, so the churn runs in rounds of at
// most 10,000 live objects and the tree is as large as the table allows.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"

namespace {

constexpr int32_t kRoundSize = 10000;

// A fresh document: the two fixed records, no data, one empty layer.
void NewBenchDocument()
{
    std::memset(ActiveDocumentState(), 0, kDocumentStateSize);
    SetAppGlobalShort(37, 1);
    SetAppGlobalShort(36, 1);
    SetAppGlobalShort(97, -1);
    SetAppGlobalShort(75, -1);
    SetObjectTableHandle(NewHandle(2 * 86, GMEM_MOVEABLE | GMEM_ZEROINIT));
    SetObjectCapacity(2);
    SetObjectCount(2);
    SetDataBlockTableHandle(NewHandle(0, GMEM_MOVEABLE));
    Handle layers = NewHandle(sizeof(LayerRecord), GMEM_MOVEABLE | GMEM_ZEROINIT);
    SetLayerTableHandle(layers);
    SetLayerCount(1);
    auto* layer = static_cast<LayerRecord*>(HLock(layers));
    layer->objectList = NewHandle(0, GMEM_MOVEABLE);
    layer->entries = 1;
    SetCurrentLayer(-1);
    SelectLayer(0);
    MakeCurrentObjectTable();
    InitObjectRecord(kKindContainer, kSelectionObject);
}

void DisposeBenchDocument()
{
    for (int32_t i = 0; i < DataBlockCount(); ++i) {
        HandleTableEntry* entry = DataBlockEntry(i);
        if (entry->block)
            GlobalFree(static_cast<HGLOBAL>(entry->block & 0xFFFF));
    }
    DisposeHandle(DataBlockTableHandle());
    DisposeHandle(GetLayerRecord(0)->objectList);
    DisposeHandle(LayerTableHandle());
    DisposeHandle(ObjectTableHandle());
    std::memset(ActiveDocumentState(), 0, kDocumentStateSize);
    MakeCurrentObjectTable();
}

struct KindAndSize {
    uint8_t kind;
    int32_t size;
};

// A mix of kinds and data sizes, with an occasional block of its own.
KindAndSize Mixed(int32_t i)
{
    static const KindAndSize mix[] = {
        {kKindRectangle, 0}, {kKindPolygon, 8 + 8 * 12}, {kKindText, 0}, {kKindLine, 46},
        {kKindPolygon, 8 + 8 * 200}, {kKindOval, 0}, {kKindBezier, 8 + 8 * 40}, {kKindArc, 0},
    };
    if (i % 997 == 0)
        return {kKindPaint, 70000};
    return mix[i % 8];
}

void DisposeTopDown(const std::vector<int16_t>& ids)
{
    BeginDataBatch();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        int16_t id = *it;
        RemoveObjectFromLayer(id);
        ReleaseObjectData(id);
        ObjectRecord* r = GetObjectRecord(id);
        r->kind = kKindFree;
        std::memset(r->bounds, 0, sizeof r->bounds);
        SetFreeObjectCount(static_cast<int16_t>(FreeObjectCount() + 1));
        ReleaseObjectId(id);
    }
    EndDataBatch();
}

void BM_CreateResizeDispose(benchmark::State& state)
{
    const int32_t total = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        NewBenchDocument();
        std::vector<int16_t> ids;
        ids.reserve(kRoundSize);
        for (int32_t done = 0; done < total;) {
            ids.clear();
            for (int32_t i = 0; i < kRoundSize && done < total; ++i, ++done) {
                KindAndSize k = Mixed(done);
                int16_t id = NewObjectId();
                InitObjectRecord(k.kind, id);
                if (k.size)
                    ResizeObjectData(id, k.size);
                // Objects grow while they are drawn: half as much again.
                ResizeObjectData(id, static_cast<int32_t>(GetObjectRecord(id)->dataSize * 3 / 2));
                ids.push_back(id);
            }
            DisposeTopDown(ids);
        }
        benchmark::DoNotOptimize(ObjectCount());
        DisposeBenchDocument();
    }
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_CreateResizeDispose)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int32_t CountLeaf(int16_t, int32_t)
{
    return 0;
}

// A group over `leaves` leaves, eight subtrees at most per group. Each object
// joins its group right after it is made, so it leaves the layer list from
// the top.
int16_t BuildTree(int32_t leaves)
{
    int16_t group = NewObjectId();
    InitObjectRecord(kKindContainer, group);
    int32_t parts = leaves < 8 ? leaves : 8;
    for (int32_t i = 0; i < parts; ++i) {
        int32_t share = leaves / parts + (i < leaves % parts ? 1 : 0);
        int16_t child = share == 1 ? NewObjectId() : BuildTree(share);
        InsertObject(group, child, kInsertAppend);
    }
    return group;
}

void BM_TreeWalk(benchmark::State& state)
{
    NewBenchDocument();
    int16_t root = BuildTree(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchObjectTree(root, 0, CountLeaf));
    state.SetItemsProcessed(state.iterations() * ObjectCount());
    DisposeBenchDocument();
}
BENCHMARK(BM_TreeWalk)->Arg(1000)->Arg(10000)->Arg(28000)->Unit(benchmark::kMicrosecond);

void BM_MoveTree(benchmark::State& state)
{
    NewBenchDocument();
    int16_t root = BuildTree(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(OffsetObject(root, 0x10000, 0x8000));
    state.SetItemsProcessed(state.iterations() * ObjectCount());
    DisposeBenchDocument();
}
BENCHMARK(BM_MoveTree)->Arg(1000)->Arg(10000)->Arg(28000)->Unit(benchmark::kMicrosecond);

} // namespace
