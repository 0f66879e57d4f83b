// The resize drag's geometry: the anchor of each handle, candidate frames
// that stay ordered (lines keep the direction of their ends), drags from the
// centre and by the sides, members of a transformed selection that keep the
// edge that did not move, and a click that changes nothing.
#include <gtest/gtest.h>

#include "shapes/effects/resize_drag.h"
#include "tests/effects/effects_fixture.h"
#include "win/testing/display.h"

namespace {

using ResizeDrag = EffectsDocument;

TEST(ResizeGeometry, EachHandleKeepsTheOppositeCornerOrEdge)
{
    const LongRect f = LRect(10, 20, 50, 60);
    const LongPt start = P(3, 4);
    struct Case {
        int16_t code;
        LongPt anchor;
    } cases[] = {
        {kResizeTopLeft, P(50, 60)},  {kResizeTopRight, P(10, 60)}, {kResizeBottomRight, P(10, 20)},
        {kResizeBottomLeft, P(50, 20)}, {kResizeTop, P(30, 60)},     {kResizeRight, P(10, 40)},
        {kResizeBottom, P(30, 20)},   {kResizeLeft, P(50, 40)},     {kResizeNewShape, P(3, 4)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ResizeAnchor(f, c.code, start) == c.anchor) << c.code;
}

TEST(ResizeGeometry, CandidateFramesAreOrderedExceptForLines)
{
    const LongRect start = LRect(10, 20, 50, 60);
    struct Case {
        const char* what;
        LongPt anchor, pointer;
        bool centre, line;
        int16_t code;
        LongRect want;
    } cases[] = {
        {"past the opposite corner", P(10, 20), P(0, 5), false, false, kResizeBottomRight, LRect(0, 5, 10, 20)},
        {"a line keeps its direction", P(10, 20), P(0, 5), false, true, kResizeBottomRight,
         LongRect{Fx(20), Fx(10), Fx(5), Fx(0)}},
        {"from the centre", P(30, 40), P(50, 70), true, false, kResizeBottomRight, LRect(10, 10, 50, 70)},
        {"the right side keeps top and bottom", P(10, 40), P(80, 99), false, false, kResizeRight,
         LRect(10, 20, 80, 60)},
        {"the top side keeps left and right", P(30, 60), P(0, 0), false, false, kResizeTop, LRect(10, 0, 50, 60)},
    };
    for (const Case& c : cases) {
        LongRect r = ResizeCandidate(c.anchor, c.pointer, c.centre, c.line, c.code, start);
        EXPECT_TRUE(r == c.want) << c.what << ": " << D(r.left) << "," << D(r.top) << "," << D(r.right) << ","
                                 << D(r.bottom);
    }
}

TEST(ResizeGeometry, OtherSelectedObjectsKeepTheEdgeThatStayed)
{
    const LongRect oldFrame = LRect(0, 0, 100, 100);
    // The right edge stayed: the member keeps its own right edge.
    LongRect m = MapMemberFrame(LRect(60, 10, 80, 30), oldFrame, LRect(50, 0, 100, 100));
    EXPECT_EQ(m.right, Fx(80));
    EXPECT_EQ(m.right - m.left, Fx(10));
    EXPECT_EQ(m.top, Fx(10)) << "the top edge stayed too";
    // Both edges moved: the member keeps its centre; a height under one
    // point comes out exactly 0.
    m = MapMemberFrame(LRect(40, 40, 60, 60), oldFrame, LRect(-50, 0, 150, 1));
    EXPECT_EQ(m.left + (m.right - m.left) / 2, Fx(50));
    EXPECT_EQ(m.right - m.left, Fx(40));
    EXPECT_EQ(m.bottom, m.top);
}

TEST_F(ResizeDrag, AClickOnAHandleWithoutMovingChangesNothing)
{
    int16_t rect = Make(kKindRectangle, 10, 20, 50, 60);
    int16_t polygon = Polygon({P(60, 10), P(90, 10), P(75, 40)});
    const std::vector<LongPt> points = Points(polygon);
    for (int16_t id : {rect, polygon}) {
        const LongRect before = Bounds(id);
        WinplatTestMouseButton(0, TRUE, 0);
        WinplatTestMouseButton(0, FALSE, 0);
        LongPt start = {before.bottom, before.right};
        ResizeObjectByHandle(id, &start, kResizeBottomRight);
        EXPECT_TRUE(Bounds(id) == before) << id;
    }
    EXPECT_TRUE(Points(polygon) == points);
}

} // namespace
