// Groups, dissolving, container bookkeeping and the stacking commands.
#include <gtest/gtest.h>

#include "core/four_char_code.h"
#include "core/tool_table.h"

#include "document/groups.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "tests/editing/editing_fixture.h"
#include "tests/support/alert_answer.h"
#include "win/testing/memory.h"

namespace {

class GroupsTest : public EditingDocument {
protected:
    // Six rectangles A .. F, bottom to top.
    std::vector<int16_t> MakeStack(int n = 6)
    {
        std::vector<int16_t> ids;
        for (int i = 0; i < n; ++i)
            ids.push_back(MakeShape(kKindRectangle, 10 * i, 10 * i, 10 * i + 8, 10 * i + 8));
        return ids;
    }
    static std::vector<int16_t> ZIndexes()
    {
        std::vector<int16_t> z;
        for (int16_t id : LayerIds())
            z.push_back(GetObjectRecord(id)->zIndex);
        return z;
    }
    static std::vector<int16_t> Children(int16_t container)
    {
        std::vector<int16_t> ids;
        for (int16_t i = 0; i < GetChildObject(container, -1); ++i)
            ids.push_back(GetChildObject(container, i));
        return ids;
    }
};

TEST_F(GroupsTest, GroupTakesThePlaceOfTheBottomMemberAndRenumbersTheLayer)
{
    auto s = MakeStack();
    AddToSelection(s[4]);
    AddToSelection(s[1]);
    GroupCommand();
    ASSERT_EQ(CountSelected(), 1);
    int16_t g = GetSelectedObject(0);
    EXPECT_EQ(GetObjectRecord(g)->kind, kKindContainer);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{s[0], g, s[2], s[3], s[5]}));
    EXPECT_EQ(ZIndexes(), (std::vector<int16_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Children(g), (std::vector<int16_t>{s[1], s[4]}));
    EXPECT_EQ(GetObjectRecord(s[1])->parent, g);
    EXPECT_EQ(GetObjectRecord(s[4])->parent, g);
    LongRect r = BoundsOf(g);
    EXPECT_EQ(r.left, Pts(10));
    EXPECT_EQ(r.bottom, Pts(48));
}

TEST_F(GroupsTest, GroupingOneObjectDoesNothing)
{
    auto s = MakeStack(3);
    AddToSelection(s[1]);
    GroupCommand();
    EXPECT_EQ(LayerIds(), s);
    EXPECT_EQ(GetSelectedObject(0), s[1]);
}

TEST_F(GroupsTest, AGroupThatRunsOutOfMemoryLeavesLayerAndSelectionAsTheyWere)
{
    auto s = MakeStack(4);
    AddToSelection(s[1]);
    AddToSelection(s[3]);
    int16_t live = static_cast<int16_t>(ObjectCount() - FreeObjectCount());
    bool grouped = false;
    DWORD nthGrouped = 0;
    alert_answer::Start(); // "No memory to group object!"
    for (DWORD nth = 1; nth < 10 && !grouped; ++nth) {
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        GroupCommand();
        WinplatResetMemoryTesting();
        grouped = LayerIds().size() == 3;
        if (grouped) {
            nthGrouped = nth;
            break;
        }
        EXPECT_EQ(LayerIds(), s) << nth;
        EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{s[1], s[3]})) << nth;
        EXPECT_EQ(ObjectCount() - FreeObjectCount(), live) << "the half-made group is disposed";
    }
    alert_answer::Stop();
    EXPECT_TRUE(grouped);
    EXPECT_GT(nthGrouped, 1u) << "building a group allocates";
}

TEST_F(GroupsTest, UngroupPutsTheMembersBackInTheirOrderAndSelectsThem)
{
    auto s = MakeStack();
    AddToSelection(s[2]);
    AddToSelection(s[3]);
    GroupCommand();
    int16_t g = GetSelectedObject(0);
    UngroupCommand();
    EXPECT_EQ(LayerIds(), s);
    EXPECT_EQ(ZIndexes(), (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{s[2], s[3]}));
    EXPECT_EQ(GetObjectRecord(s[2])->parent, 0);
    EXPECT_EQ(GetObjectRecord(g)->kind, kKindFree);
    EXPECT_EQ(GetSelectionState(), kSelectionObjects);
}

TEST_F(GroupsTest, UngroupLeavesACompositePathWhole)
{
    auto s = MakeStack(3);
    AddToSelection(s[0]);
    AddToSelection(s[1]);
    GroupCommand();
    int16_t path = GetSelectedObject(0);
    GetObjectRecord(path)->flags |= kObjectCompositePath;
    UngroupCommand();
    EXPECT_EQ(GetObjectRecord(path)->kind, kKindContainer);
    EXPECT_EQ(Children(path), (std::vector<int16_t>{s[0], s[1]}));
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{path, s[2]}));
}

TEST_F(GroupsTest, SplicingACompositePathGivesTheHoldersFillToTheMembers)
{
    auto s = MakeStack(4);
    AddToSelection(s[1]);
    AddToSelection(s[2]);
    AddToSelection(s[3]);
    GroupCommand();
    int16_t path = GetSelectedObject(0);
    GetObjectRecord(path)->flags |= kObjectCompositePath;
    GetObjectRecord(s[1])->fillPattern = 33;
    ClearSelection();
    ASSERT_EQ(DissolveGroup(path), 0);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{s[0], s[2], s[3]}));
    EXPECT_EQ(GetObjectRecord(s[1])->kind, kKindFree) << "the fill holder goes";
    EXPECT_EQ(GetObjectRecord(s[2])->fillPattern, 33);
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{s[2], s[3]}));
}

TEST_F(GroupsTest, LockedMembersRefuseGroupingButGuidesDoNot)
{
    auto s = MakeStack(3);
    GetObjectRecord(s[0])->flags |= kObjectGuide;
    AddToSelection(s[0]);
    AddToSelection(s[1]);
    GetObjectRecord(s[1])->flags |= kObjectLocked;
    ExpectLockWarning();
    GroupCommand();
    CheckLockWarningShown();
    EXPECT_EQ(LayerIds(), s);
    GetObjectRecord(s[1])->flags &= static_cast<uint16_t>(~kObjectLocked);
    GroupCommand();
    EXPECT_EQ(LayerIds().size(), 2u);
}

TEST_F(GroupsTest, RecalcGroupBoundsFollowsTheMembers)
{
    int16_t a = MakeShape(kKindRectangle, 10, 10, 20, 20);
    int16_t b = MakeShape(kKindRectangle, 30, 5, 40, 15);
    GetObjectRecord(b)->penWidth = 3;
    AddToSelection(a);
    AddToSelection(b);
    GroupCommand();
    int16_t g = GetSelectedObject(0);
    GetObjectRecord(a)->parent = 0;
    LongRect moved{Pts(50), Pts(50), Pts(60), Pts(60)};
    SetObjectLongRect(&moved, a);
    RecalcGroupBounds(g);
    LongRect r = BoundsOf(g);
    EXPECT_EQ(r.left, Pts(30));
    EXPECT_EQ(r.top, Pts(5));
    EXPECT_EQ(r.right, Pts(60));
    EXPECT_EQ(r.bottom, Pts(60));
    EXPECT_EQ(GetObjectRecord(g)->penWidth, 3);
    EXPECT_EQ(GetObjectRecord(a)->parent, g) << "members are adopted again";

    int16_t empty = MakeObject(kKindContainer);
    ASSERT_EQ(AllocObjectData(empty, 10), 1);
    static_cast<uint16_t*>(GetObjectDataPtr(empty))[0] = 0;
    RecalcGroupBounds(empty);
    r = BoundsOf(empty);
    EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

TEST_F(GroupsTest, AttachedObjectsCountInAGroupsBoundsUnlessTheirToolSaysNot)
{
    int16_t a = MakeShape(kKindRectangle, 10, 10, 20, 20);
    int16_t b = MakeShape(kKindRectangle, 30, 10, 40, 20);
    int16_t label = MakeShape(kKindRectangle, 100, 10, 110, 20);
    RemoveObjectFromLayer(label);
    GetObjectRecord(a)->nextAttached = label;
    AddToSelection(a);
    AddToSelection(b);
    GroupCommand();
    int16_t g = GetSelectedObject(0);
    EXPECT_EQ(BoundsOf(g).right, Pts(110)) << "an attached object counts";

    ASSERT_TRUE(CreateToolTable());
    ToolRecord tool{};
    tool.descriptor.code = FourCharCodeOf("ATCH");
    tool.descriptor.capability[2] = 0x400;
    ASSERT_GE(InsertToolRecord(tool), 0);
    GetObjectRecord(label)->toolCode = tool.descriptor.code;
    RecalcGroupBounds(g);
    EXPECT_EQ(BoundsOf(g).right, Pts(40)) << "its tool keeps it out of the group's bounds";
    DisposeToolTable();
}

TEST_F(GroupsTest, CountNestedObjectsCountsEveryObjectBelowAndStopsAtTheLimit)
{
    auto s = MakeStack(4);
    AddToSelection(s[0]);
    AddToSelection(s[1]);
    GroupCommand();
    int16_t inner = GetSelectedObject(0);
    AddToSelection(s[2]);
    GroupCommand();
    int16_t outer = GetSelectedObject(0);
    int16_t count = 0;
    EXPECT_EQ(CountNestedObjects(outer, &count, -1), 4) << "two members, the inner group and s[2]";
    count = 5;
    EXPECT_EQ(CountNestedObjects(outer, &count, 2), 5) << "already beyond the limit";
    GetObjectRecord(s[1])->drawMode = 2;
    EXPECT_EQ(TreeHasDrawMode2(outer), 1);
    EXPECT_EQ(TreeHasDrawMode2(s[3]), 0);
    (void)inner;
}

TEST_F(GroupsTest, RemoveFromContainerClosesTheGapAndShrinksTheBounds)
{
    auto s = MakeStack(3);
    AddToSelection(s[0]);
    AddToSelection(s[1]);
    AddToSelection(s[2]);
    GroupCommand();
    int16_t g = GetSelectedObject(0);
    RemoveFromContainer(s[2], g);
    EXPECT_EQ(Children(g), (std::vector<int16_t>{s[0], s[1]}));
    EXPECT_EQ(GetObjectRecord(s[2])->parent, 0);
    EXPECT_EQ(BoundsOf(g).right, Pts(18));
    RemoveFromContainer(s[2], g);
    EXPECT_EQ(Children(g).size(), 2u) << "not a member: nothing happens";
}

struct ArrangeCase {
    int16_t mode;
    std::vector<int> selected; // slots 1-based in a list of five
    std::vector<int> order;    // resulting list as original slot numbers
};

TEST_F(GroupsTest, ArrangeModes)
{
    const ArrangeCase cases[] = {
        {kArrangeToBack, {2, 4}, {2, 4, 1, 3, 5}},
        {kArrangeToFront, {2, 4}, {1, 3, 5, 2, 4}},
        {kArrangeStepUp, {2, 3}, {1, 4, 2, 3, 5}},
        {kArrangeStepUp, {4, 5}, {1, 2, 3, 4, 5}},  // a block at the top stays
        {kArrangeStepUp, {3, 5}, {1, 2, 4, 3, 5}},
        {kArrangeStepDown, {2, 4}, {2, 1, 4, 3, 5}},
        {kArrangeStepDown, {1, 2}, {1, 2, 3, 4, 5}}, // a block at the bottom stays
    };
    for (const ArrangeCase& c : cases) {
        ClearSelection();
        for (int16_t id : LayerIds())
            DisposeObject(id);
        auto s = MakeStack(5);
        for (int slot : c.selected)
            AddToSelection(s[static_cast<size_t>(slot - 1)]);
        ArrangeSelection(c.mode);
        std::vector<int16_t> expected;
        for (int slot : c.order)
            expected.push_back(s[static_cast<size_t>(slot - 1)]);
        EXPECT_EQ(LayerIds(), expected) << "mode " << c.mode;
        EXPECT_EQ(ZIndexes(), (std::vector<int16_t>{1, 2, 3, 4, 5})) << "mode " << c.mode;
    }
}

TEST_F(GroupsTest, DisposingAGroupOfTwentyOneDisposesEveryMemberThroughACopy)
{
    auto s = MakeStack(21);
    for (int16_t id : s)
        AddToSelection(id);
    GroupCommand();
    int16_t g = GetSelectedObject(0);
    ClearSelection();
    int16_t freeBefore = FreeObjectCount();
    DisposeObject(g);
    for (int16_t id : s)
        EXPECT_EQ(GetObjectRecord(id)->kind, kKindFree);
    EXPECT_EQ(FreeObjectCount(), freeBefore + 22);
    EXPECT_TRUE(LayerIds().empty());
}

TEST_F(GroupsTest, DisposingTheSelectionDisposesItsMembersAndKeepsTheContainer)
{
    auto s = MakeStack(3);
    AddToSelection(s[0]);
    AddToSelection(s[2]);
    DisposeObject(kSelectionObject);
    ClearSelection();
    EXPECT_EQ(GetObjectRecord(kSelectionObject)->kind, kKindContainer);
    EXPECT_EQ(GetObjectRecord(s[0])->kind, kKindFree);
    EXPECT_EQ(GetObjectRecord(s[2])->kind, kKindFree);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{s[1]}));
    // Freed ids come back for new objects.
    int16_t reused = MakeObject(kKindOval);
    EXPECT_TRUE(reused == s[0] || reused == s[2]);
}

TEST_F(GroupsTest, DisposalTakesOwnedObjectsAndSurvivesLinksBackToItself)
{
    int16_t owner = MakeShape(kKindRectangle, 0, 0, 10, 10);
    int16_t text = MakeObject(kKindText, 20, 0x11);
    int16_t companion = MakeObject(kKindRectangle);
    GetObjectRecord(owner)->linked = text;
    GetObjectRecord(owner)->companion = companion;
    GetObjectRecord(text)->linked = owner;       // damaged: a link back
    GetObjectRecord(companion)->nextAttached = companion;
    DisposeObject(owner);
    EXPECT_EQ(GetObjectRecord(owner)->kind, kKindFree);
    EXPECT_EQ(GetObjectRecord(text)->kind, kKindFree);
    EXPECT_EQ(GetObjectRecord(text)->dataSize, 0u);
    EXPECT_EQ(GetObjectRecord(companion)->kind, kKindFree);
    DisposeObject(owner); // twice: ignored
    DisposeObject(-3);
    DisposeObject(ObjectCount());
    EXPECT_TRUE(LayerIds().empty());
}

TEST_F(GroupsTest, DisposingASelectedObjectThenClearingTheSelectionTouchesNoFreedRecord)
{
    auto s = MakeStack(3);
    AddToSelection(s[1]);
    AddToSelection(s[2]);
    DisposeObject(s[1]);
    DeselectAll();
    EXPECT_EQ(CountSelected(), 0);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{s[0], s[2]}));
}

} // namespace
