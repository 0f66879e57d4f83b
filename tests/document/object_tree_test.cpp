// Containers, tree walks and moving objects with what they carry.
#include <cstring>

#include "core/alerts.h"
#include "core/memory.h"
#include "document/groups.h"
#include "document/object_disposal.h"
#include "tests/document/object_fixture.h"
#include "tests/support/alert_answer.h"

namespace {

void SetBounds(int16_t id, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    ObjectRecord* r = GetObjectRecord(id);
    r->bounds[0] = left;
    r->bounds[1] = top;
    r->bounds[2] = right;
    r->bounds[3] = bottom;
}

std::vector<int16_t> Children(int16_t container)
{
    std::vector<int16_t> ids;
    for (int16_t i = 0; i < GetChildObject(container, -1); ++i)
        ids.push_back(GetChildObject(container, i));
    return ids;
}

int32_t Collect(int16_t leaf, intptr_t list, intptr_t stopAt)
{
    reinterpret_cast<std::vector<int16_t>*>(list)->push_back(leaf);
    return leaf == stopAt ? leaf : 0;
}

std::vector<int16_t>* gSearched = nullptr;

int32_t CollectSearched(int16_t leaf, int32_t)
{
    gSearched->push_back(leaf);
    return 0;
}

int8_t ReportLockCount(int16_t child, int32_t container)
{
    const ObjectRecord* r = GetObjectRecord(static_cast<int16_t>(container));
    gSearched->push_back(child);
    gSearched->push_back(static_cast<int16_t>(DataBlockEntry(r->dataBlock)->blockFlags & kBlockLockMask));
    return child == 0 ? 1 : 0;
}

} // namespace

using ObjectTree = ObjectDocument;

TEST_F(ObjectTree, TheFirstChildGivesTheContainerItsBoundsAndPen)
{
    int16_t group = MakeObject(kKindContainer);
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    SetBounds(a, 10, 20, 30, 40);
    GetObjectRecord(a)->boundsFrac[2] = 0x4000;
    GetObjectRecord(a)->penWidth = 3;
    GetObjectRecord(a)->penHeightFrac = 7;
    SetBounds(b, 0, 25, 12, 90);
    GetObjectRecord(b)->penWidth = 2;
    GetObjectRecord(b)->penHeight = 5;
    AddObjectToContainer(group, a);
    const ObjectRecord* g = GetObjectRecord(group);
    EXPECT_EQ(std::memcmp(g->bounds, GetObjectRecord(a)->bounds, 8), 0);
    EXPECT_EQ(g->boundsFrac[2], 0x4000);
    EXPECT_EQ(g->penWidth, 3);
    EXPECT_EQ(g->penHeightFrac, 7);
    AddObjectToContainer(group, b);
    g = GetObjectRecord(group);
    EXPECT_EQ(g->bounds[0], 0);
    EXPECT_EQ(g->bounds[1], 20);
    EXPECT_EQ(g->bounds[2], 30);
    EXPECT_EQ(g->bounds[3], 90);
    EXPECT_EQ(g->penWidth, 3);
    EXPECT_EQ(g->penHeight, 5);
    EXPECT_EQ(GetObjectRecord(a)->parent, group);
    EXPECT_EQ(GetObjectRecord(b)->parent, group);
    EXPECT_GE(uint32_t{GetObjectRecord(group)->dataSize}, 2u * 2 + 10);
    // Adding a member again changes nothing.
    std::vector<int16_t> members = Children(group);
    EXPECT_EQ(members.size(), 2u);
    AddObjectToContainer(group, a);
    EXPECT_EQ(Children(group), members);
}

TEST_F(ObjectTree, ZIndexOrdersChildrenAndEqualKeysGoAfter)
{
    int16_t group = MakeObject(kKindContainer);
    int16_t ids[4];
    for (int i = 0; i < 4; ++i)
        ids[i] = MakeObject(kKindRectangle);
    const int16_t keys[4] = {5, 2, 5, 9};
    for (int i = 0; i < 4; ++i) {
        GetObjectRecord(ids[i])->zIndex = keys[i];
        InsertObject(group, ids[i], kInsertByZIndex);
    }
    EXPECT_EQ(Children(group), (std::vector<int16_t>{ids[1], ids[0], ids[2], ids[3]}));
    int16_t last = MakeObject(kKindRectangle);
    InsertObject(group, last, kInsertAppend);
    EXPECT_EQ(GetObjectRecord(last)->zIndex, 10);
    EXPECT_EQ(Children(group).back(), last);
}

TEST_F(ObjectTree, AGroupTakesTheSlotOfItsOnlyChild)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    int16_t c = MakeObject(kKindOval);
    int16_t group = MakeObject(kKindContainer);
    ASSERT_EQ(LayerIds(), (std::vector<int16_t>{a, b, c, group}));
    AddObjectToContainer(group, b);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, group, c}));
    EXPECT_EQ(GetObjectRecord(group)->zIndex, 2);
    EXPECT_EQ(GetObjectRecord(c)->zIndex, 3);
    AddObjectToContainer(group, c);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, group}));
    // A new object handed straight to a container in append mode gives up its
    // layer slot.
    int16_t fresh = MakeObject(kKindOval);
    InsertObject(group, fresh, kInsertAppend);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, group}));
    EXPECT_EQ(Children(group), (std::vector<int16_t>{b, c, fresh}));
}

TEST_F(ObjectTree, SelectionMembersKeepTheirParentAndTheirLayerSlot)
{
    int16_t group = MakeObject(kKindContainer);
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    AddObjectToContainer(group, a);
    // The group was below its child: it takes the child's slot as counted
    // before the group itself left the list.
    ASSERT_EQ(LayerIds(), (std::vector<int16_t>{b, group}));
    AddObjectToContainer(kSelectionObject, group);
    AddObjectToContainer(kSelectionObject, b);
    EXPECT_EQ(Children(kSelectionObject), (std::vector<int16_t>{b, group}));
    EXPECT_EQ(GetObjectRecord(b)->parent, 0);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{b, group}));
    EXPECT_EQ(GetObjectRecord(b)->zIndex, 1);
    EXPECT_EQ(IsDescendantOf(kSelectionObject, a), 1);
    EXPECT_EQ(IsDescendantOf(kSelectionObject, b), 1);
    EXPECT_EQ(IsDescendantOf(group, a), 1);
    EXPECT_EQ(IsDescendantOf(group, b), 0);
    int16_t outside = MakeObject(kKindOval);
    EXPECT_EQ(IsDescendantOf(kSelectionObject, outside), 0);
}

TEST_F(ObjectTree, ChildListReadsAreBoundedAndNonContainersHaveNone)
{
    int16_t oval = MakeObject(kKindOval);
    for (int16_t index : {-1, 0, 1, 100})
        EXPECT_EQ(GetChildObject(oval, index), 0) << index;
    int16_t group = MakeObject(kKindContainer);
    int16_t a = MakeObject(kKindOval);
    AddObjectToContainer(group, a);
    EXPECT_EQ(GetChildObject(group, -1), 1);
    EXPECT_EQ(GetChildObject(group, 0), a);
    // Beyond the data the answer is no child.
    EXPECT_EQ(GetChildObject(group, 5000), 0);
    // A damaged count larger than the data is cut to what the data holds.
    static_cast<uint16_t*>(GetObjectDataPtr(group))[0] = 60000;
    EXPECT_EQ(GetChildObject(group, -1), static_cast<int16_t>(uint32_t{GetObjectRecord(group)->dataSize} / 2 - 1));
}

// An adopted handle keeps its odd size, so data placed behind it starts at an
// odd offset of the block (a document can name one too): a container there
// keeps a sound list through insertion, removal and disposal.
TEST_F(ObjectTree, AContainerAtAnOddOffsetKeepsItsList)
{
    MakeObject(kKindPolygon, 65536 - 10); // fills the selection's block
    int16_t owner = MakeObject(kKindOval);
    ASSERT_EQ(AdoptHandleAsObjectData(owner, NewHandle(7, GMEM_MOVEABLE), 7), 1);
    int16_t group = MakeObject(kKindContainer);
    ASSERT_EQ(GetObjectRecord(group)->dataOffset % 2, 1);
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    int16_t c = MakeObject(kKindOval);
    InsertObject(group, a, kInsertAppend);
    InsertObject(group, b, kInsertAppend);
    GetObjectRecord(c)->zIndex = GetObjectRecord(b)->zIndex;
    GetObjectRecord(b)->zIndex = static_cast<int16_t>(GetObjectRecord(b)->zIndex + 1);
    InsertObject(group, c, kInsertByZIndex);
    ASSERT_EQ(GetObjectRecord(group)->dataOffset % 2, 1);
    EXPECT_EQ(Children(group), (std::vector<int16_t>{a, c, b}));
    RemoveFromContainer(c, group);
    EXPECT_EQ(Children(group), (std::vector<int16_t>{a, b}));
    DisposeObject(group);
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindFree);
    EXPECT_EQ(GetObjectRecord(b)->kind, kKindFree);
    EXPECT_EQ(GetObjectRecord(c)->kind, kKindOval);
}

TEST_F(ObjectTree, InsertingFetchesTheChildListAgainAfterItMoves)
{
    int16_t group = MakeObject(kKindContainer);
    int16_t filler = MakeObject(kKindPolygon, 1000, 0xEE);
    std::vector<int16_t> members;
    for (int i = 0; i < 40; ++i) {
        int16_t id = MakeObject(kKindOval);
        members.push_back(id);
        InsertObject(group, id, kInsertAppend);
    }
    // The list grew behind the filler many times; every member is in place.
    EXPECT_EQ(Children(group), members);
    EXPECT_TRUE(DataIs(filler, 0xEE));
}

TEST_F(ObjectTree, LeafWalksDescendDeepTreesWithoutRecursion)
{
    // A chain of 25 nested groups, deeper than the walk's first stack.
    std::vector<int16_t> groups;
    for (int i = 0; i < 25; ++i)
        groups.push_back(MakeObject(kKindContainer));
    std::vector<int16_t> leaves;
    for (int i = 0; i < 25; ++i) {
        int16_t leaf = MakeObject(kKindOval);
        leaves.push_back(leaf);
        InsertObject(groups[i], leaf, kInsertAppend);
        if (i > 0)
            InsertObject(groups[i - 1], groups[i], kInsertAppend);
    }
    std::vector<int16_t> seen;
    EXPECT_EQ(ForEachLeafOrCompositeUntil(groups[0], Collect, reinterpret_cast<intptr_t>(&seen), -1), 0);
    EXPECT_EQ(seen, leaves);
    seen.clear();
    EXPECT_EQ(ForEachLeafOrCompositeUntil(groups[0], Collect, reinterpret_cast<intptr_t>(&seen), leaves[3]),
              leaves[3]);
    EXPECT_EQ(seen.size(), 4u);

    // A composite path is a leaf for one walk and descended by the other.
    GetObjectRecord(groups[20])->flags |= kObjectCompositePath;
    seen.clear();
    ForEachLeafOrCompositeUntil(groups[0], Collect, reinterpret_cast<intptr_t>(&seen), -1);
    EXPECT_EQ(seen.size(), 21u);
    EXPECT_EQ(seen.back(), groups[20]);
    std::vector<int16_t> searched;
    gSearched = &searched;
    EXPECT_EQ(SearchObjectTree(groups[0], 0, CollectSearched), 0);
    EXPECT_EQ(searched, leaves);
    searched.clear();
    SearchObjectTree(leaves[0], 0, CollectSearched);
    EXPECT_EQ(searched, (std::vector<int16_t>{leaves[0]}));
}

TEST_F(ObjectTree, ASelectedObjectFollowsThePointEditMode)
{
    int16_t a = MakeObject(kKindPolygon);
    int16_t b = MakeObject(kKindPolygon);
    GetObjectRecord(a)->flags |= kObjectPointEdit;
    GetObjectRecord(b)->flags |= kObjectPointEdit;
    SetAppGlobalByte(230, 0);
    InsertObject(kSelectionObject, a, 0);
    EXPECT_EQ(GetObjectRecord(a)->flags & kObjectPointEdit, 0);
    InsertObject(kSelectionObject, b, kInsertAppend);
    EXPECT_NE(GetObjectRecord(b)->flags & kObjectPointEdit, 0) << "appending leaves it alone";

    // With the mode on a newly selected path enters point editing.
    int16_t c = MakeObject(kKindPolygon);
    SetAppGlobalByte(230, 0x08);
    InsertObject(kSelectionObject, c, 0);
    EXPECT_NE(GetObjectRecord(c)->flags & kObjectPointEdit, 0);
    SetAppGlobalByte(230, 0);
}

TEST_F(ObjectTree, AContainerThatCannotGrowAlertsAndTakesNothing)
{
    int16_t group = MakeObject(kKindContainer);
    int16_t oval = MakeObject(kKindOval);
    alert_answer::Start();
    ClearAlertShown();
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    InsertObject(group, oval, 0);
    WinplatResetMemoryTesting();
    alert_answer::Stop();
    EXPECT_TRUE(AlertWasShown()) << "no memory to group the object";
    EXPECT_EQ(GetChildObject(group, -1), 0);
    EXPECT_EQ(GetObjectRecord(oval)->parent, 0);
}

TEST_F(ObjectTree, AWalkWithoutMemoryEndsWithZero)
{
    int16_t group = MakeObject(kKindContainer);
    int16_t inner = MakeObject(kKindContainer);
    InsertObject(inner, MakeObject(kKindOval), kInsertAppend);
    InsertObject(group, inner, kInsertAppend);
    std::vector<int16_t> seen;
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(ForEachLeafOrCompositeUntil(group, Collect, reinterpret_cast<intptr_t>(&seen), 0), 0);
    WinplatResetMemoryTesting();
    EXPECT_TRUE(seen.empty());
}

TEST_F(ObjectTree, ChildWalksLockTheListUnlessAskedNotTo)
{
    int16_t group = MakeObject(kKindContainer);
    int16_t other = MakeObject(kKindPolygon, 20, 1);
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    AddObjectToContainer(group, a);
    AddObjectToContainer(group, b);
    std::vector<int16_t> order = Children(group);
    ASSERT_EQ(order.size(), 2u);
    std::vector<int16_t> seen;
    gSearched = &seen;
    EXPECT_EQ(ForEachChildObjectUntil(group, ReportLockCount, group, 0), 0);
    EXPECT_EQ(seen, (std::vector<int16_t>{order[0], 1, order[1], 1}));
    EXPECT_EQ(DataBlockEntry(GetObjectRecord(group)->dataBlock)->blockFlags & kBlockLockMask, 0u);
    seen.clear();
    ForEachChildObjectUntil(group, ReportLockCount, group, 1);
    EXPECT_EQ(seen[1], 0);
    std::vector<int16_t> listed;
    EXPECT_EQ(ForEachChildObjectResult(group, Collect, reinterpret_cast<intptr_t>(&listed), order[1]), order[1]);
    EXPECT_EQ(listed, order);
    EXPECT_EQ(ForEachChildObjectResult(group, Collect, reinterpret_cast<intptr_t>(&listed), order[0]), 0);
    EXPECT_TRUE(DataIs(other, 1));
}

TEST_F(ObjectTree, AttachedTextEffectNeedsABoundTextObject)
{
    int16_t text = MakeObject(kKindText);
    int16_t paint = MakeObject(kKindPaint);
    int16_t tool = MakeObject(kKindExternal);
    int16_t oval = MakeObject(kKindOval);
    for (int16_t id : {paint, tool, oval})
        GetObjectRecord(id)->linked = text;
    EXPECT_TRUE(HasAttachedTextEffect(paint));
    EXPECT_FALSE(HasAttachedTextEffect(oval));
    GetObjectRecord(paint)->attachFlag = 1;
    GetObjectRecord(tool)->attachFlag = 1;
    EXPECT_FALSE(HasAttachedTextEffect(paint));
    EXPECT_TRUE(HasAttachedTextEffect(tool));
    GetObjectRecord(tool)->linked = oval;
    EXPECT_FALSE(HasAttachedTextEffect(tool));
}
