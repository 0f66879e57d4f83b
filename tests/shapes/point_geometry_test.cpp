#include <gtest/gtest.h>

#include <cmath>

#include "core/app_globals.h"
#include "core/cordic.h"
#include "shapes/pointedit/point_geometry.h"
#include "tests/shapes/blocks.h"

namespace {

TEST(PointGeometry, AngleBetweenVectorsScalesLongVectorsDown)
{
    struct Case {
        LongPt a, vertex, b;
        int16_t degrees;
    } cases[] = {
        {P(10, 0), P(0, 0), P(0, 10), 90},
        {P(1000, 0), P(0, 0), P(0, -1000), 90},  // components above 181.0 are halved first
        {P(10, 0), P(0, 0), P(-10, 0), 180},
        {P(10, 0), P(0, 0), P(10, 10), 45},
        {P(5, 5), P(5, 5), P(9, 5), 90},         // a zero vector: atan2(0, 0) is pi/2
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleBetweenVectorsDegrees(&c.a, &c.vertex, &c.b), c.degrees);
    LongPt a = P(10, 0), o = P(0, 0), b = P(0, 10);
    EXPECT_NEAR(AngleBetweenVectors(&a, &o, &b), kFixedHalfPi, 2);
}

TEST(PointGeometry, PointNearSegment)
{
    LongPt a = P(0, 0), c = P(100, 0);
    LongPt onA = a, near = P(50, 1.5), off = P(50, 3), past = P(120, 0);
    EXPECT_EQ(IsPointNearSegment(&a, &onA, &c, F(2)), 1);
    EXPECT_EQ(IsPointOnSegmentLoose(&a, &near, &c), 1);
    EXPECT_EQ(IsPointOnSegmentLoose(&a, &off, &c), 0);
    EXPECT_EQ(IsPointOnSegmentLoose(&a, &past, &c), 0);
    EXPECT_EQ(IsPointOnSegmentLoose(&a, &near, &a), 0);  // a equal to c
}

TEST(PointGeometry, PlaceAndProject)
{
    LongPt origin = P(0, 0), point = P(30, 40);
    PlacePointAtDistance(&origin, &point, F(10));
    EXPECT_LT(Distance(point, P(6, 8)), 0.001);
    LongPt out, q = P(10, 10);
    ProjectPointOnRay(&origin, &out, &q, 0);
    EXPECT_LT(Distance(out, P(10, 0)), 0.01);
    LongPt anchor = P(10, 10), handle = P(13, 14), opposite;
    PlaceOppositeHandle(&opposite, &anchor, &handle, F(10));
    EXPECT_LT(Distance(opposite, P(4, 2)), 0.001);
}

Fixed Cubic(Fixed t, void*)
{
    // (t - 0.25)(t - 0.5)(t - 0.75) scaled so that its values stay in range.
    double x = t / 65536.0;
    return static_cast<Fixed>((x - 0.25) * (x - 0.5) * (x - 0.75) * 65536.0 * 64);
}

TEST(PointGeometry, SearchFindsEverySignChangeFromTheTop)
{
    Fixed roots[9];
    int16_t n = SearchParameterBySubdivision(roots, 9, 0, kFixedOne, Cubic, nullptr, 15, 16);
    ASSERT_EQ(n, 3);
    EXPECT_NEAR(roots[0], 3 * kFixedOne / 4, 16);
    EXPECT_NEAR(roots[1], kFixedOne / 2, 16);
    EXPECT_NEAR(roots[2], kFixedOne / 4, 16);
    EXPECT_EQ(SearchParameterBySubdivision(roots, 2, 0, kFixedOne, Cubic, nullptr, 15, 16), 2);
}

TEST(PointGeometry, CurveFitAvailable)
{
    EXPECT_EQ(CurveFitAvailable(), 1);
}

// Two segments meeting at anchor 5 (stored again as point 4): its handles are
// points 3 and 6. The first and last anchors pair point 2 with point 7.
TEST(PointGeometry, SmoothAnchorsLieBetweenTheirHandles)
{
    Handle smooth = MakeBlock({P(0, 0), P(5, 5), P(10, 10), P(20, 10), P(20, 10), P(30, 10), P(40, 5), P(0, 0)});
    Handle cusp = MakeBlock({P(0, 0), P(-5, 5), P(10, 10), P(20, 10), P(20, 10), P(20, 20), P(5, -5), P(0, 0)});
    Handle straight = MakeBlock({P(0, 0), P(5, 0), P(10, 0), P(20, 0), P(20, 0), P(30, 0), P(-5, 0), P(0, 0)});
    // Both handles of anchor 5 drawn back onto it.
    Handle retracted = MakeBlock({P(0, 0), P(0, 0), P(20, 0), P(20, 0), P(20, 0), P(20, 0), P(30, 0), P(40, 0)});
    struct Case {
        Handle block;
        int32_t anchor;
        int16_t smooth;
    } cases[] = {
        {smooth, 5, 1},    {cusp, 5, 0},      {retracted, 5, 0},
        {smooth, 1, 0},    // (5, 5) and (40, 5) do not hold (0, 0) between them
        {straight, 1, 1},  {straight, 8, 1},  {straight, 5, 1},
        {smooth, 0, 0},    {smooth, 9, 0},    // no such point
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSmoothAnchor(Lock(c.block), c.anchor), c.smooth) << c.anchor;
    SetAppGlobalByte(230, kEveryAnchorACusp);
    EXPECT_EQ(IsSmoothAnchor(Lock(smooth), 5), 0);
    SetAppGlobalByte(230, 0);
    for (Handle h : {smooth, cusp, straight, retracted})
        DisposeHandle(h);
}

}  // namespace
