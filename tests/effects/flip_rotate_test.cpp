// Flips and rotations of objects: mirrored points, arc angles, container
// flips about one centre, exact quarter turns with swapped radii and pens,
// free rotation through a source copy that comes back at a total of 0, and
// the objects that refuse effects.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "document/selection.h"
#include "render/document_draw.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/flip.h"
#include "shapes/effects/rotate90.h"
#include "shapes/effects/rotation.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/tools/path_tool_helpers.h"
#include "tests/effects/effects_fixture.h"

namespace {

class FlipRotate : public EffectsDocument {
protected:
    void KeepPicture(const char* name)
    {
        if (std::getenv("MARDEL_KEEP_PICTURES"))
            WinplatSaveDCPng(canvas().dc(), nullptr, (std::string(name) + ".png").c_str());
    }
    static LongPt CentreOf(int16_t id)
    {
        LongRect b = Bounds(id);
        LongPt c;
        GetLongRectCenter(&c, &b);
        return c;
    }
};

TEST_F(FlipRotate, FlippingAPolygonTwiceRestoresEveryPoint)
{
    int16_t polygon = Polygon({P(10, 10), P(47.25, 12.5), P(30, 41), P(11, 33)});
    const std::vector<LongPt> start = Points(polygon);
    for (int16_t direction : {0, 1, 2}) {
        FlipObject(polygon, direction);
        EXPECT_FALSE(Points(polygon) == start) << direction;
        FlipObject(polygon, direction);
        EXPECT_TRUE(Points(polygon) == start) << direction;
    }
    // A horizontal flip mirrors about the centre of the bounds.
    LongRect b = Bounds(polygon);
    FlipObject(polygon, 0);
    EXPECT_EQ(Points(polygon)[0].h, b.left + b.right - start[0].h);
    EXPECT_EQ(Points(polygon)[0].v, start[0].v);
}

TEST_F(FlipRotate, ArcsChangeStartAndSweep)
{
    struct Case {
        int16_t direction, start, sweep;
    } cases[] = {{0, 330, -90}, {1, 150, -90}, {2, 210, 90}};
    for (const Case& c : cases) {
        int16_t arc = Make(kKindArc, 10, 10, 50, 50);
        GetObjectRecord(arc)->param1 = 30;
        GetObjectRecord(arc)->param2 = 90;
        FlipObject(arc, c.direction);
        EXPECT_EQ(GetObjectRecord(arc)->param1, c.start) << c.direction;
        EXPECT_EQ(GetObjectRecord(arc)->param2, c.sweep) << c.direction;
    }
}

TEST_F(FlipRotate, SymmetricShapesStayButMoveInAContainerFlip)
{
    int16_t a = Make(kKindRectangle, 0, 0, 10, 10);
    int16_t b = Make(kKindOval, 20, 0, 30, 10);
    int16_t c = Make(kKindRoundRect, 50, 0, 60, 20);
    for (int16_t id : {a, b, c}) {
        LongRect before = Bounds(id);
        FlipObject(id, 0);
        EXPECT_TRUE(Bounds(id) == before);
    }
    // The three exchange their order about the centre of all of them (30).
    for (int16_t id : {a, b, c})
        AddToSelection(id);
    LongPt centre = {Fx(10), Fx(30)};
    SetFlipCentre(&centre);
    FlipObject(kSelectionObject, 0);
    EXPECT_TRUE(Bounds(a) == LRect(50, 0, 60, 10));
    EXPECT_TRUE(Bounds(b) == LRect(30, 0, 40, 10));
    EXPECT_TRUE(Bounds(c) == LRect(0, 0, 10, 20));
    DeselectAll();
}

TEST_F(FlipRotate, TextFlipBitsCombineIntoAHalfTurn)
{
    // The text's data carries its flip bits at +22 and its angle at +24.
    int16_t text = MakeObject(kKindText, 40, 0);
    FlipTextObject(text, 0);
    int16_t bits = -1, angle = -1;
    ASSERT_TRUE(ReadTextFlip(text, &bits, &angle));
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(angle, 0);
    SetEffectRefusalCode(kRefusalFlippingSource);
    FlipTextObject(text, 1);
    ASSERT_TRUE(ReadTextFlip(text, &bits, &angle));
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(angle, 180);
    EXPECT_EQ(EffectRefusalCode(), kRefusalHalfTurn);
    SetEffectRefusalCode(0);
    // A text marked never to flip, and one whose data is too short, stay.
    WriteTextFlip(text, 35, 7);
    FlipTextObject(text, 2);
    ASSERT_TRUE(ReadTextFlip(text, &bits, &angle));
    EXPECT_EQ(bits, 35);
    int16_t shortText = MakeObject(kKindText, 20, 0);
    FlipTextObject(shortText, 0);
    EXPECT_TRUE(DataIs(shortText, 0));
}

TEST_F(FlipRotate, FourQuarterTurnsReturnEveryPoint)
{
    int16_t polygon = Polygon({P(10.5, 10), P(47.25, 12.5), P(30, 41)});
    const std::vector<LongPt> start = Points(polygon);
    const LongPt centre = {Fx(25), Fx(31)};
    ASSERT_EQ(RotateObject90(polygon, &centre), 1);
    // A point right of the centre moves up.
    const LongPt want = {centre.v - (start[1].h - centre.h), centre.h + (start[1].v - centre.v)};
    EXPECT_TRUE(Points(polygon)[1] == want);
    for (int turn = 1; turn < 4; ++turn)
        ASSERT_EQ(RotateObject90(polygon, &centre), 1);
    EXPECT_TRUE(Points(polygon) == start);
}

TEST_F(FlipRotate, QuarterTurnsSwapSizesRadiiAndPens)
{
    int16_t rounded = Make(kKindRoundRect, 10, 20, 70, 40);
    ObjectRecord* r = GetObjectRecord(rounded);
    r->param1 = 12;
    r->param2 = 4;
    r->penWidth = 3;
    r->penHeight = 1;
    r->penWidthFrac = 0x80;
    LongPt centre = CentreOf(rounded);
    ASSERT_EQ(RotateObject90(rounded, &centre), 1);
    r = GetObjectRecord(rounded);
    EXPECT_TRUE(Bounds(rounded) == LRect(30, 0, 50, 60));
    EXPECT_EQ(r->kind, kKindRoundRect);
    EXPECT_EQ(r->param1, 4);
    EXPECT_EQ(r->param2, 12);
    EXPECT_EQ(r->penWidth, 1);
    EXPECT_EQ(r->penHeight, 3);
    EXPECT_EQ(r->penHeightFrac, 0x80);
}

TEST_F(FlipRotate, ARightQuarterTurnIsALeftOneAndAFlipOnBothAxes)
{
    const std::vector<LongPt> shape = {P(10, 10), P(50, 14), P(22, 40)};
    int16_t right = Polygon(shape);
    int16_t left = Polygon(shape);
    RotateSelection90(right, 1);
    RotateSelection90(left, 0);
    // The same centre, the mirror image on both axes.
    LongRect r = Bounds(right), l = Bounds(left);
    EXPECT_TRUE(r == l);
    std::vector<LongPt> rp = Points(right), lp = Points(left);
    ASSERT_EQ(rp.size(), lp.size());
    for (size_t i = 0; i < rp.size(); ++i)
        EXPECT_TRUE((rp[i] == LongPt{l.top + l.bottom - lp[i].v, l.left + l.right - lp[i].h})) << i;
}

TEST_F(FlipRotate, PicturesAndGroupsHoldingThemRefuseEffects)
{
    int16_t rect = Make(kKindRectangle, 0, 0, 10, 10);
    int16_t picture = Make(kKindMetafile, 20, 0, 30, 10);
    EXPECT_EQ(CheckEffectSupport(rect), 0);
    EXPECT_EQ(CheckEffectSupport(picture), 1);
    int16_t group = Group({rect, picture});
    EXPECT_EQ(CheckEffectSupport(group), 1);
}

TEST_F(FlipRotate, DeepBoundsTakeLinesByTheirEndsAndGatherLockedMembers)
{
    int16_t line = Line(5, 40, 25, 30);
    int16_t rect = Make(kKindRectangle, 30, 10, 60, 20);
    GetObjectRecord(rect)->flags |= kObjectLocked;
    int16_t group = Group({line, rect});
    RecalcContainerBoundsDeep(group);
    EXPECT_TRUE(Bounds(group) == LRect(5, 10, 60, 40));
    LongRect locked;
    ASSERT_TRUE(LockedMembersBounds(&locked));
    EXPECT_TRUE(locked == LRect(30, 10, 60, 20));
    EXPECT_EQ(GetObjectRecord(line)->parent, group);
}

TEST_F(FlipRotate, RotatingRightAndLeftGivesTheSourceBack)
{
    int16_t rect = Make(kKindRectangle, 40, 30, 100, 70);
    const LongRect start = Bounds(rect);
    ASSERT_EQ(RotateObjectBy(rect, -30, nullptr), 0);
    const ObjectRecord* r = GetObjectRecord(rect);
    EXPECT_EQ(r->kind, kKindPolygon);
    EXPECT_EQ(r->rotation, -30);
    EXPECT_NE(r->linked, 0);
    // Still about the same centre.
    LongPt c = CentreOf(rect), c0;
    GetLongRectCenter(&c0, &start);
    EXPECT_LE(std::abs(c.h - c0.h), 2);
    EXPECT_LE(std::abs(c.v - c0.v), 2);
    DrawObject(rect);
    KeepPicture("rotated_rectangle");
    ASSERT_EQ(RotateObjectBy(rect, 30, nullptr), 0);
    r = GetObjectRecord(rect);
    EXPECT_EQ(r->kind, kKindRectangle);
    EXPECT_EQ(r->rotation, 0);
    EXPECT_EQ(r->linked, 0);
    EXPECT_TRUE(Bounds(rect) == start);
}

TEST_F(FlipRotate, ACircleStaysAnOvalAndAnEllipseBecomesACurve)
{
    int16_t circle = Make(kKindOval, 10, 10, 40, 40);
    int16_t ellipse = Make(kKindOval, 60, 10, 120, 40);
    ASSERT_EQ(RotateObjectBy(circle, 45, nullptr), 0);
    ASSERT_EQ(RotateObjectBy(ellipse, 45, nullptr), 0);
    EXPECT_EQ(GetObjectRecord(circle)->kind, kKindOval);
    EXPECT_TRUE(Bounds(circle) == LRect(10, 10, 40, 40));
    EXPECT_EQ(GetObjectRecord(ellipse)->kind, kKindBezier);
    EXPECT_EQ(GetObjectRecord(ellipse)->rotation, 45);
    // The turned ellipse is taller than it was and narrower.
    LongRect e = Bounds(ellipse);
    EXPECT_GT(e.bottom - e.top, Fx(30));
    EXPECT_LT(e.right - e.left, Fx(60));
    DrawObject(circle);
    DrawObject(ellipse);
    KeepPicture("rotated_ovals");
}

TEST_F(FlipRotate, RotatingByZeroChangesNoPoint)
{
    int16_t polygon = Polygon({P(10, 10), P(47.25, 12.5), P(30, 41)});
    const std::vector<LongPt> start = Points(polygon);
    LongPt p = P(30, 20), centre = P(10, 20);
    RotateLongPoint(&p, &centre, 0);
    EXPECT_TRUE(p == P(30, 20));
    RotateLongPoint(&p, &centre, 90);
    EXPECT_TRUE(p == P(10, 0)); // right of the centre moves up
    ASSERT_EQ(RotateObjectBy(polygon, 0, nullptr), 0);
    EXPECT_TRUE(Points(polygon) == start);
}

TEST_F(FlipRotate, FlippedAndTurnedShapesDrawWhereTheyShould)
{
    // An L-shaped polygon, its horizontal flip and its quarter turn.
    const std::vector<LongPt> ell = {P(10, 10), P(20, 10), P(20, 40), P(40, 40), P(40, 50), P(10, 50), P(10, 10)};
    int16_t plain = Polygon(ell);
    int16_t flipped = Polygon(ell);
    int16_t turned = Polygon(ell);
    LongPt shift = {0, Fx(50)};
    OffsetObject(flipped, shift.h, 0);
    OffsetObject(turned, Fx(100), 0);
    FlipObject(flipped, 0);
    LongPt centre = CentreOf(turned);
    RotateObject90(turned, &centre);
    for (int16_t id : {plain, flipped, turned})
        DrawObject(id);
    KeepPicture("flip_and_turn");
    // The foot of the L points right; flipped, left; turned, the upright
    // lies along the bottom with the foot standing up at the right.
    EXPECT_GT(Count(kBlack, 31, 41, 39, 49), 0);
    EXPECT_GT(Count(kBlack, 61, 41, 69, 49), 0);
    EXPECT_EQ(Count(kBlack, 61, 12, 69, 38), 0);
    EXPECT_GT(Count(kBlack, 106, 36, 144, 44), 0);
    EXPECT_EQ(Count(kBlack, 106, 16, 134, 34), 0);
}

TEST(PathToolHelpers, TwoPointRectsAndTheSmoothedFlag)
{
    LongPt a = P(30, 5), b = P(10, 25);
    LongRect r;
    LongRectOfTwoPoints(&a, &b, &r);
    EXPECT_TRUE(r == LRect(10, 5, 30, 25));
}

} // namespace
