// Taking many objects out of the layer list in one pass leaves the document
// byte for byte as taking them out one after another does: the list with its
// spare slots, every zIndex, the live count and the change count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "document/batch_layer_removal.h"
#include "tests/document/object_fixture.h"

namespace {

class BatchLayerRemoval : public ObjectDocument {
protected:
    struct Bytes {
        std::vector<uint8_t> state, table, list;
        bool operator==(const Bytes&) const = default;
    };

    static std::vector<uint8_t> HandleBytes(Handle h)
    {
        const auto* at = static_cast<const uint8_t*>(HLock(h));
        return std::vector<uint8_t>(at, at + GetHandleSize(h));
    }

    static Bytes Take()
    {
        const uint8_t* state = ActiveDocumentState();
        return Bytes{std::vector<uint8_t>(state, state + kDocumentStateSize), HandleBytes(ObjectTableHandle()),
                     HandleBytes(GetLayerRecord(CurrentLayer())->objectList)};
    }

    static void Put(const Bytes& b)
    {
        std::memcpy(ActiveDocumentState(), b.state.data(), b.state.size());
        std::memcpy(HLock(ObjectTableHandle()), b.table.data(), b.table.size());
        std::memcpy(HLock(GetLayerRecord(CurrentLayer())->objectList), b.list.data(), b.list.size());
    }

    // Both ways from the same start; the two results.
    static std::pair<Bytes, Bytes> BothWays(const std::vector<int16_t>& objects)
    {
        Bytes start = Take();
        for (int16_t object : objects)
            RemoveObjectFromLayer(object);
        Bytes oneByOne = Take();
        Put(start);
        RemoveEachObjectFromLayer(objects);
        return {oneByOne, Take()};
    }

    std::vector<int16_t> MakeObjects(int count)
    {
        std::vector<int16_t> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(MakeObject(kKindRectangle));
        return ids;
    }
};

TEST_F(BatchLayerRemoval, EveryOrderLeavesWhatOneRemovalAfterAnotherLeaves)
{
    const std::vector<int16_t> ids = MakeObjects(60);
    std::mt19937 random(37);
    std::vector<int16_t> shuffled = ids;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<int16_t> descending(ids.rbegin(), ids.rend());
    std::vector<int16_t> everyThird;
    for (size_t i = 0; i < ids.size(); i += 3)
        everyThird.push_back(ids[i]);
    // Twice the same id, ids in no list, and the top object alone.
    std::vector<int16_t> odd = {ids[5], ids[5], 0, 1, -4, 30000, ids[59], ids[0]};
    const std::vector<std::vector<int16_t>> cases = {
        ids, descending, shuffled, everyThird, odd, {ids[59]}, {ids[0]}, {},
        std::vector<int16_t>(shuffled.begin(), shuffled.begin() + 25),
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        Bytes start = Take();
        auto [oneByOne, batch] = BothWays(cases[c]);
        EXPECT_TRUE(oneByOne == batch) << "case " << c;
        EXPECT_FALSE(oneByOne == start && !cases[c].empty()) << "case " << c << " removed nothing";
        Put(start);
    }
}

TEST_F(BatchLayerRemoval, AListWhoseNumberingIsDamagedIsStillRemovedFromExactlyAlike)
{
    const std::vector<int16_t> ids = MakeObjects(20);
    GetObjectRecord(ids[7])->zIndex = 3;
    auto [oneByOne, batch] = BothWays({ids[2], ids[7], ids[12], ids[19]});
    EXPECT_TRUE(oneByOne == batch);
    EXPECT_EQ(CurrentLayerLiveEntries(), 17);
}

} // namespace
