// Starting a step with a name for the Undo item: by text and by the string of
// a built-in tool.
#include "shell/frame/again_command.h"
#include "tests/undo/undo_fixture.h"

namespace {

using UndoState = UndoDocument;

TEST_F(UndoState, AStepStartedWithANameShowsItInTheUndoItem)
{
    Select({MakeObject(kKindOval)});
    EXPECT_EQ(SetUndoState(kUndoReorder, "Recolor"), 0);
    EXPECT_EQ(UndoKind(), kUndoReorder);
    EXPECT_STREQ(GetUndoItemText(), "&Undo Recolor\tCtrl+Z");
    // The tools' names are strings 3000 + tool number.
    EXPECT_EQ(SetUndoStateById(kUndoReorder, 15), 0);
    EXPECT_STREQ(GetUndoItemText(), "&Undo Bucket\tCtrl+Z");
    EXPECT_EQ(SetUndoState(kUndoReorder, nullptr), 0);
    EXPECT_STREQ(GetUndoItemText(), "");
}

TEST_F(UndoState, IdTenThousandLeavesNothingToUndo)
{
    Select({MakeObject(kKindOval)});
    ASSERT_EQ(SetUndoStateById(kUndoReorder, 15), 0);
    SetUndoStateById(kUndoReorder, 10000);
    EXPECT_EQ(UndoKind(), kUndoNone);
    EXPECT_STREQ(GetUndoItemText(), "");
}

} // namespace
