// Point lists made from objects by kind: which kinds can become polygons or
// curves, the lists themselves against the shapes' outlines, the corner ovals
// of a rounded rectangle in the PostScript display mode, and attached chains
// of tool objects.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shapes/geometry/object_point_lists.h"
#include "shapes/kinds/line_objects.h"
#include "tests/shapes/blocks.h"
#include "tests/shapes/port_document.h"

namespace {

class ObjectPointListTest : public PortDocument {
protected:
    void TearDown() override
    {
        SetAppGlobalShort(53, 0);
        PortDocument::TearDown();
    }
    int16_t MakeLine(LongPt a, LongPt b)
    {
        int16_t id = MakeObject(kKindLine);
        LineData data = {};
        SetLineDataPoints(&data, &a, &b);
        uint8_t bytes[46];
        WriteLineData(&data, bytes);
        EXPECT_EQ(SetObjectData(id, bytes, sizeof bytes), 1);
        return id;
    }
    // The points of a list, which is freed.
    static std::vector<LongPt> Take(Handle list)
    {
        std::vector<LongPt> points;
        if (!list)
            return points;
        PointBlock* block = LockCheckedPointBlock(list);
        EXPECT_NE(block, nullptr);
        for (int32_t i = 1; block && i <= BlockCount(block); ++i)
            points.push_back(BlockPoints(block)[i]);
        DisposeHandle(list);
        return points;
    }
};

TEST_F(ObjectPointListTest, WhichKindsConvert)
{
    struct Case {
        const char* name;
        int16_t object;
        int16_t polygon, bezier;
    } cases[] = {
        {"line", MakeLine(P(0, 0), P(10, 10)), 1, 1},
        {"rectangle", MakeShape(kKindRectangle, 0, 0, 10, 10), 1, 1},
        {"rounded rectangle", MakeShape(kKindRoundRect, 0, 0, 10, 10), 0, 1},
        {"oval", MakeShape(kKindOval, 0, 0, 10, 10), 0, 1},
        {"arc", MakeShape(kKindArc, 0, 0, 10, 10), 0, 1},
        {"polygon", MakePath(kKindPolygon, {P(0, 0), P(5, 5), P(9, 0)}), 1, 1},
        {"smoothed polygon", MakePath(kKindPolygon, {P(0, 0), P(5, 5), P(9, 0)}, kObjectSmoothed), 0, 1},
        {"curve", MakePath(kKindBezier, {P(0, 0), P(1, 1), P(2, 2), P(3, 3)}), 0, 1},
        {"text", MakeObject(kKindText), 0, 0},
        {"external object without its tool", MakeObject(kKindExternal), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanConvertToPolygon(c.object), c.polygon);
        EXPECT_EQ(CanConvertToBezier(c.object), c.bezier);
    }
    EXPECT_EQ(CanConvertToBezier(-5), 0);
    EXPECT_EQ(GetPolygonPointList(MakeObject(kKindText)), 0u);
    EXPECT_EQ(GetBezierPointList(MakeObject(kKindExternal)), 0u);
}

TEST_F(ObjectPointListTest, PolygonListsFollowTheShapes)
{
    // A line gives its two ends in stored order.
    std::vector<LongPt> line = Take(GetPolygonPointList(MakeLine(P(30, 5), P(2, 40))));
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].h, F(30));
    EXPECT_EQ(line[1].v, F(40));

    // A rectangle: five points, closed.
    std::vector<LongPt> rect = Take(GetPolygonPointList(MakeShape(kKindRectangle, 10, 20, 50, 60)));
    ASSERT_EQ(rect.size(), 5u);
    EXPECT_EQ(rect.front().h, rect.back().h);
    EXPECT_EQ(rect.front().v, rect.back().v);

    // An oval is flattened: every point lies on the ellipse, closely spaced.
    std::vector<LongPt> oval = Take(GetPolygonPointList(MakeShape(kKindOval, 0, 0, 80, 40)));
    ASSERT_GT(oval.size(), 16u);
    for (const LongPt& p : oval) {
        double x = (D(p.h) - 40) / 40, y = (D(p.v) - 20) / 20;
        EXPECT_NEAR(x * x + y * y, 1.0, 0.03);
    }

    // A smoothed polygon gives its control points unchanged.
    std::vector<LongPt> corners = {P(0, 0), P(20, 30), P(40, 0), P(0, 0)};
    std::vector<LongPt> smoothed =
        Take(GetPolygonPointList(MakePath(kKindPolygon, corners, kObjectSmoothed)));
    ASSERT_EQ(smoothed.size(), corners.size());
    EXPECT_EQ(smoothed[1].h, F(20));

    // A curve of one straight segment flattens onto its chord.
    std::vector<LongPt> curve =
        Take(GetPolygonPointList(MakePath(kKindBezier, {P(0, 0), P(0, 0), P(30, 30), P(30, 30)})));
    ASSERT_GE(curve.size(), 2u);
    for (const LongPt& p : curve)
        EXPECT_NEAR(D(p.h), D(p.v), 0.01);
}

TEST_F(ObjectPointListTest, ArcAnglesAreTakenModulo360)
{
    int16_t plain = MakeShape(kKindArc, 0, 0, 40, 40);
    GetObjectRecord(plain)->param1 = 30;
    GetObjectRecord(plain)->param2 = 60;
    int16_t wound = MakeShape(kKindArc, 0, 0, 40, 40);
    GetObjectRecord(wound)->param1 = 390;
    GetObjectRecord(wound)->param2 = 420;
    std::vector<LongPt> a = Take(GetBezierPointList(plain));
    std::vector<LongPt> b = Take(GetBezierPointList(wound));
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].h, b[i].h);
        EXPECT_EQ(a[i].v, b[i].v);
    }
}

TEST_F(ObjectPointListTest, BezierListsByKind)
{
    // Polygon points become straight segments: 4 (n - 1) points.
    std::vector<LongPt> polygon =
        Take(GetBezierPointList(MakePath(kKindPolygon, {P(0, 0), P(10, 0), P(10, 10)})));
    EXPECT_EQ(polygon.size(), 8u);
    // A line is one straight segment.
    EXPECT_EQ(Take(GetBezierPointList(MakeLine(P(0, 0), P(9, 9)))).size(), 4u);
    // A closed smoothed polygon of n points follows its n - 1 curves, starting
    // on the middle of its last edge.
    std::vector<LongPt> smoothed = Take(GetBezierPointList(
        MakePath(kKindPolygon, {P(0, 0), P(40, 0), P(40, 40), P(0, 40), P(0, 0)}, kObjectSmoothed)));
    ASSERT_EQ(smoothed.size(), 16u);
    EXPECT_EQ(smoothed[0].h, F(0));
    EXPECT_EQ(smoothed[0].v, F(20));
    // Rectangles and ovals come as four segments; a curve as a copy.
    EXPECT_EQ(Take(GetBezierPointList(MakeShape(kKindRectangle, 0, 0, 10, 10))).size(), 16u);
    EXPECT_EQ(Take(GetBezierPointList(MakeShape(kKindOval, 0, 0, 10, 10))).size(), 16u);
    EXPECT_EQ(Take(GetBezierPointList(MakePath(kKindBezier, {P(0, 0), P(1, 1), P(2, 2), P(3, 3)}))).size(),
              4u);

    // Out of memory: no list.
    int16_t rect = MakeShape(kKindRectangle, 0, 0, 10, 10);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(GetBezierPointList(rect), 0u);
    EXPECT_EQ(GetPolygonPointList(rect), 0u);
    WinplatResetMemoryTesting();
}

TEST_F(ObjectPointListTest, RoundRectRadiiInThePostScriptDisplayMode)
{
    int16_t rounded = MakeShape(kKindRoundRect, 0, 0, 20, 50);
    GetObjectRecord(rounded)->param1 = 10;
    GetObjectRecord(rounded)->param2 = 30;
    Fixed h = 0, v = 0;
    GetRoundRectRadii(rounded, &h, &v);
    EXPECT_EQ(h, F(10));
    EXPECT_EQ(v, F(30));
    SetAppGlobalShort(53, 1);
    GetRoundRectRadii(rounded, &h, &v);
    EXPECT_EQ(h, F(20));
    EXPECT_EQ(v, F(20));
}

TEST_F(ObjectPointListTest, ToolObjectChainsNeedTheirTools)
{
    // A chain ending in an ordinary object is not a tool object's.
    int16_t first = MakeObject(kKindRectangle);
    int16_t second = MakeObject(kKindOval);
    GetObjectRecord(first)->nextAttached = second;
    EXPECT_EQ(IsConvertibleToolObject(first), 0);
    // An external object whose tool is not loaded.
    int16_t external = MakeObject(kKindExternal);
    GetObjectRecord(second)->nextAttached = external;
    EXPECT_EQ(IsConvertibleToolObject(first), 0);
    // A chain that loops back ends the walk.
    GetObjectRecord(external)->kind = kKindOval;
    GetObjectRecord(external)->nextAttached = first;
    EXPECT_EQ(IsConvertibleToolObject(first), 0);
}

}  // namespace
