/*
 * Checks MakeDitherCells, which fills kDitherCells palette slots so that together they average to
 * a colour the palette lacks. The expected slots follow from taking the nearest entry for one cell
 * and adding what that choice missed to the aim of the next. A false result means there is no
 * pattern, and the caller's cells must then be left as they were.
 */
#include "paint/dithered_brush.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The twenty static colours of an 8-bit display, the free entries between them black.
std::vector<PALETTEENTRY> StaticPalette()
{
    const uint8_t low[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                                {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    const uint8_t high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                 {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    // Slots 10 to 245 repeat the black of slot 0, so black cells come out as 0 only if the lowest
    // slot wins a tie.
    std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{0, 0, 0, 0});
    for (int i = 0; i < 10; ++i) {
        entries[i] = {low[i][0], low[i][1], low[i][2], 0};
        entries[246 + i] = {high[i][0], high[i][1], high[i][2], 0};
    }
    return entries;
}

} // namespace

TEST(DitheredCells, EqualNeighboursAlternateFromTheLowerSlot)
{
    std::vector<PALETTEENTRY> palette = StaticPalette();
    uint8_t cells[kDitherCells] = {};
    // Red 64 lies 64 from both black and (128, 0, 0), and the tie goes to slot 0. The missed 64
    // raises the next aim to 128, which slot 1 hits exactly, so no error is left and the pair
    // repeats.
    ASSERT_TRUE(MakeDitherCells(64, 0, 0, palette.data(), 256, cells));
    for (int i = 0; i < kDitherCells; ++i)
        EXPECT_EQ(cells[i], i % 2 == 0 ? 0 : 1) << i;
}

TEST(DitheredCells, CellsAverageToTheWantedColour)
{
    std::vector<PALETTEENTRY> palette = StaticPalette();
    const uint8_t wanted[][3] = {{200, 40, 90}, {10, 100, 240}, {130, 130, 60}, {250, 250, 1}};
    for (const auto& w : wanted) {
        uint8_t cells[kDitherCells] = {};
        ASSERT_TRUE(MakeDitherCells(w[0], w[1], w[2], palette.data(), 256, cells));
        int sum[3] = {};
        for (uint8_t c : cells) {
            sum[0] += palette[c].peRed;
            sum[1] += palette[c].peGreen;
            sum[2] += palette[c].peBlue;
        }
        // The carried error stays within one palette step, so 64 cells come
        // within a few levels of the colour.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sum[c] / 64.0, w[c], 4.0) << int(w[0]) << "," << int(w[1]) << "," << int(w[2]) << " channel " << c;
    }
}

TEST(DitheredCells, FarColoursPickTheTrulyNearestSlot)
{
    // From (200, 0, 0) black is 40,000 away and orange 17,425: a 16-bit sum
    // would wrap and prefer black.
    std::vector<PALETTEENTRY> palette = {{0, 0, 0, 0}, {255, 120, 0, 0}};
    uint8_t cells[kDitherCells] = {};
    ASSERT_TRUE(MakeDitherCells(200, 0, 0, palette.data(), 2, cells));
    EXPECT_EQ(cells[0], 1);
    // Orange overshoots by 55 in red and 120 in green, so the second cell aims at red 145 with no
    // green, and black is nearer.
    EXPECT_EQ(cells[1], 0);
}

TEST(DitheredCells, NoPatternForExactColoursAWhiteFirstEntryOrNoPalette)
{
    std::vector<PALETTEENTRY> palette = StaticPalette();
    uint8_t cells[kDitherCells];
    std::fill(cells, cells + kDitherCells, 0xEE);
    EXPECT_FALSE(MakeDitherCells(192, 220, 192, palette.data(), 256, cells));
    // The first test shows that this colour has a pattern with the full palette, so here the count
    // of 0 alone causes the refusal.
    EXPECT_FALSE(MakeDitherCells(64, 0, 0, palette.data(), 0, cells));
    palette[0] = {255, 255, 255, 0};
    EXPECT_FALSE(MakeDitherCells(64, 0, 0, palette.data(), 256, cells));
    for (uint8_t c : cells)
        EXPECT_EQ(c, 0xEE);
}
