// The brush and nozzle shapes chosen from the pop-ups that a held press on
// the brush and spray cells opens.
#include <gtest/gtest.h>

#include "basalt/offscreen_pixmap.h"
#include "document/document_state.h"
#include "paint/paint_drawing.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

TEST(PaintShapePopupsScenario, HeldPressesOnTheBrushAndSprayCellsChooseTheirShapes)
{
    Script user;
    PopupFromGroupCell(user, kPaintToolsGroup, kBrushCell, 7);
    // The tools' pop-up stays open after the nested choice, as after a
    // lasso variant; Esc closes it.
    user.Key(VK_ESCAPE);
    user.Do([&] {
        EXPECT_EQ(TheDocumentState().brushShapeIndex, 7) << "the brush shape was not chosen";
        EXPECT_EQ(TheDocumentState().toolNumber, 14) << "the brush is not the current tool";
    });
    PopupFromGroupCell(user, kPaintToolsGroup, kSprayCell, 3);
    user.Key(VK_ESCAPE);
    user.Do([&] {
        EXPECT_EQ(TheDocumentState().sprayShapeIndex, 3) << "the nozzle was not chosen";
        EXPECT_EQ(TheDocumentState().toolNumber, 13) << "the spray is not the current tool";
    });
    user.Snapshot("paint_nozzle_chosen");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

}

TEST(PaintShapePopupsScenario, TheDepthMenuOfThePaintObjectCellSetsTheDepthOfNewPaintings)
{
    Script user;
    HoldOnGroupCell(user, kPaintToolsGroup, kPaintObjectCell);
    // "1 Bit", "4 Bit", "8 Bit".
    user.Key(VK_DOWN);
    user.Key(VK_DOWN);
    user.Key(VK_DOWN);
    user.Key(VK_RETURN);
    user.Key(VK_ESCAPE);
    user.Do([&] { EXPECT_EQ(TheDocumentState().paintObjectFormat >> 4, 3) << "8 Bit was not chosen"; });
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {200, 180});
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, 30);
        EXPECT_EQ(EditedPaintMap()->GetPixelDepth(), 8);
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

} // namespace
