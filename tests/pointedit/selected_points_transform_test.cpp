// Transforms of the selected points only: bounds, flips, rotation and
// scaling, with a curve's handles and a closed polygon's twin point.
#include <vector>

#include <gtest/gtest.h>

#include "shapes/pointedit/selected_points_transform.h"
#include "tests/pointedit/point_edit_fixture.h"

namespace {

class SelectedPointsTransformTest : public PointEditTest {
protected:
    static bool Same(LongPt a, LongPt b) { return a.h == b.h && a.v == b.v; }
};

TEST_F(SelectedPointsTransformTest, FlippingMirrorsOnlyTheSelectedAnchorsAndTheirHandles)
{
    int16_t curve = MakeCurve(false);
    std::vector<LongPt> before = ReadPathPoints(curve);
    SelectPoint(curve, 5);
    LongRect bounds;
    // The bounds take in the handles of a selected anchor as well: the anchor alone would give 40
    // on both sides.
    ASSERT_EQ(GetSelectedPointsBounds(curve, &bounds), 1);
    // Anchor 5 at (40, 10) with handles (35, 0) and (45, 20).
    EXPECT_EQ(bounds.left, Pts(35));
    EXPECT_EQ(bounds.right, Pts(45));
    // With 0 the flip mirrors h about the middle of those bounds, (35 + 45) / 2 = 40: a handle at
    // 35 goes to 45, the anchor on the axis stays, and v is unchanged.
    FlipSelectedPoints(curve, 0);
    std::vector<LongPt> after = ReadPathPoints(curve);
    EXPECT_TRUE(Same(after[5], P(40, 10)));
    EXPECT_TRUE(Same(after[3], P(45, 0)));
    EXPECT_TRUE(Same(after[6], P(35, 20)));
    for (int i : {1, 2, 7, 8, 9, 12})
        EXPECT_TRUE(Same(after[i], before[i])) << i;
}

TEST_F(SelectedPointsTransformTest, ScalingMovesAClosedPolygonsTwinPointAlong)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(40, 0), P(40, 40), P(0, 0)});
    // Point 4 repeats point 1 to close the polygon. Only 4 is selected, yet 1 has to move with it
    // or the polygon would open.
    SelectPoint(polygon, 4);
    SelectPoint(polygon, 2);
    LongRect from{Pts(0), Pts(0), Pts(40), Pts(40)};
    // Mapping 0..40 onto 10..90 doubles distances and adds 10, so h = 40 becomes 90 and v = 0
    // becomes 10. Point 3 isn't selected and stays at (40, 40).
    LongRect to{Pts(10), Pts(10), Pts(90), Pts(90)};
    ScaleSelectedPoints(polygon, &from, &to);
    std::vector<LongPt> p = ReadPathPoints(polygon);
    EXPECT_TRUE(Same(p[4], P(10, 10)));
    EXPECT_TRUE(Same(p[1], P(10, 10)));
    EXPECT_TRUE(Same(p[2], P(90, 10)));
    EXPECT_TRUE(Same(p[3], P(40, 40)));
}

TEST_F(SelectedPointsTransformTest, AQuarterTurnAboutACentre)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(40, 0), P(40, 40)});
    SelectPoint(polygon, 2);
    LongPt centre = P(40, 40);
    // Sine and cosine are fixed point with 1 << 30 for 1.0.
    RotateSelectedPoints(polygon, &centre, 1 << 30, 0);  // sine 1, cosine 0
    std::vector<LongPt> p = ReadPathPoints(polygon);
    // (dh, dv) = (0, -40): h' = 40 + dv = 0, v' = 40 - dh = 40.
    EXPECT_TRUE(Same(p[2], P(0, 40)));
    EXPECT_TRUE(Same(p[1], P(0, 0)));
}

TEST_F(SelectedPointsTransformTest, NothingSelectedHasNoBounds)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(40, 0), P(40, 40)});
    LongRect bounds{};
    EXPECT_EQ(GetSelectedPointsBounds(polygon, &bounds), 0);
}

} // namespace
