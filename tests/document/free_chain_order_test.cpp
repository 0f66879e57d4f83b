// Ids freed in any order, and taken again, keep the free chain ascending and
// exactly the set of free records, however long the chain grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "tests/document/object_fixture.h"

namespace {

using FreeChainOrder = ObjectDocument;

void FreeRecord(int16_t id)
{
    RemoveObjectFromLayer(id);
    ReleaseObjectData(id);
    ObjectRecord* r = GetObjectRecord(id);
    r->kind = kKindFree;
    std::memset(r->bounds, 0, sizeof r->bounds);
    SetFreeObjectCount(static_cast<int16_t>(FreeObjectCount() + 1));
    ReleaseObjectId(id);
}

std::vector<int16_t> FreeChain()
{
    std::vector<int16_t> chain;
    for (int16_t id = FreeListHead(); id != 0 && chain.size() < 5000; id = GetObjectRecord(id)->param1)
        chain.push_back(id);
    return chain;
}

TEST_F(FreeChainOrder, RandomFreeingAndReuseKeepTheChainAscending)
{
    std::vector<int16_t> live;
    for (int i = 0; i < 1500; ++i)
        live.push_back(MakeObject(kKindRectangle));
    std::mt19937 random(2026);
    std::set<int16_t> free;
    for (int round = 0; round < 3000; ++round) {
        if (random() % 3 != 0 && !live.empty()) {
            size_t pick = random() % live.size();
            int16_t id = live[pick];
            live.erase(live.begin() + static_cast<long>(pick));
            FreeRecord(id);
            free.insert(id);
        } else {
            int16_t id = NewObjectId();
            ASSERT_GT(id, 1);
            if (!free.empty()) {
                EXPECT_EQ(id, *free.begin()) << "the lowest free id is reused first";
                free.erase(free.begin());
            }
            live.push_back(id);
        }
        if (round % 100 == 0) {
            ASSERT_EQ(FreeChain(), std::vector<int16_t>(free.begin(), free.end())) << "round " << round;
        }
    }
    EXPECT_EQ(FreeChain(), std::vector<int16_t>(free.begin(), free.end()));
    EXPECT_EQ(FreeObjectCount(), static_cast<int16_t>(free.size()));
}

TEST_F(FreeChainOrder, AChainMendedFromTheKindsIsFollowedAgain)
{
    for (int i = 0; i < 40; ++i)
        MakeObject(kKindRectangle);
    for (int16_t id : {30, 10, 20})
        FreeRecord(id);
    // Damage next to where the new id goes: the chain is built again.
    GetObjectRecord(20)->param1 = 12;
    FreeRecord(25);
    EXPECT_EQ(FreeChain(), (std::vector<int16_t>{10, 20, 25, 30}));
    FreeRecord(15);
    FreeRecord(35);
    EXPECT_EQ(FreeChain(), (std::vector<int16_t>{10, 15, 20, 25, 30, 35}));
}

} // namespace
