// Curve point structure: anchor arithmetic, anchor deletion and insertion,
// reversing an object's points, the block forms of the hit tests and the
// custom handle colours.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "shapes/pointedit/bezier_points.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_marks.h"
#include "shell/palettes/color_model.h"
#include "tests/pointedit/point_edit_fixture.h"

namespace {

// Points numbered by their index (h = 10 * index) so moves are visible.
struct Curve {
    std::vector<LongPt> storage;
    Curve(int count, bool closed, int room = 4)
        : storage(static_cast<size_t>(count + 1 + room))
    {
        PointBlock header{0, static_cast<uint32_t>(count)};
        std::memcpy(storage.data(), &header, sizeof header);
        for (int i = 1; i <= count; ++i)
            storage[static_cast<size_t>(i)] = LongPt{0, (10 * i) << 16};
        // Repeated end anchors of the inner segments.
        for (int i = 4; i < count; i += 4)
            storage[static_cast<size_t>(i + 1)] = storage[static_cast<size_t>(i)];
        if (closed)
            storage[static_cast<size_t>(count)] = storage[1];
    }
    PointBlock* block() { return reinterpret_cast<PointBlock*>(storage.data()); }
    int count() { return BlockCount(block()); }
    // The h of each point, in tens.
    std::vector<int> ids()
    {
        std::vector<int> out;
        for (int i = 1; i <= count(); ++i)
            out.push_back(storage[static_cast<size_t>(i)].h / (10 << 16));
        return out;
    }
};

TEST(BezierPoints, AnchorOfEachPoint)
{
    Curve open(12, false);
    struct Case {
        int index, anchor;
    };
    for (Case c : {Case{1, 1}, {2, 1}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 9}, {8, 9}, {9, 9}, {10, 9},
                   {11, 12}, {12, 12}})
        EXPECT_EQ(AnchorOfBezierPoint(c.index, open.block()), c.anchor) << c.index;
    Curve closed(12, true);
    EXPECT_EQ(AnchorOfBezierPoint(2, closed.block()), 12);
    EXPECT_EQ(IsBezierAnchorIndex(12, open.block()), 1);
    EXPECT_EQ(IsBezierAnchorIndex(4, open.block()), 0);
}

TEST(BezierPoints, DeletingAnAnchorMergesOrDropsSegments)
{
    // Three segments: 1 2 3 4 | 4 6 7 8 | 8 10 11 12 (ids after the repeats).
    struct Case {
        const char* what;
        int anchor;
        bool closed;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"inner anchor merges its segments", 5, false, {1, 2, 7, 8, 8, 10, 11, 12}},
        {"first anchor of an open curve", 1, false, {4, 6, 7, 8, 8, 10, 11, 12}},
        {"end anchor of an open curve", 12, false, {1, 2, 3, 4, 4, 6, 7, 8}},
        {"closing anchor keeps the curve closed", 12, true, {4, 6, 7, 8, 8, 10, 3, 4}},
    };
    for (const Case& c : cases) {
        Curve curve(12, c.closed);
        ASSERT_EQ(DeleteBezierAnchor(c.anchor, curve.block()), 1) << c.what;
        EXPECT_EQ(curve.ids(), c.after) << c.what;
    }
    Curve one(4, false);
    ASSERT_EQ(DeleteBezierAnchor(1, one.block()), 1);
    EXPECT_EQ(one.ids(), (std::vector<int>{4, 3}));
    Curve six(6, false);
    EXPECT_EQ(DeleteBezierAnchor(1, six.block()), 0);
    EXPECT_EQ(six.count(), 6);
}

TEST(BezierPoints, InsertingAtAnAnchorAddsAZeroLengthSegment)
{
    Curve inner(8, false);
    ASSERT_EQ(InsertAnchorAt(5, inner.block(), POINT{}), 5);
    EXPECT_EQ(inner.ids(), (std::vector<int>{1, 2, 3, 4, 4, 6, 3, 4, 4, 6, 7, 8}));

    Curve first(8, false);
    ASSERT_EQ(InsertAnchorAt(1, first.block(), POINT{}), 1);
    EXPECT_EQ(first.ids(), (std::vector<int>{1, 2, 2, 1, 1, 2, 3, 4, 4, 6, 7, 8}));

    Curve firstClosed(8, true);
    ASSERT_EQ(InsertAnchorAt(1, firstClosed.block(), POINT{}), 1);
    EXPECT_EQ(firstClosed.ids(), (std::vector<int>{1, 2, 7, 1, 1, 2, 3, 4, 4, 6, 7, 1}));

    Curve end(8, false);
    ASSERT_EQ(InsertAnchorAt(8, end.block(), POINT{}), 12);
    EXPECT_EQ(end.ids(), (std::vector<int>{1, 2, 3, 4, 4, 6, 7, 8, 8, 7, 7, 8}));
}

class BezierPointsInDocument : public PointEditTest {};

TEST_F(BezierPointsInDocument, ReversingAnObjectRenumbersItsSelectedPoints)
{
    int16_t curve = MakeCurve(false);
    std::vector<LongPt> before = ReadPathPoints(curve);
    SelectPoint(curve, 1);
    SelectPoint(curve, 9);
    ReverseObjectPoints(curve);
    std::vector<LongPt> after = ReadPathPoints(curve);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i].h, before[before.size() - i].h) << i;
    EXPECT_EQ(SelectedPoints(curve), (std::vector<int16_t>{4, 12}));
}

TEST_F(BezierPointsInDocument, BlockFormsOfTheHitTestsAgreeWithTheObjectTest)
{
    int16_t curve = MakeCurve(false);
    PathPoints points(curve);
    POINT onAnchor{40, 10};
    EXPECT_EQ(HitTestPathPoint(onAnchor, points.block(), curve), HitTestObjectPoint(curve, onAnchor));
    EXPECT_GE(HitTestPathPoint(onAnchor, points.block(), curve), 0);
    EXPECT_EQ(HitTestPointList(POINT{70, 10}, points.block()), 7);
    EXPECT_EQ(HitTestPointList(POINT{110, 110}, points.block()), -1);
}

TEST_F(BezierPointsInDocument, ControlLinesUseTheCustomColourUntilItIsCleared)
{
    LongPt a = P(10, 50), b = P(60, 50);
    RGBColor red{65535, 0, 0};
    SetControlHandleCustomColour(&red);
    ASSERT_EQ(DrawControlLine(&a, &b), 1);
    EXPECT_EQ(GetPixel(canvas().dc(), 35, 50), RGB(255, 0, 0));
    DrawControlLine(&a, &b);  // removes it
    EXPECT_EQ(GetPixel(canvas().dc(), 35, 50), RGB(255, 255, 255));
    ClearControlHandleCustomColour();
    DrawControlLine(&a, &b);
    EXPECT_EQ(GetPixel(canvas().dc(), 35, 50), kControlMarkColour);
    DrawControlLine(&a, &b);
}

} // namespace
