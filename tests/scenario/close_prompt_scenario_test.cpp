// Closing a drawing the user emptied: the objects are gone from every layer,
// but the drawing changed, so Exit asks before the cleared file on disk is
// left holding what the user removed; a new drawing that never held an
// object, or a drawing opened and left alone, closes without a question.
#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

#include "core/app_globals.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr int32_t kVarChangeCounter = 58;

TEST(ClosePrompt, ANewDrawingWithNoObjectEverMadeClosesWithoutAsking)
{
    Script user;
    // No command of a new drawing changes it without making an object, so
    // the counter is moved on as a tool module may do.
    user.Do([] { SetAppGlobalShort(kVarChangeCounter, 2); });
    // An unanswered box would fail the run.
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
}

TEST(ClosePrompt, ClearingEveryObjectAsksToSaveAndYesSavesTheEmptyDrawing)
{
    TempDir folder;
    const std::string path = folder.file("cleared.mrs");
    std::vector<std::string> saved;
    std::vector<std::string> afterClear;

    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.SaveAs(path);
    user.Do([&] { saved = DescribeDocument(); });
    user.Menu(kSelectAll);
    user.Menu(kClear);
    // Undo and redo of the Clear leave the drawing cleared as well.
    user.Menu(kUndo);
    user.Menu(kUndo);
    user.Do([&] { afterClear = DescribeDocument(); });
    user.Quit({IDYES});
    EXPECT_EQ(user.Run(), 0);

    // One layer line, then one line per object.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(afterClear, std::vector<std::string>{"layer 0"});
    const std::string expected = "Save Changes To : " + Dos(path) + " ?";
    EXPECT_EQ(strcasecmp(LastMessageBoxText().c_str(), expected.c_str()), 0) << LastMessageBoxText();
    EXPECT_EQ(ReopenInFreshProgram(path), afterClear) << "Yes saved the cleared drawing";
}

TEST(ClosePrompt, ADrawingOpenedAndLeftAloneClosesWithoutAsking)
{
    TempDir folder;
    const std::string path = folder.file("kept.mrs");
    {
        Script user;
        user.Tool(kRectangleTool);
        user.Drag({100, 100}, {200, 160});
        user.SaveAs(path);
        user.Quit();
        ASSERT_EQ(user.Run(), 0);
    }
    // A box nobody answers fails the run.
    Script user;
    user.Quit();
    EXPECT_EQ(user.Run("\"" + Dos(path) + "\""), 0);
    EXPECT_EQ(ReopenInFreshProgram(path).size(), 2u) << "the rectangle is still there";
}

} // namespace
