// Clicking on empty paper ends what the selection was in the middle of: a
// special effect whose handles were being dragged, and the point editing of
// paths; nothing of either is left on the screen or in the document.
#include <gtest/gtest.h>

#include "document/document_state.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/kinds/composite_paths.h"
#include "shapes/pointedit/point_edit_list.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"

using namespace scenario;

namespace {

constexpr UINT kSkew = 6913;

bool AnyObjectInPointEdit()
{
    for (int16_t id : TopLevelObjects()) {
        if (GetObjectRecord(id)->flags & kObjectPointEdit)
            return true;
    }
    return false;
}

TEST(SelectionEndScenario, AClickBesideASkewEndsTheEffectAndKeepsWhatItDid)
{
    TempDir folder;
    const std::string path = folder.file("skewed.mrs");
    std::vector<std::string> skewed;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Menu(kSkew);
    user.Do([] { ASSERT_EQ(GetSelectionState(), 97) << "no effect runs"; });
    // The top-right corner dragged to the right skews the box.
    user.Drag({200, 100}, {240, 100});
    user.Do([&] {
        EXPECT_EQ(GetSelectionState(), 97) << "the effect ended with the drag";
        EXPECT_NE(EffectFrameHandle(), Handle{});
        skewed = DescribeDocument();
    });
    user.Click({400, 400});
    user.Do([&] {
        EXPECT_EQ(GetSelectionState(), kSelectionNone);
        EXPECT_EQ(EffectFrameHandle(), Handle{}) << "the effect's frame outlived its edit";
        EXPECT_EQ(uint32_t{TheDocumentState().effectState}, 0u) << "the effect's handle outlived its edit";
        EXPECT_EQ(DescribeDocument(), skewed) << "ending the effect changed the drawing";
    });
    user.Snapshot("skew_ended");
    ExpectStableViewRepaint(user, "skew_ended");
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(ReopenInFreshProgram(path), skewed);
}

TEST(SelectionEndScenario, AClickBesidePathsInPointEditingEndsTheEditing)
{
    TempDir folder;
    const std::string path = folder.file("joined.mrs");
    std::vector<std::string> joined;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Tool(kOvalTool);
    user.Drag({150, 130}, {260, 220});
    user.Menu(kSelectAll);
    user.Menu(kMakeComposite);
    user.Do([&] { joined = DescribeDocument(); });
    // A double click opens the composite into its paths in point editing.
    user.DoubleClick({100, 130});
    user.Do([] {
        ASSERT_EQ(TopLevelObjects().size(), 2u);
        ASSERT_NE(AnySelectedInPointEdit(), 0);
    });
    // A double click on empty paper ends point editing.
    user.DoubleClick({400, 400});
    user.Do([&] {
        EXPECT_EQ(GetSelectionState(), kSelectionNone);
        EXPECT_FALSE(AnyObjectInPointEdit()) << "a path stayed in point editing";
        ASSERT_EQ(TopLevelObjects().size(), 1u) << "the paths were not joined again";
        EXPECT_TRUE(IsCompositePath(TopLevelObjects()[0]));
        EXPECT_EQ(DescribeDocument(), joined);
    });
    user.Snapshot("point_editing_ended");
    ExpectStableViewRepaint(user, "point_editing_ended");
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(ReopenInFreshProgram(path), joined);
}

} // namespace
