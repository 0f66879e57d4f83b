// Drawing as a user does: a shape drawn with a toolbox tool, moved with the
// selection tool, saved through the file dialog and found again in a fresh
// start of the program.
#include <gtest/gtest.h>

#include "document/object_table.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"

using namespace scenario;

namespace {

TEST(DrawingScenario, ARectangleDrawnMovedAndSavedReopensTheSame)
{
    TempDir folder;
    const std::string path = folder.file("moved.mrs");
    std::vector<std::string> before;
    std::vector<int16_t> drawn;
    RECT moved{};

    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Do([&] { drawn = TopLevelObjects(); });
    user.ExpectStableRepaint("scenario_rectangle_drawn");
    user.Tool(kSelectionTool);
    user.Drag({120, 100}, {160, 130});
    user.Do([&] {
        ASSERT_EQ(drawn.size(), 1u);
        const ObjectRecord* record = GetObjectRecord(drawn[0]);
        ASSERT_NE(record, nullptr);
        moved = RECT{record->bounds[0], record->bounds[1], record->bounds[2], record->bounds[3]};
    });
    user.ExpectStableRepaint("scenario_rectangle_moved");
    user.SaveAs(path);
    user.Do([&] { before = DescribeDocument(); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

    ASSERT_EQ(drawn.size(), 1u) << "the drag with the rectangle tool made one object";
    EXPECT_EQ(moved.left, 140);
    EXPECT_EQ(moved.top, 130);
    EXPECT_EQ(moved.right, 240);
    EXPECT_EQ(moved.bottom, 190);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(ReopenInFreshProgram(path), before);
}

} // namespace
