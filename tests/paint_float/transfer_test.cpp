// Moving pixels between the floating selection and the edited map.
#include "tests/paint_float/float_fixture.h"

namespace {

class Transfer : public FloatTest, public ::testing::WithParamInterface<int> {};

// Lifted with its left edge at 13 (five pixels into a 1-bit byte), the
// selection is put down at 16, at 21, and back at 13: each time the same
// pattern lands at the new place and the fill value is left where it was.
TEST_P(Transfer, LiftedPixelsLandUnchangedWhereverTheSelectionIsDropped)
{
    const int depth = GetParam();
    MakeMap(40, 12, depth);
    const uint32_t fill = selection_->SourceFillValue();
    Scribble(map_, fill);
    const std::vector<uint32_t> original = Pixels(map_);
    auto at = [&](int x, int y) { return original[static_cast<size_t>(y) * 40 + x]; };

    RECT area = {13, 2, 30, 9};
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    EXPECT_EQ(selection_->pixelBounds.left, 13);
    EXPECT_EQ(selection_->pixelBounds.right, 30);
    EXPECT_EQ(TheDocumentState().paintSelectionFlag, kSelectionShapeRectangle);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 13 && x < 30 && y >= 2 && y < 9;
            ASSERT_EQ(Peek(map_, x, y), inside ? fill : at(x, y)) << x << "," << y;
            if (inside) {
                ASSERT_EQ(Peek(selection_, x - 13, y - 2), at(x, y)) << x << "," << y;
            }
        }

    for (int dx : {3, 8}) {
        // A fresh map each time: lift at 13, drop at 13 + dx.
        std::vector<uint32_t> before = Pixels(map_);
        FloatingSelection* lifted = selection_;
        ASSERT_EQ(lifted->OffsetSelection(static_cast<int16_t>(dx), 0), 0);
        ASSERT_EQ(lifted->DropSelection(), 0);
        for (int y = 2; y < 9; ++y)
            for (int x = 0; x < 40; ++x) {
                bool landed = x >= 13 + dx && x < 30 + dx;
                bool hole = x >= 13 && x < 13 + dx;
                uint32_t expected = landed ? at(x - dx, y) : hole ? fill : before[static_cast<size_t>(y) * 40 + x];
                ASSERT_EQ(Peek(map_, x, y), expected) << "dx " << dx << " at " << x << "," << y;
            }
        // Put the map back as it was and lift again.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 40; ++x)
                Poke(map_, x, y, at(x, y));
        ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    }

    // Unmoved, the drop restores the map exactly.
    ASSERT_EQ(selection_->DropSelection(), 0);
    EXPECT_EQ(Pixels(map_), original);
    EXPECT_EQ(selection_->pixelBounds.right, selection_->pixelBounds.left);
    EXPECT_EQ(TheDocumentState().paintSelectionFlag, kSelectionShapeNone);
}

INSTANTIATE_TEST_SUITE_P(Depths, Transfer, ::testing::Values(1, 4, 8, 24));

TEST_F(FloatTest, TheFillValueIsTheMapsFillColourInTheMapsOwnForm)
{
    RGBColor grey = {0x4000, 0x8000, 0xC000};
    struct Case {
        int depth;
        uint32_t expected;
    } cases[] = {{1, 0}, {24, 0xC0 | 0x80 << 8 | 0x40 << 16}};
    for (const Case& c : cases) {
        MakeMap(8, 4, c.depth);
        map_->SetFillColor(&grey);
        EXPECT_EQ(selection_->SourceFillValue(), c.expected) << c.depth;
        selection_->Dispose();
        map_->Dispose();
        selection_ = nullptr;
        map_ = nullptr;
    }
    MakeMap(8, 4, 8);
    map_->SetFillColor(&grey);
    EXPECT_EQ(selection_->SourceFillValue(), static_cast<uint32_t>(map_->GetNearestColor(&grey)));
}

// Every operation on a masked selection: what each selected pixel becomes,
// and unselected pixels of both maps left alone.
TEST_F(FloatTest, EachTransferOperationChangesOnlyTheSelectedPixels)
{
    MakeMap(12, 6, 8);
    const uint32_t fill = selection_->SourceFillValue();
    RECT area = {3, 1, 9, 5};
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    ASSERT_EQ(selection_->SetSelectionRect(&area, 1), 0);
    ASSERT_NE(selection_->mask, nullptr);
    FillMaskRect(selection_->mask, 0, 0, 2, 2, 0); // the top-left 2 x 2 not selected

    struct Case {
        int16_t op;
        // S and M after, from S = 7 and M = 9 before.
        uint32_t s, m;
    } cases[] = {
        {kTransferCopyUp, 9, 9},        {kTransferPutDown, 7, 7},
        {kTransferLift, 9, fill},       {kTransferDropAndClear, fill, 7},
        {kTransferExchange, 9, 7},      {kTransferClearSelection, fill, 9},
        {kTransferClearMap, 7, fill},
    };
    for (const Case& c : cases) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                Poke(selection_, x, y, 7);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x)
                Poke(map_, x, y, 9);
        ASSERT_EQ(selection_->TransferPixels(c.op), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                bool selected = !(x < 2 && y < 2);
                ASSERT_EQ(Peek(selection_, x, y), selected ? c.s : 7u) << c.op << " " << x << "," << y;
                ASSERT_EQ(Peek(map_, x + 3, y + 1), selected ? c.m : 9u) << c.op << " " << x << "," << y;
            }
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x)
                if (x < 3 || x >= 9 || y < 1 || y >= 5) {
                    ASSERT_EQ(Peek(map_, x, y), 9u) << c.op;
                }
    }
}

// A selection reaching past the map's edges moves only the pixels over the
// map; the rest of the selection keeps what it held.
TEST_F(FloatTest, OnlyPixelsOverTheMapTakePart)
{
    MakeMap(10, 8, 24);
    Scribble(map_, selection_->SourceFillValue());
    RECT beyond = {-3, -2, 5, 4};
    ASSERT_EQ(selection_->SetSelectionRect(&beyond, 0), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            Poke(selection_, x, y, 0x123456);
    ASSERT_EQ(selection_->TransferPixels(kTransferExchange), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            bool over = x >= 3 && y >= 2;
            EXPECT_EQ(Peek(selection_, x, y) == 0x123456, !over) << x << "," << y;
            if (over) {
                EXPECT_EQ(Peek(map_, x - 3, y - 2), 0x123456u);
            }
        }

    // Past the right and bottom edges, and wholly outside.
    std::vector<uint32_t> before = Pixels(map_);
    RECT corner = {8, 6, 14, 11};
    selection_->pixelBounds = {};
    ASSERT_EQ(selection_->SetSelectionRect(&corner, 0), 0);
    ASSERT_EQ(selection_->TransferPixels(kTransferClearMap), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            uint32_t expected = x >= 8 && y >= 6 ? selection_->SourceFillValue()
                                                 : before[static_cast<size_t>(y) * 10 + x];
            EXPECT_EQ(Peek(map_, x, y), expected) << x << "," << y;
        }
    before = Pixels(map_);
    selection_->pixelBounds = {20, 20, 26, 25};
    EXPECT_EQ(selection_->TransferPixels(kTransferClearMap), 0);
    EXPECT_EQ(Pixels(map_), before);
}

} // namespace

namespace {

// After an operation painted the whole rectangle, applying the mask clears
// what lies outside it and keeps what lies inside.
TEST_F(FloatTest, ApplyingTheMaskLimitsThePixelsToIt)
{
    MakeMap(12, 8, 8);
    RECT area = {2, 1, 10, 7};
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            Poke(selection_, x, y, 0x5A);
    ASSERT_EQ(selection_->ApplyMask(), 0); // no mask: nothing to limit
    EXPECT_EQ(Peek(selection_, 0, 0), 0x5Au);

    ASSERT_EQ(selection_->SetSelectionRect(&area, 1), 0);
    FillMaskRect(selection_->mask, 0, 0, 3, 6, 0);
    ASSERT_EQ(selection_->ApplyMask(), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Peek(selection_, x, y), x < 3 ? 0u : 0x5Au) << x << "," << y;
}

} // namespace
