// The zoom palette's numbers: the percentage each scale shows, the cell of a
// scale and the slider value between them.
#include <cstring>

#include <gtest/gtest.h>

#include "core/fixed.h"
#include "shell/palettes/zoom_palette.h"

namespace {

struct PercentCase {
    Fixed scale;
    const char* shown;
};

TEST(ZoomPalette, PercentagesKeepFourDigitsOnceTheyHaveDecimals)
{
    const PercentCase cases[] = {
        {kFixedOne, "100"},          {kFixedOne / 8, "12.5"},   {kFixedOne / 32, "3.125"},
        {kFixedOne / 64, "1.562"},   {32 * kFixedOne, "3200"},  {kFixedOne / 16, "6.25"},
        {kFixedOne * 3 / 2, "150"},  {kFixedOne + kFixedOne / 100, "100.9"},
    };
    for (const PercentCase& c : cases) {
        char text[24];
        int16_t length = FormatZoomPercent(c.scale, text);
        EXPECT_STREQ(text, c.shown) << "scale " << c.scale;
        EXPECT_EQ(length, static_cast<int16_t>(std::strlen(c.shown)));
    }
}

TEST(ZoomPalette, OnlyPowersOfTwoWithinTheStepsHaveACell)
{
    EXPECT_EQ(ZoomCellOfScale(kFixedOne), 6);
    EXPECT_EQ(ZoomCellOfScale(kFixedOne / 32), 1);
    EXPECT_EQ(ZoomCellOfScale(32 * kFixedOne), 11);
    EXPECT_EQ(ZoomCellOfScale(kFixedOne * 3 / 2), 0) << "a scale between the steps";
    EXPECT_EQ(ZoomCellOfScale(64 * kFixedOne), 0) << "beyond the last step";
    EXPECT_EQ(ZoomCellOfScale(0), 0);
    for (int16_t cell = 1; cell <= kZoomCells; ++cell)
        EXPECT_EQ(ZoomCellOfScale(ZoomScaleOfCell(cell)), cell);
}

TEST(ZoomPalette, TheSliderCountsPowersOfTwoIn3276Units)
{
    EXPECT_EQ(ZoomSliderValueOfScale(kFixedOne), 0);
    EXPECT_EQ(ZoomSliderValueOfScale(2 * kFixedOne), 3276);
    EXPECT_EQ(ZoomSliderValueOfScale(kFixedOne / 32), -16380);
    EXPECT_EQ(ZoomSliderValueOfScale(64 * kFixedOne), 16380) << "kept within the range";
    EXPECT_EQ(ZoomScaleOfSliderValue(3276 * 2), 4 * kFixedOne);
    Fixed between = ZoomScaleOfSliderValue(1638);
    EXPECT_GT(between, kFixedOne * 141 / 100);
    EXPECT_LT(between, kFixedOne * 142 / 100);
}

} // namespace
