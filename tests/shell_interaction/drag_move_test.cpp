// Dragging the selection in a real view: a press held past the click delay
// moves the object by the pointer's way under one undo step, a quick click
// moves nothing, and Ctrl drags a copy.
#include "tests/shell_interaction/interaction_fixture.h"

#include <gmock/gmock.h>

#include "document/document_state.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

using ::testing::ElementsAre;

// Held still for the click delay, then a walk to (x, y), held there so the
// last position is shown, and released.
std::vector<MouseStep> DragTo(int fromX, int fromY, int x, int y, const char* snapshot = nullptr)
{
    std::vector<MouseStep> steps(7, MouseStep{fromX, fromY, -1});
    for (int i = 1; i <= 4; ++i)
        steps.push_back(MouseStep{fromX + (x - fromX) * i / 4, fromY + (y - fromY) * i / 4, -1});
    for (int i = 0; i < 5; ++i)
        steps.push_back(MouseStep{x, y, -1});
    steps.push_back(MouseStep{x, y, 0, snapshot});
    return steps;
}

class DragMove : public InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        a = MakeRect(20, 20, 100, 80);
        b = MakeRect(150, 40, 220, 120);
        InvalidateRect(view, nullptr, TRUE);
        WinplatTestRunUntilIdle();
        TheDocumentState().undoKind = kUndoNone;
    }
    int16_t a = 0, b = 0;
};

TEST_F(DragMove, AHeldPressMovesTheObjectByThePointersWay)
{
    Press(50, 50, DragTo(50, 50, 80, 70, "shell_drag_outline.png"));
    EXPECT_EQ(Bounds(a).left, 50);
    EXPECT_EQ(Bounds(a).top, 40);
    EXPECT_EQ(Bounds(a).right, 130);
    EXPECT_EQ(Bounds(a).bottom, 100);
    EXPECT_EQ(Bounds(b).left, 150) << "the other object stays";
    EXPECT_THAT(Selected(), ElementsAre(a));
    EXPECT_EQ(TheDocumentState().undoKind, kUndoDrag);
    WinplatTestSaveScreen(PicturePath("shell_drag_done.png").c_str());
}

TEST_F(DragMove, AQuickClickMovesNothingAndStartsNoUndo)
{
    Click(50, 50);
    EXPECT_EQ(Bounds(a).left, 20);
    EXPECT_EQ(Bounds(a).top, 20);
    EXPECT_EQ(TheDocumentState().undoKind, kUndoNone);
    EXPECT_THAT(Selected(), ElementsAre(a));
}

TEST_F(DragMove, SeveralSelectedObjectsMoveTogether)
{
    Click(50, 50);
    Click(180, 60, {VK_SHIFT});
    Press(50, 50, DragTo(50, 50, 60, 90));
    EXPECT_EQ(Bounds(a).left, 30);
    EXPECT_EQ(Bounds(a).top, 60);
    EXPECT_EQ(Bounds(b).left, 160);
    EXPECT_EQ(Bounds(b).top, 80);
}

TEST_F(DragMove, CtrlDragsACopyAndLeavesTheSourceInPlace)
{
    Press(50, 50, DragTo(50, 50, 90, 50), {VK_CONTROL});
    EXPECT_EQ(Bounds(a).left, 20) << "the source stays";
    std::vector<int16_t> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    int16_t copy = selected[0];
    EXPECT_NE(copy, a);
    EXPECT_EQ(GetObjectRecord(copy)->kind, kKindRectangle);
    EXPECT_EQ(Bounds(copy).left, 60);
    EXPECT_EQ(Bounds(copy).top, 20);
    EXPECT_EQ(TheDocumentState().undoKind, kUndoCreate) << "undoing takes the copy away";
}

} // namespace
