// Point editing: the point-edit list, the on-screen point walker, point marks
// drawn and undone exactly, the point hit codes, and nudging selected points
// with its undo.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/hit_test.h"
#include "document/object_attributes.h"
#include "document/layer_lists.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_nudge.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "render/state_procs.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/kinds/object_id_set.h"
#include "shapes/pointedit/curve_hit.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/pointedit/segment_feedback.h"
#include "tests/editing/editing_fixture.h"
#include "tests/pointedit/point_edit_fixture.h"
#include "tests/undo/undo_reset.h"
#include "win/testing/gdi.h"

namespace {


TEST_F(PointEditTest, SelectedPointSetsStaySortedAndVanishWhenEmpty)
{
    int16_t poly = MakePath(kKindPolygon, {P(10, 10), P(20, 10), P(30, 10), P(40, 10), P(50, 10)});
    EXPECT_EQ(IsPointSelected(poly, 2), 0) << "no record yet";
    DeselectPoint(poly, 2); // nothing to do
    EXPECT_EQ(FindPointEditIndex(poly), 0);

    EXPECT_GT(SelectPoint(poly, 5), 0);
    EXPECT_GT(SelectPoint(poly, 2), 0);
    EXPECT_EQ(SelectPoint(poly, 5), 1) << "already selected";
    EXPECT_EQ(SelectedPoints(poly), (std::vector<int16_t>{2, 5}));
    EXPECT_EQ(FindPointEditIndex(poly), 1);
    EXPECT_EQ(AnyPointEdit(), 1);

    RenumberSelectedPointsReversed(poly, 9);
    EXPECT_EQ(SelectedPoints(poly), (std::vector<int16_t>{5, 8}));

    std::vector<int16_t> walked;
    ForEachSelectedPoint(
        poly,
        [](int16_t, int16_t index, LongPt point, intptr_t out) {
            EXPECT_EQ(point.h, Pts(10 * index));
            reinterpret_cast<std::vector<int16_t>*>(out)->push_back(index);
        },
        reinterpret_cast<intptr_t>(&walked));
    EXPECT_EQ(walked, (std::vector<int16_t>{5})) << "index 8 names no point of the five";

    DeselectPoint(poly, 5);
    DeselectPoint(poly, 8);
    EXPECT_EQ(FindPointEditIndex(poly), 0);
    EXPECT_EQ(AnyPointEdit(), 0);

    // A copy of the list is independent of it, and swapping it back restores
    // the selection it held.
    SelectPoint(poly, 3);
    DCluster* saved = CopyPointEditList();
    ASSERT_NE(saved, nullptr);
    DeselectAllPoints();
    EXPECT_EQ(AnyPointEdit(), 0);
    DCluster* replaced = SwapPointEditList(saved);
    EXPECT_EQ(SelectedPoints(poly), (std::vector<int16_t>{3}));
    DisposeSavedPointSets(replaced);
}

TEST_F(PointEditTest, PointEditQueriesOverTheSelection)
{
    EXPECT_EQ(AllSelectedInPointEdit(), 1) << "an empty selection";
    EXPECT_EQ(AnySelectedInPointEdit(), 0);
    int16_t poly = MakePath(kKindPolygon, {P(10, 10), P(20, 10)});
    int16_t box = MakeShape(kKindRectangle, 50, 50, 60, 60);
    AddToSelection(box);
    EXPECT_EQ(EnterPointEdit(box), 0) << "only paths enter point editing";
    EXPECT_EQ(AnySelectedInPointEdit(), 1);
    EXPECT_EQ(AllSelectedInPointEdit(), 0);
    EXPECT_EQ(AllPathsInPointEdit(), 1);
    // Leaving point editing drops the object's selected points.
    SelectPoint(poly, 1);
    LeavePointEdit(poly);
    EXPECT_EQ(FindPointEditIndex(poly), 0);
    EXPECT_EQ(AllPathsInPointEdit(), 0);
}

TEST_F(PointEditTest, AnchorsOfOpenAndClosedCurves)
{
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        int16_t curve = MakeCurve(closed);
        SelectAllAnchorsOf(curve);
        std::vector<int16_t> expected = closed ? std::vector<int16_t>{5, 9, 12} : std::vector<int16_t>{1, 5, 9, 12};
        EXPECT_EQ(SelectedPoints(curve), expected);
        DeselectAllPoints();
        DeselectAll();
    }
}

TEST_F(PointEditTest, PointsOnTheFirstPointsPixelShowNoMarkAndCannotBeHit)
{
    // Points 2 and 3 round to the pixel of point 1.
    std::vector<LongPt> p = {P(20, 20), LongPt{Pts(20) + 0x4000, Pts(20) + 0x4000}, P(20, 20), P(40, 20)};
    int16_t poly = MakePath(kKindPolygon, p);
    std::vector<int16_t> visited;
    ForEachObjectPathPoint(
        poly, [](int16_t index, POINT, intptr_t out) { reinterpret_cast<std::vector<int16_t>*>(out)->push_back(index); },
        reinterpret_cast<intptr_t>(&visited));
    EXPECT_EQ(visited, (std::vector<int16_t>{1, 4}));
    EXPECT_EQ(HitTestObjectPoint(poly, POINT{20, 20}), 0);
}

TEST_F(PointEditTest, PointHitCodes)
{
    int16_t poly = MakePath(kKindPolygon, {P(20, 20), P(60, 20), P(60, 60)});
    struct Case {
        int16_t x, y;
        int16_t expected;
    } cases[] = {
        {17, 20, 0},  // 3 pixels left of the first point
        {23, 20, -1}, // 3 pixels right does not hit
        {57, 20, 1},  // 3 pixels left of the second point
        {63, 20, -1},
        {60, 57, 2},
        {40, 40, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(HitSelectionHandle(poly, POINT{c.x, c.y}), c.expected);
    }
    // A selected anchor of a curve is hit from one pixel further away.
    DeselectAll();
    int16_t curve = MakeCurve(false);
    EXPECT_EQ(HitTestObjectPoint(curve, POINT{36, 10}), -1);
    SelectPoint(curve, 5);
    EXPECT_EQ(HitTestObjectPoint(curve, POINT{36, 10}), 4);
    // The control handles of a selected anchor are hit too.
    EXPECT_EQ(HitTestObjectPoint(curve, POINT{45, 20}), 5);
    EXPECT_EQ(HitObjectInPointEdit(POINT{45, 20}), curve);
}

TEST_F(PointEditTest, PointMarksAndControlLinesAreUndoneExactly)
{
    int16_t curve = MakeCurve(false);
    SelectPoint(curve, 5);
    SetSelectionState(kSelectionObjects);
    std::vector<COLORREF> before = Pixels();
    RedrawSelectionHandles();
    RedrawAllPointHandles();
    WinplatSaveDCPng(canvas().dc(), nullptr, "/tmp/pointedit_marks.png");
    std::vector<COLORREF> shown = Pixels();
    EXPECT_NE(shown, before);
    // A selected anchor's mark is a ring (the 8 x 8 box over the 6 x 6 one);
    // an unselected anchor's a solid box; the control line is blue.
    EXPECT_EQ(GetPixel(canvas().dc(), 36, 6), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas().dc(), 40, 10), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas().dc(), 70, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas().dc(), 42, 14), RGB(0, 0, 255));
    RedrawAllPointHandles();
    RedrawSelectionHandles();
    EXPECT_EQ(Pixels(), before);
}

TEST_F(PointEditTest, NudgingAClosedPolygonsLastPointMovesItsFirstAndIsUndone)
{
    int16_t poly = MakePath(kKindPolygon, {P(20, 20), P(60, 20), P(60, 60), P(20, 20)});
    SetSelectionState(kSelectionObjects);
    SelectPoint(poly, 4);
    ASSERT_EQ(NudgeSelection(kKeyRight, 1), 1);
    EXPECT_EQ(TheDocumentState().undoKind, kUndoChange);
    std::vector<LongPt> p = ReadPathPoints(poly);
    EXPECT_EQ(p[4].h, Pts(21));
    EXPECT_EQ(p[1].h, Pts(21)) << "the path stays closed";
    EXPECT_EQ(p[2].h, Pts(60));
    EXPECT_EQ(BoundsOf(poly).left, Pts(21));

    // Undo puts the points and the point selection back; Undo again redoes.
    DeselectAllPoints();
    PerformUndo();
    p = ReadPathPoints(poly);
    EXPECT_EQ(p[4].h, Pts(20));
    EXPECT_EQ(p[1].h, Pts(20));
    EXPECT_EQ(BoundsOf(poly).left, Pts(20));
    EXPECT_EQ(SelectedPoints(poly), (std::vector<int16_t>{4}));
    PerformUndo();
    p = ReadPathPoints(poly);
    EXPECT_EQ(p[4].h, Pts(21));
    EXPECT_EQ(TheDocumentState().undoKind, kUndoChange);
}

TEST_F(PointEditTest, NudgingACurveAnchorCarriesItsControlsAtAnyZoom)
{
    int16_t curve = MakeCurve(false);
    SetSelectionState(kSelectionObjects);
    SelectPoint(curve, 5);
    PortSetScale(2 * 65536, 2 * 65536);
    ASSERT_EQ(NudgeSelection(kKeyDown, 1), 1);
    std::vector<LongPt> p = ReadPathPoints(curve);
    // One pixel at 200% is half a point.
    EXPECT_EQ(p[3].v, Pts(0) + 0x8000);
    EXPECT_EQ(p[4].v, Pts(10) + 0x8000);
    EXPECT_EQ(p[5].v, Pts(10) + 0x8000);
    EXPECT_EQ(p[6].v, Pts(20) + 0x8000);
    EXPECT_EQ(p[2].v, Pts(0)) << "the other segments' controls stay";
    EXPECT_EQ(p[7].v, Pts(20));
    PortSetScale(65536, 65536);
}

TEST_F(PointEditTest, ACurveInPointEditingIsHitOnItsSelectedAnchorsControlLines)
{
    int16_t curve = MakeCurve(false);
    // On the control line from anchor 5 (40, 10) to (45, 20),
    // away from the curve itself.
    POINT onLine{44, 18};
    EXPECT_EQ(HitTestObject(onLine.x, onLine.y, curve), 0) << "no control lines without selected anchors";
    SelectPoint(curve, 5);
    EXPECT_EQ(HitTestObject(onLine.x, onLine.y, curve), 1);
    int16_t hit = 0;
    int32_t t = -1;
    const void* block = GetObjectDataPtr(curve);
    int32_t size = static_cast<int32_t>(GetObjectRecord(curve)->dataSize);
    EXPECT_EQ(HitBezierCurve(onLine.x, onLine.y, curve, block, size, &hit, &t), 1);
    EXPECT_EQ(hit, 6);
    EXPECT_EQ(t, 0);
    // A block shorter than its count claims is not read.
    EXPECT_EQ(HitBezierCurve(100, 10, 0, block, 40, &hit, &t), 0);
    EXPECT_EQ(hit, 0);
}

TEST_F(PointEditTest, ReturningToObjectSelectionKeepsTheFirstObjectOnly)
{
    int16_t curve = MakeCurve(false);
    int16_t box = MakeShape(kKindRectangle, 50, 50, 60, 60);
    AddToSelection(box);
    SelectPoint(curve, 5);
    SetSelectionState(kSelectionObjects);
    ReturnToObjectSelection();
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{curve, box})) << "state 1 is left alone";

    SetSelectionState(kSelectionEffectHandles);
    ReturnToObjectSelection();
    EXPECT_EQ(SelectedIds(), (std::vector<int16_t>{curve}));
    EXPECT_EQ(GetSelectionState(), kSelectionObjects);
    EXPECT_EQ(AnyPointEdit(), 0) << "a curve's points are deselected";
}

TEST_F(PointEditTest, EditCurveEntersPathsAndALockedOneStaysOut)
{
    int16_t poly = MakePath(kKindPolygon, {P(10, 10), P(20, 10), P(30, 20)});
    LeavePointEdit(poly);
    int16_t locked = MakePath(kKindPolygon, {P(40, 40), P(50, 40), P(60, 50)});
    LeavePointEdit(locked);
    GetObjectRecord(locked)->flags |= kObjectLocked;
    SetSelectionState(kSelectionObjects);
    ExpectLockWarning();
    EXPECT_EQ(EnterPointEditForSelection(), 0);
    CheckLockWarningShown();
    EXPECT_EQ(IsObjectInPointEdit(poly), 1);
    EXPECT_EQ(IsObjectInPointEdit(locked), 0);
    EXPECT_EQ(PathEditMode(), 1);
    GetObjectRecord(locked)->flags &= static_cast<uint16_t>(~kObjectLocked);
    EnterPointEdit(locked);
    EXPECT_EQ(EnterPointEditForSelection(), 1) << "every path is in point editing already";
}

TEST_F(PointEditTest, LeavingPointEditingIsOneUndoStepAndTheKeepToolSettingClearsTheSelection)
{
    for (int16_t keepTool : {0, 1}) {
        SCOPED_TRACE(keepTool);
        int16_t poly = MakePath(kKindPolygon, {P(10, 10), P(20, 10), P(30, 20)});
        SetSelectionState(kSelectionObjects);
        SelectPoint(poly, 2);
        SetAppGlobalShort(126, keepTool);
        SetAppGlobalShort(6, 9);
        LeavePointEditAll();
        EXPECT_EQ(IsObjectInPointEdit(poly), 0);
        EXPECT_EQ(AnyPointEdit(), 0);
        EXPECT_EQ(TheDocumentState().undoKind, kUndoChange);
        EXPECT_EQ(GetAppGlobalShort(6), keepTool ? 9 : 1);
        EXPECT_EQ(SelectedIds(), keepTool ? std::vector<int16_t>{} : std::vector<int16_t>{poly});
        if (!keepTool) {
            PerformUndo();
            EXPECT_EQ(IsObjectInPointEdit(poly), 1) << "undo puts the path back into point editing";
            EXPECT_EQ(SelectedPoints(poly), (std::vector<int16_t>{2}));
        }
        ClearUndo();
        DeselectAll();
    }
    SetAppGlobalShort(126, 0);
}

TEST_F(PointEditTest, AnObjectUnderAnotherNeedsAFullRedraw)
{
    int16_t poly = MakePath(kKindPolygon, {P(10, 10), P(40, 10), P(40, 40), P(10, 40)});
    LeavePointEdit(poly);
    ObjectRecord* r = GetObjectRecord(poly);
    r->penPattern = 254;
    r->penWidth = 1;
    r->penHeight = 1;
    EXPECT_EQ(IsOnTop(poly), 1);
    EXPECT_EQ(NeedsFullRedraw(poly), 0) << "drawn again over itself";
    int16_t apart = MakeShape(kKindRectangle, 80, 80, 90, 90);
    EXPECT_EQ(IsOnTop(poly), 1) << "what lies above does not touch it";
    int16_t over = MakeShape(kKindRectangle, 30, 30, 60, 60);
    EXPECT_EQ(IsOnTop(poly), 0);
    EXPECT_EQ(NeedsFullRedraw(poly), 1);
    RemoveObjectFromLayer(over);
    RemoveObjectFromLayer(apart);
    EnterPointEdit(poly);
    EXPECT_EQ(NeedsFullRedraw(poly), 1) << "still in point editing";
}

TEST_F(PointEditTest, SegmentFeedbackIsRemovedByASecondDrawing)
{
    std::vector<COLORREF> before = Pixels();
    LongPt segment[4] = {P(10, 60), P(30, 20), P(70, 100), P(100, 60)};
    LivePortProcs()->resetState();
    XorDrawBezierSegment(segment);
    EXPECT_NE(Pixels(), before);
    XorDrawBezierSegment(segment);
    EXPECT_EQ(Pixels(), before);
}

} // namespace
