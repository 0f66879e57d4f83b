// Commands on the floating selection, paint undo and the magnifier click.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "document/selection.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "paint/paint_mode_clicks.h"
#include "paint/paint_mode_commands.h"
#include "paint/paint_undo.h"
#include "tests/paint_mode/paint_editing_fixture.h"
#include "win/user_rect.h"

namespace {

// An entry of the colour table. The pictures below are made with 0 as the blank value, so 0 shows
// as '.' and any other entry as '#'.
constexpr uint32_t kInk = 5;

// A 16 x 8, 8-bit paint object, opened, with an L of ink at (2, 2)-(6, 6):
//   ####    rows 2-3
//   #...    rows 4-5
class SelectionCommands : public PaintDocument {
protected:
    // The ink is put into the object before it is opened, so that the edited map starts with it.
    // The floating selection is fetched last, once editing has begun.
    void SetUp() override
    {
        PaintDocument::SetUp();
        paint_ = MakePaintObject(16, 8, 8);
        FillObject(paint_, 0);
        PixelImage image = ObjectImage(paint_);
        // Right and bottom are exclusive: this fills columns 2 to 5 of rows 2 and 3.
        FillRectOf(image, 2, 2, 6, 4, kInk);
        FillRectOf(image, 2, 4, 3, 6, kInk);
        Edit(paint_);
        selection_ = FloatingPaintSelection();
    }

    // Lifts the 4 by 4 block around the L, blank pixels included, so that it floats above the map.
    void Lift()
    {
        RECT block = {2, 2, 6, 6};
        ASSERT_EQ(selection_->SelectPixels(&block, 0, 0), 0);
    }

    // The object's pixels after leaving paint editing.
    std::string Committed()
    {
        // Leaving must come first, because floating pixels are put into the object then. It also
        // ends editing, so a test calls this last and does not use the map or the selection
        // afterwards.
        ExitPaintMode();
        return Picture(ObjectImage(paint_), 0);
    }

    // Looks straight into the edited map's storage. Writing through the image paints on the map,
    // which is how the undo tests make their paint steps. It is good only while that storage stays
    // in place.
    static PixelImage MapImage()
    {
        return ImageOf(EditedPaintMap()->DereferenceStorage(), EditedPaintMap()->GetStorageSize());
    }
    static std::string MapPicture() { return Picture(MapImage(), 0); }

    int16_t paint_ = -1;
    // Not owned by the fixture. The tests fetch it again after PerformUndo instead of relying on
    // the old pointer.
    FloatingSelection* selection_ = nullptr;
};

// The whole L lies inside the lifted block, so nothing is left in the object once the block is
// cleared.
TEST_F(SelectionCommands, ClearThrowsTheSelectedPixelsAway)
{
    Lift();
    DeleteSelectedPixels();
    EXPECT_TRUE(IsRectEmpty(&selection_->pixelBounds));
    EXPECT_EQ(Committed(),
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n");
}

// DeleteSelectedPixels begins its own undo step, so the test does not call BeginUndo. The undo
// must bring back both the pixels and the selection around them.
TEST_F(SelectionCommands, ClearIsUndoneWithThePixelsFloatingAgain)
{
    Lift();
    DeleteSelectedPixels();
    PerformUndo();
    ASSERT_EQ(TheDocumentState().mode, kPaintEditingMode);
    selection_ = FloatingPaintSelection();
    RECT expected = {2, 2, 6, 6};
    EXPECT_TRUE(EqualRect(&selection_->pixelBounds, &expected));
    EXPECT_EQ(Committed(),
              "................\n"
              "................\n"
              "..####..........\n"
              "..####..........\n"
              "..#.............\n"
              "..#.............\n"
              "................\n"
              "................\n");
}

TEST_F(SelectionCommands, NudgeAndFlipMoveThePixelsThatAreCommitted)
{
    Lift();
    // Five pixels right and one down: (2, 2, 6, 6) becomes (7, 3, 11, 7).
    NudgePaintSelection(5, 1);
    RECT moved = {7, 3, 11, 7};
    EXPECT_TRUE(EqualRect(&selection_->pixelBounds, &moved));
    // The flip mirrors the pixels within the selection's own bounds: the stem of the L goes from
    // column 7, the block's first, to column 10, its last.
    FlipPaintSelection(0); // left to right
    EXPECT_EQ(Committed(),
              "................\n"
              "................\n"
              "................\n"
              ".......####.....\n"
              ".......####.....\n"
              "..........#.....\n"
              "..........#.....\n"
              "................\n");
}

TEST_F(SelectionCommands, NudgingPastTheEdgeGrowsTheMapWhenAllowed)
{
    SetAppGlobalShort(223, 1); // auto-grow
    Lift();
    // The block would start at column 2 - 4 = -2, so the map gains two columns on the left and
    // goes from 16 to 18. Pixel columns are counted from the new edge, which puts the selection at
    // 0.
    NudgePaintSelection(-4, 0);
    // The setting is global, so it is turned off again as soon as the nudge is done.
    SetAppGlobalShort(223, 0);
    EXPECT_EQ(EditedPaintMap()->GetPixelCount().x, 18);
    RECT moved = {0, 2, 4, 6};
    EXPECT_TRUE(EqualRect(&selection_->pixelBounds, &moved));
    EXPECT_EQ(Committed(),
              "..................\n"
              "..................\n"
              "####..............\n"
              "####..............\n"
              "#.................\n"
              "#.................\n"
              "..................\n"
              "..................\n");
    LongRect bounds;
    GetObjectLongRect(&bounds, paint_);
    EXPECT_EQ(bounds.left, Pts(8)); // two points further left
}

TEST_F(SelectionCommands, SelectAllLiftsTheWholeMap)
{
    SelectAllPixels();
    RECT whole = {0, 0, 16, 8};
    EXPECT_TRUE(EqualRect(&selection_->pixelBounds, &whole));
    // The map is blank while everything floats. The ink is held by the selection and returns to
    // the object only on leaving.
    EXPECT_EQ(MapPicture(),
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n");
    EXPECT_EQ(Committed(),
              "................\n"
              "................\n"
              "..####..........\n"
              "..####..........\n"
              "..#.............\n"
              "..#.............\n"
              "................\n"
              "................\n");
}

// Each command must return without effect when no pixels are selected. A command that began an
// undo step first would leave a copy object behind.
TEST_F(SelectionCommands, NothingHappensWithoutAFloatingSelection)
{
    DeleteSelectedPixels();
    NudgePaintSelection(3, 3);
    FlipPaintSelection(1);
    EXPECT_EQ(DropPaintSelection(), 0);
    EXPECT_EQ(TheDocumentState().undoCopyObject, -1); // no step was begun
    EXPECT_EQ(Committed(),
              "................\n"
              "................\n"
              "..####..........\n"
              "..####..........\n"
              "..#.............\n"
              "..#.............\n"
              "................\n"
              "................\n");
}

TEST_F(SelectionCommands, UndoOfAMoveBringsTheSelectionBackAndRedoMovesItAgain)
{
    Lift();
    // The step is begun before the move because it records the state to go back to. The test does
    // this itself, since it moves the selection directly.
    ASSERT_EQ(BeginUndo(kUndoPaint), 0);
    EXPECT_EQ(TheDocumentState().undoKind, kUndoPaint);
    selection_->OffsetSelection(6, 0);

    PerformUndo();
    selection_ = FloatingPaintSelection();
    RECT home = {2, 2, 6, 6};
    EXPECT_TRUE(EqualRect(&selection_->pixelBounds, &home));
    // There is no separate redo call: a second PerformUndo exchanges the two states again,
    // bringing back the selection at 2 + 6 = 8.
    PerformUndo();
    selection_ = FloatingPaintSelection();
    RECT moved = {8, 2, 12, 6};
    EXPECT_TRUE(EqualRect(&selection_->pixelBounds, &moved));
    EXPECT_EQ(Committed(),
              "................\n"
              "................\n"
              "........####....\n"
              "........####....\n"
              "........#.......\n"
              "........#.......\n"
              "................\n"
              "................\n");
}

TEST_F(SelectionCommands, UndoRestoresPaintedPixelsAndRedoPaintsThemAgain)
{
    ASSERT_EQ(BeginUndo(kUndoPaint), 0);
    int16_t copy = TheDocumentState().undoCopyObject;
    ASSERT_GT(copy, 1);
    // A paint step: the edited map's pixels change.
    PixelImage painted = MapImage();
    // Painted after the step was begun, so the copy still holds the map without this block.
    FillRectOf(painted, 10, 0, 16, 8, 9);

    PerformUndo();
    EXPECT_EQ(MapPicture(),
              "................\n"
              "................\n"
              "..####..........\n"
              "..####..........\n"
              "..#.............\n"
              "..#.............\n"
              "................\n"
              "................\n");
    // The first undo must have kept the painted pixels, or there would be nothing to bring back
    // here.
    PerformUndo();
    EXPECT_EQ(Committed(),
              "..........######\n"
              "..........######\n"
              "..####....######\n"
              "..####....######\n"
              "..#.......######\n"
              "..#.......######\n"
              "..........######\n"
              "..........######\n");
}

TEST_F(SelectionCommands, AStepOnAnUnchangedSizeReusesTheCopy)
{
    ASSERT_EQ(BeginUndo(kUndoPaint), 0);
    int16_t copy = TheDocumentState().undoCopyObject;
    PixelImage painted = MapImage();
    FillRectOf(painted, 0, 0, 1, 8, 3);
    ASSERT_EQ(BeginUndo(kUndoPaint), 0);
    // Same size and depth, so the same object serves again. Its pixels must still be taken anew,
    // which the column painted between the two steps shows.
    EXPECT_EQ(TheDocumentState().undoCopyObject, copy);
    EXPECT_EQ(PixelOf(ObjectImage(copy), 0, 7), 3u) << "the copy holds the pixels of the second step";
    EXPECT_EQ(FindLayerOfObject(copy), -1); // kept out of every layer

    // A deeper map no longer fits the copy: a new one is made.
    ASSERT_EQ(EditedPaintMap()->SetPixelDepth(24), 0);
    ASSERT_EQ(BeginUndo(kUndoPaint), 0);
    copy = TheDocumentState().undoCopyObject;
    ASSERT_GT(copy, 1);
    // The depth is what shows that the copy fits the deeper map. The id is not compared with the
    // earlier one.
    EXPECT_EQ(ObjectImage(copy).depth, 24);
}

// The selection state belongs to the step too. Nothing floated when it began, so undo leaves an
// empty selection and the second call brings back the block lifted since.
TEST_F(SelectionCommands, UndoOfAStepWithNothingFloatingPutsTheNewSelectionAside)
{
    ASSERT_EQ(BeginUndo(kUndoPaint), 0); // nothing floats yet
    Lift();
    PerformUndo();
    selection_ = FloatingPaintSelection();
    EXPECT_TRUE(IsRectEmpty(&selection_->pixelBounds));
    PerformUndo();
    selection_ = FloatingPaintSelection();
    RECT lifted = {2, 2, 6, 6};
    EXPECT_TRUE(EqualRect(&selection_->pixelBounds, &lifted));
}

// Leaving has already put the painted pixel into the object, so undo has to open the object again
// and restore the pixel there, back to entry 0.
TEST_F(SelectionCommands, UndoAfterLeavingOpensTheObjectAgain)
{
    ASSERT_EQ(BeginUndo(kUndoPaint), 0);
    PixelImage painted = MapImage();
    FillRectOf(painted, 15, 0, 16, 1, 1);
    ExitPaintMode();
    PerformUndo();
    EXPECT_EQ(TheDocumentState().mode, kPaintEditingMode);
    EXPECT_EQ(TheDocumentState().paintObject, paint_);
    EXPECT_EQ(PixelOf(ObjectImage(paint_), 15, 0), 0u);
}

// The choice depends on screen pixels per map pixel, which is the scale times the step. Both
// directions must reach 4 to go back to one; otherwise both go to eight, as with 8 and 2.
TEST(PaintZoom, OneScreenPixelPerMapPixelOrEight)
{
    const Fixed one = kFixedOne;
    // 72 / 300 = 0.24 points a pixel. At scale 1 a map pixel is then 0.24 screen pixels, below 4,
    // and eight screen pixels need a scale of about 33.3.
    const Fixed at300 = FixDiv(72 * one, 300 * one); // points per pixel
    const struct {
        Fixed sh, sv, step;
        // The expected scale for both directions, since each case uses the same step across and
        // down.
        Fixed h;
    } cases[] = {
        {one, one, one, 8 * one},           // below 4: eight screen pixels a map pixel
        {8 * one, 8 * one, one, one},       // at 4 or more: back to one
        {4 * one, 4 * one, one, one},
        {8 * one, 2 * one, one, 8 * one},   // either direction below 4
        {one, one, at300, FixMul(FixDiv(one, at300), 8 * one)},
    };
    for (const auto& c : cases) {
        Fixed h = 0, v = 0;
        PaintZoomTarget(c.sh, c.sv, one, one, c.step, c.step, &h, &v);
        EXPECT_EQ(h, c.h) << c.sh << " " << c.sv << " " << c.step;
        EXPECT_EQ(v, c.h);
    }
}

} // namespace
