// The data store against a model: random allocations, resizes, releases,
// shrinks, locks and batched releases, with every object's bytes and every
// block's bookkeeping checked after each step.
#include <algorithm>
#include <cstring>
#include <map>

#include "tests/document/object_fixture.h"

namespace {

struct Model {
    std::map<int16_t, std::vector<uint8_t>> bytes;  // what each object's data must hold
};

uint32_t gSeed = 2026;

uint32_t Next(uint32_t bound)
{
    gSeed = gSeed * 1103515245u + 12345u;
    return (gSeed >> 8) % bound;
}

int32_t RandomSize()
{
    switch (Next(10)) {
    case 0:
        return 0;
    case 1:
        return 20000 + static_cast<int32_t>(Next(30000));
    case 2:
        return Next(4) == 0 ? 65537 + static_cast<int32_t>(Next(5000)) : static_cast<int32_t>(Next(400));
    default:
        return 1 + static_cast<int32_t>(Next(300));
    }
}

void Fill(int16_t id, Model& model, uint8_t seed)
{
    uint32_t size = uint32_t{GetObjectRecord(id)->dataSize};
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    if (size)
        std::memcpy(GetObjectDataPtr(id), bytes.data(), size);
    model.bytes[id] = bytes;
}

// After a resize the kept prefix must be unchanged; the rest is refilled.
void Resized(int16_t id, Model& model, uint8_t seed)
{
    std::vector<uint8_t>& old = model.bytes[id];
    uint32_t size = GetObjectRecord(id)->dataSize;
    std::vector<uint8_t> now(size);
    if (size)
        std::memcpy(now.data(), GetObjectDataPtr(id), size);
    size_t kept = std::min<size_t>(old.size(), size);
    ASSERT_TRUE(std::equal(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(kept), now.begin())) << id;
    Fill(id, model, seed);
}

void CheckEverything(const Model& model)
{
    struct Use {
        uint32_t bytes = 0;
        uint32_t objects = 0;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
    };
    std::vector<Use> uses(static_cast<size_t>(DataBlockCount()));
    for (const auto& [id, bytes] : model.bytes) {
        const ObjectRecord* r = GetObjectRecord(id);
        ASSERT_EQ(uint32_t{r->dataSize}, bytes.size()) << id;
        if (bytes.empty()) {
            ASSERT_EQ(r->dataBlock, 0) << id;
            ASSERT_EQ(r->dataOffset, 0) << id;
            continue;
        }
        ASSERT_EQ(uint32_t{r->dataSize} % 2, 0u) << id;
        ASSERT_LT(r->dataBlock, uses.size()) << id;
        ASSERT_EQ(std::memcmp(GetObjectDataPtr(id), bytes.data(), bytes.size()), 0) << id;
        Use& use = uses[r->dataBlock];
        use.bytes += uint32_t{r->dataSize};
        use.objects += 1;
        use.ranges.push_back({r->dataOffset, uint32_t{r->dataSize}});
    }
    // The selection container's list lies in the store as well.
    const ObjectRecord* selection = GetObjectRecord(kSelectionObject);
    uint32_t selectionSize = selection->dataSize;
    uses[selection->dataBlock].bytes += selectionSize;
    uses[selection->dataBlock].objects += 1;
    uses[selection->dataBlock].ranges.push_back({selection->dataOffset, selectionSize});
    for (size_t i = 0; i < uses.size(); ++i) {
        const HandleTableEntry* entry = DataBlockEntry(static_cast<int32_t>(i));
        Use& use = uses[i];
        ASSERT_EQ(entry->usedBytes, use.bytes) << "block " << i;
        ASSERT_EQ(entry->objectCount, use.objects) << "block " << i;
        if (use.objects > 1) {
            ASSERT_LE(entry->usedBytes, kSharedBlockLimit) << "block " << i;
        }
        std::sort(use.ranges.begin(), use.ranges.end());
        uint32_t at = 0;
        for (const auto& [offset, size] : use.ranges) {
            ASSERT_EQ(offset, at) << "block " << i;  // packed from 0
            at += size;
        }
    }
}

} // namespace

using ObjectDataModel = ObjectDocument;

TEST_F(ObjectDataModel, RandomOperationsKeepEveryObjectsBytesAndEveryBlocksCounts)
{
    Model model;
    std::vector<int16_t> ids;
    for (int i = 0; i < 60; ++i) {
        int16_t id = MakeObject(kKindPolygon);
        ids.push_back(id);
        model.bytes[id] = {};
    }
    for (int step = 0; step < 1500; ++step) {
        int16_t id = ids[Next(static_cast<uint32_t>(ids.size()))];
        uint8_t seed = static_cast<uint8_t>(step);
        switch (Next(6)) {
        case 0:
        case 1:
            ASSERT_EQ(ResizeObjectData(id, RandomSize()), 1) << step;
            Resized(id, model, seed);
            break;
        case 2:
            ASSERT_EQ(ShrinkObjectData(id, RandomSize()), 1) << step;
            Resized(id, model, seed);
            break;
        case 3:
            ASSERT_EQ(LockObjectData(id), 1) << step;
            if (Next(2))
                UnlockObjectData(id);
            break;
        case 4: {
            std::vector<uint8_t> source(static_cast<size_t>(RandomSize()), seed);
            ASSERT_EQ(SetObjectData(id, source.data(), static_cast<int32_t>(source.size())), 1) << step;
            Fill(id, model, seed);
            break;
        }
        default: {
            BeginDataBatch();
            for (int k = 0; k < 8; ++k) {
                int16_t victim = ids[Next(static_cast<uint32_t>(ids.size()))];
                ReleaseObjectData(victim);
                model.bytes[victim].clear();
            }
            EndDataBatch();
            break;
        }
        }
        CheckEverything(model);
        if (HasFatalFailure())
            return;
    }
}
