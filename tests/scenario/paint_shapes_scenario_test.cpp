// Shapes drawn with the shape tools while a paint object is painted: they
// become the painting's pixels, as the same shape drawn in the drawing looks
// on the screen, and the shape itself is not kept.
#include <gtest/gtest.h>

#include "basalt/offscreen_pixmap.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

// Which pixels of the area are not white, one character each.
std::string InkOf(const RECT& area)
{
    std::vector<COLORREF> pixels = ScreenPixels(area);
    std::string ink;
    for (COLORREF c : pixels)
        ink += c != RGB(255, 255, 255) ? '#' : '.';
    return ink;
}

TEST(PaintShapesScenario, EveryShapeToolDrawsIntoThePaintingAsIntoTheDrawing)
{
    const int tools[] = {kLineTool, kRectangleTool, kRoundRectTool, kOvalTool, kArcTool};
    for (int tool : tools) {
        SCOPED_TRACE(tool);
        std::string painted;
        std::string drawn;
        size_t objects = 0;
        Script user;
        // The same shape at (120, 120)-(180, 160) in a painting, and at
        // (320, 120)-(380, 160) in the drawing.
        user.Tool(tool);
        user.Drag({320, 120}, {380, 160});
        // The shape's handles go before it is looked at.
        user.Tool(kSelectionTool);
        user.Click({400, 400});
        user.Do([&] {
            drawn = InkOf(ScreenRectOf({310, 110}, {390, 170}));
            objects = TopLevelObjects().size();
        });
        ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
        user.Drag({100, 100}, {250, 200});
        user.Tool(tool);
        user.Drag({120, 120}, {180, 160});
        user.Do([&] {
            ASSERT_EQ(TheDocumentState().mode, 30) << "the painting was left";
            painted = InkOf(ScreenRectOf({110, 110}, {190, 170}));
            // The painting is the only new object: the shape went into it.
            EXPECT_EQ(TopLevelObjects().size(), objects + 1);
        });
        user.ExpectStableRepaint("paint_shape_" + std::to_string(tool));
        if (tool == kOvalTool)
            user.Snapshot("paint_shape_oval");
        user.Menu(kUndo);
        user.Do([&] {
            EXPECT_EQ(InkOf(ScreenRectOf({110, 110}, {190, 170})).find('#'), std::string::npos)
                << "Undo left the shape in the painting";
        });
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);
        ASSERT_NE(drawn.find('#'), std::string::npos);
        ASSERT_EQ(painted.size(), drawn.size());
        // Every pixel the shape inks in the drawing is inked in the painting,
        // and the painting has no ink outside the shape's box.
        size_t first = drawn.find('#');
        size_t last = drawn.rfind('#');
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (drawn[i] == '#') {
                EXPECT_EQ(painted[i], '#') << "pixel " << i % 80 << "," << i / 80;
            }
            if (i < first - first % 80 || i > last + (80 - last % 80)) {
                EXPECT_EQ(painted[i], '.') << "pixel " << i % 80 << "," << i / 80;
            }
        }
    }
}

// Shapes with their white fill look in a painting of each depth as they do in
// the drawing, inside and outline alike.
TEST(PaintShapesScenario, AtEveryDepthEveryShapeLooksAsInTheDrawing)
{
    // The depth and how far down the depth menu it is ("1 Bit" first).
    const struct {
        int depth;
        int downs;
    } depths[] = {{1, 1}, {8, 3}, {24, 4}};
    const int tools[] = {kLineTool, kRectangleTool, kRoundRectTool, kOvalTool, kArcTool};
    for (const auto& d : depths) {
        for (int tool : tools) {
            SCOPED_TRACE(testing::Message() << "depth " << d.depth << " tool " << tool);
            std::string painted;
            std::string drawn;
            Script user;
            HoldOnGroupCell(user, kPaintToolsGroup, kPaintObjectCell);
            for (int i = 0; i < d.downs; ++i)
                user.Key(VK_DOWN);
            user.Key(VK_RETURN);
            user.Key(VK_ESCAPE);
            user.Tool(tool);
            user.Drag({320, 120}, {380, 160});
            user.Tool(kSelectionTool);
            user.Click({400, 400});
            user.Do([&] { drawn = InkOf(ScreenRectOf({310, 110}, {390, 170})); });
            ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
            user.Drag({100, 100}, {250, 200});
            user.Tool(tool);
            user.Drag({120, 120}, {180, 160});
            user.Do([&] {
                ASSERT_EQ(TheDocumentState().mode, 30) << "the painting was left";
                EXPECT_EQ(EditedPaintMap()->GetPixelDepth(), d.depth);
                painted = InkOf(ScreenRectOf({110, 110}, {190, 170}));
            });
            if (tool == kRectangleTool)
                user.Snapshot("paint_shape_rectangle_" + std::to_string(d.depth) + "bit");
            user.Quit({IDNO});
            EXPECT_EQ(user.Run(), 0);
            EXPECT_NE(drawn.find('#'), std::string::npos);
            EXPECT_EQ(painted, drawn);
        }
    }
}

} // namespace
