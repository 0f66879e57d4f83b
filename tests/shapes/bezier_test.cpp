#include <gtest/gtest.h>

#include <vector>

#include "shapes/geometry/bezier.h"
#include "tests/shapes/blocks.h"

namespace {

std::vector<LongPt> Collect(void (*subdivide)(const LongPt*, Fixed, SubdivideCallback, void*),
                            const LongPt* points, Fixed flatness)
{
    std::vector<LongPt> out;
    subdivide(points, flatness,
              [](Fixed h, Fixed v, void* data) {
                  static_cast<std::vector<LongPt>*>(data)->push_back(LongPt{v, h});
              },
              &out);
    return out;
}

TEST(Subdivision, AStraightSegmentGivesItsTwoEnds)
{
    LongPt line[4] = {P(0, 0), P(0, 0), P(500, 300), P(500, 300)};
    std::vector<LongPt> out = Collect(SubdivideBezier, line, kFixedOne);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(Same(out[1], P(500, 300)));
    // Without the shortcut the same segment is halved like any other.
    EXPECT_GT(Collect(SubdivideCubic, line, kFixedOne).size(), 2u);
}

TEST(Subdivision, FlatnessBoundsTheChordError)
{
    LongPt curve[4] = {P(0, 0), P(0, 100), P(100, 100), P(100, 0)};
    std::vector<LongPt> coarse = Collect(SubdivideBezier, curve, 4 * kFixedOne);
    std::vector<LongPt> fine = Collect(SubdivideBezier, curve, kFixedOne / 4);
    EXPECT_LT(coarse.size(), fine.size());
    EXPECT_LE(fine.size(), 129u);
    EXPECT_TRUE(Same(fine.front(), curve[0]));
    EXPECT_TRUE(Same(fine.back(), curve[3]));
    // Every emitted point lies on the curve's hull side within the flatness.
    for (const LongPt& p : fine)
        EXPECT_LE(D(p.v), 75.01);
}

TEST(Subdivision, DepthLimitDropsPiecesThatAreNeverFlat)
{
    // A huge curve at a flatness of one raw unit is never flat within seven
    // halvings: it gives its start point only, not even its end point.
    LongPt curve[4] = {P(0, 0), P(0, 20000), P(20000, 20000), P(20000, 0)};
    std::vector<LongPt> out = Collect(SubdivideBezier, curve, 1);
    ASSERT_EQ(out.size(), 1u);
    // A curve flat only at the deepest level gives the full 129 calls.
    LongPt small[4] = {P(0, 0), P(0, 64), P(64, 64), P(64, 0)};
    out = Collect(SubdivideBezier, small, F(0.01));
    EXPECT_EQ(out.size(), 129u);
    EXPECT_TRUE(Same(out.back(), small[3]));
}

TEST(Subdivision, QuadraticWithControlOnAnEndGivesBothEnds)
{
    LongPt piece[3] = {P(0, 0), P(0, 0), P(50, 80)};
    std::vector<LongPt> out = Collect(SubdivideQuadratic, piece, kFixedOne);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(Same(out[1], P(50, 80)));
    LongPt bent[3] = {P(0, 0), P(50, 100), P(100, 0)};
    EXPECT_GT(Collect(SubdivideQuadratic, bent, kFixedOne).size(), 2u);
}

TEST(MidpointRules, SubdivisionShiftsEachValueMidPointShiftsTheSum)
{
    // Odd raw coordinates: (1 >> 1) + (1 >> 1) = 0 but (1 + 1) >> 1 = 1.
    LongPt odd[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    std::vector<LongPt> out = Collect(SubdivideCubic, odd, kFixedOne);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].h, 0);
    EXPECT_EQ(out[1].v, 0);
    LongPt mid;
    MidPoint(&odd[0], &odd[1], &mid);
    EXPECT_EQ(mid.h, 1);
    EXPECT_EQ(mid.v, 1);
    LongPt a = {-3, kFixedMax}, b = {-4, kFixedMax};
    MidPoint(&a, &b, &mid);  // the 32-bit sum wraps
    EXPECT_EQ(mid.v, -4);
    EXPECT_EQ(mid.h, -1);
}

TEST(QuadToCubic, UsesTheFactor0xAC00)
{
    LongPt a = P(0, 0), c = P(1, 2), out;
    QuadToCubicControl(&a, &c, &out);
    EXPECT_EQ(out.h, 0xAC00);
    EXPECT_EQ(out.v, 2 * 0xAC00);
}

struct Piece {
    LongPt start, control, end;
};

std::vector<Piece> Pieces(Handle h)
{
    std::vector<Piece> out;
    ForEachSmoothedPolygonCurve(
        Lock(h),
        [](const LongPt* s, const LongPt* c, const LongPt* e, void* data) {
            static_cast<std::vector<Piece>*>(data)->push_back(Piece{*s, *c, *e});
        },
        &out);
    return out;
}

TEST(SmoothedPolygon, OpenAndClosedPieces)
{
    Handle two = MakeBlock({P(0, 0), P(10, 0)});
    EXPECT_TRUE(Pieces(two).empty());
    Handle three = MakeBlock({P(0, 0), P(10, 10), P(20, 0)});
    std::vector<Piece> p = Pieces(three);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(Same(p[0].start, P(0, 0)));
    EXPECT_TRUE(Same(p[0].control, P(10, 10)));
    EXPECT_TRUE(Same(p[0].end, P(20, 0)));
    Handle closed = MakeBlock({P(0, 0), P(20, 0), P(20, 20), P(0, 20), P(0, 0)});
    p = Pieces(closed);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(Same(p[0].start, P(0, 10)));  // the midpoint of the last edge
    EXPECT_TRUE(Same(p[0].control, P(0, 0)));
    EXPECT_TRUE(Same(p[3].end, P(0, 10)));
    for (size_t i = 1; i < p.size(); ++i)
        EXPECT_TRUE(Same(p[i].start, p[i - 1].end));
    for (Handle h : {two, three, closed})
        DisposeHandle(h);
}

TEST(EvalAndSplit, SplitAtHalfMeetsAtTheCurvePoint)
{
    LongPt seg[4] = {P(0, 0), P(0, 100), P(100, 100), P(100, 0)};
    LongPt at;
    EvalBezierSegment(seg, kFixedOne / 2, &at);
    EXPECT_NEAR(D(at.h), 50.0, 0.001);
    EXPECT_NEAR(D(at.v), 75.0, 0.001);
    EvalBezierSegment(seg, -1, &at);  // outside 0 .. 1.0: the start
    EXPECT_TRUE(Same(at, seg[0]));

    Handle h = MakeBlock({seg[0], seg[1], seg[2], seg[3]});
    SetHandleSize(&h, PointBlockSize(8));
    EXPECT_EQ(SplitBezierSegmentAt(Lock(h), 2, kFixedOne / 2), 1);  // not an anchor
    EXPECT_EQ(SplitBezierSegmentAt(Lock(h), 5, kFixedOne / 2), 1);  // not below count
    ASSERT_EQ(SplitBezierSegmentAt(Lock(h), 1, kFixedOne / 2), 0);
    std::vector<LongPt> p = PointsOf(h);
    ASSERT_EQ(p.size(), 8u);
    EXPECT_TRUE(Same(p[3], p[4]));
    EXPECT_LT(Distance(p[3], P(50, 75)), 0.001);
    EXPECT_NEAR(D(p[1].v), 50.0, 0.001);  // P0 + t (P1 - P0)
    EXPECT_NEAR(D(p[2].h), 25.0, 0.001);
    EXPECT_TRUE(Same(p[7], seg[3]));
    // The two halves trace the original curve.
    LongPt left, right, whole;
    EvalBezierSegment(&p[0], kFixedOne / 2, &left);
    EvalBezierSegment(seg, kFixedOne / 4, &whole);
    EXPECT_LT(Distance(left, whole), 0.01);
    EvalBezierSegment(&p[4], kFixedOne / 2, &right);
    EvalBezierSegment(seg, 3 * kFixedOne / 4, &whole);
    EXPECT_LT(Distance(right, whole), 0.01);
    DisposeHandle(h);
}

TEST(CurveBounds, ExactExtremaAndSmallBlocks)
{
    Handle h = MakeBlock({P(0, 0), P(0, 100), P(100, 100), P(100, 0)});
    LongRect r;
    GetBezierPathBounds(Lock(h), &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, F(100));
    EXPECT_NEAR(D(r.bottom), 75.0, 0.001);  // the extremum at t = 1/2, not the controls' 100
    DisposeHandle(h);

    // Extrema at t = 0 and t = 1 are excluded: the anchors bound this one.
    h = MakeBlock({P(0, 0), P(0, 0), P(100, 50), P(100, 50)});
    GetBezierPathBounds(Lock(h), &r);
    EXPECT_EQ(r.bottom, F(50));
    EXPECT_EQ(r.right, F(100));
    DisposeHandle(h);

    h = MakeBlock({P(10, 20), P(15, 25), P(40, 40)});
    GetBezierPathBounds(Lock(h), &r);
    EXPECT_EQ(r.left, F(6));
    EXPECT_EQ(r.right, F(14));
    EXPECT_EQ(r.top, F(16));
    EXPECT_EQ(r.bottom, F(24));
    DisposeHandle(h);
}

TEST(NearestPoint, FindsTheParameterOfAPointOnTheCurve)
{
    LongPt seg[4] = {P(0, 0), P(30, 60), P(70, 60), P(100, 0)};
    LongPt on;
    EvalBezierSegment(seg, F(0.3), &on);
    Fixed distance;
    Fixed t = FindNearestParameter(seg, &on, &distance);
    EXPECT_NEAR(D(t), 0.3, 0.01);
    EXPECT_LT(D(distance), 0.5);

    Handle h = MakeBlock({seg[0], seg[1], seg[2], seg[3], seg[3], P(120, 0), P(140, 0), P(150, 0)});
    int32_t index = 0;
    LongPt click = P(130, 2);
    t = FindBezierPointNear(Lock(h), click, &index);
    EXPECT_EQ(index, 5);
    EXPECT_GE(t, 0);
    click = P(50, 200);  // more than 40 points from the curve
    EXPECT_EQ(FindBezierPointNear(Lock(h), click, &index), -kFixedOne);
    EXPECT_EQ(index, 1);
    DisposeHandle(h);
}

TEST(WindowPoints, ChebyshevAndRounding)
{
    EXPECT_EQ(ChebyshevDistance(0, 0, -3, 2), 3);
    EXPECT_EQ(IsNearWindowPoint(POINT{10, 10}, POINT{13, 7}), 1);
    EXPECT_EQ(IsNearWindowPoint(POINT{10, 10}, POINT{14, 10}), 0);
    LongPt p = P(2.5, -2.5);
    int16_t out[2];
    RoundLongPoint(&p, out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], -3);
}

}  // namespace
