#include <gtest/gtest.h>

#include <cmath>

#include "shapes/geometry/bezier.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "tests/shapes/blocks.h"

namespace {

// Largest distance of the curve from the ellipse (centre, a, b), sampled.
double WorstEllipseError(const std::vector<LongPt>& p, double hc, double vc, double a, double b)
{
    double worst = 0;
    for (size_t s = 0; s + 3 < p.size(); s += 4) {
        for (int k = 0; k <= 16; ++k) {
            LongPt at;
            EvalBezierSegment(&p[s], k * kFixedOne / 16, &at);
            double x = (D(at.h) - hc) / a, y = (D(at.v) - vc) / b;
            worst = std::fmax(worst, std::fabs(std::hypot(x, y) - 1.0) * std::fmax(a, b));
        }
    }
    return worst;
}

TEST(ShapesToCurves, RectangleStartsBottomLeftAndCloses)
{
    LongRect r = {F(10), F(20), F(50), F(100)};
    Handle h = ShapeToBezierSegments(&r, 0, 0, kShapeRectangle);
    std::vector<LongPt> p = PointsOf(h);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(GetHandleSize(h), 136);
    const LongPt corners[5] = {P(20, 50), P(100, 50), P(100, 10), P(20, 10), P(20, 50)};
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(Same(p[4 * s], corners[s])) << s;
        EXPECT_TRUE(Same(p[4 * s + 1], corners[s]));       // straight: controls on anchors
        EXPECT_TRUE(Same(p[4 * s + 2], corners[s + 1]));
        EXPECT_TRUE(Same(p[4 * s + 3], corners[s + 1]));
    }
    // A rounded rectangle without radii is the same rectangle.
    Handle same = ShapeToBezierSegments(&r, 0, 0, kShapeRoundRect);
    std::vector<LongPt> q = PointsOf(same);
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_TRUE(Same(p[i], q[i]));
    DisposeHandle(h);
    DisposeHandle(same);
}

TEST(ShapesToCurves, OvalStartsAtThreeOClockWithTheCircleFactor)
{
    LongRect r = {F(0), F(0), F(200), F(200)};
    Handle h = ShapeToBezierSegments(&r, 0, 0, kShapeOval);
    std::vector<LongPt> p = PointsOf(h);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_TRUE(Same(p[0], P(200, 100)));
    EXPECT_TRUE(Same(p[3], P(100, 200)));  // clockwise on the screen: down first
    EXPECT_TRUE(Same(p[15], p[0]));
    // The first control leaves 3 o'clock downwards by 35949/65536 of the radius.
    EXPECT_EQ(p[1].h, F(200));
    EXPECT_EQ(p[1].v - F(100), FixMul(F(100), kCircleFactor));
    EXPECT_LT(WorstEllipseError(p, 100, 100, 100, 100), 0.5);  // 0.5485 is not the best k
    DisposeHandle(h);

    // Radii reaching half the sides make the rounded rectangle the oval.
    LongRect e = {F(0), F(0), F(60), F(140)};
    Handle oval = ShapeToBezierSegments(&e, 0, 0, kShapeOval);
    Handle round = ShapeToBezierSegments(&e, F(140), F(60), kShapeRoundRect);
    std::vector<LongPt> a = PointsOf(oval), b = PointsOf(round);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(Same(a[i], b[i]));
    EXPECT_LT(WorstEllipseError(a, 70, 30, 70, 30), 0.5);
    DisposeHandle(oval);
    DisposeHandle(round);
}

TEST(ShapesToCurves, RoundedRectangleRunsClockwiseFromTheTopMiddle)
{
    LongRect r = {F(0), F(0), F(100), F(200)};
    Handle h = ShapeToBezierSegments(&r, F(40), F(20), kShapeRoundRect);
    std::vector<LongPt> p = PointsOf(h);
    ASSERT_EQ(p.size(), 36u);
    EXPECT_EQ(GetHandleSize(h), 296);
    EXPECT_TRUE(Same(p[0], P(100, 0)));
    EXPECT_TRUE(Same(p[3], P(180, 0)));
    EXPECT_TRUE(Same(p[7], P(200, 10)));   // the top-right corner's arc
    EXPECT_TRUE(Same(p[11], P(200, 90)));
    EXPECT_TRUE(Same(p[35], p[0]));
    for (size_t s = 4; s < p.size(); s += 4)
        EXPECT_TRUE(Same(p[s], p[s - 1]));
    // The corner arc is a quarter of the ellipse of radii 20 x 10 centred at (180, 10).
    std::vector<LongPt> corner(p.begin() + 4, p.begin() + 8);
    EXPECT_LT(WorstEllipseError(corner, 180, 10, 20, 10), 0.1);
    DisposeHandle(h);
}

TEST(ShapesToCurves, ArcsQuartersAndPartialSegments)
{
    // An arc's bounds are its quadrants; the conversion grows them to the oval.
    LongRect topRight = {F(0), F(100), F(100), F(200)};  // 0..90 of the oval 0,0,200,200
    Handle quarter = ArcToBezierSegments(&topRight, 0, 90);
    std::vector<LongPt> q = PointsOf(quarter);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_LT(Distance(q[0], P(100, 0)), 0.01);   // 12 o'clock
    EXPECT_LT(Distance(q[3], P(200, 100)), 0.01); // 3 o'clock
    EXPECT_LT(WorstEllipseError(q, 100, 100, 100, 100), 0.5);

    LongRect bounds = {F(0), F(100), F(200), F(200)};  // right half: 0..91 spans 2 quadrants
    Handle longer = ArcToBezierSegments(&bounds, 0, 91);
    std::vector<LongPt> l = PointsOf(longer);
    ASSERT_EQ(l.size(), 8u);
    EXPECT_TRUE(Same(l[4], l[3]));
    double a = 91 * M_PI / 180;
    EXPECT_LT(Distance(l[7], P(100 + 100 * std::sin(a), 100 - 100 * std::cos(a))), 0.05);
    EXPECT_LT(WorstEllipseError(l, 100, 100, 100, 100), 0.5);

    // A negative extent is the positive arc that starts at start + extent.
    LongRect oval = {F(0), F(0), F(200), F(200)};
    Handle back = ArcToBezierSegments(&oval, 200, -150);
    Handle forward = ArcToBezierSegments(&oval, 50, 150);
    std::vector<LongPt> b = PointsOf(back), f = PointsOf(forward);
    ASSERT_EQ(b.size(), 8u);
    for (size_t i = 0; i < b.size(); ++i)
        EXPECT_TRUE(Same(b[i], f[i])) << i;
    EXPECT_LT(Distance(f[0], P(100 + 100 * std::sin(50 * M_PI / 180),
                               100 - 100 * std::cos(50 * M_PI / 180))), 0.05);
    for (Handle h : {quarter, longer, back, forward})
        DisposeHandle(h);
}

TEST(ShapesToCurves, RotationTurnsCounterclockwiseOnTheScreen)
{
    LongPt pts[1] = {P(10, 0)};
    LongPt centre = P(0, 0);
    RotatePointsByDegrees(pts, 1, &centre, 90, kFixedOne);
    EXPECT_LT(Distance(pts[0], P(0, -10)), 0.01);  // 3 o'clock to 12 o'clock
    LongPt onEllipse[1] = {P(20, 0)};
    RotatePointsByDegrees(onEllipse, 1, &centre, 90, kFixedOne / 2);  // height / width = 1/2
    EXPECT_LT(Distance(onEllipse[0], P(0, -10)), 0.01);
}

}  // namespace
