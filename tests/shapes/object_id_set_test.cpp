// ObjectIdSet: ascending distinct values, insertion in place, refused repeats,
// removal, membership, iteration, the exchange sort and its slot order.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "core/services.h"
#include "shapes/kinds/object_id_set.h"
#include "win/testing/memory.h"

namespace {

class ObjectIdSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        MakeServiceThunk();
        set_ = NewObjectIdSet();
        ASSERT_NE(set_, nullptr);
    }

    void TearDown() override
    {
        WinplatResetMemoryTesting();
        if (set_ != nullptr)
            set_->Dispose();
        InitBasalt(nullptr);
        FreeServiceThunk();
    }

    // The values in index order, read by iteration.
    std::vector<int16_t> Values()
    {
        std::vector<int16_t> values;
        set_->DoForEach1([](signed char* element, intptr_t out) {
            int16_t v;
            std::memcpy(&v, element, sizeof v);
            reinterpret_cast<std::vector<int16_t>*>(out)->push_back(v);
        }, reinterpret_cast<intptr_t>(&values));
        return values;
    }

    ObjectIdSet* set_ = nullptr;
};

template <typename Method>
int SlotOf(Method method)
{
    static_assert(sizeof(Method) == 2 * sizeof(uintptr_t));
    uintptr_t raw[2];
    std::memcpy(raw, &method, sizeof raw);
    if ((raw[0] & 1) == 0)
        return -1;
    return static_cast<int>((raw[0] - 1) / sizeof(void*));
}

} // namespace

TEST_F(ObjectIdSetTest, AddIdKeepsOrderAndRefusesRepeats)
{
    EXPECT_EQ(set_->elementSize, 2);
    EXPECT_EQ(set_->AddId(2), 1);
    EXPECT_EQ(set_->AddId(7), 2);
    EXPECT_EQ(set_->AddId(5), 2);
    EXPECT_EQ(Values(), (std::vector<int16_t>{2, 5, 7}));
    EXPECT_EQ(set_->AddId(5), 2);
    EXPECT_EQ(Values(), (std::vector<int16_t>{2, 5, 7}));
    // Signed order: negatives go first, the extremes at the ends.
    EXPECT_EQ(set_->AddId(-3), 1);
    EXPECT_EQ(set_->AddId(32767), 5);
    EXPECT_EQ(set_->AddId(-32768), 1);
    EXPECT_EQ(Values(), (std::vector<int16_t>{-32768, -3, 2, 5, 7, 32767}));
}

TEST_F(ObjectIdSetTest, FindAndRemoveAnswerIndexesOrZero)
{
    for (int16_t v : {10, 20, 30})
        set_->AddId(v);
    EXPECT_EQ(set_->FindFirstNotLess(15), 2);
    EXPECT_EQ(set_->FindFirstNotLess(20), 2);
    EXPECT_EQ(set_->FindFirstNotLess(31), 0);
    EXPECT_EQ(set_->FindId(30), 3);
    EXPECT_EQ(set_->FindId(25), 0);
    EXPECT_EQ(set_->RemoveId(25), 0);
    EXPECT_EQ(set_->RemoveId(20), 2);
    EXPECT_EQ(Values(), (std::vector<int16_t>{10, 30}));
    EXPECT_EQ(set_->FindId(20), 0);
    EXPECT_EQ(set_->FindId(30), 2);
    EXPECT_EQ(set_->RemoveId(10), 1);
    EXPECT_EQ(set_->RemoveId(30), 1);
    EXPECT_EQ(set_->IsEmpty(), 1);
    EXPECT_EQ(set_->FindId(10), 0);
}

TEST_F(ObjectIdSetTest, ManyValuesInAnyOrderStaySortedAndDistinct)
{
    std::vector<int16_t> expected;
    for (int i = 0; i < 300; ++i) {
        int16_t v = static_cast<int16_t>((i * 7919) % 401 - 200);
        set_->AddId(v);
        set_->AddId(v);
        if (std::find(expected.begin(), expected.end(), v) == expected.end())
            expected.push_back(v);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Values(), expected);
}

TEST_F(ObjectIdSetTest, SortIdsOrdersValuesStoredOutOfOrder)
{
    for (int16_t v : {4, -1, 9, 0, -300})
        set_->Add(reinterpret_cast<signed char*>(&v));
    set_->SortIds();
    EXPECT_EQ(Values(), (std::vector<int16_t>{-300, -1, 0, 4, 9}));
}

TEST_F(ObjectIdSetTest, ASetThatCannotGrowAnswersZeroAndKeepsItsValues)
{
    for (int16_t v : {1, 3, 5})
        ASSERT_NE(set_->AddId(v), 0);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(set_->AddId(9), 0); // append
    EXPECT_EQ(set_->AddId(2), 0); // insert
    EXPECT_EQ(set_->AddId(3), 2); // present: no growth needed
    EXPECT_EQ(Values(), (std::vector<int16_t>{1, 3, 5}));
}

TEST_F(ObjectIdSetTest, ItsOperationsFollowThoseOfDCluster)
{
    int first = SlotOf(&DCluster::ReverseData) + 1;
    EXPECT_EQ(SlotOf(&ObjectIdSet::NoOperation), first);
    EXPECT_EQ(SlotOf(&ObjectIdSet::IObjectIdSet), first + 1);
    EXPECT_EQ(SlotOf(&ObjectIdSet::FindFirstNotLess), first + 2);
    EXPECT_EQ(SlotOf(&ObjectIdSet::FindId), first + 3);
    EXPECT_EQ(SlotOf(&ObjectIdSet::AddId), first + 4);
    EXPECT_EQ(SlotOf(&ObjectIdSet::RemoveId), first + 5);
    EXPECT_EQ(SlotOf(&ObjectIdSet::SortIds), first + 6);
}
