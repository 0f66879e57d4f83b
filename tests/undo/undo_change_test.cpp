// Undo kind 12: changes made to the selected objects in place go back and
// come again, a group's members with it; a selection of more than 10,000
// objects is refused after the old step is gone.
#include <cstring>

#include "document/groups.h"
#include "tests/undo/undo_fixture.h"

namespace {

using UndoChange = UndoDocument;

TEST_F(UndoChange, AttributesOfTheSelectionGoBackAndComeAgain)
{
    int16_t a = MakeObject(kKindPolygon, 8, 0x11);
    int16_t b = MakeObject(kKindOval);
    int16_t c = MakeObject(kKindOval);
    Select({a, b});
    ASSERT_EQ(BeginUndo(kUndoChange), 0);
    ASSERT_GT(CopyObject(), 1);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b, c}));
    // The change: a new fill and new data, in place.
    GetObjectRecord(a)->fillPattern = 42;
    GetObjectRecord(b)->fillPattern = 43;
    std::memset(GetObjectDataPtr(a), 0x22, 8);

    PerformUndo();
    EXPECT_NE(GetObjectRecord(a)->fillPattern, 42);
    EXPECT_NE(GetObjectRecord(b)->fillPattern, 43);
    EXPECT_TRUE(DataIs(a, 0x11));
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b, c}));
    EXPECT_TRUE(ZIndexesMatchSlots());
    EXPECT_EQ(UndoKind(), kUndoChange);

    PerformUndo();
    EXPECT_EQ(GetObjectRecord(a)->fillPattern, 42);
    EXPECT_EQ(GetObjectRecord(b)->fillPattern, 43);
    EXPECT_TRUE(DataIs(a, 0x22));
    EXPECT_EQ(UndoKind(), kUndoChange);
}

TEST_F(UndoChange, AGroupKeepsItsMembersAcrossTheExchange)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    int16_t group = MakeObject(kKindContainer);
    AddObjectToContainer(group, a);
    AddObjectToContainer(group, b);
    Select({group});
    ASSERT_EQ(BeginUndo(kUndoChange), 0);
    GetObjectRecord(a)->penPattern = 9;
    PerformUndo();
    // The group now lists the saved copies, each with the group as parent.
    ASSERT_EQ(GetChildObject(group, -1), 2);
    for (int16_t i = 0; i < 2; ++i) {
        int16_t member = GetChildObject(group, i);
        EXPECT_EQ(GetObjectRecord(member)->parent, group);
        EXPECT_NE(GetObjectRecord(member)->penPattern, 9);
    }
    PerformUndo();
    EXPECT_EQ(GetChildObject(group, 0), a);
    EXPECT_EQ(GetObjectRecord(a)->penPattern, 9);
    EXPECT_EQ(GetObjectRecord(a)->parent, group);
}

TEST_F(UndoChange, FreedObjectsAreLeftOutOfTheExchange)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    Select({a, b});
    ASSERT_EQ(BeginUndo(kUndoChange), 0);
    GetObjectRecord(b)->fillPattern = 50;
    Select({b});
    RemoveObjectFromLayer(a);
    GetObjectRecord(a)->kind = kKindFree;
    SetFreeObjectCount(static_cast<int16_t>(FreeObjectCount() + 1));
    ReleaseObjectId(a);
    PerformUndo();
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindFree);
    EXPECT_NE(GetObjectRecord(b)->fillPattern, 50);
}

} // namespace
