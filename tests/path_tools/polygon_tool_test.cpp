// The polygon tool in a real view: clicks fix corners while a rubber band
// follows the pointer; clicking near the first corner closes the polygon, a
// double click or Esc ends it, Delete takes the last corner back; without
// the one-pass option a click makes a one-point polygon in point editing.
#include "tests/path_tools/path_tool_fixture.h"

#include <gmock/gmock.h>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/geometry/point_block.h"
#include "shapes/tools/polygon_tool.h"
#include "core/memory.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

using ::testing::ElementsAre;

constexpr int32_t kVarDrawingOptions = 230;
constexpr uint8_t kWholePolygonInOnePass = 0x04;

class PolygonTool : public PathToolTest {
protected:
    void SetUp() override
    {
        PathToolTest::SetUp();
        SetAppGlobalShort(6, 9);
        SetAppGlobalByte(kVarDrawingOptions, kWholePolygonInOnePass);
        TheDocumentState().undoKind = kUndoNone;
    }
};

TEST_F(PolygonTool, ClickingNearTheFirstCornerClosesThePolygonOnIt)
{
    std::vector<InputStep> steps = {ReleaseAt(60, 60)};
    AddClick(steps, 200, 60);
    AddClick(steps, 200, 180);
    AddClick(steps, 64, 57);  // within 9 pixels of the first corner
    Track(60, 60, steps);
    int16_t id = NewestPath();
    ASSERT_GT(id, 1);
    EXPECT_EQ(GetObjectRecord(id)->kind, kKindPolygon);
    EXPECT_THAT(PointsOf(id), ElementsAre(POINT{60, 60}, POINT{200, 60}, POINT{200, 180}, POINT{60, 60}));
    EXPECT_THAT(Selected(), ElementsAre(id));
    EXPECT_EQ(TheDocumentState().undoKind, kUndoCreate);
    EXPECT_EQ(GetAppGlobalShort(6), 1) << "the one-pass polygon tool hands back to the selection tool";

    // The screen as the tool left it: the polygon drawn, the rubber band and
    // the fixed segments' feedback gone.
    WinplatTestSaveScreen(PicturePath("path_polygon_closed.png").c_str());
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(ViewPixel(100, 60), RGB(0, 0, 0)) << "the top edge, pass " << pass;
        EXPECT_EQ(ViewPixel(200, 90), RGB(0, 0, 0)) << "the right edge, pass " << pass;
        EXPECT_EQ(ViewPixel(165, 150), RGB(0, 0, 0)) << "the closing edge, pass " << pass;
        EXPECT_EQ(ViewPixel(100, 64), RGB(255, 255, 255)) << "beside the top edge, pass " << pass;
        EXPECT_EQ(ViewPixel(150, 100), RGB(255, 255, 255)) << "inside, pass " << pass;
        // Then the same after a full redraw.
        InvalidateRect(view, nullptr, TRUE);
        WinplatTestRunUntilIdle();
    }
}

// The second point placed on the first does not close: a polygon needs at
// least three points before it can close.
TEST_F(PolygonTool, ASecondPointOnTheFirstDoesNotClose)
{
    std::vector<InputStep> steps = {ReleaseAt(60, 60)};
    AddClick(steps, 63, 64);
    AddClick(steps, 200, 60);
    AddClick(steps, 200, 180);
    AddClick(steps, 62, 58);
    Track(60, 60, steps);
    EXPECT_THAT(PointsOf(NewestPath()),
                ElementsAre(POINT{60, 60}, POINT{60, 60}, POINT{200, 60}, POINT{200, 180}, POINT{60, 60}));
}

// The first press dragged and released fixes the second corner where the
// button comes up.
TEST_F(PolygonTool, APressDraggedAndReleasedFixesTheSecondCorner)
{
    std::vector<InputStep> steps = {MoveStep(80, 70), MoveStep(120, 90), MoveStep(160, 110), MoveStep(160, 110),
                                    ReleaseAt(160, 110)};
    AddClick(steps, 60, 160);
    AddClick(steps, 42, 38);
    Track(40, 40, steps);
    EXPECT_THAT(PointsOf(NewestPath()), ElementsAre(POINT{40, 40}, POINT{160, 110}, POINT{60, 160}, POINT{40, 40}));
}

// A double click ends the polygon at its first click; with Ctrl held clicks at
// one place add a point each, and Esc ends the polygon, adding the band's end
// when it is not the last point.
TEST_F(PolygonTool, ADoubleClickOrEscEndsThePolygon)
{
    std::vector<InputStep> steps = {ReleaseAt(40, 40)};
    AddClick(steps, 240, 40);
    AddClick(steps, 240, 200);
    steps.push_back(PressAt(240, 200));
    steps.push_back(ReleaseAt(240, 200));
    Track(40, 40, steps);
    EXPECT_THAT(PointsOf(NewestPath()), ElementsAre(POINT{40, 40}, POINT{240, 40}, POINT{240, 200}));

    SetAppGlobalShort(6, 9);
    steps = {ReleaseAt(40, 240)};
    AddClick(steps, 240, 240);
    AddClick(steps, 240, 300);
    steps.push_back(KeyDown(VK_CONTROL));
    AddClick(steps, 240, 300);
    AddClick(steps, 240, 300);
    steps.push_back(KeyUp(VK_CONTROL));
    steps.push_back(MoveStep(120, 320));
    steps.push_back(KeyDown(VK_ESCAPE));
    steps.push_back(KeyUp(VK_ESCAPE));
    Track(40, 240, steps);
    EXPECT_THAT(PointsOf(NewestPath()), ElementsAre(POINT{40, 240}, POINT{240, 240}, POINT{240, 300},
                                                  POINT{240, 300}, POINT{240, 300}, POINT{120, 320}));

    // Esc with the band's end on the last point adds nothing.
    SetAppGlobalShort(6, 9);
    steps = {ReleaseAt(300, 40)};
    AddClick(steps, 400, 40);
    AddClick(steps, 400, 140);
    steps.push_back(KeyDown(VK_ESCAPE));
    steps.push_back(KeyUp(VK_ESCAPE));
    Track(300, 40, steps);
    EXPECT_THAT(PointsOf(NewestPath()), ElementsAre(POINT{300, 40}, POINT{400, 40}, POINT{400, 140}));
}

// Delete and Backspace take the last corner back (the band starts again from
// the corner before); with a single corner left they do nothing.
TEST_F(PolygonTool, DeleteTakesTheLastCornerBack)
{
    std::vector<InputStep> steps = {ReleaseAt(50, 50)};
    AddClick(steps, 250, 50);
    steps.push_back(KeyDown(VK_BACK));
    steps.push_back(KeyUp(VK_BACK));
    steps.push_back(KeyDown(VK_DELETE));
    steps.push_back(KeyUp(VK_DELETE));
    AddClick(steps, 150, 80);
    AddClick(steps, 250, 200);
    steps.push_back(PressAt(250, 200));
    steps.push_back(ReleaseAt(250, 200));
    Track(50, 50, steps);
    EXPECT_THAT(PointsOf(NewestPath()), ElementsAre(POINT{50, 50}, POINT{150, 80}, POINT{250, 200}));
    WinplatTestSaveScreen(PicturePath("path_polygon_after_delete.png").c_str());
    EXPECT_EQ(ViewPixel(200, 50), RGB(255, 255, 255)) << "the taken-back edge left no trace";
}

TEST_F(PolygonTool, UndoTakesTheNewPolygonAway)
{
    std::vector<int16_t> before = LayerIds();
    std::vector<InputStep> steps = {ReleaseAt(60, 60)};
    AddClick(steps, 200, 60);
    AddClick(steps, 200, 180);
    AddClick(steps, 60, 60);
    Track(60, 60, steps);
    int16_t id = NewestPath();
    ASSERT_GT(id, 1);
    std::vector<int16_t> after = before;
    after.push_back(id);
    EXPECT_EQ(LayerIds(), after);
    PerformUndo();
    WinplatTestRunUntilIdle();
    EXPECT_EQ(LayerIds(), before);
    EXPECT_EQ(GetSelectionState(), kSelectionNone);
    EXPECT_EQ(ViewPixel(100, 60), RGB(255, 255, 255)) << "the polygon is gone from the view";
}

// Without the one-pass option a click makes a polygon of one point in point
// editing, its point selected; a double click with the tool ends point editing.
TEST_F(PolygonTool, AClickStartsAOnePointPolygonInPointEditing)
{
    SetAppGlobalByte(kVarDrawingOptions, 0);
    Track(80, 90, {ReleaseAt(80, 90)});
    int16_t id = NewestPath();
    ASSERT_GT(id, 1);
    EXPECT_THAT(PointsOf(id), ElementsAre(POINT{80, 90}));
    EXPECT_NE(GetObjectRecord(id)->flags & kObjectPointEdit, 0);
    EXPECT_THAT(Selected(), ElementsAre(id));
    EXPECT_EQ(IsPointSelected(id, 1), 1);
    EXPECT_EQ(GetAppGlobalShort(6), 9) << "the polygon tool stays";
    EXPECT_EQ(TheDocumentState().undoKind, kUndoCreate);

    SetAppGlobalShort(197, 1);  // the view's double-click flag
    PolygonToolMouseDown(MAKELONG(80, 90));
    SetAppGlobalShort(197, 0);
    EXPECT_EQ(GetObjectRecord(id)->flags & kObjectPointEdit, 0);
}

// The default polygon tool: the press held and dragged moves the new point,
// and each later click adds a point to the polygon in point editing.
TEST_F(PolygonTool, LaterClicksAddPointsToTheOnePointPolygon)
{
    SetAppGlobalByte(kVarDrawingOptions, 0);
    Track(80, 90, {MoveStep(100, 110), MoveStep(120, 130), MoveStep(150, 160), MoveStep(150, 160),
                   ReleaseAt(150, 160)});
    int16_t id = NewestPath();
    ASSERT_GT(id, 1);
    EXPECT_THAT(PointsOf(id), ElementsAre(POINT{150, 160}));

    Track(300, 160, {ReleaseAt(300, 160)});
    Track(300, 60, {ReleaseAt(300, 60)});
    EXPECT_EQ(NewestPath(), id) << "no second polygon";
    EXPECT_THAT(PointsOf(id), ElementsAre(POINT{150, 160}, POINT{300, 160}, POINT{300, 60}));
    EXPECT_NE(GetObjectRecord(id)->flags & kObjectPointEdit, 0);
}

// The point buffer is checked before it is stored: a count the handle cannot
// hold is refused and the object keeps its data.
TEST_F(PolygonTool, StorePathPointsRefusesABlockLongerThanItsHandle)
{
    Track(60, 60, {ReleaseAt(60, 60), MoveStep(100, 60), PressAt(100, 60), ReleaseAt(100, 60),
                   PressAt(100, 100), ReleaseAt(100, 100), PressAt(100, 100), ReleaseAt(100, 100)});
    int16_t id = NewestPath();
    ASSERT_EQ(PointsOf(id).size(), 3u);
    Handle crafted = NewHandle(PointBlockSize(2), GMEM_MOVEABLE);
    ASSERT_NE(crafted, 0);
    auto* block = static_cast<PointBlock*>(HLock(crafted));
    block->status = 0;
    block->count = 500;
    EXPECT_LT(StorePathPoints(id, &crafted), 0);
    EXPECT_EQ(PointsOf(id).size(), 3u);
    DisposeHandle(crafted);
}

} // namespace
