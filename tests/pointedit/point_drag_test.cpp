// Point drags: the drag set and its snapshots, the pieces of the selected
// points and how the move callback moves them, the drag loop's one-iteration
// case, click selection and the click modes.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_drag_set.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shapes/pointedit/selected_points_drag.h"
#include "tests/pointedit/point_edit_fixture.h"
#include "win/testing/display.h"
#include "win/user_input.h"

namespace {

class PointDragTest : public PointEditTest {
protected:
    static bool Same(LongPt a, LongPt b) { return a.h == b.h && a.v == b.v; }

    // Builds the pieces of the current point selection and moves them by
    // (dh, dv) points as one drag step would.
    static void MoveSelection(int dh, int dv, int16_t keep = 0)
    {
        PointDragSet* set = NewPointDragSet(1);
        ASSERT_NE(set, nullptr);
        BuildSelectedPointPieces(set, keep);
        LongPt previous{0, 0};
        LongPt current{Pts(dv), Pts(dh)};
        for (int32_t i = 1; i <= set->GetNumItems(); ++i) {
            DragPiece piece;
            ASSERT_TRUE(set->PieceAt(i, &piece));
            if (piece.flags != 0)
                MovePointByModeCallback(&piece, &current, &previous, piece.flags, 0);
        }
        set->Dispose();
    }
};

TEST_F(PointDragTest, SnapshotsCopyPointsInAndBeyondThePool)
{
    std::vector<LongPt> points = {P(0, 0), P(10, 0), P(20, 0), P(30, 0)};
    PointDragSet* set = NewPointDragSet(1);
    ASSERT_NE(set, nullptr);
    auto* base = reinterpret_cast<uint8_t*>(points.data());
    set->AddPiece(kPieceSegment, 0x01, 0, base);
    set->AddFixedLines(base, base + 16);
    EXPECT_EQ(set->FindPieceByPoints(base + 16), 3);
    LongRect bounds;
    ASSERT_EQ(set->GetPiecesBounds(&bounds), 1);
    EXPECT_EQ(bounds.right, Pts(30));

    alignas(8) uint8_t pool[40];  // room for the segment, not the lines
    uint8_t* cursor = pool;
    PointDragSet* snap = set->SnapshotPieces(1, &cursor, pool + sizeof pool);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(cursor, pool + 32);
    points[0] = P(99, 99);
    points[3] = P(77, 77);
    set->CopyPointsFrom(snap);
    EXPECT_TRUE(Same(points[0], P(0, 0)));
    EXPECT_TRUE(Same(points[3], P(30, 0)));
    snap->DisposeWithCopies();  // frees the two copies outside the pool only
    set->Dispose();
}

TEST_F(PointDragTest, DraggingTheLastPointOfAClosedPolygonMovesItsFirst)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40), P(0, 0)});
    SelectPoint(polygon, 4);
    MoveSelection(5, 7);
    std::vector<LongPt> p = ReadPathPoints(polygon);
    EXPECT_TRUE(Same(p[1], P(5, 7)));
    EXPECT_TRUE(Same(p[4], P(5, 7)));
    EXPECT_TRUE(Same(p[2], P(50, 0)));
}

TEST_F(PointDragTest, ACurveAnchorMovesWithBothItsControls)
{
    int16_t curve = MakeCurve(false);
    std::vector<LongPt> before = ReadPathPoints(curve);
    SelectPoint(curve, 5);
    MoveSelection(3, 4);
    std::vector<LongPt> after = ReadPathPoints(curve);
    for (int i : {3, 4, 5, 6}) {
        EXPECT_EQ(after[i].h, before[i].h + Pts(3)) << i;
        EXPECT_EQ(after[i].v, before[i].v + Pts(4)) << i;
    }
    for (int i : {1, 2, 7, 8})
        EXPECT_TRUE(Same(after[i], before[i])) << i;
}

TEST_F(PointDragTest, TwoNeighbouringAnchorsMoveTheirSegmentWhole)
{
    int16_t curve = MakeCurve(false);
    std::vector<LongPt> before = ReadPathPoints(curve);
    SelectPoint(curve, 5);
    SelectPoint(curve, 9);
    MoveSelection(2, 0);
    std::vector<LongPt> after = ReadPathPoints(curve);
    for (int i : {5, 6, 7, 8})
        EXPECT_EQ(after[i].h, before[i].h + Pts(2)) << i;  // each point moved once
}

TEST_F(PointDragTest, CoincidentNeighboursFollowUnlessKeptApart)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(20, 0), P(20, 0), P(40, 30)});
    SelectPoint(polygon, 2);
    MoveSelection(0, 5);
    std::vector<LongPt> p = ReadPathPoints(polygon);
    EXPECT_TRUE(Same(p[2], P(20, 5)));
    EXPECT_TRUE(Same(p[3], P(20, 5)));
    MoveSelection(0, 5, 1);
    p = ReadPathPoints(polygon);
    EXPECT_TRUE(Same(p[2], P(20, 10)));
    EXPECT_TRUE(Same(p[3], P(20, 5)));
}

TEST_F(PointDragTest, AQuickModifiedClickRunsOneIterationAndPutsThePointsBack)
{
    std::vector<LongPt> points = {P(0, 0), P(10, 0)};
    PointDragSet* set = NewPointDragSet(1);
    ASSERT_NE(set, nullptr);
    set->AddPiece(kPieceEdge, 0x04, 0, reinterpret_cast<uint8_t*>(points.data()));
    struct Calls {
        int after = 0;
        LongPt last{};
    } calls;
    PointDragPoint() = P(0, 0);
    WinplatTestKey(VK_CONTROL, TRUE, 0);
    int16_t moved = TrackPointDrag(
        set, 1,
        [](const LongPt* current, void* data, uint16_t) {
            auto* c = static_cast<Calls*>(data);
            ++c->after;
            c->last = *current;
        },
        [](DragPiece* piece, const LongPt*, void*, uint16_t, uint16_t) {
            WritePiecePoint(*piece, 0, LongPt{Pts(50), Pts(50)});
        },
        &calls);
    WinplatTestKey(VK_CONTROL, FALSE, 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(calls.after, 1);
    EXPECT_TRUE(Same(points[0], P(0, 0)));
    EXPECT_EQ(GetAppGlobalByte(285), 0);
    set->Dispose();
}

TEST_F(PointDragTest, ClickSelectionWithAndWithoutTheExtendFlag)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40)});
    SetAppGlobalByte(254, 0);
    ClickSelectPoint(polygon, 1);
    ClickSelectPoint(polygon, 2);
    EXPECT_EQ(SelectedPoints(polygon), std::vector<int16_t>{2});
    SetAppGlobalByte(254, 1);
    EXPECT_EQ(ClickSelectPoint(polygon, 3) & 0xFF, 0);
    EXPECT_EQ(ClickSelectPoint(polygon, 2) & 0xFF, 1);
    EXPECT_EQ(SelectedPoints(polygon), std::vector<int16_t>{3});
    SetAppGlobalByte(254, 0);
}

TEST(PathEditClickMode, ModesAndModifiers)
{
    struct Case {
        int16_t mode;
        int32_t flags;
        int32_t answer;
    };
    const Case cases[] = {
        {1, 0, 1},       {1, 4, 2},           {1, 5, 0x10003}, {2, 0, 2}, {2, 1, 0x10003},
        {3, 0, 3},       {4, 0x8000, 4},      {7, 0, 1},       {1, 0x0C, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathEditClickMode(c.mode, c.flags), c.answer) << c.mode << " " << c.flags;
}

} // namespace
