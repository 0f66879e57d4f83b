// Curves and smoothed polygons stroked with arrowheads through the path walker,
// the plain flattening going through the port's polygon slot, and clicks on
// paths given as window points.
#include <string>
#include <vector>

#include "render/gdi_shape_procs.h"
#include "render/path_hit_test.h"
#include "render/path_walker.h"
#include "shapes/kinds/arrowheads.h"
#include "tests/render/gdi_port_fixture.h"
#include "win/testing/display.h"
#include "win/user_input.h"
#include "win/user_window.h"

namespace {

template <int N>
struct Path {
    PointBlock header;
    LongPt points[N];
    explicit Path(std::initializer_list<LongPt> pts)
    {
        header = PointBlock{0, static_cast<uint32_t>(pts.size())};
        int i = 0;
        for (const LongPt& p : pts)
            points[i++] = p;
    }
};

class PathWalkerTest : public GdiPortTest {
protected:
    void SetUp() override
    {
        GdiPortTest::SetUp();
        procs()->setPenSize(Fx(1), Fx(1));
    }
    void SetArrows(int16_t ends)
    {
        // Ticks across the tips: easy to find off the shaft.
        ArcArrowSetting setting = {kBuiltInArrowStyles[3], ends};
        procs()->setArcArrows(&setting);
    }
    bool InkNear(int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas().At(x + dx, y + dy) != kWhite)
                    return true;
        return false;
    }
    // Where a tick across a tip on the line v = 40 leaves ink.
    static int TickRow() { return 40 - kBuiltInArrowStyles[3].baseSize + 2; }
};

// Two straight cubic segments along v = 40 from h = 10 to h = 70.
Path<8> TwoSegmentCurve()
{
    return Path<8>({Pt(10, 40), Pt(10, 40), Pt(40, 40), Pt(40, 40), Pt(40, 40), Pt(40, 40), Pt(70, 40),
                    Pt(70, 40)});
}

TEST_F(PathWalkerTest, CurveHeadsAtItsEndsOrAtEveryPiece)
{
    Path<8> curve = TwoSegmentCurve();
    struct Case {
        int16_t ends;
        bool start, end, joint;
    } cases[] = {{0, false, false, false}, {1, false, true, false}, {2, true, false, false},
                 {3, true, true, false},   {3 | 8, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("ends " + std::to_string(c.ends));
        canvas().Clear(kWhite);
        SetArrows(c.ends);
        procs()->bezierPath(kVerbFrame, &curve.header);
        EXPECT_EQ(InkNear(10, TickRow()), c.start);
        EXPECT_EQ(InkNear(70, TickRow()), c.end);
        EXPECT_EQ(InkNear(40, TickRow()), c.joint);
        // The stroke between the heads is drawn whatever the heads.
        EXPECT_TRUE(InkNear(25, 40));
        EXPECT_TRUE(InkNear(55, 40));
    }
}

TEST_F(PathWalkerTest, CurveShorterThanItsHeadsGetsBothOnItsChord)
{
    Path<4> curve({Pt(30, 40), Pt(31, 39), Pt(33, 39), Pt(34, 40)});
    SetArrows(3);
    procs()->bezierPath(kVerbFrame, &curve.header);
    EXPECT_TRUE(InkNear(30, TickRow()));
    EXPECT_TRUE(InkNear(34, TickRow()));
}

TEST_F(PathWalkerTest, SmoothedPolygonHeadsAtItsEnds)
{
    Path<4> polygon({Pt(10, 40), Pt(30, 40), Pt(50, 40), Pt(70, 40)});
    for (int16_t ends : {0, 3}) {
        SCOPED_TRACE("ends " + std::to_string(ends));
        canvas().Clear(kWhite);
        SetArrows(ends);
        procs()->smoothPolygon(kVerbFrame, &polygon.header);
        EXPECT_EQ(InkNear(10, TickRow()), ends != 0);
        EXPECT_EQ(InkNear(70, TickRow()), ends != 0);
        EXPECT_TRUE(InkNear(40, 40));
    }
}

// Slot 61 is what hit testing and the recorders patch: plain flattening must
// reach the screen through it.
std::vector<int> gPolygonCounts;
void CountPolygonPoints(int16_t, const POINT*, int16_t count)
{
    gPolygonCounts.push_back(count);
}

TEST_F(PathWalkerTest, PlainFlatteningDrawsThroughThePolygonSlot)
{
    Path<8> curve = TwoSegmentCurve();
    auto saved = procs()->polygonPoints;
    procs()->polygonPoints = CountPolygonPoints;
    gPolygonCounts.clear();
    LongPt half = {0, 0};
    FlattenBezierPoints(&curve.header, &half, 0, nullptr);
    procs()->polygonPoints = saved;
    EXPECT_EQ(gPolygonCounts, (std::vector<int>{2, 2}));
    EXPECT_FALSE(InkNear(25, 40));
}

TEST_F(PathWalkerTest, ClicksOnPolygonEdgesAndCurves)
{
    Path<3> polygon({Pt(10, 10), Pt(50, 10), Pt(50, 50)});
    int32_t index = 0;
    Fixed t = HitTestPolygonEdge(&polygon.header, MAKELONG(30, 12), &index);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(t / 65536.0, 0.5, 0.01);
    t = HitTestPolygonEdge(&polygon.header, MAKELONG(52, 40), &index);
    EXPECT_EQ(index, 2);
    EXPECT_NEAR(t / 65536.0, 0.75, 0.02);
    t = HitTestPolygonEdge(&polygon.header, MAKELONG(30, 30), &index);
    EXPECT_EQ(t, -kFixedOne);
    EXPECT_EQ(index, 1);

    Path<8> curve = TwoSegmentCurve();
    t = HitTestBezierPath(&curve.header, MAKELONG(55, 41), &index);
    EXPECT_EQ(index, 5);
    EXPECT_GE(t, 0);
    EXPECT_LE(t, kFixedOne);
    EXPECT_EQ(HitTestBezierPath(&curve.header, MAKELONG(55, 100), &index), -kFixedOne);
}

TEST_F(PathWalkerTest, PointsNearlyEqualWithinEightPixelsUnlessTabIsDown)
{
    EXPECT_EQ(PointsNearlyEqual(Pt(10, 10), Pt(18, 10)), 1);
    EXPECT_EQ(PointsNearlyEqual(Pt(10, 10), Pt(19, 10)), 0);
    EXPECT_EQ(PointsNearlyEqual(Pt(10, 10), Pt(15, 15)), 1);

    HWND window = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    SetFocus(window);
    WinplatTestKey(VK_TAB, TRUE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(PointsNearlyEqual(Pt(10, 10), Pt(12, 10)), 0);
    WinplatTestKey(VK_TAB, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(PointsNearlyEqual(Pt(10, 10), Pt(12, 10)), 1);
    DestroyWindow(window);
}

}  // namespace
