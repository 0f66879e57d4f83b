// Curve point commands behind the drags: breaking and closing at an anchor,
// deleting one, the handle callback's constraints and the angle test.
#include <vector>

#include <gtest/gtest.h>

#include "core/cordic.h"
#include "shapes/pointedit/curve_drags.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_drag_set.h"
#include "tests/pointedit/point_edit_fixture.h"
#include "win/testing/display.h"
#include "win/user_input.h"

namespace {

class CurveDragsTest : public PointEditTest {
protected:
    static bool Same(LongPt a, LongPt b) { return a.h == b.h && a.v == b.v; }
};

TEST(CurveAngles, NearlyEqualAcrossTheTurn)
{
    constexpr Fixed kTurn = 411776;
    constexpr Fixed kDegree = 1144;
    struct Case {
        Fixed a, b;
        int16_t equal;
    };
    const Case cases[] = {
        {0, 5 * kDegree, 1},   {0, 11 * kDegree, 0},           {kTurn / 2 - kDegree, -kTurn / 2 + kDegree, 1},
        {0, kTurn - kDegree, 1}, {kTurn / 4, -kTurn / 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnglesNearlyEqual(c.a, c.b, 11438), c.equal) << c.a << " " << c.b;
}

TEST_F(CurveDragsTest, ClosingAnOpenCurveWithCtrlAddsAStraightSegment)
{
    int16_t curve = MakeCurve(false);
    WinplatTestKey(VK_CONTROL, TRUE, 0);
    BreakOrCloseAt(curve, 12);
    WinplatTestKey(VK_CONTROL, FALSE, 0);
    std::vector<LongPt> p = ReadPathPoints(curve);
    ASSERT_EQ(p.size(), 17u);
    EXPECT_TRUE(Same(p[13], p[12]));
    EXPECT_TRUE(Same(p[14], p[12]));  // controls on their anchors
    EXPECT_TRUE(Same(p[15], p[1]));
    EXPECT_TRUE(Same(p[16], p[1]));
}

TEST_F(CurveDragsTest, BreakingAClosedCurveOpensItAtTheAnchor)
{
    int16_t curve = MakeCurve(true);
    std::vector<LongPt> before = ReadPathPoints(curve);
    BreakOrCloseAt(curve, 5);
    std::vector<LongPt> after = ReadPathPoints(curve);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(Same(after[1], before[5]));
    EXPECT_FALSE(Same(after[12], after[1]));  // pulled back: open now
}

TEST_F(CurveDragsTest, DeletingAnAnchorMergesItsSegments)
{
    int16_t curve = MakeCurve(false);
    DeleteAnchorWithRedraw(curve, 5);
    EXPECT_EQ(ReadPathPoints(curve).size(), 9u);
}

TEST_F(CurveDragsTest, AHandleOnItsLineKeepsItsLength)
{
    int16_t curve = MakeCurve(false);
    // The handle drag's record as DragBezierHandle makes it: control 2 of
    // anchor 1, 5.0 by 10.0 from it.
    struct HandleDragRecord {
        int16_t object;
        int32_t control;
        int32_t anchor;
        Fixed startLength;
        Fixed startAngle;
        bool onLine;
    };
    std::vector<LongPt> p = ReadPathPoints(curve);
    Fixed length = PointDistance(p[2], p[1]);
    HandleDragRecord record{curve, 2, 1, length, FixATan2(p[2].h - p[1].h, p[2].v - p[1].v), true};
    DragPiece piece{kPieceSegment, curve, {}, {}, 0x01, nullptr};
    LongPt pointer = P(60, 60);
    HandleCallback(&piece, &pointer, &record, 0x01, 0);
    std::vector<LongPt> q = ReadPathPoints(curve);
    EXPECT_NEAR(PointDistance(q[2], q[1]), length, 1 << 13);  // within 0.125 point
    EXPECT_FALSE(Same(q[2], p[2]));

    record.onLine = false;
    HandleCallback(&piece, &pointer, &record, 0x01, 0);
    EXPECT_TRUE(Same(ReadPathPoints(curve)[2], pointer));
}

} // namespace
