// Outline view and drag feedback drawn through the document drawing: objects
// as one-pixel solid frames, and grey exclusive-or frames drawn and taken away.
#include <vector>

#include <gtest/gtest.h>

#include "render/blend_hooks.h"
#include "render/blend_hooks_drag.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/outline_view.h"
#include "tests/render_objects/render_fixture.h"

namespace {

class OutlineViewTest : public RenderDocument {
protected:
    void TearDown() override
    {
        EndOutlineView();
        RemoveDragBlendHooks();
        RenderDocument::TearDown();
    }
};

TEST_F(OutlineViewTest, SecondBeginDoesNothingAndOneEndTakesEveryPatchAway)
{
    PortProcTable before = *LivePortProcs();
    DrawHookTable hooks = *LiveDrawHooks();
    BeginOutlineView();
    EXPECT_TRUE(OutlineViewOn());
    EXPECT_EQ(LivePortProcs()->setPenSize, &OutlinePenSize);
    EXPECT_EQ(LiveDrawHooks()->beginObject, &OutlineBeginObject);
    BeginOutlineView();
    EndOutlineView();
    EXPECT_FALSE(OutlineViewOn());
    EXPECT_EQ(std::memcmp(LivePortProcs(), &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(LiveDrawHooks(), &hooks, sizeof hooks), 0);

    SetOutlineViewFlag(5);
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalWireFrame), 1);
    SetOutlineViewFlag(0);
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalWireFrame), 0);
}

TEST_F(OutlineViewTest, FilledThickPatternedRectangleIsAOnePixelFrameInThePortColour)
{
    int16_t id = Make(kKindRectangle, 10, 10, 40, 30);
    Style(id, kSolid, 10, 6);
    Colours(id, kRed, kBlue);
    procs().resetState(); // black on white, as at the start of a pass
    BeginOutlineView();
    DrawObject(id);
    EndOutlineView();
    EXPECT_EQ(Count(kRed, 0, 0, 64, 48) + Count(kBlue, 0, 0, 64, 48), 0);
    EXPECT_EQ(Count(kWhite, 12, 12, 38, 28), 26 * 16); // no fill
    EXPECT_GT(Count(kBlack, 10, 10, 41, 11), 25);       // top edge, one pixel
    EXPECT_EQ(Count(kBlack, 10, 11, 41, 12), 2);        // only the sides below it
    EXPECT_FALSE(Ink(9, 20));
    EXPECT_FALSE(Ink(11, 20));
}

TEST_F(OutlineViewTest, CompositeMembersAreNotGivenAForcedFrame)
{
    int16_t filledOnly = Make(kKindRectangle, 10, 10, 40, 30);
    Style(filledOnly, kSolid, 0, 0);
    BeginOutlineView();
    EXPECT_EQ(OutlineBeginObject(filledOnly), 1);
    SetAppGlobalShort(kAppGlobalDrawingComposite, 1);
    EXPECT_EQ(OutlineBeginObject(filledOnly), 0);
    EXPECT_EQ(OutlineApplyObjectPen(3, filledOnly) & 1, 1);
    SetAppGlobalShort(kAppGlobalDrawingComposite, 0);
    EndOutlineView();
}

TEST_F(OutlineViewTest, DragFeedbackIsAGreyXorFrameThatASecondDrawTakesAway)
{
    int16_t id = Make(kKindRectangle, 10, 10, 40, 30);
    Style(id, kSolid, kSolid, 4);
    Colours(id, kBlue, kRed);
    std::vector<uint8_t> before = canvas().Bits();
    InstallDragBlendHooks();
    InstallDragBlendHooks(); // a second install is ignored
    DrawObject(id);
    EXPECT_EQ(Count(kRed, 0, 0, 64, 48) + Count(kBlue, 0, 0, 64, 48), 0);
    EXPECT_EQ(Count(kWhite, 16, 16, 34, 24), 18 * 8); // no fill
    EXPECT_TRUE(Ink(11, 20) && Ink(38, 20));          // a frame about the pen's width
    COLORREF ink = canvas().At(11, 20);
    EXPECT_EQ(GetRValue(ink), GetGValue(ink));
    EXPECT_EQ(GetGValue(ink), GetBValue(ink));
    DrawObject(id);
    EXPECT_EQ(canvas().Bits(), before);

    // Suspended, the object draws as itself; resumed, as feedback again.
    SuspendBlendHooks(0);
    EXPECT_NE(LiveDrawHooks()->beginObject, &DragBlendBeginObject);
    SuspendBlendHooks(1);
    EXPECT_EQ(LiveDrawHooks()->beginObject, &DragBlendBeginObject);
    RemoveDragBlendHooks();
    EXPECT_FALSE(BlendColorsInstalled());
    EXPECT_EQ(LiveDrawHooks()->beginObject, &HookBeginObject);
}

} // namespace
