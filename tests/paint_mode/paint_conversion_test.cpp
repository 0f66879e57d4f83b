// Objects made paint objects by an edited conversion record, and paint
// objects fitted to one: place, depth and resolution.
#include <gtest/gtest.h>

#include "shapes/kinds/conversion_records.h"
#include "shapes/kinds/kind_conversion.h"
#include "tests/paint_mode/paint_editing_fixture.h"

namespace {

// A conversion is asked for with two records: one describing the object as it is and one edited to
// what is wanted.
class PaintConversion : public PaintDocument {
protected:
    // Both records start out equal, so only the fields a test then changes in the second differ.
    static void Records(int16_t object, ConversionRecord* before, ConversionRecord* after)
    {
        ASSERT_EQ(FillConversionRecord(before, object), 0);
        *after = *before;
    }
};

TEST_F(PaintConversion, ARectangleBecomesAPaintObjectOfItsPixelsInItsPlace)
{
    int16_t rect = MakeObject(kKindRectangle);
    // A LongRect lists top, left, bottom, right, while the record's bounds checked below run left,
    // top, right, bottom.
    LongRect frame = {Pts(20), Pts(10), Pts(50), Pts(70)};
    SetObjectLongRect(&frame, rect);
    ObjectRecord* r = GetObjectRecord(rect);
    r->fillPattern = 0;
    r->penPattern = 1;
    r->penWidth = r->penHeight = 2;
    ConversionRecord before, after;
    Records(rect, &before, &after);
    after.kindCode = 54;
    after.paintDepth = 8;
    // At 72 pixels an inch a pixel is one point, so 60 by 30 points and a pen of 2 give 62 by 32
    // pixels.
    after.resolution = 72;
    ASSERT_EQ(ConvertObjectByRecord(&before, &after), 0);

    // The record is fetched again because the conversion has put another object under the same id.
    r = GetObjectRecord(rect);
    EXPECT_EQ(r->kind, kKindPaint) << "the rectangle's id now holds the paint object";
    PixelImage image = ObjectImage(rect);
    EXPECT_EQ(image.depth, 8);
    // The bounds grown by half the pen on every side, a pixel a point.
    EXPECT_EQ(image.width, 62);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(r->bounds[0], 9);
    EXPECT_EQ(r->bounds[1], 19);
    EXPECT_EQ(r->bounds[2], 71);
    EXPECT_EQ(r->bounds[3], 51);
    // The frame was drawn into the pixels: black along the edges, the page's
    // white inside.
    auto black = [&](int x, int y) {
        // A pixel holds an index, so its colour is looked up in the image's table. The sum is 0
        // only when all three parts are.
        RGBQUAD c = image.colors[PixelOf(image, x, y)];
        return c.rgbRed + c.rgbGreen + c.rgbBlue == 0;
    };
    // The points are the middle of the top edge, the left edge and the bottom edge, row 31 being
    // the last of 32, and then the centre.
    EXPECT_TRUE(black(31, 0));
    EXPECT_TRUE(black(0, 16));
    EXPECT_TRUE(black(31, 31));
    EXPECT_FALSE(black(31, 16));
}

TEST_F(PaintConversion, APaintObjectMovesAndTakesTheDepthAndResolutionAsked)
{
    int16_t paint = MakePaintObject(20, 10, 8, 10, 10);
    PixelImage start = ObjectImage(paint);
    SetPixelOf(start, 3, 4, 0);
    ConversionRecord before, after;
    Records(paint, &before, &after);
    // Moved by (5, 7), as 1 bit, at twice the resolution, resampled.
    LongRect frame = ConversionFrame(&after);
    // Only the left and top edges are changed. The object must move from (10, 10) to (15, 17) and
    // keep its size, not shrink by the distance moved.
    frame.left += Pts(5);
    frame.top += Pts(7);
    SetConversionFrame(&after, frame);
    after.paintDepth = 1;
    // The cast is needed because the product is an int. Doubling the resolution turns 20 by 10
    // pixels into 40 by 20.
    after.resolution = static_cast<uint16_t>(before.resolution * 2);
    after.resample = 1;
    ASSERT_EQ(ConvertObjectByRecord(&before, &after), 0);

    const ObjectRecord* r = GetObjectRecord(paint);
    EXPECT_EQ(r->kind, kKindPaint);
    EXPECT_EQ(r->bounds[0], 15);
    EXPECT_EQ(r->bounds[1], 17);
    PixelImage image = ObjectImage(paint);
    EXPECT_EQ(image.depth, 1);
    EXPECT_EQ(image.width, 40) << "twice the pixels over the same points";
    EXPECT_EQ(image.height, 20);
}

TEST_F(PaintConversion, APictureBecomesAGroupOnlyThroughTheMetafileTool)
{
    int16_t picture = MakeObject(kKindPicture, 40, 0);
    ConversionRecord before, after;
    Records(picture, &before, &after);
    after.kindCode = kCodeGroup;
    EXPECT_EQ(ConvertObjectByRecord(&before, &after), -1) << "the tool is not loaded";
    // A failed conversion must leave the object under its id as it was.
    EXPECT_EQ(GetObjectRecord(picture)->kind, kKindPicture);
}

} // namespace
