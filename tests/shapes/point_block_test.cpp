#include <gtest/gtest.h>

#include "shapes/geometry/point_block.h"
#include "tests/shapes/blocks.h"
#include "win/testing/memory.h"

namespace {

TEST(PointDistance, AxisDeltasAreExactOthersClearTheLowByte)
{
    struct Case {
        LongPt a, b;
        Fixed expected;
    } cases[] = {
        {P(0, 0), P(3, 4), F(5)},
        {P(10, 10), P(7, 6), F(5)},
        {LongPt{0, 0}, LongPt{85197, 0}, 85197},      // vertical: exact
        {LongPt{0, 0}, LongPt{0, -70001}, 70001},     // horizontal: exact
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointDistance(c.a, c.b), c.expected);
    // Off the axes the squares are taken of deltas in 1/256 point and truncated:
    // 1.5 and 2.7 give squares 2 and 7, whose root is exactly 3.0 (not 3.089).
    EXPECT_EQ(PointDistance(P(0, 0), P(1.5, 2.7)), F(3));
    Fixed diagonal = PointDistance(P(0, 0), P(100.3, 200.7));
    EXPECT_EQ(diagonal & 0xFF, 0);
    EXPECT_NEAR(D(diagonal), std::hypot(100.3, 200.7), 0.01);
}

TEST(PointBlockQueries, ClosedNeedsTwoPointsEndingOnTheFirst)
{
    Handle one = MakeBlock({P(1, 1)});
    Handle two = MakeBlock({P(1, 1), P(1, 1)});
    Handle open = MakeBlock({P(1, 1), P(2, 2), P(1, 2)});
    EXPECT_EQ(IsPathHandleClosed(one), 0);
    EXPECT_EQ(IsPathHandleClosed(two), 1);
    EXPECT_EQ(IsPathHandleClosed(open), 0);
    for (Handle h : {one, two, open})
        DisposeHandle(h);
}

TEST(PointBlockQueries, ACountBeyondTheHandleIsNotTrusted)
{
    Handle h = MakeBlock({P(1, 1), P(1, 1)});
    Lock(h)->count = 1000;
    EXPECT_EQ(LockCheckedPointBlock(h), nullptr);
    EXPECT_EQ(IsPathHandleClosed(h), 0);
    DisposeHandle(h);
}

TEST(PointBlockEdits, InsertOnAnEdge)
{
    Handle h = MakeBlock({P(0, 0), P(10, 20), P(30, 20)});
    SetHandleSize(&h, PointBlockSize(5));
    PointBlock* block = Lock(h);
    EXPECT_EQ(InsertPolygonPointAt(block, 1, 0), 0);             // a copy of point 1
    EXPECT_TRUE(Same(BlockPoints(block)[2], P(0, 0)));
    EXPECT_EQ(InsertPolygonPointAt(block, 3, kFixedOne), 0);     // a copy of the next point
    EXPECT_TRUE(Same(BlockPoints(block)[4], P(30, 20)));
    EXPECT_EQ(BlockCount(block), 5);
    EXPECT_EQ(InsertPolygonPointAt(block, 5, 0), 1);             // index = count
    EXPECT_EQ(InsertPolygonPointAt(block, 0, 0), 1);
    EXPECT_EQ(BlockCount(block), 5);
    DisposeHandle(h);
}

TEST(PointBlockQueries, EdgeHitTestUsesDistanceRatiosWithinTenPoints)
{
    Handle h = MakeBlock({P(0, 0), P(100, 0), P(100, 100)});
    int32_t index = 0;
    LongPt click = P(25, 3);
    Fixed t = HitTestPolygonEdgeAt(Lock(h), &click, F(1), F(1), &index);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(D(t), 0.25, 0.02);  // d1 / (d1 + d2), not a projection
    click = P(103, 60);
    t = HitTestPolygonEdgeAt(Lock(h), &click, F(1), F(1), &index);
    EXPECT_EQ(index, 2);
    // At a small zoom 8 pixels reach 40 points, but 10.0 points still bound a hit.
    click = P(50, 30);
    EXPECT_EQ(HitTestPolygonEdgeAt(Lock(h), &click, F(5), F(5), &index), -kFixedOne);
    EXPECT_EQ(index, 1);
    DisposeHandle(h);
}

TEST(PointBlockEdits, StartPathAtPointRotatesAndPullsTheEndBack)
{
    Handle h = MakeBlock({P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)});
    EXPECT_EQ(StartPathAtPoint(Lock(h), 3, 0), 1);
    std::vector<LongPt> p = PointsOf(h);
    std::vector<LongPt> expected = {P(10, 10), P(0, 10), P(0, 0), P(0, 0), P(10, 0)};
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_TRUE(Same(p[i], expected[i])) << i;

    // Index 1 re-orders nothing, but the open flag still moves the last point
    // 5.0 towards the one before it.
    Handle square = MakeBlock({P(0, 0), P(20, 0), P(20, 20), P(0, 20), P(0, 0)});
    EXPECT_EQ(StartPathAtPoint(Lock(square), 1, 1), 1);
    p = PointsOf(square);
    EXPECT_TRUE(Same(p[0], P(0, 0)));
    EXPECT_NEAR(D(p[4].v), 5.0, 1.0 / 4096);
    EXPECT_NEAR(D(p[4].h), 0.0, 1.0 / 4096);
    DisposeHandle(h);
    DisposeHandle(square);
}

TEST(PointBlockEdits, StartPathAtPointWithoutMemoryChangesNothing)
{
    Handle h = MakeBlock({P(0, 0), P(10, 0), P(10, 10), P(0, 0)});
    std::vector<LongPt> before = PointsOf(h);
    WinplatFailAllocation(1, 3);  // the allocation and its two retries
    EXPECT_EQ(StartPathAtPoint(Lock(h), 2, 1), 0);
    WinplatResetMemoryTesting();
    std::vector<LongPt> after = PointsOf(h);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(Same(before[i], after[i]));
    DisposeHandle(h);
}

TEST(PointBlockEdits, JoiningSegmentContinuesBothTangents)
{
    // a ends at (10, 0) heading right; b starts at (20, 0) heading right.
    LongPt a[4] = {P(0, 0), P(3, 0), P(7, 0), P(10, 0)};
    LongPt b[4] = {P(20, 0), P(23, 0), P(27, 0), P(30, 0)};
    LongPt out[4];
    MakeJoiningSegment(a, out, b);
    EXPECT_TRUE(Same(out[0], P(10, 0)));
    EXPECT_TRUE(Same(out[3], P(20, 0)));
    // gap 10 over chord 10: the 3-point tangents are continued at full length.
    EXPECT_NEAR(D(out[1].h), 13.0, 0.01);
    EXPECT_NEAR(D(out[2].h), 17.0, 0.01);
}

TEST(PointBlockEdits, MirrorWrapsAndBoundsOfOnePointAreASquare)
{
    LongPt out;
    LongPt centre = P(1, 1), p = P(3, 0);
    MirrorPointAbout(&out, &centre, &p);
    EXPECT_TRUE(Same(out, P(-1, 2)));
    LongPt far = {0, kFixedMin};
    LongPt origin = {0, kFixedMax};
    MirrorPointAbout(&out, &origin, &far);  // wraps, no overflow trap
    EXPECT_EQ(out.h, static_cast<Fixed>(0xFFFFFFFEu - 0x80000000u));

    Handle h = MakeBlock({P(5, 7)});
    LongRect r;
    GetPointListBounds(Lock(h), &r);
    EXPECT_EQ(r.left, F(1));
    EXPECT_EQ(r.right, F(9));
    EXPECT_EQ(r.top, F(3));
    EXPECT_EQ(r.bottom, F(11));
    DisposeHandle(h);
}

TEST(PointBuffer, ShortModeStartsAtTheLastWindowPointAndDropsRepeats)
{
    FlattenRecord record = {};
    record.lastWindowPoint = POINT{3, 4};
    BeginPointBuffer(kPointBufferShort);
    AppendBufferPoint(F(3.4), F(4.2), &record);   // rounds to (3, 4): a repeat
    AppendBufferPoint(F(5.5), F(6.49), &record);  // (6, 6)
    AppendBufferPoint(F(6.2), F(6.0), &record);   // (6, 6) again
    AppendBufferPoint(F(7), F(8), &record);
    Handle h = 0;
    EXPECT_EQ(EndPointBuffer(&h), 3);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GetHandleSize(h), 12);
    const auto* p = static_cast<const POINT*>(HLock(h));
    EXPECT_EQ(p[0].x, 3);
    EXPECT_EQ(p[1].x, 6);
    EXPECT_EQ(p[1].y, 6);
    EXPECT_EQ(p[2].y, 8);
    DisposeHandle(h);
    EXPECT_EQ(CurrentPointBuffer().handle, 0u);
}

TEST(PointBuffer, LongModeIsAPointBlockKeepingRepeats)
{
    BeginPointBuffer(kPointBufferLong);
    AppendBufferPoint(F(1), F(2), nullptr);
    AppendBufferPoint(F(1), F(2), nullptr);
    Handle h = 0;
    EXPECT_EQ(EndPointBuffer(&h), 2);
    std::vector<LongPt> p = PointsOf(h);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(Same(p[1], P(1, 2)));
    DisposeHandle(h);

    // Closed: appends do nothing and the end reports no points.
    AppendBufferPoint(F(1), F(2), nullptr);
    EXPECT_EQ(EndPointBuffer(&h), 0);
    EXPECT_EQ(h, 0u);
}

TEST(PointBuffer, WithoutMemoryTheBufferStaysClosed)
{
    WinplatFailAllocation(1, 3);  // the allocation and its two retries
    BeginPointBuffer(kPointBufferLong);
    WinplatResetMemoryTesting();
    AppendBufferPoint(F(1), F(2), nullptr);
    Handle h = 1;
    EXPECT_EQ(EndPointBuffer(&h), 0);
    EXPECT_EQ(h, 0u);
}

TEST(MovePointToward, StepsAlongTheDirection)
{
    POINT a = {0, 0};
    MovePointToward(&a, POINT{100, 0}, F(10));
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.x, 9);  // 10 rounded, then one back for a positive step
}

}  // namespace
