// The effect frame: which handles a run lets the user drag again, a drag's
// corner applied as Skew and as Distort (two one-side perspectives), and
// starting an effect run from the menu.
#include <gtest/gtest.h>

#include "document/selection.h"
#include "render/document_draw.h"
#include "shapes/effects/effect_frame.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/rotation_state.h"
#include "shell/frame/effects_menu.h"
#include "tests/effects/effects_fixture.h"

namespace {

class EffectFrame : public EffectsDocument {
protected:
    void TearDown() override
    {
        SetCurrentEffectKind(0);
        SetRememberedEffectHandle(-1);
        SetEffectEdgeCode(0);
        DisposeEffectFrame();
        DeselectAll();
        EffectsDocument::TearDown();
    }
    static Handle Working(const LongRect& r, int corner, LongPt to)
    {
        Handle frame = MakeBlock({{r.top, r.left}, {r.top, r.right}, {r.bottom, r.right}, {r.bottom, r.left},
                                  {r.top, r.left}});
        BlockPoints(Lock(frame))[corner + 1] = to;
        return frame;
    }
};

TEST_F(EffectFrame, HandlesThatMayBeDraggedAgainFollowTheKind)
{
    struct Case {
        int16_t kind, remembered, edge;
        bool visible[4];
    } cases[] = {
        {kEffectDistort, -1, 0, {true, true, true, true}},
        {kEffectDistort, 2, 0, {false, false, true, false}},
        {kEffectOneSidePerspective, 0, 0, {true, false, false, false}},
        {kEffectSkew, 0, kEdgeTop, {true, true, false, false}},
        {kEffectTwoSidePerspective, 1, kEdgeRight, {false, true, true, false}},
        {kEffectFreeRotate, 3, 0, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SetCurrentEffectKind(c.kind);
        SetRememberedEffectHandle(c.remembered);
        SetEffectEdgeCode(c.edge);
        for (int16_t i = 0; i < 4; ++i)
            EXPECT_EQ(IsEffectPointVisible(i), c.visible[i]) << c.kind << " corner " << i;
        EXPECT_EQ(IsEffectPointVisible(4), c.visible[0]) << "the closing point is corner 0";
    }
}

TEST_F(EffectFrame, ASkewDragShearsTheObjectAndBecomesTheFrame)
{
    int16_t rect = Make(kKindRectangle, 0, 0, 128, 50);
    SetCurrentEffectKind(kEffectSkew);
    ASSERT_EQ(StartSpecialEffect(0, 0, rect), 0);
    const LongRect r = EffectFrameBounds();
    Handle working = Working(r, 1, P(128, -16)); // top-right corner up 16
    ASSERT_EQ(ApplyEffectDrag(rect, 1, working, LongPt{r.top, r.right}), 0);
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindPolygon);
    std::vector<LongPt> points = Points(rect);
    ASSERT_GE(points.size(), 4u);
    EXPECT_TRUE(points[1] == P(128, -16));
    EXPECT_TRUE(points[0] == P(0, 0));
    // In regenerate mode the frame keeps the dragged quadrilateral.
    std::vector<LongPt> frame = PointsOf(EffectFrameHandle());
    EXPECT_TRUE(frame[1] == P(128, -16));
    DrawObject(rect);
    DisposeHandle(working);
}

TEST_F(EffectFrame, DistortCarriesTheDraggedCornerToWhereItWasDraggedAndLeavesTheOthers)
{
    // Each corner of a 128 by 64 rectangle dragged outwards by 32 both ways.
    const LongPt corners[4] = {P(0, 0), P(128, 0), P(128, 64), P(0, 64)};
    const LongPt targets[4] = {P(-32, -32), P(160, -32), P(160, 96), P(-32, 96)};
    for (int16_t corner = 0; corner < 4; ++corner) {
        int16_t rect = Make(kKindRectangle, 0, 0, 128, 64);
        SetCurrentEffectKind(kEffectDistort);
        ASSERT_EQ(StartSpecialEffect(0, 0, rect), 0);
        EXPECT_EQ(RegenerateFromSource(), 0) << "Distort is never redone from the source";
        const LongRect r = EffectFrameBounds();
        Handle working = Working(r, corner, targets[corner]);
        ASSERT_EQ(ApplyEffectDrag(rect, corner, working, corners[corner]), 0);
        EXPECT_EQ(CurrentEffectKind(), kEffectDistort);
        std::vector<LongPt> points = Points(rect);
        ASSERT_GE(points.size(), 4u);
        for (int16_t i = 0; i < 4; ++i) {
            const LongPt want = i == corner ? targets[corner] : corners[i];
            EXPECT_NEAR(D(points[static_cast<size_t>(i)].h), D(want.h), 0.01) << "drag " << corner << " corner " << i;
            EXPECT_NEAR(D(points[static_cast<size_t>(i)].v), D(want.v), 0.01) << "drag " << corner << " corner " << i;
        }
        DisposeHandle(working);
        DisposeEffectFrame();
    }
}

TEST_F(EffectFrame, AnEffectRunStartsOnOneSelectedObjectOnly)
{
    int16_t a = Make(kKindRectangle, 0, 0, 40, 40);
    int16_t b = Make(kKindOval, 50, 0, 90, 40);
    AddToSelection(a);
    AddToSelection(b);
    EventRecord state = {};
    DoSpecialEffectsCommand(1, &state); // Skew with two objects: nothing
    EXPECT_EQ(GetSelectionState(), 1);
    EXPECT_EQ(EffectFrameHandle(), 0);
    DeselectObject(b);
    DoSpecialEffectsCommand(1, &state);
    EXPECT_EQ(GetSelectionState(), kSelectionStateEffect);
    EXPECT_EQ(CurrentEffectKind(), kEffectSkew);
    ASSERT_NE(EffectFrameHandle(), 0);
    EXPECT_TRUE(EffectFrameBounds() == LRect(0, 0, 40, 40));
}

} // namespace
