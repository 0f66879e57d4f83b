// The editing commands record their undo steps: Group, Arrange, Duplicate
// and nudges are undone and, by a second Undo, redone; Ungroup leaves none.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/duplicate.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_nudge.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "tests/editing/editing_fixture.h"
#include "tests/undo/undo_reset.h"

namespace {

constexpr uint8_t kSolidFill = 254;

class CommandUndoTest : public EditingDocument {
protected:
    void SetUp() override
    {
        EditingDocument::SetUp();
        StartWithoutUndo();
        SetAppGlobalShort(46, -1);
        SetAppGlobalLong(130, Pts(10));
        SetAppGlobalLong(131, Pts(10));
        LivePortProcs()->setDC(canvas().dc());
    }
    void TearDown() override
    {
        FreeUndoRecord();
        EditingDocument::TearDown();
    }

    static int16_t UndoKind() { return TheDocumentState().undoKind; }

    static void Select(const std::vector<int16_t>& ids)
    {
        DeselectAll();
        for (int16_t id : ids)
            AddToSelection(id);
    }

    // A black filled rectangle with no pen.
    int16_t MakeFilled(int left, int top, int right, int bottom)
    {
        int16_t id = MakeShape(kKindRectangle, left, top, right, bottom);
        ObjectRecord* r = GetObjectRecord(id);
        r->fillPattern = kSolidFill;
        r->penPattern = 0;
        r->drawMode = 8;
        for (int i = 0; i < 3; ++i) {
            r->foreColor[i] = 0;
            r->backColor[i] = 0xFFFF;
        }
        return id;
    }

    bool Black(int x, int y) { return GetPixel(canvas().dc(), x, y) == RGB(0, 0, 0); }
};

TEST_F(CommandUndoTest, GroupIsUndoneIntoItsMembersAndRedone)
{
    int16_t a = MakeShape(kKindRectangle, 0, 0, 10, 10);
    int16_t b = MakeShape(kKindRectangle, 20, 0, 30, 10);
    int16_t c = MakeShape(kKindOval, 40, 0, 50, 10);
    int16_t d = MakeShape(kKindRectangle, 60, 0, 70, 10);
    Select({b, d});
    GroupCommand();
    ASSERT_EQ(UndoKind(), kUndoGroup);
    ASSERT_EQ(CountSelected(), 1);
    int16_t group = GetSelectedObject(0);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, group, c}));

    PerformUndo();
    EXPECT_EQ(UndoKind(), kUndoUngroup);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b, c, d}));
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{b, d}));
    EXPECT_EQ(GetObjectRecord(b)->parent, 0);
    // The selection's bounds were recomputed around the members.
    EXPECT_EQ(BoundsOf(kSelectionObject).left, Pts(20));
    EXPECT_EQ(BoundsOf(kSelectionObject).right, Pts(70));

    PerformUndo();
    EXPECT_EQ(UndoKind(), kUndoGroup);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, group, c}));
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{group}));
    EXPECT_EQ(GetObjectRecord(b)->parent, group);
    EXPECT_EQ(GetObjectRecord(group)->kind, kKindContainer);

    // Ungroup forgets the step rather than recording one.
    UngroupCommand();
    EXPECT_EQ(UndoKind(), kUndoNone);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b, d, c}));
}

TEST_F(CommandUndoTest, ThreeShufflesOfOneSelectionAreOneUndoStep)
{
    std::vector<int16_t> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(MakeShape(kKindRectangle, 10 * i, 0, 10 * i + 8, 8));
    Select({ids[0]});
    for (int i = 0; i < 3; ++i)
        ArrangeSelection(kArrangeStepUp);
    ASSERT_EQ(UndoKind(), kUndoShuffle);
    std::vector<int16_t> shuffled{ids[1], ids[2], ids[3], ids[0], ids[4]};
    EXPECT_EQ(LayerIds(), shuffled);

    PerformUndo();
    EXPECT_EQ(LayerIds(), ids);
    EXPECT_EQ(UndoKind(), kUndoReordered);
    PerformUndo();
    EXPECT_EQ(LayerIds(), shuffled);

    // Another selection's shuffle begins a step of its own.
    ArrangeSelection(kArrangeStepUp);
    Select({ids[4]});
    ArrangeSelection(kArrangeStepDown);
    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{ids[1], ids[2], ids[3], ids[4], ids[0]}));
}

TEST_F(CommandUndoTest, SendToBackAndBringToFrontAreUndone)
{
    // Id 2 is never appended to a layer: the first object stays out of it.
    MakeShape(kKindRectangle, 0, 0, 1, 1);
    RemoveObjectFromLayer(2);
    int16_t a = MakeShape(kKindRectangle, 0, 0, 10, 10);
    int16_t b = MakeShape(kKindRectangle, 20, 0, 30, 10);
    int16_t c = MakeShape(kKindRectangle, 40, 0, 50, 10);
    for (int16_t mode : {kArrangeToBack, kArrangeToFront}) {
        SCOPED_TRACE(mode);
        Select({mode == kArrangeToBack ? c : a});
        std::vector<int16_t> before = LayerIds();
        ArrangeSelection(mode);
        EXPECT_EQ(UndoKind(), kUndoReorder);
        std::vector<int16_t> after = LayerIds();
        EXPECT_NE(after, before);
        PerformUndo();
        EXPECT_EQ(LayerIds(), before);
        PerformUndo();
        EXPECT_EQ(LayerIds(), after);
    }
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{c, b, a}));
}

TEST_F(CommandUndoTest, UndoOfDuplicatesTakesEveryCopyOfTheSequenceOut)
{
    int16_t r = MakeShape(kKindRectangle, 0, 0, 20, 20);
    Select({r});
    DuplicateSelection();
    ASSERT_EQ(UndoKind(), kUndoDuplicate);
    int16_t first = GetSelectedObject(0);
    ASSERT_NE(first, r);
    DuplicateSelection();
    int16_t second = GetSelectedObject(0);
    EXPECT_EQ(UndoKind(), kUndoDuplicate);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{r, first, second}));
    // The menu shows the kind's own name for the step.
    EXPECT_STREQ(GetUndoItemText(), "");

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{r}));
    EXPECT_EQ(CountSelected(), 0);
    EXPECT_EQ(UndoKind(), kUndoDelete);

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{r, first, second}));
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{first, second}));
    EXPECT_EQ(BoundsOf(second).left, Pts(20));
}

TEST_F(CommandUndoTest, ARunOfNudgesIsOneStepAndItsUndoRepaintsTheOldPlace)
{
    int16_t r = MakeFilled(20, 20, 40, 40);
    Select({r});
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(NudgeSelection(kKeyRight, 10), 1);
    ASSERT_EQ(UndoKind(), kUndoNudge);
    EXPECT_EQ(BoundsOf(r).left, Pts(50));
    // The nudge redrew the selection: the rectangle now shows at its new place.
    EXPECT_TRUE(Black(55, 30));

    PerformUndo();
    EXPECT_EQ(BoundsOf(r).left, Pts(20));
    EXPECT_EQ(UndoKind(), kUndoDrag);
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{r}));
    EXPECT_TRUE(Black(25, 30));
    EXPECT_FALSE(Black(65, 30));

    PerformUndo();
    EXPECT_EQ(BoundsOf(r).left, Pts(50));
    EXPECT_FALSE(Black(25, 30));
    EXPECT_TRUE(Black(65, 30));
}

TEST_F(CommandUndoTest, UndoAndRedoOfADeletionRepaintTheObjectsArea)
{
    int16_t r = MakeFilled(20, 20, 40, 40);
    Select({r});
    ASSERT_EQ(BeginUndo(kUndoDelete), 0);
    DeselectAll();
    EXPECT_FALSE(Black(30, 30)) << "nothing drew the rectangle yet";

    PerformUndo();
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{r}));
    EXPECT_TRUE(Black(30, 30));
    EXPECT_EQ(BoundsOf(kSelectionObject).left, Pts(20)) << "the selection's bounds follow its members";

    PerformUndo();
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_FALSE(Black(30, 30));
}

} // namespace
