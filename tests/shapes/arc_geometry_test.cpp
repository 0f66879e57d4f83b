#include <gtest/gtest.h>

#include <cmath>

#include "shapes/kinds/arc_geometry.h"
#include "tests/shapes/blocks.h"

namespace {

bool SameRect(const LongRect& a, const LongRect& b)
{
    return EqualLongRect(&a, &b) == 1;
}

TEST(ArcAngles, DegreesQuadrantsAndRadians)
{
    EXPECT_EQ(RadiansToDegrees(kFixedHalfPi), 90);
    EXPECT_EQ(RadiansToDegrees(kFixedTwoPi + kFixedPi), 180);
    EXPECT_EQ(RadiansToDegrees(-kFixedHalfPi), -90);  // the sign is kept
    EXPECT_EQ(RadiansToDegrees(-4 * kFixedPi), 0);
    EXPECT_NEAR(MacDegreesToRadians(0), kFixedHalfPi, 2);  // 12 o'clock is screen 90
    EXPECT_NEAR(MacDegreesToRadians(90), 0, 2);
    const int16_t quadrants[][2] = {{0, 2}, {89, 2}, {90, 1}, {179, 1}, {180, 4}, {269, 4}, {270, 3}, {359, 3}};
    for (const auto& q : quadrants)
        EXPECT_EQ(AngleQuadrant(q[0]), q[1]) << q[0];
    EXPECT_EQ(FixDiv(Long2Fix(90), kDegreesPerRadian), 102944);
}

TEST(ArcBoundsTable, GrowsToTheOvalAndShrinksBack)
{
    const LongRect oval = {F(0), F(0), F(100), F(200)};
    struct Case {
        int16_t start, extent;
        LongRect arc;  // the quadrants the arc occupies
    } cases[] = {
        {0, 90, {F(0), F(100), F(50), F(200)}},     // top-right quarter
        {90, 90, {F(50), F(100), F(100), F(200)}},  // bottom-right
        {180, 90, {F(50), F(0), F(100), F(100)}},
        {270, 90, {F(0), F(0), F(50), F(100)}},
        {0, 180, {F(0), F(100), F(100), F(200)}},   // the right half
        {90, 180, {F(50), F(0), F(100), F(200)}},   // the bottom half
        {180, -90, {F(50), F(100), F(100), F(200)}},  // negative extents swap the ends
    };
    for (const Case& c : cases) {
        LongRect r = oval;
        ArcBounds(c.start, c.extent, &r, 1);
        EXPECT_TRUE(SameRect(r, c.arc)) << c.start << " " << c.extent;
        ArcBounds(c.start, c.extent, &r, 0);
        EXPECT_TRUE(SameRect(r, oval)) << c.start << " " << c.extent;
        // Direction -1 grows as direction 0 does.
        LongRect g = c.arc;
        ArcBounds(c.start, c.extent, &g, -1);
        EXPECT_TRUE(SameRect(g, oval));
    }
    LongRect big = oval;
    ArcBounds(10, 200, &big, 1);  // more than 180 degrees: the oval's rect
    EXPECT_TRUE(SameRect(big, oval));
    RECT w = {100, 0, 200, 50};  // left, top, right, bottom
    ArcRectBounds(0, 90, &w);
    EXPECT_EQ(w.left, 0);
    EXPECT_EQ(w.bottom, 100);
}

TEST(ArcPoints, PointsAnglesAndWalking)
{
    LongPt centre = P(100, 100), radii = {F(50), F(80)};
    LongPt top;
    ArcPointAtAngle(&centre, &radii, kFixedHalfPi, &top);
    EXPECT_LT(Distance(top, P(100, 50)), 0.001);
    LongRect oval = {F(50), F(20), F(150), F(180)};
    Fixed degrees;
    PointAngleOnOval(&oval, F(50), F(100), &degrees);  // straight up: screen 90
    EXPECT_NEAR(D(degrees), 90.0, 0.01);
    PointAngleOnOval(&oval, F(100 + 50 * std::sin(M_PI / 4)), F(100 + 80 * std::cos(M_PI / 4)), &degrees);
    EXPECT_NEAR(D(degrees), -45.0, 0.05);  // the oval stretched to a circle first

    // Walking the chord of a circle of radius 100 by 20 points: about 11.5 degrees.
    LongPt circle = {F(100), F(100)};
    Fixed base = WalkArcForward(&centre, &circle, F(20), 0, kFixedPi);
    EXPECT_NEAR(D(base) * 180 / M_PI, 11.0, 1.0);
    EXPECT_EQ(WalkArcForward(&centre, &circle, F(500), 0, kFixedHalfPi), kFixedHalfPi);
    Fixed back = WalkArcBackward(&centre, &circle, F(20), kFixedPi, 0);
    EXPECT_NEAR(D(kFixedPi - back) * 180 / M_PI, 11.0, 1.0);

    LongPt src = P(5, 6), dst = P(9, 9);
    AlignAxisPoint(&src, &dst, kFixedTwoPi - 3);
    EXPECT_EQ(dst.h, src.h);
    EXPECT_EQ(dst.v, F(9));
    dst = P(9, 9);
    AlignAxisPoint(&src, &dst, kFixedHalfPi + 4);
    EXPECT_EQ(dst.v, src.v);
    dst = P(9, 9);
    AlignAxisPoint(&src, &dst, kFixedPi);
    EXPECT_TRUE(Same(dst, P(9, 9)));
}

}  // namespace
