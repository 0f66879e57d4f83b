#include <gtest/gtest.h>

#include <cmath>

#include "shapes/geometry/area_length.h"
#include "shapes/geometry/bezier.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/pointedit/point_geometry.h"
#include "tests/shapes/blocks.h"
#include "win/testing/memory.h"

namespace {

TEST(Areas, ShapesAgainstTheirFormulas)
{
    EXPECT_EQ(RectangleArea(F(30), F(20)), 600.0L);
    EXPECT_EQ(OvalArea(F(2), F(2)), kAreaPi);  // pi with ten decimals, not M_PI
    EXPECT_NE(OvalArea(F(2), F(2)), static_cast<long double>(M_PI));
    EXPECT_NEAR(static_cast<double>(OvalArea(F(100), F(40))), M_PI * 50 * 20, 1e-6);
    EXPECT_EQ(RoundRectArea(F(30), F(20), 0, 0), 600.0L);
    // Circular corners of radius 5 cut (4 - pi) r^2.
    EXPECT_NEAR(static_cast<double>(RoundRectArea(F(30), F(20), 10, 10)),
                600 - (4 - M_PI) * 25, 600 * 1e-4);
    // Oval sizes beyond the sides leave only the four corner integrals.
    EXPECT_NEAR(static_cast<double>(RoundRectArea(F(20), F(20), 50, 50)), M_PI * 100, 0.05);
    LongRect quarterBounds = {F(0), F(10), F(10), F(20)};  // 0..90 of a radius-10 circle
    EXPECT_NEAR(static_cast<double>(ArcArea(&quarterBounds, 0, 90)), M_PI * 100 / 4, 0.01);
    LongRect oval = {F(0), F(0), F(20), F(20)};
    EXPECT_NEAR(static_cast<double>(ArcArea(&oval, 30, 200)),
                static_cast<double>(ArcArea(&oval, 230, -200)), 0.02);
}

TEST(Areas, PolygonsAreSignedAndAlwaysClosed)
{
    Handle clockwise = MakeBlock({P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)});
    Handle counter = MakeBlock({P(0, 0), P(0, 10), P(10, 10), P(10, 0), P(0, 0)});
    Handle open = MakeBlock({P(0, 0), P(10, 0), P(10, 10), P(0, 10)});
    EXPECT_EQ(PolygonArea(clockwise), 100.0L);
    EXPECT_EQ(PolygonArea(counter), -100.0L);
    EXPECT_EQ(PolygonArea(open), 100.0L);  // the closing edge counts for the area
    EXPECT_EQ(PolylineLength(clockwise), F(40));
    EXPECT_EQ(PolylineLength(open), F(30));  // but not for the length

    LongRect square = {F(0), F(0), F(10), F(10)};
    Handle curve = ShapeToBezierSegments(&square, 0, 0, kShapeRectangle);
    long double area = BezierPathArea(curve);
    EXPECT_NEAR(static_cast<double>(std::fabs(area)), 100.0, 1e-6);
    Handle reversed = MakeBlock({});
    std::vector<LongPt> p = PointsOf(curve);
    DisposeHandle(reversed);
    reversed = MakeBlock(std::vector<LongPt>(p.rbegin(), p.rend()));
    EXPECT_NEAR(static_cast<double>(BezierPathArea(reversed)), static_cast<double>(-area), 1e-6);
    for (Handle h : {clockwise, counter, open, curve, reversed})
        DisposeHandle(h);
}

TEST(Lengths, PerimetersAgainstTheirFormulas)
{
    EXPECT_EQ(RectanglePerimeter(F(30), F(20)), F(100));
    EXPECT_EQ(RoundRectPerimeter(F(30), F(20), 0, 0), F(100));
    EXPECT_NEAR(D(OvalPerimeter(F(20), F(20))), M_PI * 20, M_PI * 20 * 0.01);
    EXPECT_NEAR(D(RoundRectPerimeter(F(30), F(20), 10, 10)), 100 - 40 + M_PI * 10, 0.2);
    LongRect quarterBounds = {F(0), F(10), F(10), F(20)};
    EXPECT_NEAR(D(ArcLength(&quarterBounds, 0, 90)), M_PI * 10 / 2, 0.1);

    // A circle's Bezier outline is about its circumference.
    LongRect circle = {F(0), F(0), F(200), F(200)};
    Handle h = ShapeToBezierSegments(&circle, 0, 0, kShapeOval);
    EXPECT_NEAR(D(BezierPathLength(h, kLengthTolerance)), 200 * M_PI, 200 * M_PI * 0.005);
    LongPt line[4] = {P(0, 0), P(0, 0), P(30, 40), P(30, 40)};
    // The speed is taken with its low 8 bits clear: within 0.2 per cent.
    EXPECT_NEAR(static_cast<double>(BezierSegmentLength(line, kLengthTolerance)), 50, 0.1);
    DisposeHandle(h);

    // Six points measure their first segment only.
    Handle six = MakeBlock({P(0, 0), P(0, 0), P(30, 40), P(30, 40), P(100, 100), P(200, 200)});
    EXPECT_NEAR(D(BezierPathLength(six, kLengthTolerance)), 50, 0.1);
    DisposeHandle(six);
}

TEST(PointListConversions, RectanglePolygonAndSmoothedPolygon)
{
    LongRect r = {F(1), F(2), F(3), F(4)};
    Handle rect = RectToPointBlock(&r);
    std::vector<LongPt> p = PointsOf(rect);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_TRUE(Same(p[0], P(2, 1)));
    EXPECT_TRUE(Same(p[2], P(4, 3)));
    EXPECT_TRUE(Same(p[4], p[0]));

    ASSERT_EQ(PolygonToBezierInPlace(&rect), 1);
    p = PointsOf(rect);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(GetHandleSize(rect), 32 * 5 - 24);
    EXPECT_TRUE(Same(p[4], P(4, 1)));
    EXPECT_TRUE(Same(p[5], P(4, 1)));
    EXPECT_TRUE(Same(p[15], P(2, 1)));
    DisposeHandle(rect);

    Handle one = MakeBlock({P(5, 5)});
    ASSERT_EQ(PolygonToBezierInPlace(&one), 1);
    EXPECT_TRUE(PointsOf(one).empty());
    DisposeHandle(one);

    Handle two = MakeBlock({P(0, 0), P(10, 0)});
    ASSERT_EQ(SmoothedPolygonToBezier(&two), 1);
    EXPECT_EQ(PointsOf(two).size(), 4u);
    DisposeHandle(two);

    Handle closed = MakeBlock({P(0, 0), P(20, 0), P(20, 20), P(0, 20), P(0, 0)});
    ASSERT_EQ(SmoothedPolygonToBezier(&closed), 1);
    p = PointsOf(closed);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_TRUE(Same(p[0], P(0, 10)));
    EXPECT_TRUE(Same(p[15], P(0, 10)));
    EXPECT_EQ(p[1].v, F(10) - FixMul(F(10), kQuadToCubicFactor));
    DisposeHandle(closed);
}

TEST(PointListConversions, WithoutMemoryThePointsStay)
{
    Handle closed = MakeBlock({P(0, 0), P(20, 0), P(20, 20), P(0, 20), P(0, 0)});
    WinplatFailAllocation(3, 3);  // the third piece's growth fails
    EXPECT_EQ(SmoothedPolygonToBezier(&closed), 0);
    WinplatResetMemoryTesting();
    std::vector<LongPt> p = PointsOf(closed);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_TRUE(Same(p[1], P(20, 0)));
    DisposeHandle(closed);
}

}  // namespace
