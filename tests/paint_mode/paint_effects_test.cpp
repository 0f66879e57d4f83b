// The floating selection carried through an interactive effect by a
// temporary paint object, and its result taken back.
#include <gtest/gtest.h>

#include "paint/paint_effects.h"
#include "shapes/effects/effect_state.h"
#include "tests/paint_mode/paint_editing_fixture.h"
#include "win/user_rect.h"

namespace {

// Takes a floating selection through an effect and back. The fixture opens a paint object with a
// blue block selected; MakeSelectionEffectObject turns the selection into a temporary paint
// object, which the effect changes, and TakeBackSelectionEffect puts the result into the
// selection. The current effect kind decides whether a mask object is linked to it. That kind is
// global, so it is saved before a test sets it and restored before the base fixture is taken down.
class SelectionEffects : public PaintDocument {
protected:
    void SetUp() override
    {
        PaintDocument::SetUp();
        savedKind_ = CurrentEffectKind();
        paint_ = MakePaintObject(16, 8, 24, 10, 10);
        // The block is exactly the area selected below. At 24 bits the low byte is blue, so
        // 0x0000FF is blue.
        FillRectOf(ObjectImage(paint_), 2, 2, 6, 6, 0x0000FF);
        Edit(paint_);
        selection_ = FloatingPaintSelection();
        RECT block = {2, 2, 6, 6};
        ASSERT_EQ(selection_->SelectPixels(&block, 0, 0), 0);
    }
    void TearDown() override
    {
        SetCurrentEffectKind(savedKind_);
        PaintDocument::TearDown();
    }

    int16_t savedKind_ = 0;
    int16_t paint_ = -1;
    FloatingSelection* selection_ = nullptr;
};

TEST_F(SelectionEffects, TheEffectObjectCarriesTheSelectionsPixelsOutOfEveryLayerButItsOwn)
{
    SetCurrentEffectKind(kEffectFreeRotate);
    int16_t effect = MakeSelectionEffectObject();
    ASSERT_GT(effect, 1);
    EXPECT_EQ(GetObjectRecord(effect)->kind, kKindPaint);
    EXPECT_EQ(GetObjectRecord(effect)->nextAttached, 0); // no mask to carry
    PixelImage image = ObjectImage(effect);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(PixelOf(image, 1, 1), 0x0000FFu);
    LongRect bounds;
    GetObjectLongRect(&bounds, effect);
    // The selection starts 2 pixels into an object placed at 10 points, so the effect object
    // covers 12 to 16 in both directions.
    LongRect expected = {Pts(12), Pts(12), Pts(16), Pts(16)};
    EXPECT_TRUE(EqualLongRect(&bounds, &expected));
}

TEST_F(SelectionEffects, ARightAngleTurnStaysRectangularAndAMaskedEffectKeepsItsMask)
{
    SetCurrentEffectKind(kEffectFreeRotate);
    int16_t effect = MakeSelectionEffectObject();
    ASSERT_GT(effect, 1);
    // Setting the rotation directly stands in for the user's dragging. A square turned by 90
    // degrees covers the same pixels, so the place stays {2, 2, 6, 6} and no mask is needed.
    GetObjectRecord(effect)->rotation = 90;
    EXPECT_EQ(TakeBackSelectionEffect(effect), 0);
    EXPECT_EQ(TheDocumentState().paintSelectionFlag, kSelectionShapeRectangle);
    EXPECT_EQ(selection_->mask, nullptr);
    RECT place = {2, 2, 6, 6};
    EXPECT_TRUE(EqualRect(&selection_->pixelBounds, &place));

    // Distort gives the selection a full mask, which travels linked.
    SetCurrentEffectKind(kEffectDistort);
    int16_t masked = MakeSelectionEffectObject();
    ASSERT_GT(masked, 1);
    int16_t mask = GetObjectRecord(masked)->nextAttached;
    ASSERT_GT(mask, 1);
    // The mask belongs to no layer and is reached through nextAttached alone.
    EXPECT_EQ(FindLayerOfObject(mask), -1);
    EXPECT_EQ(ObjectImage(mask).depth, 1);
    SetCurrentEffectKind(kEffectFreeRotate);
    // At 45 degrees the corners of the bounding rectangle are no longer part of the picture, so
    // the selection has to come back masked.
    GetObjectRecord(masked)->rotation = 45;
    EXPECT_EQ(TakeBackSelectionEffect(masked), 0);
    EXPECT_EQ(TheDocumentState().paintSelectionFlag, kSelectionShapeMasked);
    EXPECT_NE(selection_->mask, nullptr);

    ExitPaintMode();
    PixelImage image = ObjectImage(paint_);
    // The block turns about (4, 4). The centre of pixel (3, 3) is half a pixel from there in each
    // direction, so it is still blue after the turn.
    EXPECT_EQ(PixelOf(image, 3, 3), 0x0000FFu);
}

TEST_F(SelectionEffects, AStartedEffectRunsOnTheEffectObjectUntilItIsDisposed)
{
    SetCurrentEffectKind(kEffectDistort); // a mask object travels along
    int16_t answer = BeginPaintSelectionEffect(0, 0);
    // var333 holds the id of the running effect's object and is 0 when none runs; that is what the
    // second start is refused on.
    int16_t effect = TheDocumentState().var333;
    ASSERT_GT(effect, 1) << answer;
    EXPECT_NE(answer, -1);
    EXPECT_EQ(BeginPaintSelectionEffect(0, 0), 0); // one at a time
    // Read before disposal, because the link can't be relied on once the effect's record is free.
    // Both objects have to be freed, not just the first.
    int16_t mask = GetObjectRecord(effect)->nextAttached;
    ASSERT_GT(mask, 1);
    DisposeSelectionEffect();
    EXPECT_EQ(TheDocumentState().var333, 0);
    EXPECT_EQ(GetObjectRecord(effect)->kind, kKindFree);
    EXPECT_EQ(GetObjectRecord(mask)->kind, kKindFree);
}

TEST_F(SelectionEffects, NothingIsCarriedWithoutAFloatingSelection)
{
    selection_->DropSelection();
    EXPECT_EQ(MakeSelectionEffectObject(), -1);
    // Having no selection answers -1, unlike the 0 given when an effect is already running.
    EXPECT_EQ(BeginPaintSelectionEffect(15, 15), -1);
    EXPECT_EQ(TheDocumentState().var333, 0);
    EXPECT_EQ(TrackPaintSelectionEffect(-1), 0);
}

} // namespace
