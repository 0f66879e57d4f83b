// Scaling objects to a new frame: edges mapped from their own sides, groups
// scaled member by member, the move-only tolerance, the radius setting, lines
// keeping the direction of their ends, and feedback that changes nothing.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "shapes/effects/scale_to_bounds.h"
#include "tests/effects/effects_fixture.h"

namespace {

class ScaleToBounds : public EffectsDocument {
protected:
    void TearDown() override
    {
        SetAppGlobalByte(164, 0);
        EffectsDocument::TearDown();
    }
};

TEST(MapLongRect, EachEdgeIsMappedFromItsOwnSide)
{
    struct Case {
        LongRect r, from, to, want;
    } cases[] = {
        // A rect equal to `from` lands exactly on `to`, even at odd factors.
        {LRect(0, 0, 30, 7), LRect(0, 0, 30, 7), LRect(1, 2, 101, 9), LRect(1, 2, 101, 9)},
        // Twice as wide: the distance from the left edge doubles.
        {LRect(10, 0, 20, 5), LRect(0, 0, 40, 10), LRect(0, 0, 80, 10), LRect(20, 0, 40, 5)},
        // Moved without scaling.
        {LRect(10, 10, 20, 20), LRect(0, 0, 40, 40), LRect(5, -5, 45, 35), LRect(15, 5, 25, 15)},
    };
    for (const Case& c : cases) {
        LongRect r = c.r;
        MapLongRect(&r, &c.from, &c.to);
        EXPECT_TRUE(r == c.want) << D(r.left) << "," << D(r.top) << "," << D(r.right) << "," << D(r.bottom);
    }
}

TEST_F(ScaleToBounds, AGroupScaledToTwiceItsWidthDoublesItsMembers)
{
    int16_t left = Make(kKindRectangle, 0, 0, 10, 10);
    int16_t right = Make(kKindOval, 30, 5, 40, 10);
    int16_t group = Group({left, right});
    ASSERT_TRUE(Bounds(group) == LRect(0, 0, 40, 10));
    LongRect frame = LRect(0, 0, 80, 10);
    ScaleObjectToRect(group, &frame, 1);
    EXPECT_TRUE(Bounds(left) == LRect(0, 0, 20, 10));
    EXPECT_TRUE(Bounds(right) == LRect(60, 5, 80, 10));
    RecalcGroupBounds(group);
    EXPECT_TRUE(Bounds(group) == frame);
}

TEST_F(ScaleToBounds, AFrameWithinTenUnitsOnlyMovesTheObject)
{
    int16_t polygon = Polygon({P(0, 0), P(30, 0), P(30, 20), P(0, 20)});
    LongRect b = Bounds(polygon);
    LongRect frame = b;
    OffsetLongRect(&frame, Fx(5), Fx(7));
    frame.right += 5; // five units wider: not a resize
    ScaleObjectToRect(polygon, &frame, 1);
    LongRect after = Bounds(polygon);
    EXPECT_EQ(after.right - after.left, b.right - b.left);
    EXPECT_EQ(after.left, b.left + Fx(5));
    EXPECT_TRUE(Points(polygon)[1] == P(35, 7));
}

TEST_F(ScaleToBounds, RoundedRectangleRadiiScaleOnlyWhenAsked)
{
    for (uint8_t scaleRadii : {0, 1}) {
        SetAppGlobalByte(164, scaleRadii);
        int16_t rounded = Make(kKindRoundRect, 0, 0, 40, 40);
        GetObjectRecord(rounded)->param1 = 12;
        GetObjectRecord(rounded)->param2 = 8;
        LongRect frame = LRect(0, 0, 20, 40);
        ScaleObjectToRect(rounded, &frame, 1);
        EXPECT_EQ(GetObjectRecord(rounded)->param1, scaleRadii ? 6 : 12);
        EXPECT_EQ(GetObjectRecord(rounded)->param2, 8);
        EXPECT_TRUE(Bounds(rounded) == frame);
    }
}

TEST_F(ScaleToBounds, PenSizesScaleByTheirFactors)
{
    int16_t rect = Make(kKindRectangle, 0, 0, 40, 40);
    Style(rect, kSolid, kSolid, 2);
    SetAppGlobalLong(232, Fx(3) / 2); // widths x 1.5
    SetAppGlobalLong(162, 0);         // heights left alone
    LongRect frame = LRect(0, 0, 60, 40);
    ScaleObjectToRect(rect, &frame, 1);
    SetAppGlobalLong(232, 0);
    EXPECT_EQ(GetObjectRecord(rect)->penWidth, 3);
    EXPECT_EQ(GetObjectRecord(rect)->penWidthFrac, 0);
    EXPECT_EQ(GetObjectRecord(rect)->penHeight, 2);
}

TEST_F(ScaleToBounds, ALineKeepsTheDirectionOfItsEnds)
{
    int16_t line = Line(10, 10, 50, 30);
    // The frame's top lies below its bottom: the ends are not reordered.
    LongRect frame = {Fx(60), Fx(0), Fx(20), Fx(80)};
    ScaleObjectToRect(line, &frame, 1);
    EXPECT_TRUE(Ends(line) == frame);
}

TEST_F(ScaleToBounds, FeedbackDrawsButLeavesObjectsUnchanged)
{
    int16_t polygon = Polygon({P(10, 10), P(50, 10), P(30, 40)});
    int16_t line = Line(60, 10, 90, 40);
    int16_t rect = Make(kKindRectangle, 100, 10, 140, 40);
    std::vector<LongPt> points = Points(polygon);
    LongRect ends = Ends(line), rectBounds = Bounds(rect), polygonBounds = Bounds(polygon);
    int blackBefore = Count(kBlack, 0, 0, Width(), Height());
    for (int16_t id : {polygon, line, rect}) {
        LongRect frame = Bounds(id);
        frame.bottom += Fx(30);
        ScaleObjectToRect(id, &frame, 0);
    }
    EXPECT_NE(Count(kBlack, 0, 0, Width(), Height()), blackBefore); // outlines were drawn
    EXPECT_TRUE(Points(polygon) == points);
    EXPECT_TRUE(Bounds(polygon) == polygonBounds);
    EXPECT_TRUE(Ends(line) == ends);
    EXPECT_TRUE(Bounds(rect) == rectBounds);
}

} // namespace

#include "shapes/kinds/conversion_records.h"
#include "shapes/kinds/kind_conversion.h"

namespace {

TEST_F(ScaleToBounds, AConversionRecordWithTheScaleFlagScalesToItsFrame)
{
    for (uint16_t scale : {0, 1}) {
        int16_t oval = Make(kKindOval, 10, 10, 50, 30);
        LongRect start = Bounds(oval);
        ConversionRecord before, after;
        ASSERT_EQ(FillConversionRecord(&before, oval), 0);
        after = before;
        LongRect frame = ConversionFrame(&after);
        frame.right *= 2; // twice as wide, same place
        SetConversionFrame(&after, frame);
        after.scale = scale;
        FitObjectToRecord(&before, &after);
        LongRect now = Bounds(oval);
        EXPECT_EQ(now.left, start.left);
        EXPECT_EQ(now.right - now.left, scale ? 2 * (start.right - start.left) : start.right - start.left) << scale;
        if (before.points)
            DisposeHandle(static_cast<Handle>(before.points));
    }
}

} // namespace
