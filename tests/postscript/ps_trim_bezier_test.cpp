// Shortening a curve by a length at its start or end for an arrowhead.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "print/ps_trim_bezier.h"
#include "shapes/geometry/bezier.h"

namespace {

constexpr Fixed kOne = kFixedOne;

LongPt At(double h, double v)
{
    return LongPt{static_cast<Fixed>(v * kOne), static_cast<Fixed>(h * kOne)};
}

// The flattened length in points, summed independently of the trimming.
double CurveLength(const LongPt* segment)
{
    struct Sum {
        bool first = true;
        double h = 0, v = 0, length = 0;
    } sum;
    SubdivideBezier(
        segment, 0x8000,
        [](int32_t h, int32_t v, void* data) {
            Sum* s = static_cast<Sum*>(data);
            if (!s->first)
                s->length += std::hypot(h - s->h, v - s->v);
            s->first = false;
            s->h = h;
            s->v = v;
        },
        &sum);
    return sum.length / kOne;
}

TEST(TrimBezierEnd, AStraightSegmentLosesTheDistanceAtTheChosenEnd)
{
    struct Case {
        int16_t atEnd;
        double start, end; // h of the anchors afterwards
    } cases[] = {{0, 10, 30}, {1, 0, 20}};
    for (const Case& c : cases) {
        LongPt segment[4] = {At(0, 5), At(10, 5), At(20, 5), At(30, 5)};
        EXPECT_EQ(TrimBezierEnd(segment, 10 * kOne, c.atEnd), 0);
        // The cut point comes from the curve's nearest-point search, which
        // works in whole units: within half a point.
        EXPECT_NEAR(segment[0].h / double(kOne), c.start, 0.5) << c.atEnd;
        EXPECT_NEAR(segment[3].h / double(kOne), c.end, 0.5) << c.atEnd;
        EXPECT_NEAR(segment[0].v / double(kOne), 5, 0.01);
        EXPECT_NEAR(CurveLength(segment), 20, 0.5);
    }
}

TEST(TrimBezierEnd, ACurveTooShortStaysAndAnswersWhatIsLeft)
{
    LongPt segment[4] = {At(0, 0), At(10, 0), At(20, 0), At(30, 0)};
    LongPt before[4] = {segment[0], segment[1], segment[2], segment[3]};
    Fixed left = TrimBezierEnd(segment, 40 * kOne, 1);
    EXPECT_NEAR(left / double(kOne), 10, 0.01);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(segment[i].h, before[i].h);
        EXPECT_EQ(segment[i].v, before[i].v);
    }
    EXPECT_EQ(TrimBezierEnd(nullptr, 5 * kOne, 0), 5 * kOne);
}

TEST(TrimBezierEnd, ABentCurveKeepsItsFarAnchorAndShrinksByTheDistance)
{
    LongPt segment[4] = {At(0, 0), At(0, 55), At(45, 100), At(100, 100)};
    double total = CurveLength(segment);
    LongPt farEnd = segment[0];
    EXPECT_EQ(TrimBezierEnd(segment, 25 * kOne, 1), 0);
    EXPECT_EQ(segment[0].h, farEnd.h);
    EXPECT_EQ(segment[0].v, farEnd.v);
    EXPECT_NEAR(CurveLength(segment), total - 25, 0.5);
    // The new end lies on the old curve, about 25 points from the old end in a
    // straight line (a little less, along a bend).
    double gap = std::hypot(segment[3].h / double(kOne) - 100, segment[3].v / double(kOne) - 100);
    EXPECT_GT(gap, 23);
    EXPECT_LE(gap, 25.5);
}

} // namespace
