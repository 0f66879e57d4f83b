// Presses in the view with the paint tools: entering and leaving paint
// editing at a click, painting tools that make a paint object where there is
// none, and the magnifier click.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "paint/paint_mode_clicks.h"
#include "render/zoom_refresh.h"
#include "shell/document/mouse_down.h"
#include "tests/paint_mode/paint_editing_fixture.h"
#include "win/testing/display.h"

namespace {

constexpr int32_t kAutoCreateVariable = 128;

class PaintClicks : public PaintDocument {
protected:
    void SetUp() override
    {
        PaintDocument::SetUp();
        SetAppGlobalShort(kAutoCreateVariable, 0);
    }
    void TearDown() override
    {
        SetAppGlobalShort(kAutoCreateVariable, 0);
        PaintDocument::TearDown();
    }
};

TEST_F(PaintClicks, APaintToolOpensThePaintObjectClickedAndAClickAwayClosesIt)
{
    int16_t paint = MakePaintObject(16, 8, 8, 10, 10);
    int16_t shape = MakeObject(kKindRectangle);
    LongRect frame = {Pts(50), Pts(50), Pts(70), Pts(70)};
    SetObjectLongRect(&frame, shape);
    TheDocumentState().toolNumber = 14;

    EXPECT_EQ(SwitchPaintModeAtClick(15, 12), 1);
    EXPECT_EQ(TheDocumentState().mode, kPaintEditingMode);
    EXPECT_EQ(TheDocumentState().paintObject, paint);
    EXPECT_EQ(TheDocumentState().undoTargetObject, paint);

    // Inside the edited object nothing changes.
    EXPECT_EQ(SwitchPaintModeAtClick(20, 15), 0);
    EXPECT_EQ(TheDocumentState().mode, kPaintEditingMode);

    // Away from it paint editing ends; no paint object lies there.
    EXPECT_EQ(SwitchPaintModeAtClick(100, 90), -1);
    EXPECT_EQ(TheDocumentState().mode, kDrawingMode);
    EXPECT_EQ(EditedPaintMap(), nullptr);
    EXPECT_EQ(SwitchPaintModeAtClick(60, 60), 0); // a shape is no paint object
    EXPECT_EQ(TheDocumentState().mode, kDrawingMode);

    // The selection tool never opens one.
    TheDocumentState().toolNumber = 1;
    EXPECT_EQ(SwitchPaintModeAtClick(15, 12), 0);
    EXPECT_EQ(TheDocumentState().mode, kDrawingMode);
}

TEST_F(PaintClicks, PaintingOnNothingMakesAnEighteenPointObjectButNotWithTheEraser)
{
    SetAppGlobalShort(kAutoCreateVariable, 1);
    TheDocumentState().paintObjectFormat = 0x30; // 8 bits, 72 pixels per inch
    int16_t count = TheDocumentState().objectCount;

    TheDocumentState().toolNumber = 17;
    EXPECT_EQ(PaintToolMouseDown(40, 40, 0), 0);
    EXPECT_EQ(TheDocumentState().mode, kDrawingMode);
    EXPECT_EQ(TheDocumentState().objectCount, count);

    TheDocumentState().toolNumber = 16; // the pencil
    WinplatTestMouseMove(40, 40, 0);
    WinplatTestMouseButton(0, FALSE, 0); // the stroke ends where it began
    EXPECT_EQ(PaintToolMouseDown(40, 40, 0), 0);
    WinplatTestRunUntilIdle();
    ASSERT_EQ(TheDocumentState().mode, kPaintEditingMode);
    int16_t paint = TheDocumentState().paintObject;
    ASSERT_GT(paint, 1);
    LongRect bounds;
    GetObjectLongRect(&bounds, paint);
    LongRect square = {Pts(31), Pts(31), Pts(49), Pts(49)};
    EXPECT_TRUE(EqualLongRect(&bounds, &square));
    PixelImage image = ObjectImage(paint);
    EXPECT_EQ(image.width, 18);
    EXPECT_EQ(image.depth, 8);
    EXPECT_EQ(PixelOf(image, 9, 9), 255u) << "the pencil's dot, black, the last entry";
    EXPECT_EQ(PixelOf(image, 0, 0), 0u) << "white, the first entry";
    EXPECT_EQ(EditedPaintMap()->objectId, paint);
    ASSERT_NE(FloatingPaintSelection(), nullptr);
}

TEST_F(PaintClicks, ThePencilWithAltZoomsInsteadOfPainting)
{
    int16_t paint = MakePaintObject(16, 8, 8, 10, 10);
    Edit(paint);
    TheDocumentState().toolNumber = 16;
    uint32_t before = ObjectImage(paint).bits[0];
    PaintToolMouseDown(15, 12, kClickAlt);
    EXPECT_EQ(GetViewScale(), 8 * kFixedOne); // a map pixel is eight screen pixels
    PaintToolMouseDown(15, 12, kClickAlt);
    EXPECT_EQ(GetViewScale(), kFixedOne); // and back to one
    EXPECT_EQ(ObjectImage(paint).bits[0], before);
}

} // namespace
