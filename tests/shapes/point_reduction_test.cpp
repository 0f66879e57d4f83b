#include <gtest/gtest.h>

#include "shapes/geometry/point_reduction.h"
#include "tests/shapes/blocks.h"
#include "win/testing/memory.h"

namespace {

TEST(PointReduction, FourPointsAreNeverChanged)
{
    Handle h = MakeBlock({P(0, 0), P(1, 1), P(2, 2), P(3, 3)});
    EXPECT_EQ(ReducePoints(&h, kReducePlain, 1), 0);
    EXPECT_EQ(PointsOf(h).size(), 4u);
    DisposeHandle(h);
}

TEST(PointReduction, ClosePointsCollapseIntoTheirFirst)
{
    // Clusters of close points 20 apart in both coordinates.
    std::vector<LongPt> in;
    for (int c = 0; c < 6; ++c)
        for (int k = 0; k < 4; ++k)
            in.push_back(P(20 * c + k, 20 * c + k));
    Handle h = MakeBlock(in);
    ReducePoints(&h, kReducePlain, 1);
    std::vector<LongPt> out = PointsOf(h);
    // The first kept point stands twice; each cluster leaves one point, and the
    // point that ended a skip is passed over as well.
    ASSERT_GE(out.size(), 4u);
    EXPECT_LT(out.size(), in.size() / 2);
    EXPECT_TRUE(Same(out[0], in[0]));
    EXPECT_TRUE(Same(out[1], in[0]));
    for (size_t i = 2; i + 1 < out.size(); ++i)
        EXPECT_GT(Distance(out[i], out[i - 1]), 5.0) << i;
    EXPECT_EQ(GetHandleSize(h), PointBlockSize(static_cast<int32_t>(out.size())));
    DisposeHandle(h);
}

TEST(PointReduction, RunLimitFollowsTheViewScale)
{
    // 60 points all within 5.0 of the first, then a far point and a tail: at
    // scale step 1 a kept point swallows at most 21 of them.
    std::vector<LongPt> in;
    for (int k = 0; k < 60; ++k)
        in.push_back(P(k * 0.05, (k % 2) * 0.05));  // not one axis run
    for (int k = 0; k < 4; ++k)
        in.push_back(P(100 + 20 * k, 50));
    Handle h = MakeBlock(in);
    ReducePoints(&h, kReducePlain, 1);
    std::vector<LongPt> out = PointsOf(h);
    ASSERT_GE(out.size(), 3u);
    EXPECT_TRUE(Same(out[2], in[22]));  // 21 skipped after in[0], the 22nd passed over
    DisposeHandle(h);

    h = MakeBlock(in);
    ReducePoints(&h, kReducePlain, -4);  // 20 / 4 = 5
    out = PointsOf(h);
    EXPECT_TRUE(Same(out[2], in[7]));  // 20 / 4 = 5: six steps, then one passed over
    DisposeHandle(h);
}

TEST(PointReduction, ClosesNearTheStartAndAlwaysForType27)
{
    std::vector<LongPt> loop = {P(0, 0),  P(40, 0), P(80, 0), P(80, 40), P(80, 80),
                                P(40, 80), P(0, 80), P(0, 40), P(1, 2),   P(1.5, 2),
                                P(2, 2),  P(2.5, 2), P(30, 30)};
    Handle h = MakeBlock(loop);
    ReducePoints(&h, kReducePlain, 1);
    std::vector<LongPt> out = PointsOf(h);
    // Kept: (0,0) twice, (80,0), (80,80), (0,80), (1,2), then the end: the one
    // before it lies within 3 whole points of the start, so the end is the start.
    ASSERT_EQ(out.size(), 7u);
    EXPECT_TRUE(Same(out[5], P(1, 2)));
    EXPECT_TRUE(Same(out.back(), out.front()));
    DisposeHandle(h);

    std::vector<LongPt> open = {P(0, 0),  P(40, 0), P(80, 0),  P(80, 40), P(80, 80),
                                P(40, 80), P(0, 80), P(0, 60), P(30, 50), P(31, 50)};
    h = MakeBlock(open);
    ReducePoints(&h, kReducePlain, 1);
    EXPECT_FALSE(Same(PointsOf(h).back(), PointsOf(h).front()));
    DisposeHandle(h);
    h = MakeBlock(open);
    ReducePoints(&h, kReduceAlwaysClosed, 1);
    EXPECT_TRUE(Same(PointsOf(h).back(), PointsOf(h).front()));
    DisposeHandle(h);
}

TEST(PointReduction, ArcTailDoublesTheEnd)
{
    std::vector<LongPt> arc;
    for (int k = 0; k < 10; ++k)
        arc.push_back(P(20 * k, 0));
    Handle h = MakeBlock(arc);
    ReducePoints(&h, kReduceArcTail, 1);
    std::vector<LongPt> out = PointsOf(h);
    size_t n = out.size();
    ASSERT_GE(n, 6u);
    EXPECT_TRUE(Same(out[n - 1], out[0]));
    EXPECT_TRUE(Same(out[n - 2], out[0]));
    EXPECT_TRUE(Same(out[n - 3], out[n - 4]));
    DisposeHandle(h);
}

TEST(PointReduction, WithoutMemoryTheCountStays)
{
    std::vector<LongPt> in;
    for (int k = 0; k < 30; ++k)
        in.push_back(P(k * 0.1, 0));
    Handle h = MakeBlock(in);
    WinplatFailAllocation(1, 3);
    ReducePoints(&h, kReducePlain, 1);
    WinplatResetMemoryTesting();
    EXPECT_EQ(PointsOf(h).size(), 30u);
    DisposeHandle(h);
}

}  // namespace
