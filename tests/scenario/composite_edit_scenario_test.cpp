// A composite path is reshaped as its members: a double click breaks it into
// its paths in point editing, and ending the editing joins them again, in
// the drawing and in the saved file.
#include <gtest/gtest.h>

#include "core/cursors.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shapes/kinds/composite_paths.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shell/document/document_window.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user.h"

using namespace scenario;

namespace {

HCURSOR Resource(int16_t number)
{
    return LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(number));
}

// The tool cursor at a document point of the active view.
HCURSOR CursorAt(DocPoint at)
{
    RECT r = ScreenRectOf(at, {at.h + 1, at.v + 1});
    POINT p{r.left, r.top};
    ScreenToClient(GetActiveView(), &p);
    SetToolCursor(static_cast<int32_t>(static_cast<uint16_t>(p.x)) | (static_cast<int32_t>(p.y) << 16));
    return GetCurrentCursor();
}

TEST(CompositeEditScenario, ADoubleClickEditsTheMembersAndEndingTheEditJoinsThemAgain)
{
    TempDir folder;
    const std::string path = folder.file("joined.mrs");
    std::vector<std::string> joined;
    std::vector<std::string> rejoined;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Tool(kOvalTool);
    user.Drag({150, 130}, {260, 220});
    user.Menu(kSelectAll);
    user.Menu(kMakeComposite);
    user.Do([&] {
        ASSERT_EQ(TopLevelObjects().size(), 1u);
        ASSERT_TRUE(IsCompositePath(TopLevelObjects()[0]));
        joined = DescribeDocument();
    });
    user.DoubleClick({100, 130});
    user.Do([&] {
        EXPECT_EQ(TopLevelObjects().size(), 2u) << "the composite was not opened into its paths";
        EXPECT_EQ(CountSelected(), 2);
        EXPECT_NE(AnySelectedInPointEdit(), 0) << "the paths are not in point editing";
        // Over a corner point of the rectangle's path.
        HCURSOR cursor = CursorAt({100, 100});
        EXPECT_TRUE(cursor == Resource(13) || cursor == Resource(14) || cursor == Resource(6))
            << "point editing shows no path-editing cursor";
    });
    user.Snapshot("composite_point_editing");
    ExpectStableViewRepaint(user, "composite_point_editing");
    // The selection tool's button ends the editing.
    user.Tool(kSelectionTool);
    user.Do([&] {
        ASSERT_EQ(TopLevelObjects().size(), 1u) << "the edited paths were not joined again";
        EXPECT_TRUE(IsCompositePath(TopLevelObjects()[0]));
        rejoined = DescribeDocument();
    });
    ExpectStableViewRepaint(user, "composite_rejoined");
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(rejoined.size(), joined.size());
    EXPECT_EQ(ReopenInFreshProgram(path), rejoined);
}

} // namespace
