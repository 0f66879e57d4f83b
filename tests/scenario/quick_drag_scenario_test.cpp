// Shapes drawn and moved with a quick hand: the press, a few moves and the
// release come in a fraction of a second, the release right after the last
// move. Each shape tool makes its object out to where the pointer was let go,
// the toolbox then shows the selection tool that is current again, and a
// flick with it moves the shape all the way and leaves the information bar
// describing it. A special effect's corner flicked into place lands where it
// was let go. A drag whose press ends a menu that Esc left in the bar draws
// its shape too.
#include <gtest/gtest.h>

#include "document/object_table.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/frame_window.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

struct Made {
    std::vector<int16_t> objects;
    int kind = -1;
    RECT bounds{};
    LRESULT markedTool = -1;
};

void Record(Made* made)
{
    made->objects = TopLevelObjects();
    made->markedTool = SendMessage(ToolboxWindow(), kPaletteGetValue, 0, 0);
    if (made->objects.size() != 1)
        return;
    const ObjectRecord* record = GetObjectRecord(made->objects[0]);
    ASSERT_NE(record, nullptr);
    made->kind = record->kind;
    made->bounds = RECT{record->bounds[0], record->bounds[1], record->bounds[2], record->bounds[3]};
}

TEST(QuickDragScenario, EveryShapeToolDrawsToWhereTheButtonCameUp)
{
    const int tools[] = {kLineTool, kRectangleTool, kRoundRectTool, kOvalTool, kArcTool};
    for (int tool : tools) {
        SCOPED_TRACE(tool);
        Made made;
        Script user;
        user.Tool(tool);
        user.QuickDrag({100, 100}, {180, 150});
        user.Do([&] { Record(&made); });
        user.ExpectStableRepaint("scenario_quick_drag_" + std::to_string(tool));
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);

        ASSERT_EQ(made.objects.size(), 1u) << "the quick drag made no object";
        EXPECT_EQ(made.kind, tool);
        EXPECT_EQ(made.bounds.left, 100);
        EXPECT_EQ(made.bounds.top, 100);
        EXPECT_EQ(made.bounds.right, 180);
        EXPECT_EQ(made.bounds.bottom, 150);
        // The selection tool is current again after the shape, and the toolbox says so.
        EXPECT_EQ(made.markedTool, kSelectionTool);
    }
}

TEST(QuickDragScenario, AFreehandFlickEndsWhereTheButtonCameUp)
{
    constexpr int kFreehandCell = 10;
    Made made;
    Script user;
    user.Tool(kFreehandCell);
    user.QuickDrag({100, 100}, {180, 150});
    user.Do([&] { Record(&made); });
    user.ExpectStableRepaint("scenario_quick_freehand");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    ASSERT_EQ(made.objects.size(), 1u) << "the freehand flick made no path";
    EXPECT_EQ(made.bounds.left, 100);
    EXPECT_EQ(made.bounds.top, 100);
    EXPECT_EQ(made.bounds.right, 180);
    EXPECT_EQ(made.bounds.bottom, 150);
}

TEST(QuickDragScenario, AFlickedShapeLandsWhereTheButtonCameUp)
{
    // Flicks of a few speeds: in some the move's own loop takes the release
    // from the queue, in others the view gets it. One ends within the drag
    // delay and is a click that leaves the shape where it was.
    struct Flick {
        int steps;
        DWORD stepDelay;
        bool moves;
    };
    const Flick flicks[] = {{4, 60, true}, {4, 82, true}, {5, 47, true}, {3, 89, true}, {2, 40, false}};
    for (const Flick& flick : flicks) {
        SCOPED_TRACE(std::to_string(flick.steps) + " moves " + std::to_string(flick.stepDelay) + " ms apart");
        Made drawn, moved;
        Script user;
        user.Tool(kRectangleTool);
        user.Drag({100, 100}, {200, 160});
        user.Do([&] { Record(&drawn); });
        // The selection tool is current after the shape: the flick moves it.
        user.QuickDrag({125, 100}, {165, 140}, flick.steps, flick.stepDelay);
        user.Do([&] { Record(&moved); });
        // The information bar describes the moved shape again, as a full
        // repaint draws it, and no outline of the move is left on the screen.
        user.ExpectStableRepaint("scenario_quick_move_" + std::to_string(flick.steps) + "_"
                                 + std::to_string(flick.stepDelay));
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);

        ASSERT_EQ(drawn.objects.size(), 1u);
        EXPECT_EQ(drawn.markedTool, kSelectionTool);
        ASSERT_EQ(moved.objects.size(), 1u);
        const int dh = flick.moves ? 40 : 0, dv = flick.moves ? 40 : 0;
        EXPECT_EQ(moved.bounds.left, 100 + dh);
        EXPECT_EQ(moved.bounds.top, 100 + dv);
        EXPECT_EQ(moved.bounds.right, 200 + dh);
        EXPECT_EQ(moved.bounds.bottom, 160 + dv);
    }
}

TEST(QuickDragScenario, ADragRightAfterEscapeFromAMenuDrawsItsShape)
{
    Made made;
    Script user;
    user.Tool(kRectangleTool);
    // Esc closes the Edit menu and leaves its title selected in the bar: the
    // press of the drag ends the menu and still starts the drag.
    user.Key('E', kAlt);
    user.Key(VK_ESCAPE);
    user.Drag({100, 100}, {180, 150});
    user.Do([&] { Record(&made); });
    user.ExpectStableRepaint("scenario_drag_after_menu");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    ASSERT_EQ(made.objects.size(), 1u) << "the drag after the menu made no rectangle";
    EXPECT_EQ(made.kind, kRectangleTool);
    EXPECT_EQ(made.bounds.right, 180);
    EXPECT_EQ(made.bounds.bottom, 150);
}

TEST(QuickDragScenario, AFlickedSkewCornerLandsWhereTheButtonCameUp)
{
    constexpr UINT kSkew = 6913;
    struct Flick {
        int steps;
        DWORD stepDelay;
    };
    const Flick flicks[] = {{4, 60}, {2, 24}, {3, 81}, {1, 43}};
    for (const Flick& flick : flicks) {
        SCOPED_TRACE(std::to_string(flick.steps) + " moves " + std::to_string(flick.stepDelay) + " ms apart");
        std::vector<std::pair<int, int>> corners;
        Script user;
        user.Tool(kRectangleTool);
        user.Drag({100, 100}, {200, 160});
        user.Menu(kSkew);
        user.QuickDrag({200, 160}, {240, 160}, flick.steps, flick.stepDelay);
        user.Do([&] {
            std::vector<int16_t> objects = TopLevelObjects();
            if (objects.size() != 1)
                return;
            std::vector<LongPt> points = ReadPathPoints(objects[0]);
            for (size_t i = 1; i < points.size(); ++i)
                corners.emplace_back((points[i].h + 0x8000) >> 16, (points[i].v + 0x8000) >> 16);
        });
        user.ExpectStableRepaint("scenario_quick_skew_" + std::to_string(flick.steps) + "_"
                                 + std::to_string(flick.stepDelay));
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);

        // The bottom edge follows the corner all the way to 240.
        const std::vector<std::pair<int, int>> expected = {{100, 100}, {200, 100}, {240, 160}, {140, 160}, {100, 100}};
        EXPECT_EQ(corners, expected);
    }
}

} // namespace
