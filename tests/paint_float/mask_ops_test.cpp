// The mask cursor and the Lasso menu's mask operations, on a 24-bit map with
// white as its fill colour and a selection whose mask covers a rectangle.
#include "paint/selection_mask.h"
#include "tests/paint_float/float_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;   // stored bytes blue, green, red: red high
constexpr uint32_t kGreen = 0x00FF00;

class MaskOps : public FloatTest {
protected:
    void SetUp() override
    {
        FloatTest::SetUp();
        MakeMap(20, 16, 24);
        Paint(0, 0, 20, 16, kWhite);
    }
    void Paint(int left, int top, int right, int bottom, uint32_t value)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Poke(map_, x, y, value);
    }
    // A selection over `r` that floats nothing, its mask set over `set`
    // (relative to r).
    void MaskOver(RECT r, RECT set)
    {
        ASSERT_EQ(selection_->SetSelectionRect(&r, 1), 0);
        ASSERT_NE(selection_->mask, nullptr);
        FillMaskRect(selection_->mask, set.left, set.top, set.right, set.bottom, 1);
    }
    // The selected map pixels, by hit test.
    std::vector<std::pair<int, int>> SelectedPixels()
    {
        std::vector<std::pair<int, int>> all;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                if (Selected(x, y))
                    all.push_back({x, y});
        return all;
    }
    static std::vector<std::pair<int, int>> Rect(int left, int top, int right, int bottom)
    {
        std::vector<std::pair<int, int>> all;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                all.push_back({x, y});
        return all;
    }
};

TEST_F(MaskOps, PixelValuesReadTheStoredForms)
{
    const uint8_t row[] = {0xA5, 0x3C, 0x12, 0x34, 0x56};
    struct Case {
        int16_t depth;
        int32_t offset;
        uint32_t value;
    } cases[] = {{1, 0, 1}, {1, 1, 0}, {1, 7, 1}, {1, 10, 1}, {4, 0, 0xA}, {4, 4, 5},
                 {4, 8, 3}, {8, 16, 0x12}, {24, 16, 0x123456}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadPixelValue(row, c.offset, c.depth), c.value) << c.depth << " " << c.offset;
}

TEST_F(MaskOps, TheCursorWalksTheMaskAndTheSourceUnderIt)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            Poke(map_, x, y, static_cast<uint32_t>(x << 16 | y << 8 | 7));
    MaskOver({5, 3, 12, 9}, {1, 1, 2, 2});
    ASSERT_TRUE(BeginMaskScan(selection_));
    EXPECT_EQ(MaskBackgroundValue(), kWhite);
    // ReadPixelValue puts the first stored byte (blue) high.
    auto expected = [](int x, int y) { return static_cast<uint32_t>(7 << 16 | y << 8 | x); };
    EXPECT_EQ(MaskCurrentValue(), expected(5, 3));
    EXPECT_EQ(MaskStepLeft(), 0);
    EXPECT_EQ(MaskStepUp(), 0);
    EXPECT_EQ(MaskStepRight(), 1);
    EXPECT_EQ(MaskStepDown(), 1);
    EXPECT_EQ(MaskBitSet(), 1);
    EXPECT_EQ(MaskCurrentValue(), expected(6, 4));
    ClearMaskBit();
    EXPECT_EQ(MaskBitSet(), 0);
    EXPECT_FALSE(Selected(6, 4));
    EXPECT_EQ(MaskGoToRow(5), 1);
    EXPECT_EQ(MaskGoToColumn(6), 1);
    SetMaskBit();
    EXPECT_TRUE(Selected(11, 8));
    EXPECT_EQ(MaskCurrentValue(), expected(11, 8));
    EXPECT_EQ(MaskStepRight(), 0);
    EXPECT_EQ(MaskStepDown(), 0);
    EXPECT_EQ(MaskGoToRow(6), 0);
    EXPECT_EQ(MaskGoToRowStart(), 1);
    EXPECT_EQ(MaskCurrentValue(), expected(5, 8));

    selection_->DropSelection();
    EXPECT_FALSE(BeginMaskScan(selection_)); // no mask
    EXPECT_EQ(ShrinkMaskToImage(selection_), 0);
    EXPECT_EQ(GrowMaskToSameColor(selection_), 0);
    EXPECT_EQ(RemoveBackgroundFromMask(selection_), 0);
}

// A black square on white: shrinking and removing the background both leave
// the square. A black frame around white: shrinking keeps the white it
// encloses, removing drops it.
TEST_F(MaskOps, ShrinkingKeepsEnclosedBackgroundAndRemovingDropsIt)
{
    Paint(6, 5, 10, 9, kBlack);
    MaskOver({2, 2, 16, 14}, {0, 0, 14, 12});
    ASSERT_EQ(ShrinkMaskToImage(selection_), 0);
    EXPECT_EQ(SelectedPixels(), Rect(6, 5, 10, 9));
    MaskOver({2, 2, 16, 14}, {0, 0, 14, 12});
    ASSERT_EQ(RemoveBackgroundFromMask(selection_), 0);
    EXPECT_EQ(SelectedPixels(), Rect(6, 5, 10, 9));

    Paint(7, 6, 9, 8, kWhite); // the square becomes a frame
    MaskOver({2, 2, 16, 14}, {0, 0, 14, 12});
    ASSERT_EQ(ShrinkMaskToImage(selection_), 0);
    EXPECT_EQ(SelectedPixels(), Rect(6, 5, 10, 9));
    MaskOver({2, 2, 16, 14}, {0, 0, 14, 12});
    ASSERT_EQ(RemoveBackgroundFromMask(selection_), 0);
    std::vector<std::pair<int, int>> frame;
    for (auto p : Rect(6, 5, 10, 9))
        if (!(p.first >= 7 && p.first < 9 && p.second >= 6 && p.second < 8))
            frame.push_back(p);
    EXPECT_EQ(SelectedPixels(), frame);

    // Background reaching in through a gap in the frame leaves too.
    Paint(7, 5, 8, 6, kWhite);
    MaskOver({2, 2, 16, 14}, {0, 0, 14, 12});
    ASSERT_EQ(ShrinkMaskToImage(selection_), 0);
    std::vector<std::pair<int, int>> open;
    for (auto p : frame)
        if (!(p.first == 7 && p.second == 5))
            open.push_back(p);
    EXPECT_EQ(SelectedPixels(), open);
}

TEST_F(MaskOps, GrowingFloodsTheSeedsColourOverFourConnectedPixels)
{
    Paint(0, 0, 20, 16, kGreen);
    Paint(3, 3, 9, 7, kRed);
    Paint(9, 5, 12, 6, kRed);  // joined on the right
    Paint(2, 2, 3, 3, kRed);   // touching a corner only
    Paint(14, 3, 16, 5, kRed); // elsewhere
    MaskOver({0, 0, 20, 16}, {5, 4, 6, 5});
    ASSERT_EQ(GrowMaskToSameColor(selection_), 0);
    std::vector<std::pair<int, int>> area;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            if ((x >= 3 && x < 9 && y >= 3 && y < 7) || (x >= 9 && x < 12 && y == 5))
                area.push_back({x, y});
    EXPECT_EQ(SelectedPixels(), area);

    // Each selected pixel floods its own colour: a green seed takes all the
    // green, and the red already selected stays.
    FillMaskRect(selection_->mask, 0, 0, 1, 1, 1);
    ASSERT_EQ(GrowMaskToSameColor(selection_), 0);
    int unselected = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            if (!Selected(x, y)) {
                ++unselected;
                EXPECT_EQ(Peek(map_, x, y), kRed) << x << "," << y;
            }
    EXPECT_EQ(unselected, 1 + 4);
}

TEST_F(MaskOps, ARowTableThatCannotBeHadIsAFailure)
{
    MaskOver({2, 2, 16, 14}, {0, 0, 14, 12});
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(ShrinkMaskToImage(selection_), -1);
    EXPECT_EQ(GrowMaskToSameColor(selection_), -1);
    WinplatResetMemoryTesting();
    EXPECT_EQ(SelectedPixels(), Rect(2, 2, 16, 14));
}

} // namespace
