// The Bezier tool: a new curve from a press, finding an open curve's end
// under the pointer, and joining two curves at their ends.
#include <vector>

#include <gtest/gtest.h>

#include "document/document_state.h"
#include "document/object_attributes.h"
#include "render/draw_hooks.h"
#include "shapes/pointedit/curve_tool.h"
#include "shapes/pointedit/point_edit_drawing.h"
#include "win/gdi.h"
#include "tests/pointedit/point_edit_fixture.h"

namespace {

class CurveToolTest : public PointEditTest {
protected:
    static bool Same(LongPt a, LongPt b) { return a.h == b.h && a.v == b.v; }
    // An open curve of two segments from (x, y) going right.
    int16_t TwoSegments(int x, int y)
    {
        return MakePath(kKindBezier, {P(x, y), P(x + 5, y - 10), P(x + 15, y - 10), P(x + 20, y),
                                      P(x + 20, y), P(x + 25, y + 10), P(x + 35, y + 10), P(x + 40, y)});
    }
};

TEST_F(CurveToolTest, APressWithoutADragMakesACurveOfOneAnchorInPointEditing)
{
    DeselectAll();
    NewCurveByDrag(POINT{30, 40});
    ASSERT_EQ(CountSelected(), 1);
    int16_t curve = GetSelectedObject(0);
    EXPECT_EQ(GetObjectRecord(curve)->kind, kKindBezier);
    EXPECT_EQ(IsObjectInPointEdit(curve), 1);
    std::vector<LongPt> p = ReadPathPoints(curve);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(Same(p[1], P(30, 40)));
    EXPECT_TRUE(Same(p[2], P(30, 40)));
    EXPECT_EQ(SelectedPoints(curve), std::vector<int16_t>{1});
}

TEST_F(CurveToolTest, TheEndsOfOpenCurvesAreFoundUnderThePointer)
{
    int16_t a = TwoSegments(10, 50);
    int16_t index = -1;
    EXPECT_EQ(FindPathEndNear(0, POINT{50, 50}, &index), a);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(FindPathEndNear(0, POINT{10, 50}, &index), a);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(FindPathEndNear(a, POINT{50, 50}, &index), 0);  // its own last point
    EXPECT_EQ(FindPathEndNear(0, POINT{30, 50}, &index), 0);  // an inner anchor
}

TEST_F(CurveToolTest, JoiningAddsAConnectingSegmentAndConsumesTheOtherCurve)
{
    int16_t a = TwoSegments(10, 50);
    int16_t b = TwoSegments(70, 50);
    std::vector<LongPt> pb = ReadPathPoints(b);
    int16_t joint = JoinCurveAtEnd(a, b, 0);
    std::vector<LongPt> p = ReadPathPoints(a);
    ASSERT_EQ(p.size(), 21u);  // 8 + 4 + 8 points
    EXPECT_EQ(joint, 12);
    EXPECT_TRUE(Same(p[9], P(50, 50)));   // from a's end
    EXPECT_TRUE(Same(p[12], pb[1]));      // to b's start
    EXPECT_TRUE(Same(p[13], pb[1]));
    EXPECT_TRUE(Same(p[20], pb[8]));
    EXPECT_EQ(CountSelected(), 1);
    EXPECT_EQ(GetSelectedObject(0), a);
}

} // namespace

namespace {

class CurveToolPressTest : public CurveToolTest {};

TEST_F(CurveToolPressTest, APressAfterTheFirstAddsASegmentToTheCurveBeingDrawn)
{
    SetAppGlobalShort(6, 10);  // the Bezier tool
    DeselectAll();
    PointEditMouseDown(POINT{30, 40});
    ASSERT_EQ(CountSelected(), 1);
    int16_t curve = GetSelectedObject(0);
    PointEditMouseDown(POINT{80, 60});
    std::vector<LongPt> p = ReadPathPoints(curve);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_TRUE(Same(p[1], P(30, 40)));
    EXPECT_TRUE(Same(p[4], P(80, 60)));
    PointEditMouseDown(POINT{120, 40});
    EXPECT_EQ(ReadPathPoints(curve).size(), 9u);
    EXPECT_EQ(CountSelected(), 1);
    SetAppGlobalShort(6, 1);
}

} // namespace

namespace {

TEST_F(CurveToolPressTest, ObjectsInPointEditingAreOutlinedOverTheDrawing)
{
    SetAppGlobalShort(6, 10);
    DeselectAll();
    PointEditMouseDown(POINT{20, 40});
    PointEditMouseDown(POINT{90, 40});
    SetAppGlobalShort(6, 1);
    ASSERT_EQ(CountSelected(), 1);
    // The press drew the new segment (straight here) in the inverting pen;
    // each outline inverts it again.
    EXPECT_EQ(GetPixel(canvas().dc(), 55, 40), RGB(0, 0, 0));
    LiveDrawHooks()->beginSession();
    DrawPointEditObjects();
    LiveDrawHooks()->endSession();
    EXPECT_EQ(GetPixel(canvas().dc(), 55, 40), RGB(255, 255, 255));
    LiveDrawHooks()->beginSession();
    DrawPointEditObjects();
    LiveDrawHooks()->endSession();
    EXPECT_EQ(GetPixel(canvas().dc(), 55, 40), RGB(0, 0, 0));
}

} // namespace
