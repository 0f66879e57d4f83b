// Special effects through an edge line: the line from a dragged corner, skew
// and perspective mappings of points, refused lines, and an effected
// rectangle that its source copy gives back.
#include <gtest/gtest.h>

#include "render/document_draw.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/rotation_state.h"
#include "tests/effects/effects_fixture.h"

namespace {

class EffectMapping : public EffectsDocument {
protected:
    // A five-point frame of r, its corner moved to (h, v).
    Handle Frame(const LongRect& r, int corner, double h, double v)
    {
        Handle frame = MakeBlock({{r.top, r.left}, {r.top, r.right}, {r.bottom, r.right}, {r.bottom, r.left},
                                  {r.top, r.left}});
        BlockPoints(Lock(frame))[corner + 1] = P(h, v);
        SetEffectFrameBounds(&r);
        return frame;
    }
    void TearDown() override
    {
        SetCurrentEffectKind(0);
        DisposeEffectFrame();
        EffectsDocument::TearDown();
    }
};

TEST_F(EffectMapping, SkewingTheTopLeftCornerUpShearsTheTopEdge)
{
    SetCurrentEffectKind(kEffectSkew);
    // 128 wide, the corner 16 up: a slope of exactly 1/8.
    const LongRect r = LRect(0, 0, 128, 100);
    Handle frame = Frame(r, 0, 0, -16);
    ASSERT_EQ(SetEffectEdgeLine(frame, r.top, r.left, 0), 0);
    EXPECT_EQ(EffectEdgeCode(), kEdgeTop);
    Handle points = MakeBlock({P(0, 0), P(0, 100), P(64, 40), P(128, 0)});
    MapPointsThroughEffect(Lock(points), kEffectSkew);
    std::vector<LongPt> got = PointsOf(points);
    EXPECT_TRUE(got[0] == P(0, -16));
    EXPECT_TRUE(got[1] == P(0, 84));
    EXPECT_TRUE(got[2] == P(64, 32)); // halfway across: half the move
    EXPECT_TRUE(got[3] == P(128, 0));
    DisposeHandle(points);
    DisposeHandle(frame);
}

TEST_F(EffectMapping, OneSidePerspectiveKeepsTheOppositeEdgeAndMeetsTheLine)
{
    SetCurrentEffectKind(kEffectOneSidePerspective);
    const LongRect r = LRect(0, 0, 128, 100);
    Handle frame = Frame(r, 1, 128, 32); // the top-right corner down by 32
    ASSERT_EQ(SetEffectEdgeLine(frame, r.top, r.right, 1), 0);
    Handle points = MakeBlock({P(128, 0), P(128, 100), P(0, 100), P(64, 0), P(64, 50)});
    MapPointsThroughEffect(Lock(points), kEffectOneSidePerspective);
    std::vector<LongPt> got = PointsOf(points);
    EXPECT_NEAR(D(got[0].v), 32.0, 1.0 / 1024); // onto the new line
    EXPECT_TRUE(got[1] == P(128, 100));         // the bottom edge stays
    EXPECT_TRUE(got[2] == P(0, 100));
    EXPECT_NEAR(D(got[3].v), 16.0, 1.0 / 1024);
    EXPECT_NEAR(D(got[4].v), 58.0, 1.0 / 1024); // the column stretched between them
    DisposeHandle(points);
    DisposeHandle(frame);
}

TEST_F(EffectMapping, EdgeLinesOutOfRangeOrUnmovedAreRefused)
{
    SetCurrentEffectKind(kEffectDistort);
    struct Case {
        LongRect r;
        int corner;
        double h, v;
        int16_t result, edge;
    } cases[] = {
        // A 100-point-tall frame, its top-left corner one point right: slope
        // -100 and intercept 50200.
        {LRect(500, 100, 600, 200), 0, 501, 100, -1, kEdgeLeft},
        {LRect(0, 0, 100, 100), 0, 0, 0, -1, 0},       // not moved
        {LRect(0, 0, 100, 100), 2, 110, 110, 0, kEdgeBottom}, // equal moves count as vertical
    };
    for (const Case& c : cases) {
        SetEffectEdgeCode(0);
        Handle frame = Frame(c.r, c.corner, c.h, c.v);
        LongPt old = {c.corner < 2 ? c.r.top : c.r.bottom, c.corner == 0 || c.corner == 3 ? c.r.left : c.r.right};
        EXPECT_EQ(SetEffectEdgeLine(frame, old.v, old.h, static_cast<int16_t>(c.corner)), c.result) << c.h;
        EXPECT_EQ(EffectEdgeCode(), c.edge) << c.h;
        DisposeHandle(frame);
    }
}

TEST_F(EffectMapping, ASkewedRectangleIsAPolygonUntilItsEffectIsRemoved)
{
    int16_t rect = Make(kKindRectangle, 0, 0, 100, 50);
    SetCurrentEffectKind(kEffectSkew);
    ASSERT_EQ(StartSpecialEffect(0, 0, rect), 0);
    EXPECT_EQ(RegenerateFromSource(), 1);
    LongRect r = EffectFrameBounds();
    Handle frame = Frame(r, 0, -20, 0); // the top edge 20 points left
    ASSERT_EQ(SetEffectEdgeLine(frame, r.top, r.left, 0), 0);
    EXPECT_EQ(EffectEdgeCode(), kEdgeLeft);
    ASSERT_EQ(MapObjectThroughEffect(rect, 0), 0);
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindPolygon);
    EXPECT_EQ(GetObjectRecord(rect)->attachFlag, kEffectSkew);
    std::vector<LongPt> got = Points(rect);
    ASSERT_GE(got.size(), 4u);
    EXPECT_TRUE(got[0] == P(-20, 0));
    EXPECT_TRUE(got[3] == P(0, 50) || got[2] == P(0, 50) || got[1] == P(0, 50));
    DrawObject(rect);
    // The colours are the effected object's when the effect goes.
    const uint16_t red[3] = {0xFFFF, 0, 0};
    SetObjectForeRGB(rect, red);
    RevertObjectEffect(rect);
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindRectangle);
    EXPECT_TRUE(Bounds(rect) == LRect(0, 0, 100, 50));
    EXPECT_EQ(GetObjectRecord(rect)->foreColor[0], 0xFFFF);
    EXPECT_EQ(GetObjectRecord(rect)->foreColor[1], 0);
    EXPECT_EQ(GetObjectRecord(rect)->linked, 0);
    DisposeHandle(frame);
}

} // namespace
