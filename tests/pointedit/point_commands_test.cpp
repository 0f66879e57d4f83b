// Deleting selected points, joining two paths, Smooth and Select All Anchors.
#include <vector>

#include <gtest/gtest.h>

#include "core/input_state.h"
#include "document/object_attributes.h"
#include "shapes/pointedit/point_commands.h"
#include "shapes/pointedit/point_marks.h"
#include "tests/pointedit/point_edit_fixture.h"
#include "win/testing/display.h"
#include "win/user_input.h"

namespace {

class PointCommandsTest : public PointEditTest {
protected:
    static std::vector<LongPt> Stored(int16_t object)
    {
        std::vector<LongPt> p = ReadPathPoints(object);
        if (!p.empty())
            p.erase(p.begin());
        return p;
    }
    static bool Same(LongPt a, LongPt b) { return a.h == b.h && a.v == b.v; }
};

TEST_F(PointCommandsTest, DeletingSomePointsKeepsThePathAndAllOfThemDeletesIt)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40), P(0, 40)});
    int16_t curve = MakeCurve(false);
    SelectPoint(polygon, 2);
    SelectPoint(polygon, 3);
    for (int16_t a : {1, 5, 9, 12})
        SelectPoint(curve, a);
    SetSelectionState(kSelectionObjects);

    DeleteSelectedPoints();
    std::vector<LongPt> left = Stored(polygon);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(Same(left[0], P(0, 0)));
    EXPECT_TRUE(Same(left[1], P(0, 40)));
    EXPECT_FALSE(IsObjectIdInUse(curve) && GetObjectRecord(curve)->kind == kKindBezier);
    EXPECT_EQ(SelectedIds(), std::vector<int16_t>{polygon});
    EXPECT_EQ(AnyPointEdit(), 0);
}

TEST_F(PointCommandsTest, DeletingEveryPathLeavesNothingSelected)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40)});
    for (int16_t i : {1, 2, 3})
        SelectPoint(polygon, i);
    SetSelectionState(kSelectionObjects);
    DeleteSelectedPoints();
    EXPECT_EQ(CountSelected(), 0);
    EXPECT_EQ(GetSelectionState(), kSelectionNone);
}

TEST_F(PointCommandsTest, NoPointsAreDeletedWhileAnEffectFrameIsActive)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40)});
    SelectPoint(polygon, 2);
    SetSelectionState(97);
    DeleteSelectedPoints();
    EXPECT_EQ(Stored(polygon).size(), 3u);
    SetSelectionState(kSelectionObjects);
}

TEST_F(PointCommandsTest, PolygonsWhoseEndsNearlyMeetJoinAtTheirMidpoint)
{
    // At 100 % one point is one pixel: the ends are 10 pixels apart.
    int16_t a = MakePath(kKindPolygon, {P(0, 0), P(40, 0), P(40, 30)});
    int16_t b = MakePath(kKindPolygon, {P(50, 30), P(90, 30), P(90, 60)});
    LeavePointEditForSelection();
    ASSERT_EQ(CanJoinPaths(a, b), 1);
    JoinPaths(a, b);
    std::vector<LongPt> joined = Stored(a);
    ASSERT_EQ(joined.size(), 5u);
    EXPECT_TRUE(Same(joined[2], P(45, 30)));
    EXPECT_TRUE(Same(joined[4], P(90, 60)));
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindPolygon);
    EXPECT_EQ(SelectedIds(), std::vector<int16_t>{a});
}

TEST_F(PointCommandsTest, ShiftKeepsNearEndsApartAndFarEndsAreConnectedByAnEdge)
{
    int16_t a = MakePath(kKindPolygon, {P(0, 0), P(40, 0), P(40, 30)});
    int16_t b = MakePath(kKindPolygon, {P(90, 60), P(90, 30), P(50, 30)});  // reversed
    LeavePointEditForSelection();
    WinplatTestKey(VK_SHIFT, TRUE, 0);
    JoinPaths(a, b);
    WinplatTestKey(VK_SHIFT, FALSE, 0);
    std::vector<LongPt> joined = Stored(a);
    ASSERT_EQ(joined.size(), 6u);
    EXPECT_TRUE(Same(joined[2], P(40, 30)));
    EXPECT_TRUE(Same(joined[3], P(50, 30)));  // b turned so its near end comes first
    EXPECT_TRUE(Same(joined[5], P(90, 60)));
}

TEST_F(PointCommandsTest, ClosedOrShortPathsCannotBeJoined)
{
    int16_t open = MakePath(kKindPolygon, {P(0, 0), P(40, 0), P(40, 30)});
    int16_t closed = MakePath(kKindPolygon, {P(50, 30), P(90, 30), P(90, 60), P(50, 30)});
    EXPECT_EQ(CanJoinPaths(open, closed), 0);
    EXPECT_EQ(CanJoinPaths(open, open), 0);
}

TEST_F(PointCommandsTest, SmoothLeavesATwoPointPolygonUnsmoothed)
{
    int16_t two = MakePath(kKindPolygon, {P(0, 0), P(40, 0)});
    int16_t four = MakePath(kKindPolygon, {P(0, 10), P(40, 10), P(40, 50), P(0, 50)});
    LeavePointEditForSelection();
    SetSelectionState(kSelectionObjects);
    SmoothCommand(1);
    EXPECT_EQ(GetObjectRecord(two)->flags & 1, 0);
    EXPECT_EQ(GetObjectRecord(four)->flags & 1, 1);
    SmoothCommand(0);
    EXPECT_EQ(GetObjectRecord(four)->flags & 1, 0);
}

TEST_F(PointCommandsTest, SelectAllAnchorsSelectsEveryVisitedAnchor)
{
    int16_t curve = MakeCurve(false);
    SelectPoint(curve, 5);
    SelectAllAnchorsCommand();
    EXPECT_EQ(SelectedPoints(curve), (std::vector<int16_t>{1, 5, 9, 12}));
}

} // namespace
