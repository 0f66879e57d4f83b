// The Colors palette's header height as the palette is widened and narrowed:
// the three heights with their hysteresis, and the header's parts at each.
#include <gtest/gtest.h>

#include "shell/palettes/colors_palette_header.h"
#include "win/user.h"

namespace {

TEST(ColorsHeaderHeight, WideningAndNarrowingKeepEachHeightPastItsThreshold)
{
    struct Step {
        int16_t width;
        int16_t height;
    };
    // Each step starts from the height the one before left.
    const Step steps[] = {
        {170, 87}, {187, 87}, {188, 53}, {370, 53}, {374, 53}, {375, 28}, {380, 28},
        {370, 28}, {366, 28}, {365, 53}, {360, 53}, {178, 53}, {177, 87},
    };
    int16_t height = 0;
    for (const Step& step : steps) {
        height = ChooseColorsHeaderHeight(height, step.width, true);
        EXPECT_EQ(height, step.height) << "width " << step.width;
    }
}

TEST(ColorsHeaderHeight, FirstSizingAndPopUpCopies)
{
    EXPECT_EQ(ChooseColorsHeaderHeight(0, 178, true), 53);
    EXPECT_EQ(ChooseColorsHeaderHeight(0, 177, true), 87);
    EXPECT_EQ(ChooseColorsHeaderHeight(0, 375, true), 28);
    EXPECT_EQ(ChooseColorsHeaderHeight(87, 100, false), 28);
}

TEST(ColorsHeaderHeight, PartsSitWhereEachHeightPutsThem)
{
    const RECT client{0, 0, 400, 300};
    ColorsHeaderRects r{};
    GetColorsHeaderRects(&client, 28, false, &r);
    // F = 400 - 126 = 274; M is the middle of 2 and 272.
    EXPECT_EQ(r.first.left, 2);
    EXPECT_EQ(r.first.right, 136);
    EXPECT_EQ(r.second.left, 138);
    EXPECT_EQ(r.second.right, 272);
    EXPECT_EQ(r.find.left, 274);
    EXPECT_EQ(r.custom.right, 398);
    EXPECT_EQ(r.first.bottom, 25);

    GetColorsHeaderRects(&client, 53, false, &r);
    EXPECT_EQ(r.second.top, 27);
    EXPECT_EQ(r.custom.left, 337);
    EXPECT_EQ(r.custom.bottom, 50);

    GetColorsHeaderRects(&client, 87, false, &r);
    EXPECT_EQ(r.find.top, 52);
    EXPECT_EQ(r.custom.bottom, 84);
    EXPECT_EQ(r.custom.right, 398);

    GetColorsHeaderRects(&client, 28, true, &r);
    EXPECT_TRUE(IsRectEmpty(&r.second));
    EXPECT_EQ(r.first.right, 337);
    EXPECT_EQ(r.find.top, -1);
    EXPECT_EQ(r.custom.bottom, 28);

    GetColorsHeaderRects(&client, 0, false, &r);
    EXPECT_TRUE(IsRectEmpty(&r.first));
}

} // namespace
