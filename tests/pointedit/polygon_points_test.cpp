// Polygon point operations: the minimum counts, keeping a closed polygon
// closed, opening and closing at a vertex, and inserting points.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/polygon_points.h"
#include "tests/pointedit/point_edit_fixture.h"

namespace {

// A block with room for `room` more points than it holds.
struct Block {
    // Holds an 8-byte header, then 8 bytes for each point. block() points into this vector, so its
    // result is good only while the Block lives.
    std::vector<uint8_t> bytes;
    Block(std::initializer_list<LongPt> points, int room = 2)
        : Block(std::vector<LongPt>(points), room)
    {
    }
    // Five points with room for two take 8 + 8 * 7 = 64 bytes. The operations add points in place,
    // so room must cover every insertion a test makes.
    Block(const std::vector<LongPt>& points, int room)
        : bytes(8 + 8 * (points.size() + static_cast<size_t>(room)))
    {
        PointBlock header{0, static_cast<uint32_t>(points.size())};
        std::memcpy(bytes.data(), &header, sizeof header);
        std::memcpy(bytes.data() + 8, points.data(), 8 * points.size());
    }
    PointBlock* block() { return reinterpret_cast<PointBlock*>(bytes.data()); }
    int32_t count() { return BlockCount(block()); }
    // Numbered from 1: at(1) is the first point and at(count()) the last, while the operations
    // under test take indexes from 0.
    LongPt at(int i) { return BlockPoints(block())[i]; }
};

LongPt Q(int h, int v)
{
    // Coordinates are 16.16 fixed point and the vertical one comes first, so Q(50, 40) is {40 <<
    // 16, 50 << 16}.
    return LongPt{v << 16, h << 16};
}

bool Same(LongPt a, LongPt b)
{
    return a.h == b.h && a.v == b.v;
}

TEST(PolygonPoints, DeletionStopsAtEachKindsMinimum)
{
    struct Case {
        int points;
        bool closed;
        int16_t smoothed;
        bool allowed;
    };
    // The fewest points a deletion may leave are 3 when closed, 4 when closed and smoothed, 3 when
    // open and smoothed, and 1 when open. A closed polygon's count includes the repeated end, so 4
    // points are a triangle.
    const Case cases[] = {
        {4, true, 0, true}, {3, true, 0, false}, {5, true, 1, true}, {4, true, 1, false},
        {4, false, 1, true}, {3, false, 1, false}, {2, false, 0, true}, {1, false, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<LongPt> p;
        for (int i = 0; i < c.points; ++i)
            p.push_back(Q(10 * i, (i * i) % 7));
        if (c.closed)
            p.back() = p.front();
        Block b(p, 0);
        // In the closed cases index 1 lies between the two ends, so the deletion leaves the
        // closing pair alone.
        int16_t result = DeletePolygonPointAt(1, b.block(), c.smoothed);
        EXPECT_EQ(result == 0, c.allowed) << c.points << (c.closed ? " closed" : " open") << c.smoothed;
        EXPECT_EQ(b.count(), c.allowed ? c.points - 1 : c.points);
    }
}

TEST(PolygonPoints, DeletingTheLastPointOfAClosedPolygonKeepsItClosed)
{
    Block b({Q(0, 0), Q(50, 0), Q(50, 40), Q(0, 40), Q(0, 0)});
    // Index 4 is the closing repeat of (0, 0). With it gone the last point is (0, 40), and the
    // first point must take that value too or the polygon would fall open.
    ASSERT_EQ(DeletePolygonPointAt(4, b.block(), 0), 0);
    ASSERT_EQ(b.count(), 4);
    EXPECT_TRUE(Same(b.at(4), Q(0, 40)));
    EXPECT_TRUE(Same(b.at(1), b.at(4)));
}

TEST(PolygonPoints, OpeningAClosedPolygonStartsItAtTheVertexWithItsEndPulledBack)
{
    Block b({Q(0, 0), Q(50, 0), Q(50, 40), Q(0, 40), Q(0, 0)});
    // Index 2 is (50, 40). The points from there on come first, then those from the start. The old
    // closing repeat of (0, 0) is dropped, which makes way for the new end without changing the
    // count of 5.
    RotatePolygonStart(b.block(), 2, 1);
    ASSERT_EQ(b.count(), 5);
    EXPECT_TRUE(Same(b.at(1), Q(50, 40)));
    EXPECT_TRUE(Same(b.at(2), Q(0, 40)));
    EXPECT_TRUE(Same(b.at(3), Q(0, 0)));
    EXPECT_TRUE(Same(b.at(4), Q(50, 0)));
    // The end lies 5.0 short of the start, toward point 4.
    EXPECT_EQ(b.at(5).h, 50 << 16);
    EXPECT_EQ(b.at(5).v, 35 << 16);

    Block plain({Q(0, 0), Q(50, 0), Q(50, 40), Q(0, 0)});
    RotatePolygonStart(plain.block(), 1, 0);
    EXPECT_TRUE(Same(plain.at(1), Q(50, 0)));
    EXPECT_TRUE(Same(plain.at(4), Q(50, 0)));
    EXPECT_TRUE(Same(plain.at(3), Q(0, 0)));
}

TEST(PolygonPoints, ClosingNeedsThreePointsAndAnEnd)
{
    Block b({Q(0, 0), Q(50, 0), Q(50, 40)});
    EXPECT_EQ(ClosePolygonPath(b.block(), 1, 3), -1);  // a middle point
    EXPECT_EQ(b.count(), 3);
    // Index 2 is the last of three points. Closing appends a copy of the first, so the block needs
    // room for one more.
    EXPECT_EQ(ClosePolygonPath(b.block(), 2, 3), 0);
    ASSERT_EQ(b.count(), 4);
    EXPECT_TRUE(Same(b.at(4), b.at(1)));
    Block two({Q(0, 0), Q(50, 0)});
    EXPECT_EQ(ClosePolygonPath(two.block(), 1, 2), -1);
}

TEST(PolygonPoints, InsertingAfterAPointRepeatsIt)
{
    Block b({Q(0, 0), Q(50, 0), Q(50, 40)});
    InsertPolygonPointAfter(b.block(), 1, 0, nullptr);
    ASSERT_EQ(b.count(), 4);
    EXPECT_TRUE(Same(b.at(2), Q(50, 0)));
    EXPECT_TRUE(Same(b.at(3), Q(50, 0)));
    EXPECT_TRUE(Same(b.at(4), Q(50, 40)));
    InsertPolygonPointAfter(b.block(), 4, 0, nullptr);  // past the end: the last point
    ASSERT_EQ(b.count(), 5);
    EXPECT_TRUE(Same(b.at(5), Q(50, 40)));
}

class PolygonPointsInDocument : public PointEditTest {};

TEST_F(PolygonPointsInDocument, AWorkingCopyGrowsAndIsStoredBack)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40)});
    PathPoints points(polygon);
    ASSERT_NE(points.block(), nullptr);
    // Closing adds a point, so the copy must grow before the call.
    ASSERT_TRUE(points.Grow(1));
    ASSERT_EQ(ClosePolygonPath(points.block(), 2, 3), 0);
    ASSERT_TRUE(points.Store());
    std::vector<LongPt> stored = ReadPathPoints(polygon);
    // Element 0 is unused so that points are numbered from 1; 4 points give a size of 5.
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_TRUE(Same(stored[4], P(0, 0)));

    // A block claiming more points than its data hold gives no copy.
    PointBlock header{0, 900};
    std::memcpy(GetObjectDataPtr(polygon), &header, sizeof header);
    PathPoints damaged(polygon);
    EXPECT_EQ(damaged.block(), nullptr);
    EXPECT_FALSE(damaged.Grow(1));
    EXPECT_FALSE(damaged.Store());
}

TEST_F(PolygonPointsInDocument, DeletingAPointSelectsTheOneInItsPlaceAndRefusalBeeps)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40), P(0, 40)});
    PathPoints points(polygon);
    PointBlock* block = points.block();
    ASSERT_NE(block, nullptr);
    int16_t pen[2] = {1, 1};
    // Indexes run from 0 but selected points are numbered from 1: (50, 40) moves into the deleted
    // point's place and is selected as 2.
    ASSERT_EQ(DeletePolygonPoint(block, polygon, 1, 0, pen), 0);
    EXPECT_EQ(BlockCount(block), 3);
    EXPECT_EQ(SelectedPoints(polygon), std::vector<int16_t>{2});
    ASSERT_EQ(DeletePolygonPoint(block, polygon, 2, 0, pen), 0);  // the last point
    // No point follows the deleted one, so the selection goes to the new last point, again number
    // 2.
    EXPECT_EQ(SelectedPoints(polygon), std::vector<int16_t>{2});
    ASSERT_EQ(DeletePolygonPoint(block, polygon, 0, 0, pen), 0);
    EXPECT_EQ(DeletePolygonPoint(block, polygon, 0, 0, pen), -1);  // one point left
    EXPECT_EQ(BlockCount(block), 1);
}

} // namespace
