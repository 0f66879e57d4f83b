// Select All by kind and layer, Duplicate and step-and-repeat, nudges and the
// data store check.
#include <cstring>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/extended.h"
#include "core/four_char_code.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/duplicate.h"
#include "document/groups.h"
#include "document/heap_check.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_disposal.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/select_all.h"
#include "document/selection.h"
#include "document/selection_nudge.h"
#include "tests/editing/editing_fixture.h"
#include "tests/support/test_layers.h"
#include "win/testing/memory.h"

namespace {

class EditCommandsTest : public EditingDocument {
protected:
    void SetUp() override
    {
        EditingDocument::SetUp();
        SetAppGlobalShort(46, -1); // no text being edited
        SetAppGlobalLong(130, Pts(10));
        SetAppGlobalLong(131, Pts(10));
    }

    template <typename Fill>
    int16_t AddLayer(bool active, Fill fill)
    {
        return AddTestLayer(active, fill);
    }

    static void SetAllLayersSwitch(bool on) { SetAppGlobalByte(230, on ? 1 : 0); }
};

TEST_F(EditCommandsTest, SelectAllWithAShapeToolSelectsThatKindOnlyHiddenLayersIncluded)
{
    int16_t rect = MakeShape(kKindRectangle, 0, 0, 10, 10);
    MakeShape(kKindOval, 0, 0, 10, 10);
    int16_t hiddenRect = 0;
    AddLayer(false, [&] {
        hiddenRect = MakeShape(kKindRectangle, 0, 0, 10, 10);
        MakeShape(kKindOval, 0, 0, 10, 10);
    });
    SetAppGlobalShort(6, kKindRectangle);
    SetAllLayersSwitch(true);
    SelectAll();
    EXPECT_EQ(SelectedIds().size(), 2u);
    EXPECT_TRUE(IsDescendantOf(kSelectionObject, rect));
    EXPECT_TRUE(IsDescendantOf(kSelectionObject, hiddenRect));
    EXPECT_EQ(CurrentLayer(), 0) << "the current layer is restored";
    EXPECT_EQ(GetAppGlobalShort(6), 1) << "the selection tool becomes current";

    SetAppGlobalShort(6, kKindRectangle);
    SetAllLayersSwitch(false);
    SelectAll();
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{rect}));
}

TEST_F(EditCommandsTest, SelectAllWithAnExternalToolTakesItsObjectsWhenItAsks)
{
    constexpr uint32_t kMine = FourCharCodeOf("MINE");
    int16_t mine = MakeShape(kKindExternal, 0, 0, 10, 10);
    GetObjectRecord(mine)->toolCode = kMine;
    int16_t other = MakeShape(kKindExternal, 20, 0, 30, 10);
    GetObjectRecord(other)->toolCode = FourCharCodeOf("OTHR");
    int16_t box = MakeShape(kKindRectangle, 40, 0, 50, 10);
    ASSERT_TRUE(CreateToolTable());
    ToolRecord tool{};
    tool.descriptor.code = kMine;
    tool.descriptor.capability[0] = 0x80000000u;
    ASSERT_GE(InsertToolRecord(tool), 0);
    TheDocumentState().toolModuleCode = kMine;
    SetAppGlobalShort(6, 52);
    SetAllLayersSwitch(false);
    SelectAll();
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{mine}));

    // A tool that does not ask gets everything, as the selection tool does.
    ToolRecordAt(0)->descriptor.capability[0] = 0;
    SetAppGlobalShort(6, 52);
    SelectAll();
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{mine, other, box}));
    DisposeToolTable();
    TheDocumentState().toolModuleCode = 0;
}

TEST_F(EditCommandsTest, SelectAllWithTheSelectionToolTakesTheLayerOrEveryVisibleLayer)
{
    int16_t a = MakeShape(kKindRectangle, 0, 0, 10, 10);
    int16_t b = MakeShape(kKindOval, 20, 20, 30, 30);
    int16_t hidden = 0;
    int16_t shown = 0;
    AddLayer(false, [&] { hidden = MakeShape(kKindRectangle, 0, 0, 10, 10); });
    AddLayer(true, [&] { shown = MakeShape(kKindLine, 40, 40, 50, 50); });
    SetAppGlobalShort(58, 0);
    SetAppGlobalShort(6, 1);
    SetAllLayersSwitch(false);
    SelectAll();
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{a, b}));
    EXPECT_EQ(GetSelectionState(), kSelectionObjects);
    EXPECT_EQ(GetAppGlobalShort(58), 0) << "selecting does not change the document";
    LongRect r = BoundsOf(kSelectionObject);
    EXPECT_EQ(r.right, Pts(30));

    SetAllLayersSwitch(true);
    SelectAll();
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{a, b, shown}));
    EXPECT_TRUE(MultiLayerSelection());
    EXPECT_EQ(GetAppGlobalShort(58), 0);
    (void)hidden;
}

TEST_F(EditCommandsTest, DuplicateObjectCopiesTheTreeAndKeepsOwnedCopiesOutOfTheLayers)
{
    int16_t a = MakeObject(kKindPolygon, 24, 0x5A);
    int16_t b = MakeShape(kKindRectangle, 0, 0, 10, 10);
    AddToSelection(a);
    AddToSelection(b);
    GroupCommand();
    int16_t g = GetSelectedObject(0);
    int16_t text = MakeObject(kKindText, 12, 0x33);
    RemoveObjectFromLayer(text);
    GetObjectRecord(g)->nextAttached = text;
    GetObjectRecord(g)->flags |= kObjectLocked;
    ClearSelection();

    int16_t copy = DuplicateObject(g);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{g, copy}));
    EXPECT_EQ(GetObjectRecord(copy)->flags & kObjectLocked, 0);
    ASSERT_EQ(GetChildObject(copy, -1), 2);
    int16_t a2 = GetChildObject(copy, 0);
    EXPECT_NE(a2, a);
    EXPECT_EQ(GetObjectRecord(a2)->parent, copy);
    EXPECT_TRUE(DataIs(a2, 0x5A));
    EXPECT_EQ(GetObjectRecord(a2)->dataSize, 24u);
    int16_t text2 = GetObjectRecord(copy)->nextAttached;
    ASSERT_GT(text2, 0);
    EXPECT_NE(text2, text);
    EXPECT_TRUE(DataIs(text2, 0x33));
    EXPECT_EQ(FindLayerOfObject(text2), -1) << "attached copies lie in no layer list";
    EXPECT_EQ(CheckDocumentHeap(), 1);
    EXPECT_EQ(DuplicateObject(-2), -1);
}

TEST_F(EditCommandsTest, ADuplicateThatRunsOutOfMemoryLeavesNoPartialCopy)
{
    int16_t a = MakeObject(kKindPolygon, 4000, 1);
    int16_t b = MakeObject(kKindPolygon, 70000, 2);
    AddToSelection(a);
    AddToSelection(b);
    GroupCommand();
    int16_t g = GetSelectedObject(0);
    std::vector<int16_t> before = LayerIds();
    int16_t freeBefore = FreeObjectCount();
    int16_t countBefore = ObjectCount();
    bool failed = false;
    for (DWORD nth = 1; nth < 12 && !failed; ++nth) {
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        int16_t copy = DuplicateObject(g);
        WinplatResetMemoryTesting();
        if (copy >= 0) {
            DisposeObject(copy);
            continue;
        }
        failed = true;
        EXPECT_EQ(LayerIds(), before);
        EXPECT_EQ(ObjectCount() - FreeObjectCount(), countBefore - freeBefore) << "every partial copy went";
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(CheckDocumentHeap(), 1);
}

TEST_F(EditCommandsTest, DuplicateRepeatsTheOffsetTheUserGaveThePreviousCopy)
{
    int16_t r = MakeShape(kKindRectangle, 100, 100, 120, 110);
    AddToSelection(r);
    DuplicateSelection();
    ASSERT_EQ(CountSelected(), 1);
    int16_t first = GetSelectedObject(0);
    EXPECT_NE(first, r);
    EXPECT_EQ(BoundsOf(first).left, Pts(110));
    EXPECT_EQ(BoundsOf(first).top, Pts(110));
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{r, first}));

    OffsetObject(first, Pts(30), 0); // the user moves the copy
    RecalcGroupBounds(kSelectionObject);
    DuplicateSelection();
    int16_t second = GetSelectedObject(0);
    EXPECT_EQ(BoundsOf(second).left, BoundsOf(first).left + Pts(40));
    EXPECT_EQ(BoundsOf(second).top, BoundsOf(first).top + Pts(10));
    EXPECT_EQ(RememberedDuplicate(), second);

    ClearSelection();
    AddToSelection(second);
    DuplicateSelection();
    EXPECT_EQ(BoundsOf(GetSelectedObject(0)).left, BoundsOf(second).left + Pts(10))
        << "after the selection was cleared the default offset applies again";
}

TEST_F(EditCommandsTest, AFirstDuplicateMovesAtLeastOneGridStep)
{
    StoreExtended80(36.0L, AppGlobalAddress(140));
    int16_t r = MakeShape(kKindRectangle, 0, 0, 20, 20);
    AddToSelection(r);
    DuplicateSelection();
    EXPECT_EQ(BoundsOf(GetSelectedObject(0)).left, Pts(36));
    EXPECT_EQ(BoundsOf(GetSelectedObject(0)).top, Pts(36));
}

TEST_F(EditCommandsTest, DuplicatingTheFreshDuplicateContinuesTheUndoStep)
{
    int16_t r = MakeShape(kKindRectangle, 0, 0, 20, 20);
    AddToSelection(r);
    EXPECT_EQ(IsNewDuplicateSequence(), 1) << "no duplicate undo step yet";
    // The undo step of a duplicate lists the copies made so far.
    int16_t undoCopy = MakeObject(kKindContainer);
    ASSERT_EQ(AllocObjectData(undoCopy, 12), 1);
    static_cast<uint16_t*>(GetObjectDataPtr(undoCopy))[0] = 1;
    static_cast<uint16_t*>(GetObjectDataPtr(undoCopy))[1] = static_cast<uint16_t>(r);
    GetObjectRecord(undoCopy)->kind = kKindRectangle;
    SetAppGlobalShort(75, undoCopy);
    SetAppGlobalShort(74, 10);
    EXPECT_EQ(IsNewDuplicateSequence(), 0);
    EXPECT_EQ(GetObjectRecord(undoCopy)->kind, kKindRectangle);
    SetAppGlobalShort(74, 7);
    EXPECT_EQ(IsNewDuplicateSequence(), 1);
    SetAppGlobalShort(75, -1);
}

TEST_F(EditCommandsTest, NudgesMoveUnlockedObjectsAndRefuseRightAndUpWhenLocked)
{
    int16_t free = MakeShape(kKindRectangle, 20, 20, 30, 30);
    int16_t locked = MakeShape(kKindRectangle, 40, 40, 50, 50);
    GetObjectRecord(locked)->flags |= kObjectLocked;
    AddToSelection(free);
    AddToSelection(locked);
    ExpectLockWarning();
    EXPECT_EQ(NudgeSelection(kKeyRight, 1), 0);
    CheckLockWarningShown();
    EXPECT_EQ(BoundsOf(free).left, Pts(20));
    EXPECT_EQ(NudgeSelection(kKeyLeft, 1), 1);
    EXPECT_EQ(BoundsOf(free).left, Pts(19));
    EXPECT_EQ(BoundsOf(locked).left, Pts(40));
    EXPECT_EQ(NudgeSelection(kKeyDown, 3), 1);
    EXPECT_EQ(BoundsOf(free).top, Pts(23));
    EXPECT_EQ(NudgeSelection(65, 1), 0) << "not an arrow key";
    SetSelectionState(kSelectionEffectHandles);
    EXPECT_EQ(NudgeSelection(kKeyDown, 1), 0);
}

TEST_F(EditCommandsTest, ANudgeThatWouldPushTheSelectionOffThePageIsDroppedOnThatAxis)
{
    int16_t r = MakeShape(kKindRectangle, 0, 0, 3, 3);
    AddToSelection(r);
    EXPECT_EQ(NudgeSelection(kKeyLeft, 1), 1);
    EXPECT_EQ(BoundsOf(r).left, -Pts(1)) << "right edge 2 stays";
    EXPECT_EQ(NudgeSelection(kKeyLeft, 1), 1);
    EXPECT_EQ(BoundsOf(r).left, -Pts(1)) << "right edge would fall to 1";
    EXPECT_EQ(NudgeSelection(kKeyDown, 1), 1);
    EXPECT_EQ(BoundsOf(r).top, Pts(1)) << "the other axis still moves";
}

TEST_F(EditCommandsTest, HeapCheckFindsOverlapsAndBadSizes)
{
    int16_t a = MakeObject(kKindPolygon, 16, 1);
    int16_t b = MakeObject(kKindPolygon, 16, 2);
    EXPECT_EQ(CheckDocumentHeap(), 1);
    uint16_t offset = GetObjectRecord(b)->dataOffset;
    GetObjectRecord(b)->dataOffset = static_cast<uint16_t>(GetObjectRecord(a)->dataOffset + 8);
    EXPECT_EQ(CheckDocumentHeap(), 0);
    GetObjectRecord(b)->dataOffset = offset;
    GetObjectRecord(b)->dataSize = 0x80000000u;
    EXPECT_EQ(CheckDocumentHeap(), 0);
    GetObjectRecord(b)->dataSize = 16;
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(CheckDocumentHeap(), 1) << "too little memory to check";
}

} // namespace
