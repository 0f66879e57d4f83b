// Making, changing, testing, copying and disposing the floating selection.
#include <functional>
#include <new>

#include "core/alerts.h"
#include "core/memory.h"
#include "tests/support/alert_answer.h"
#include "tests/paint_float/float_fixture.h"

namespace {

// These tests lift pixels from a 24 x 16 map at depth 8 into the floating selection, reshape or
// move that selection, and compare both sides with a snapshot taken beforehand. SetUp stores the
// fill value and the snapshot, and ExpectLifted checks the map, the selection's pixels and the hit
// test against a predicate. Many tests then drop the selection, which puts its pixels back into
// the map, so an unmoved selection must reproduce the snapshot exactly. Two tests also make memory
// allocations fail to check that a refused change leaves the map as it was.
class Select : public FloatTest {
protected:
    void SetUp() override
    {
        // The order matters: MakeMap provides map_ and selection_, the fill value is read from
        // that selection, and the snapshot comes last so that it holds the scribbled pixels.
        FloatTest::SetUp();
        MakeMap(24, 16, 8);
        fill_ = selection_->SourceFillValue();
        Scribble(map_, fill_);
        original_ = Pixels(map_);
    }
    // The snapshot is stored row by row, 24 pixels to a row, so (3, 2) is entry 2 * 24 + 3 = 51.
    // Nothing checks the range: x = 24 would read the start of the next row.
    uint32_t Original(int x, int y) const { return original_[static_cast<size_t>(y) * 24 + x]; }

    // Every map pixel is the fill value where `lifted` says so and the
    // original elsewhere, and the selection holds the original under it.
    void ExpectLifted(const std::function<bool(int, int)>& lifted)
    {
        // Pixels in the selection count from the corner of its bounds. With bounds starting at (2,
        // 2), map pixel (6, 5) is selection pixel (4, 3). The comparison with Original holds only
        // while the selection has not been moved.
        const RECT& b = selection_->pixelBounds;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                bool up = lifted(x, y);
                // A failed ASSERT leaves only this helper, so the calling test carries on with its
                // next statement.
                ASSERT_EQ(Selected(x, y), up) << x << "," << y;
                ASSERT_EQ(Peek(map_, x, y), up ? fill_ : Original(x, y)) << x << "," << y;
                if (up) {
                    ASSERT_EQ(Peek(selection_, x - b.left, y - b.top), Original(x, y)) << x << "," << y;
                }
            }
    }

    uint32_t fill_ = 0;
    // Tests that repaint the map must take this snapshot again before selecting, because Original
    // and ExpectLifted read from it.
    std::vector<uint32_t> original_;
};

TEST_F(Select, WithoutARectangleTheWholeMapIsLifted)
{
    ASSERT_EQ(selection_->SelectPixels(nullptr, kSelectNew, 0), 0);
    EXPECT_EQ(selection_->pixelBounds.right, 24);
    EXPECT_EQ(selection_->pixelBounds.bottom, 16);
    // A selection that fills its whole bounds needs no mask.
    EXPECT_EQ(selection_->mask, nullptr);
    ExpectLifted([](int, int) { return true; });
    ASSERT_EQ(selection_->DropSelection(), 0);
    EXPECT_EQ(Pixels(map_), original_);
}

TEST_F(Select, SubtractingFromNothingChangesNothing)
{
    RECT area = {2, 2, 8, 8};
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectSubtract, 0), 0);
    // Equal left and right edges are how an empty selection shows.
    EXPECT_EQ(selection_->pixelBounds.right, selection_->pixelBounds.left);
    EXPECT_EQ(Pixels(map_), original_);
    EXPECT_FALSE(Selected(4, 4));
}

TEST_F(Select, AddedAndSubtractedRectanglesShapeTheMask)
{
    RECT first = {2, 2, 10, 8};
    // The rectangles overlap in x 6 to 9, y 5 to 7. When the second is added the map already holds
    // the fill value there, so lifting those pixels again would replace the originals held by the
    // selection.
    RECT second = {6, 5, 14, 12};
    ASSERT_EQ(selection_->SelectPixels(&first, kSelectNew, 0), 0);
    ASSERT_EQ(selection_->SelectPixels(&second, kSelectAdd, 0), 0);
    auto inFirst = [](int x, int y) { return x >= 2 && x < 10 && y >= 2 && y < 8; };
    auto inSecond = [](int x, int y) { return x >= 6 && x < 14 && y >= 5 && y < 12; };
    ExpectLifted([&](int x, int y) { return inFirst(x, y) || inSecond(x, y); });
    EXPECT_EQ(TheDocumentState().paintSelectionFlag, kSelectionShapeMasked);
    EXPECT_EQ(selection_->pixelBounds.left, 2);
    EXPECT_EQ(selection_->pixelBounds.bottom, 12);
    // After the starting point the words alternate between a new x and a new y. From (2, 2) the
    // line runs to x 10, down to y 5, right to x 14, down to y 12, back to x 6, up to y 8, left to
    // x 2 and up to y 2, where it closes.
    EXPECT_EQ(Words(selection_->outline), (std::vector<uint16_t>{2, 2, 10, 5, 14, 12, 6, 8, 2, 2}));

    // Taking away the right half gives the pixels there back to the map and
    // shrinks the bounds to what is left.
    RECT right = {8, 0, 24, 16};
    ASSERT_EQ(selection_->SelectPixels(&right, kSelectSubtract, 0), 0);
    auto left = [&](int x, int y) { return x < 8 && (inFirst(x, y) || inSecond(x, y)); };
    ExpectLifted(left);
    EXPECT_EQ(selection_->pixelBounds.left, 2);
    EXPECT_EQ(selection_->pixelBounds.right, 8);
    // The bottom stays at 12 because columns 6 and 7 of the second rectangle survive, down to row
    // 11.
    EXPECT_EQ(selection_->pixelBounds.bottom, 12);

    ASSERT_EQ(selection_->DropSelection(), 0);
    EXPECT_EQ(Pixels(map_), original_);
}

TEST_F(Select, AddingToAMovedSelectionKeepsItsPixelsWhereTheyWereMoved)
{
    RECT first = {2, 2, 6, 6};
    ASSERT_EQ(selection_->SelectPixels(&first, kSelectNew, 0), 0);
    // The arguments are distances, not a position: columns 2 to 5 move to 12 to 15.
    ASSERT_EQ(selection_->OffsetSelection(10, 0), 0);
    // This part is lifted after the move and dropped where it came from, so the loop below expects
    // the original pixels here and needs no case for it.
    RECT second = {2, 10, 6, 14};
    ASSERT_EQ(selection_->SelectPixels(&second, kSelectAdd, 0), 0);
    ASSERT_EQ(selection_->DropSelection(), 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            uint32_t expected = Original(x, y);
            if (x >= 2 && x < 6 && y >= 2 && y < 6)
                expected = fill_; // the hole left by the first lift
            if (x >= 12 && x < 16 && y >= 2 && y < 6)
                expected = Original(x - 10, y);
            ASSERT_EQ(Peek(map_, x, y), expected) << x << "," << y;
        }
}

TEST_F(Select, HitTestsFollowTheBoundsAndTheMask)
{
    EXPECT_FALSE(Selected(3, 3)); // nothing selected
    RECT area = {2, 2, 10, 8};
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    EXPECT_TRUE(Selected(2, 2));
    // The right and bottom edges are exclusive, so (9, 7) is the last pixel of {2, 2, 10, 8} and
    // (10, 7) is already outside.
    EXPECT_TRUE(Selected(9, 7));
    EXPECT_FALSE(Selected(10, 7));
    EXPECT_FALSE(Selected(1, 2));
    RECT hole = {4, 4, 6, 6};
    ASSERT_EQ(selection_->SelectPixels(&hole, kSelectSubtract, 0), 0);
    // The hole lies in the interior and leaves the bounds alone, so only the mask can answer false
    // here.
    EXPECT_FALSE(Selected(4, 4));
    EXPECT_TRUE(Selected(3, 4));
    EXPECT_FALSE(Selected(-3, -3));
}

// Growing from a rectangle inside an area of one colour takes the whole
// 4-connected area and nothing that only touches it at a corner.
TEST_F(Select, TheGrowOptionFloodsTheSelectedColour)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            Poke(map_, x, y, 3);
    for (int y = 4; y < 9; ++y)
        for (int x = 5; x < 12; ++x)
            Poke(map_, x, y, 5);
    // (4, 3) meets the area only at the corner pixel (5, 4), so the flood must not reach it.
    Poke(map_, 4, 3, 5); // diagonal to the corner
    // (12, 6) shares an edge with (11, 6), so it joins the area and pushes the right bound from 12
    // to 13.
    Poke(map_, 12, 6, 5); // beside the right edge
    original_ = Pixels(map_);
    RECT seed = {7, 6, 8, 7};
    ASSERT_EQ(selection_->SelectPixels(&seed, kSelectGrowToSameColor, 0), 0);
    auto area = [](int x, int y) {
        return (x >= 5 && x < 12 && y >= 4 && y < 9) || (x == 12 && y == 6);
    };
    ExpectLifted(area);
    EXPECT_EQ(selection_->pixelBounds.left, 5);
    EXPECT_EQ(selection_->pixelBounds.right, 13);
}

TEST_F(Select, TheShrinkOptionKeepsOnlyTheImageInsideTheRectangle)
{
    // With the fill value everywhere else, the 4 x 4 block painted next is the only image inside
    // the rectangle.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            Poke(map_, x, y, fill_);
    for (int y = 5; y < 9; ++y)
        for (int x = 6; x < 10; ++x)
            Poke(map_, x, y, 9);
    original_ = Pixels(map_);
    RECT around = {2, 2, 14, 12};
    ASSERT_EQ(selection_->SelectPixels(&around, kSelectShrinkToImage, 0), 0);
    ExpectLifted([](int x, int y) { return x >= 6 && x < 10 && y >= 5 && y < 9; });
    EXPECT_EQ(selection_->pixelBounds.left, 6);
    EXPECT_EQ(selection_->pixelBounds.top, 5);
}

TEST_F(Select, ASelectionThatCannotGrowKeepsItsPixelsAndTheMap)
{
    RECT first = {2, 2, 10, 8};
    ASSERT_EQ(selection_->SelectPixels(&first, kSelectNew, 0), 0);
    const std::vector<uint32_t> lifted = Pixels(map_);
    RECT second = {0, 6, 20, 15};
    int failures = 0;
    alert_answer::Start(); // an outline too complex for the memory left
    // Each round moves the failure one allocation further into the call, until the call gets
    // through. A failed round must leave everything intact, since the next one starts from the
    // same selection.
    for (DWORD nth = 1;; ++nth) {
        // Ends the test if the call never succeeds, instead of looping forever.
        ASSERT_LT(nth, 40u);
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        int16_t result = selection_->SelectPixels(&second, kSelectAdd, 0);
        // Switched off before the checks so that the forced failure affects only SelectPixels.
        WinplatResetMemoryTesting();
        if (result == 0)
            break;
        ++failures;
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Pixels(map_), lifted) << nth;
        EXPECT_EQ(selection_->pixelBounds.right, 10) << nth;
        EXPECT_EQ(selection_->pixelBounds.bottom, 8) << nth;
        EXPECT_TRUE(Selected(2, 2)) << nth;
    }
    alert_answer::Stop();
    ClearAlertShown();
    // If the first round had succeeded, none of the checks in the loop would have run.
    EXPECT_GT(failures, 0);
    ASSERT_EQ(selection_->DropSelection(), 0);
    EXPECT_EQ(Pixels(map_), original_);

    // A new selection that cannot be sized leaves the map as it is.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(selection_->SelectPixels(&second, kSelectNew, 0), -1);
    WinplatResetMemoryTesting();
    EXPECT_EQ(Pixels(map_), original_);
    // (5, 10) lies inside the refused rectangle and would be selected had the call taken effect.
    EXPECT_FALSE(Selected(5, 10));
}

TEST_F(Select, SettingTheRectangleIsRefusedWhileTheSelectionIsDrawnInto)
{
    RECT area = {2, 2, 10, 8};
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    ASSERT_EQ(selection_->BeginOffscreen(), 0);
    RECT wider = {0, 0, 12, 10};
    EXPECT_EQ(selection_->SetSelectionRect(&wider, 0), -1);
    EXPECT_EQ(selection_->SelectPixels(&wider, kSelectAdd, 0), -1);
    // The same rectangle refused above is accepted once drawing has ended.
    ASSERT_EQ(selection_->EndOffscreen(), 0);
    EXPECT_EQ(selection_->pixelBounds.right, 10);

    // Grown past the old bounds the selection gets a mask covering only
    // them; the new part floats nothing until something lifts it.
    ASSERT_EQ(selection_->SetSelectionRect(&wider, 0), 0);
    ASSERT_NE(selection_->mask, nullptr);
    EXPECT_TRUE(Selected(2, 2));
    EXPECT_FALSE(Selected(0, 0));
    // (11, 9) is inside the new bounds but outside the mask, so it counts as unselected and the
    // drop below must leave the map alone there.
    EXPECT_FALSE(Selected(11, 9));
    ASSERT_EQ(selection_->DropSelection(), 0);
    EXPECT_EQ(Pixels(map_), original_);

    // An empty rectangle drops the selection.
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    // Left equals right, so the rectangle is empty although it is five rows high.
    RECT none = {4, 4, 4, 9};
    EXPECT_EQ(selection_->SetSelectionRect(&none, 0), 0);
    EXPECT_EQ(Pixels(map_), original_);
}

TEST_F(Select, ACopyHasItsOwnMaskAndOutline)
{
    RECT first = {2, 2, 10, 8};
    RECT second = {6, 5, 14, 12};
    ASSERT_EQ(selection_->SelectPixels(&first, kSelectNew, 0), 0);
    ASSERT_EQ(selection_->SelectPixels(&second, kSelectAdd, 0), 0);

    // Copied as the library copies: field by field, then Copy.
    FloatingSelection* copy = new (NewPtrClear(sizeof(FloatingSelection))) FloatingSelection(*selection_);
    ASSERT_NE(copy->Copy(selection_), 0);
    ASSERT_NE(copy->mask, nullptr);
    // The pointers must differ while the contents compare equal, because the copy is disposed
    // below and the original is still used after that.
    EXPECT_NE(copy->mask, selection_->mask);
    EXPECT_NE(copy->outline, selection_->outline);
    EXPECT_EQ(Pixels(copy->mask), Pixels(selection_->mask));
    EXPECT_EQ(Words(copy->outline), Words(selection_->outline));
    EXPECT_EQ(Pixels(copy), Pixels(selection_));
    // The copy floats over no map: it goes without touching it.
    std::vector<uint32_t> lifted = Pixels(map_);
    copy->Dispose();
    EXPECT_EQ(Pixels(map_), lifted);

    // A copy whose mask cannot be duplicated is disposed and answers 0.
    for (DWORD nth = 1; nth <= 3; ++nth) {
        // Allocated before the failure is armed, so that only Copy meets it. Each round needs a
        // new object because the failed Copy has already disposed the last one, which must not be
        // touched again.
        copy = new (NewPtrClear(sizeof(FloatingSelection))) FloatingSelection(*selection_);
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        EXPECT_EQ(copy->Copy(selection_), 0) << nth;
        WinplatResetMemoryTesting();
        EXPECT_EQ(Pixels(map_), lifted) << nth;
    }

    // Disposing the selection drops its pixels.
    selection_->Dispose();
    // Both references are cleared so that nothing reaches the disposed object later.
    selection_ = nullptr;
    SetFloatingPaintSelection(nullptr);
    EXPECT_EQ(Pixels(map_), original_);
}

TEST_F(FloatTest, OnlyAMapOfPixelsCanCarryASelection)
{
    FloatingSelection* selection = NewFloatingSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->InitFromSource(nullptr), -1);
    COffscrnPixMap* device = NewOffscrnPixMap();
    ASSERT_NE(device, nullptr);
    RECT area = {0, 0, 8, 8};
    ASSERT_EQ(device->IOffscrnPixMap(&area, 1, 0, nullptr, 0, 0), 0);
    // Confirms that this pixmap really has a bitmap, the case InitFromSource must refuse.
    ASSERT_NE(device->bitmap, 0);
    EXPECT_EQ(selection->InitFromSource(device), -1);
    EXPECT_EQ(selection->source, nullptr);
    selection->Dispose();
    device->Dispose();

    // Made from a map, the selection takes its depth, table and colours.
    MakeMap(8, 8, 4);
    EXPECT_EQ(selection_->GetPixelDepth(), 4);
    EXPECT_EQ(selection_->GetCTableSize(), map_->GetCTableSize());
    EXPECT_EQ(selection_->source, map_);
    EXPECT_EQ(selection_->outline->GetNumItems(), 0);
    EXPECT_EQ(selection_->mask, nullptr);
    EXPECT_FALSE(Selected(0, 0));
}

TEST_F(Select, TheServicesWorkOnTheActiveDocumentInPaintEditingOnly)
{
    RECT area = {2, 2, 10, 8};
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    // Emptied on purpose: both services return 0 whether or not they act, so the outline and the
    // bounds have to show the difference.
    selection_->outline->ClearCluster();
    TheDocumentState().mode = 29;
    EXPECT_EQ(RebuildFloatSelectionOutline(), 0);
    EXPECT_TRUE(Words(selection_->outline).empty());
    EXPECT_EQ(DropFloatSelection(), 0);
    EXPECT_EQ(selection_->pixelBounds.right, 10);

    TheDocumentState().mode = 30;
    EXPECT_EQ(RebuildFloatSelectionOutline(), 0);
    // A plain rectangle closes after two corners, giving 2, 2, 10, 8, 2, 2.
    EXPECT_EQ(Words(selection_->outline).size(), 6u);
    EXPECT_EQ(DropFloatSelection(), 0);
    EXPECT_EQ(Pixels(map_), original_);
}

} // namespace
