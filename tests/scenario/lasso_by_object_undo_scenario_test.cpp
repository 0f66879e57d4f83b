// Lasso > select by object in a user's hands: the shape the selection is
// taken from leaves the drawing, Undo gives it back in its place beside the
// painting, and a second Undo takes it again with the same selection.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/document_state.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "paint/float_selection.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/user_rect.h"

using namespace scenario;

namespace {

// Follows one painting and one rectangle through the lasso command and three uses of Undo, which
// in turn undo it, redo it and undo it again. The object ids, their order, the description of the
// document and the selected pixel bounds are captured by early steps and serve as the yardstick
// for later ones. The mode tells whether the painting is being edited or the drawing is.
constexpr UINT kLassoFromObject = 7427;
constexpr int16_t kDrawingMode = 29;
constexpr int16_t kPaintMode = 30;

bool Listed(int16_t object)
{
    std::vector<int16_t> ids = TopLevelObjects();
    return std::find(ids.begin(), ids.end(), object) != ids.end();
}

bool Selected(int16_t object)
{
    for (int16_t i = 0; i < CountSelected(); ++i) {
        if (GetSelectedObject(i) == object)
            return true;
    }
    return false;
}

} // namespace

TEST(LassoByObjectScenario, UndoGivesTheShapeBackAndRedoTakesItAgain)
{
    TempDir folder;
    const std::string path = folder.file("byobject.mrs");
    int16_t painting = -1;
    int16_t shape = -1;
    std::vector<int16_t> order;
    std::vector<std::string> drawn;
    RECT taken = {};
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {260, 220});
    // The id is taken while the painting is still being edited, since the tools picked next leave
    // it.
    user.Do([&] { painting = TheDocumentState().paintObject; });
    user.Tool(kSelectionTool);
    user.Tool(kRectangleTool);
    user.Drag({140, 140}, {200, 190});
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, kDrawingMode);
        // The rectangle just drawn is the only selected object, which is how its id is learned.
        // The checks stop this step if the rectangle went into the painting instead.
        ASSERT_EQ(CountSelected(), 1);
        shape = GetSelectedObject(0);
        ASSERT_NE(shape, painting);
    });
    user.Menu(kSelectAll);
    user.Do([&] {
        ASSERT_EQ(CountSelected(), 2);
        // Captured after Select All, so this is the exact state that Undo must restore, the order
        // of the objects included.
        order = TopLevelObjects();
        drawn = DescribeDocument();
    });
    user.Menu(kLassoFromObject);
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, kPaintMode) << "the painting is not being edited";
        EXPECT_FALSE(Listed(shape)) << "the shape is still in the drawing";
        ASSERT_NE(FloatingPaintSelection(), nullptr);
        // The bounds are copied, so they can still be compared after Undo and redo have replaced
        // the selection.
        taken = FloatingPaintSelection()->pixelBounds;
        EXPECT_FALSE(IsRectEmpty(&taken)) << "nothing was selected by the shape";
    });
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(TheDocumentState().mode, kDrawingMode) << "painting did not end";
        EXPECT_EQ(TopLevelObjects(), order) << "the shape is not back in its place";
        EXPECT_EQ(DescribeDocument(), drawn);
        EXPECT_TRUE(Selected(painting) && Selected(shape)) << "the painting and the shape are not selected";
    });
    ExpectStableViewRepaint(user, "lasso_by_object_undone");
    user.Menu(kUndo);
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, kPaintMode) << "redo did not edit the painting again";
        EXPECT_FALSE(Listed(shape)) << "redo left the shape in the drawing";
        ASSERT_NE(FloatingPaintSelection(), nullptr);
        RECT now = FloatingPaintSelection()->pixelBounds;
        EXPECT_TRUE(EqualRect(&now, &taken)) << "redo did not select the shape's pixels again";
    });
    ExpectStableViewRepaint(user, "lasso_by_object_redone");
    // This third Undo reverses the redo, so the file saved next holds both objects and must reopen
    // as the description taken before the lasso command.
    user.Menu(kUndo);
    user.Do([&] { EXPECT_EQ(TopLevelObjects(), order); });
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(ReopenInFreshProgram(path), drawn);
}
