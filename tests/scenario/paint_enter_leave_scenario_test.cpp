// Into a painting and out again with the mouse and the keyboard: a double
// click on a paint object opens it for painting, Esc puts floating pixels
// down and a second Esc leaves the painting.
#include <gtest/gtest.h>

#include "document/document_state.h"
#include "paint/float_selection.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"
#include "win/user_rect.h"

using namespace scenario;

namespace {

// Script calls queue steps that play when Run is called at the end, so the lambdas can fill and
// read this function's locals by reference. Mode 30 means a painting is open for painting, mode 29
// that it has been left.
TEST(PaintEnterLeaveScenario, DoubleClickOpensAPaintingAndEscLeavesIt)
{
    int16_t paint = -1;
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {250, 200});
    user.Drag({120, 120}, {200, 180});
    user.Do([&] { paint = TheDocumentState().paintObject; });
    user.Tool(kSelectionTool);
    // (400, 400) lies outside the painting's (100, 100)-(250, 200), so this click closes it.
    // Without it the double click would find the painting already open and prove nothing.
    user.Click({400, 400});
    user.Do([&] { ASSERT_EQ(TheDocumentState().mode, 29) << "the painting is still open"; });
    user.DoubleClick({150, 150});
    user.Do([&] {
        EXPECT_EQ(TheDocumentState().mode, 30) << "a double click did not open the painting";
        EXPECT_EQ(TheDocumentState().paintObject, paint);
    });
    user.Snapshot("paint_opened_by_double_click");
    user.ExpectStableRepaint("paint_opened_by_double_click");
    // Select All makes the pixels float, which gives the first Esc something to put down; the mode
    // has to stay 30 until the second.
    user.Menu(kSelectAll);
    user.Key(VK_ESCAPE);
    user.Do([&] {
        EXPECT_EQ(TheDocumentState().mode, 30) << "the first Esc left the painting";
        EXPECT_TRUE(IsRectEmpty(&FloatingPaintSelection()->pixelBounds)) << "Esc left the pixels floating";
    });
    user.Key(VK_ESCAPE);
    user.Do([&] { EXPECT_EQ(TheDocumentState().mode, 29) << "the second Esc did not leave the painting"; });
    user.ExpectStableRepaint("paint_left_by_esc");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(PaintEnterLeaveScenario, RotateLeftTurnsTheFloatingPixels)
{
    RECT lifted{};
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    // The sides differ, 150 by 60, so a quarter turn shows as width and height swapped; a square
    // would pass unturned.
    user.Drag({100, 100}, {250, 160});
    user.Drag({120, 120}, {200, 150});
    user.Menu(kSelectAll);
    // Taken before the command runs: bounds 150 wide and 60 high must then become 60 wide and 150
    // high.
    user.Do([&] { lifted = FloatingPaintSelection()->pixelBounds; });
    user.Menu(6401); // Effects > Rotate Left > 90
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, 30);
        RECT turned = FloatingPaintSelection()->pixelBounds;
        EXPECT_EQ(turned.right - turned.left, lifted.bottom - lifted.top);
        EXPECT_EQ(turned.bottom - turned.top, lifted.right - lifted.left);
    });
    user.Snapshot("paint_selection_rotated");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

} // namespace
