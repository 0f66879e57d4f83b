// Objects converted into plain copies: single objects, groups, attached
// chains and objects whose tool is missing; merging a group into a container.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "document/object_table.h"
#include "document/object_tree.h"
#include "shapes/geometry/object_conversion.h"
#include "tests/shapes/port_document.h"

namespace {

class ObjectConversionTest : public PortDocument {
protected:
    int16_t MakeGroup(std::initializer_list<int16_t> members)
    {
        int16_t group = MakeObject(kKindContainer);
        for (int16_t m : members)
            AddObjectToContainer(group, m);
        return group;
    }
    static bool InLayer(int16_t id)
    {
        std::vector<int16_t> ids = LayerIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    static bool Live(int16_t id) { return GetObjectRecord(id)->kind != kKindFree; }
    static int LiveObjects()
    {
        int n = 0;
        for (int16_t id = 2; id < ObjectCount(); ++id)
            n += Live(id);
        return n;
    }
};

TEST_F(ObjectConversionTest, SingleObjectBecomesACopyBesideIt)
{
    int16_t rect = MakeShape(kKindRectangle, 10, 10, 40, 30);
    GetObjectRecord(rect)->fillPattern = 5;
    int16_t copy = ConvertObjectToObjects(rect, 0);
    ASSERT_GT(copy, 1);
    EXPECT_NE(copy, rect);
    EXPECT_EQ(GetObjectRecord(copy)->kind, kKindRectangle);
    EXPECT_EQ(GetObjectRecord(copy)->parent, 0);
    EXPECT_EQ(BoundsOf(copy).right, F(40));
    EXPECT_EQ(GetObjectRecord(copy)->fillPattern, 5);
    // The temporary container is gone; both objects lie in the layer.
    EXPECT_EQ(LiveObjects(), 2);
    EXPECT_TRUE(InLayer(rect));
    EXPECT_TRUE(InLayer(copy));

    // Asked to, the source goes.
    int16_t again = ConvertObjectToObjects(rect, 1);
    ASSERT_GT(again, 1);
    EXPECT_FALSE(Live(rect));
    EXPECT_TRUE(InLayer(again));
    EXPECT_FALSE(InLayer(rect));
}

TEST_F(ObjectConversionTest, GroupIsCopiedAndUnwrapped)
{
    int16_t a = MakeShape(kKindRectangle, 0, 0, 10, 10);
    int16_t b = MakeShape(kKindOval, 20, 0, 30, 10);
    int16_t group = MakeGroup({a, b});
    int before = LiveObjects();
    int16_t copy = ConvertObjectToObjects(group, 0);
    ASSERT_GT(copy, 1);
    EXPECT_NE(copy, group);
    EXPECT_EQ(GetObjectRecord(copy)->kind, kKindContainer);
    ASSERT_EQ(GetChildObject(copy, -1), 2);
    EXPECT_NE(GetChildObject(copy, 0), a);
    EXPECT_EQ(GetObjectRecord(GetChildObject(copy, 1))->kind, kKindOval);
    EXPECT_EQ(LiveObjects(), before + 3);  // the copy and its two members
    EXPECT_EQ(GetChildObject(group, -1), 2);
    EXPECT_TRUE(InLayer(group));
    EXPECT_TRUE(InLayer(copy));
}

TEST_F(ObjectConversionTest, AttachedChainsComeAsOneContainerWithTheSourceOnTop)
{
    int16_t path = MakeShape(kKindRectangle, 0, 0, 50, 50);
    GetObjectRecord(path)->fillPattern = 9;
    int16_t attached = MakeShape(kKindOval, 5, 5, 45, 45);
    GetObjectRecord(path)->nextAttached = attached;
    int16_t result = ConvertObjectToObjects(path, 0);
    ASSERT_GT(result, 1);
    ASSERT_EQ(GetObjectRecord(result)->kind, kKindContainer);
    ASSERT_EQ(GetChildObject(result, -1), 2);
    // The copy of the attached oval first, then the source's copy, unfilled.
    int16_t first = GetChildObject(result, 0), last = GetChildObject(result, 1);
    EXPECT_EQ(GetObjectRecord(first)->kind, kKindOval);
    EXPECT_EQ(GetObjectRecord(last)->kind, kKindRectangle);
    EXPECT_EQ(GetObjectRecord(last)->fillPattern, 0);
    EXPECT_GT(GetObjectRecord(last)->zIndex, GetObjectRecord(first)->zIndex);
    // The source keeps its chain and its fill.
    EXPECT_EQ(GetObjectRecord(path)->nextAttached, attached);
    EXPECT_EQ(GetObjectRecord(path)->fillPattern, 9);

    // A chain that loops back on itself converts each object once.
    GetObjectRecord(attached)->nextAttached = path;
    int16_t looped = ConvertToPlainObjects(path, 0);
    EXPECT_GT(looped, 1);
}

TEST_F(ObjectConversionTest, ExternalObjectWithoutItsToolDoesNotConvert)
{
    int16_t external = MakeObject(kKindExternal);
    int before = LiveObjects();
    EXPECT_EQ(ConvertObjectToObjects(external, 1), -1);
    EXPECT_EQ(LiveObjects(), before);
    EXPECT_TRUE(Live(external));
    EXPECT_EQ(ConvertObjectToObjects(-3, 0), -1);
}

TEST_F(ObjectConversionTest, MergingMovesTheMembersAndDisposesTheGroup)
{
    int16_t a = MakeShape(kKindRectangle, 0, 0, 10, 10);
    int16_t b = MakeShape(kKindOval, 20, 0, 30, 10);
    int16_t group = MakeGroup({a, b});
    int16_t loose = MakeShape(kKindRectangle, 50, 50, 60, 60);
    int16_t target = MakeGroup({loose});
    MergeGroupInto(group, target);
    EXPECT_FALSE(Live(group));
    EXPECT_TRUE(Live(a));
    EXPECT_TRUE(Live(b));
    ASSERT_EQ(GetChildObject(target, -1), 3);
    EXPECT_EQ(GetObjectRecord(a)->parent, target);
    EXPECT_EQ(GetObjectRecord(b)->parent, target);
    EXPECT_FALSE(InLayer(a));

    // An object without members goes in itself.
    int16_t single = MakeShape(kKindOval, 0, 0, 5, 5);
    MergeGroupInto(single, target);
    EXPECT_EQ(GetChildObject(target, -1), 4);
    EXPECT_TRUE(Live(single));

    RenumberChildren(target);
    for (int16_t i = 0; i < 4; ++i)
        EXPECT_EQ(GetObjectRecord(GetChildObject(target, i))->zIndex, i + 1);
}

}  // namespace
