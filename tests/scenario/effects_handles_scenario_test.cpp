// Handles and Effects sub-menus in a user's hands: the corner of a rounded
// rectangle, Ctrl with the arc tool on an oval, an arc's angle handle, the
// Image Effects and Lasso commands on a painting, and the cursors of the
// paint tools over it.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "paint/brush_shapes.h"
#include "paint/float_selection.h"
#include "shapes/kinds/arc_geometry.h"
#include "shell/document/document_window.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/testing/display.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kPatternFill = 7169;
constexpr UINT kInvertImage = 7170;
constexpr UINT kCropImage = 7171;
constexpr UINT kTraceEdges = 7172;
constexpr UINT kLassoInvert = 7425;
constexpr UINT kLassoToObject = 7426;
constexpr UINT kLassoFromObject = 7427;
constexpr UINT kLassoShrink = 7428;
constexpr UINT kLassoExpand = 7429;
constexpr UINT kLassoExcludeBackground = 7430;
constexpr int kHandleOffset = 10;

const ObjectRecord& Record(int16_t object)
{
    return *GetObjectRecord(object);
}

int16_t OnlySelected()
{
    EXPECT_EQ(CountSelected(), 1);
    return CountSelected() == 1 ? GetSelectedObject(0) : -1;
}

RECT ScreenBoundsOf(int16_t object)
{
    const ObjectRecord& r = Record(object);
    return ScreenRectOf({r.bounds[0], r.bounds[1]}, {r.bounds[2], r.bounds[3]});
}

bool Dark(COLORREF c)
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96;
}

int DarkPixels(const RECT& r)
{
    return CountScreenPixels(r, Dark);
}

std::function<POINT()> Offset(std::function<POINT()> from, int dx, int dy)
{
    return [from, dx, dy] {
        POINT p = from();
        return POINT{static_cast<int16_t>(p.x + dx), static_cast<int16_t>(p.y + dy)};
    };
}

FloatingSelection* Floating()
{
    return FloatingPaintSelection();
}

TEST(EffectsHandlesScenario, TheCornerHandleOfARoundedRectangleSizesItsCornersWithUndo)
{
    int16_t object = -1;
    int16_t before = 0;
    Script user;
    user.Tool(kRoundRectTool);
    user.Drag({100, 100}, {260, 200});
    user.Do([&] {
        object = OnlySelected();
        ASSERT_EQ(Record(object).kind, kKindRoundRect);
        before = Record(object).param1;
    });
    std::function<POINT()> corner = [&] {
        RECT r = ScreenBoundsOf(object);
        return POINT{static_cast<int16_t>(r.right + kHandleOffset), static_cast<int16_t>(r.bottom + kHandleOffset)};
    };
    DragScreen(user, corner, Offset(corner, 24, 30));
    user.Do([&] {
        const ObjectRecord& r = Record(object);
        EXPECT_EQ(r.kind, kKindRoundRect);
        // The larger of the two moves counts, in window pixels.
        EXPECT_EQ(r.param1, before + 30);
        EXPECT_EQ(r.param2, r.param1);
        EXPECT_EQ(r.bounds[2], 260) << "the corner drag resized the rectangle";
    });
    user.Snapshot("corner_radius_drag");
    user.ExpectStableRepaint("corner_radius_drag");
    // Dragged far inwards the corners become square, never negative.
    DragScreen(user, corner, Offset(corner, -300, -300));
    user.Do([&] { EXPECT_EQ(Record(object).param1, 0); });
    user.Menu(kUndo);
    user.Do([&] { EXPECT_EQ(Record(object).param1, before + 30); });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(EffectsHandlesScenario, CtrlWithTheArcToolTurnsAnOvalIntoAnArcWhoseAngleHandleThenDrags)
{
    TempDir folder;
    const std::string path = folder.file("arc.mrs");
    std::vector<std::string> saved;
    int16_t object = -1;
    Script user;
    user.Tool(kOvalTool);
    user.Drag({100, 100}, {220, 200});
    user.Do([&] {
        object = OnlySelected();
        ASSERT_EQ(Record(object).kind, kKindOval);
    });
    user.Tool(kArcTool, kCtrl);
    // From 12 o'clock round to 3 o'clock, clockwise.
    user.Drag({160, 100}, {220, 150});
    user.Do([&] {
        const ObjectRecord& r = Record(object);
        ASSERT_EQ(r.kind, kKindArc);
        EXPECT_EQ(r.param1, 0);
        EXPECT_NEAR(r.param2, 90, 1);
        EXPECT_EQ(r.dataSize, sizeof(ArcData));
        // The arc's bounds are its quarter of the oval.
        EXPECT_NEAR(r.bounds[0], 160, 1);
        EXPECT_EQ(r.bounds[1], 100);
        EXPECT_EQ(r.bounds[2], 220);
        EXPECT_NEAR(r.bounds[3], 150, 1);
    });
    user.Snapshot("oval_to_arc");
    user.ExpectStableRepaint("oval_to_arc");
    user.Menu(kUndo);
    user.Do([&] { EXPECT_EQ(Record(object).kind, kKindOval) << "undo did not bring the oval back"; });
    user.Menu(kUndo);
    user.Do([&] { ASSERT_EQ(Record(object).kind, kKindArc); });
    // The selection tool, and a click on the arc's line at 45 degrees.
    user.Tool(kSelectionTool);
    user.Click({202, 115});
    user.Do([&] { ASSERT_EQ(OnlySelected(), object); });
    // The end handle at 3 o'clock, dragged down to just before 6 o'clock.
    std::function<POINT()> endHandle = [] {
        RECT oval = ScreenRectOf({100, 100}, {220, 200});
        return POINT{static_cast<int16_t>(oval.right + kHandleOffset),
                     static_cast<int16_t>((oval.top + oval.bottom) / 2)};
    };
    std::function<POINT()> sixOClock = [] {
        RECT oval = ScreenRectOf({100, 100}, {220, 200});
        return POINT{static_cast<int16_t>((oval.left + oval.right) / 2 + 8),
                     static_cast<int16_t>(oval.bottom + kHandleOffset)};
    };
    DragScreen(user, endHandle, sixOClock);
    user.Do([&] {
        const ObjectRecord& r = Record(object);
        EXPECT_EQ(r.kind, kKindArc);
        EXPECT_EQ(r.param1, 0) << "the start moved";
        EXPECT_GE(r.param2, 165);
        EXPECT_LE(r.param2, 179);
        // Half the oval, its right half.
        EXPECT_NEAR(r.bounds[0], 160, 1);
        EXPECT_EQ(r.bounds[1], 100);
        EXPECT_EQ(r.bounds[2], 220);
        EXPECT_EQ(r.bounds[3], 200);
    });
    user.Snapshot("arc_angle_drag");
    user.ExpectStableRepaint("arc_angle_drag");
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_NEAR(Record(object).param2, 90, 1);
        saved = DescribeDocument();
    });
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(ReopenInFreshProgram(path), saved);
}

TEST(EffectsHandlesScenario, SkewMakesTheSelectionToolCurrentAndItsHandlesShowTheHandleCursor)
{
    constexpr UINT kSkew = 6913;
    int16_t object = -1;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {220, 180});
    // The arc tool keeps the selection.
    user.Tool(kArcTool);
    user.Do([&] {
        object = OnlySelected();
        ASSERT_EQ(GetAppGlobalShort(6), 7);
    });
    user.Menu(kSkew);
    user.Do([&] {
        EXPECT_EQ(GetAppGlobalShort(6), 1) << "the selection tool is not current";
        EXPECT_EQ(GetSelectionState(), 97) << "no effect runs";
        RECT r = ScreenBoundsOf(object);
        POINT corner{r.right, r.bottom};
        ScreenToClient(GetActiveView(), &corner);
        SetToolCursor(static_cast<int32_t>(static_cast<uint16_t>(corner.x)) | (static_cast<int32_t>(corner.y) << 16));
        EXPECT_EQ(GetCurrentCursor(), LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(6)))
            << "the effect handle shows no handle cursor";
        POINT inside{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
        ScreenToClient(GetActiveView(), &inside);
        SetToolCursor(static_cast<int32_t>(static_cast<uint16_t>(inside.x)) | (static_cast<int32_t>(inside.y) << 16));
        EXPECT_EQ(GetCurrentCursor(), LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(1)));
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

// The client point of a screen point packed as the cursor code takes it.
int32_t ClientPacked(POINT screen)
{
    ScreenToClient(GetActiveView(), &screen);
    return static_cast<int32_t>(static_cast<uint16_t>(screen.x)) | (static_cast<int32_t>(screen.y) << 16);
}

TEST(EffectsHandlesScenario, EditedTextShowsTheIBeamOverItsCharactersAndTheOuterOneOutsideIt)
{
    Script user;
    user.Tool(kTextTool);
    user.Click({150, 150});
    user.Type("Hello there");
    user.Do([] {
        int16_t edited = GetAppGlobalShort(46);
        ASSERT_GE(edited, 2) << "no text is being edited";
        RECT r = ScreenBoundsOf(edited);
        SetToolCursor(ClientPacked(POINT{static_cast<int16_t>((r.left + r.right) / 2),
                                         static_cast<int16_t>((r.top + r.bottom) / 2)}));
        EXPECT_EQ(GetCurrentCursor(), LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(12)))
            << "over the edited characters";
        SetToolCursor(ClientPacked(POINT{static_cast<int16_t>(r.right + 60), static_cast<int16_t>(r.bottom + 60)}));
        EXPECT_EQ(GetCurrentCursor(), LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(11)))
            << "outside the edit frame";
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(EffectsHandlesScenario, ImageEffectsAndLassoStayGreyWithoutAPaintingToWorkOn)
{
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {220, 180});
    user.Tool(kOvalTool);
    user.Drag({240, 100}, {300, 180});
    user.Menu(kSelectAll);
    user.Do([] {
        ASSERT_EQ(CountSelected(), 2);
        for (UINT id : {kPatternFill, kInvertImage, kCropImage, kTraceEdges, kLassoInvert, kLassoToObject,
                        kLassoFromObject, kLassoShrink, kLassoExpand, kLassoExcludeBackground})
            EXPECT_FALSE(ViewMenuItem(id).enabled) << "item " << id;
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

// A painting being edited with a black stroke in it, all of it lifted with
// Select All.
void PaintWithMarqueeSelection(Script& user, int16_t* painting)
{
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {260, 220});
    user.Do([painting] {
        ASSERT_EQ(TheDocumentState().mode, 30) << "the new paint object is not being painted";
        *painting = TheDocumentState().paintObject;
    });
    user.Drag({130, 130}, {210, 190});
    user.Menu(kSelectAll);
    user.Do([] {
        ASSERT_NE(Floating(), nullptr);
        ASSERT_FALSE(IsRectEmpty(&Floating()->pixelBounds)) << "Select All lifted nothing";
    });
}

RECT SelectionArea()
{
    return ScreenRectOf({104, 104}, {256, 216});
}

TEST(EffectsPaintScenario, InvertTraceEdgesAndPatternFillChangeTheLiftedPixelsWithUndo)
{
    int16_t painting = -1;
    int stroked = 0;
    Script user;
    PaintWithMarqueeSelection(user, &painting);
    user.Do([&] {
        stroked = DarkPixels(SelectionArea());
        EXPECT_GT(stroked, 100) << "the stroke is not on the screen";
        EXPECT_TRUE(ViewMenuItem(kTraceEdges).enabled);
    });
    user.Menu(kInvertImage);
    user.Do([&] {
        RECT area = SelectionArea();
        int all = (area.right - area.left) * (area.bottom - area.top);
        EXPECT_GT(DarkPixels(area), all - stroked - all / 10) << "the white of the selection did not turn black";
    });
    ExpectStableViewRepaint(user, "image_invert");
    user.Menu(kUndo);
    user.Do([&] { EXPECT_NEAR(DarkPixels(SelectionArea()), stroked, stroked / 10); });
    user.Menu(kTraceEdges);
    user.Do([&] {
        int traced = DarkPixels(SelectionArea());
        EXPECT_GT(traced, 20) << "no edges are left";
        EXPECT_LT(traced, stroked * 3 / 4) << "the filled stroke did not become its outline";
    });
    user.Menu(kUndo);
    user.Do([&] { EXPECT_NEAR(DarkPixels(SelectionArea()), stroked, stroked / 10); });
    std::vector<COLORREF> before;
    user.Do([&] { before = ScreenPixels(SelectionArea()); });
    user.Menu(kPatternFill);
    user.Do([&] { EXPECT_NE(ScreenPixels(SelectionArea()), before) << "the pattern fill changed nothing"; });
    ExpectStableViewRepaint(user, "image_pattern_fill");
    user.Menu(kUndo);
    user.Do([&] { EXPECT_EQ(ScreenPixels(SelectionArea()), before) << "undo did not take the fill away"; });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(EffectsPaintScenario, LassoShrinkFitsTheSelectionToTheStrokeAndToObjectMakesAPaintObjectOfIt)
{
    TempDir folder;
    const std::string path = folder.file("lassoed.mrs");
    std::vector<std::string> made;
    int16_t painting = -1;
    RECT lifted = {};
    Script user;
    PaintWithMarqueeSelection(user, &painting);
    user.Do([&] {
        lifted = Floating()->pixelBounds;
        EXPECT_TRUE(ViewMenuItem(kLassoShrink).enabled);
        EXPECT_TRUE(ViewMenuItem(kLassoToObject).enabled);
        EXPECT_FALSE(ViewMenuItem(kLassoFromObject).enabled);
    });
    user.Menu(kLassoShrink);
    user.Do([&] {
        RECT now = Floating()->pixelBounds;
        EXPECT_GT(now.left, lifted.left);
        EXPECT_GT(now.top, lifted.top);
        EXPECT_LT(now.right, lifted.right);
        EXPECT_LT(now.bottom, lifted.bottom);
        EXPECT_NE(Floating()->mask, nullptr);
        EXPECT_FALSE(ViewMenuItem(kTraceEdges).enabled) << "Trace Edges takes no shaped selection";
    });
    user.Menu(kLassoToObject);
    user.Do([&] {
        EXPECT_EQ(TheDocumentState().mode, 29) << "paint editing did not end";
        ASSERT_EQ(CountSelected(), 2);
        int16_t made = GetSelectedObject(0) == painting ? GetSelectedObject(1) : GetSelectedObject(0);
        EXPECT_EQ(Record(made).kind, kKindPaint);
        // The new object is the stroke's own box, inside the painting.
        EXPECT_GT(Record(made).bounds[0], 110);
        EXPECT_LT(Record(made).bounds[2], 250);
        EXPECT_EQ(GetAppGlobalShort(6), 1) << "the selection tool is not current";
    });
    ExpectStableViewRepaint(user, "lasso_to_object");
    user.Do([&] { made = DescribeDocument(); });
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(ReopenInFreshProgram(path), made);
}

TEST(EffectsPaintScenario, ExcludeBackgroundInvertAndExpandReshapeTheLiftedArea)
{
    int16_t painting = -1;
    RECT whole = {};
    RECT stroke = {};
    Script user;
    PaintWithMarqueeSelection(user, &painting);
    user.Do([&] { whole = Floating()->pixelBounds; });
    user.Menu(kLassoExcludeBackground);
    user.Do([&] {
        stroke = Floating()->pixelBounds;
        EXPECT_GT(stroke.left, whole.left);
        EXPECT_LT(stroke.right, whole.right);
        EXPECT_GT(stroke.top, whole.top);
        EXPECT_LT(stroke.bottom, whole.bottom);
    });
    user.Menu(kLassoInvert);
    user.Do([&] {
        RECT now = Floating()->pixelBounds;
        EXPECT_TRUE(EqualRect(&now, &whole)) << "the rest of the painting is not the selection";
        ASSERT_NE(Floating()->mask, nullptr);
        // The stroke's middle is not selected any more, the corner is.
        POINT middle{static_cast<int16_t>((stroke.left + stroke.right) / 2),
                     static_cast<int16_t>((stroke.top + stroke.bottom) / 2)};
        POINT corner{static_cast<int16_t>(whole.left + 1), static_cast<int16_t>(whole.top + 1)};
        EXPECT_EQ(Floating()->HitTestSelection(corner), 1);
        EXPECT_EQ(Floating()->HitTestSelection(middle), 0);
    });
    ExpectStableViewRepaint(user, "lasso_invert");
    user.Menu(kUndo);
    user.Do([&] {
        RECT now = Floating()->pixelBounds;
        EXPECT_TRUE(EqualRect(&now, &stroke)) << "undo did not bring the stroke's selection back";
    });
    user.Menu(kLassoExpand);
    user.Do([&] {
        RECT now = Floating()->pixelBounds;
        EXPECT_GE(now.right - now.left, stroke.right - stroke.left);
        EXPECT_NE(Floating()->mask, nullptr);
    });
    ExpectStableViewRepaint(user, "lasso_expand");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(EffectsPaintScenario, SkewOnTheLiftedPixelsShowsEffectHandlesThatTheLassoCursorKnows)
{
    constexpr UINT kSkew = 6913;
    int16_t painting = -1;
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {260, 220});
    user.Do([&] { painting = TheDocumentState().paintObject; });
    user.Drag({130, 130}, {210, 190});
    ToolFromGroup(user, kPaintToolsGroup, kLassoCell);
    user.Menu(kSelectAll);
    user.Menu(kSkew);
    user.Do([] {
        EXPECT_TRUE(ViewMenuItem(kLassoShrink).enabled) << "the Lasso items are grey while the effect runs";
        EXPECT_EQ(GetAppGlobalShort(6), 11) << "the lasso is not current";
        EXPECT_EQ(TheDocumentState().mode, 30) << "paint editing ended";
        int16_t effect = TheDocumentState().var333;
        ASSERT_GT(effect, 0) << "no effect object carries the lifted pixels";
        RECT r = ScreenBoundsOf(effect);
        SetToolCursor(ClientPacked(POINT{r.right, r.bottom}));
        EXPECT_EQ(GetCurrentCursor(), LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(6)))
            << "the effect handle shows no handle cursor";
    });
    // A Lasso command ends the effect and works on the lifted pixels.
    user.Menu(kLassoShrink);
    user.Do([] {
        EXPECT_EQ(TheDocumentState().var333, 0) << "the effect still runs";
        ASSERT_NE(Floating(), nullptr);
        EXPECT_NE(Floating()->mask, nullptr);
    });
    ExpectStableViewRepaint(user, "lasso_after_effect");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(EffectsHandlesScenario, CtrlWithTheArcToolLeavesAnythingButAnOvalAlone)
{
    int16_t object = -1;
    std::vector<std::string> drawn;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {220, 200});
    user.Do([&] {
        object = OnlySelected();
        drawn = DescribeDocument();
    });
    user.Tool(kArcTool, kCtrl);
    user.Do([&] {
        EXPECT_EQ(Record(object).kind, kKindRectangle);
        EXPECT_EQ(DescribeDocument(), drawn);
        EXPECT_EQ(GetAppGlobalShort(6), 7) << "the arc tool is not current";
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(EffectsHandlesScenario, AKeyBeforeTheClickMakesTheOvalAFullCircleArc)
{
    int16_t object = -1;
    Script user;
    user.Tool(kOvalTool);
    user.Drag({100, 100}, {220, 200});
    user.Do([&] { object = OnlySelected(); });
    user.Tool(kArcTool, kCtrl);
    user.Key(VK_ESCAPE);
    user.Do([&] {
        const ObjectRecord& r = Record(object);
        EXPECT_EQ(r.kind, kKindArc);
        EXPECT_EQ(std::abs(r.param2), 360);
        EXPECT_EQ(r.bounds[0], 100);
        EXPECT_EQ(r.bounds[3], 200) << "a full arc keeps the oval's bounds";
    });
    user.ExpectStableRepaint("oval_to_full_arc");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(EffectsPaintScenario, CropImageShrinksEachSelectedPaintingToItsPixelsWithUndo)
{
    int16_t painting = -1;
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {260, 220});
    user.Do([&] { painting = TheDocumentState().paintObject; });
    user.Drag({150, 150}, {200, 180});
    user.Tool(kSelectionTool);
    user.Click({230, 210});
    user.Do([&] {
        ASSERT_EQ(OnlySelected(), painting);
        EXPECT_TRUE(ViewMenuItem(kCropImage).enabled);
    });
    user.Menu(kCropImage);
    user.Do([&] {
        const ObjectRecord& r = Record(painting);
        EXPECT_GT(r.bounds[0], 130);
        EXPECT_LT(r.bounds[2], 220);
        EXPECT_GT(r.bounds[1], 130);
        EXPECT_LT(r.bounds[3], 200);
    });
    user.ExpectStableRepaint("crop_image");
    user.Menu(kUndo);
    user.Do([&] {
        EXPECT_EQ(Record(painting).bounds[0], 100);
        EXPECT_EQ(Record(painting).bounds[3], 220);
    });
    // A painting of nothing but background is left as it is, with a beep.
    int16_t empty = -1;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({300, 100}, {400, 200});
    user.Do([&] { empty = TheDocumentState().paintObject; });
    user.Tool(kSelectionTool);
    user.Click({350, 150});
    user.Do([&] {
        ASSERT_EQ(OnlySelected(), empty);
        UINT types[4];
        WinplatTestTakeBeeps(types, 4);
    });
    user.Menu(kCropImage);
    user.Do([&] {
        UINT types[4] = {};
        EXPECT_EQ(WinplatTestTakeBeeps(types, 4), 1);
        EXPECT_EQ(types[0], 10u);
        EXPECT_EQ(Record(empty).bounds[0], 300);
        EXPECT_EQ(Record(empty).bounds[2], 400);
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(EffectsPaintScenario, LassoFromObjectLiftsTheShapeOfAnObjectOutOfThePainting)
{
    int16_t painting = -1;
    int16_t shape = -1;
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {260, 220});
    user.Do([&] { painting = TheDocumentState().paintObject; });
    user.Drag({130, 130}, {210, 190});
    user.Tool(kSelectionTool);
    user.Tool(kOvalTool);
    user.Drag({140, 140}, {200, 200});
    user.Do([&] { shape = OnlySelected(); });
    user.Menu(kSelectAll);
    user.Do([&] {
        ASSERT_EQ(CountSelected(), 2);
        EXPECT_TRUE(ViewMenuItem(kLassoFromObject).enabled);
    });
    user.Menu(kLassoFromObject);
    user.Do([&] {
        EXPECT_EQ(TheDocumentState().mode, 30);
        EXPECT_EQ(TheDocumentState().paintObject, painting);
        ASSERT_NE(Floating(), nullptr);
        RECT lifted = Floating()->pixelBounds;
        EXPECT_FALSE(IsRectEmpty(&lifted));
        EXPECT_NE(Floating()->mask, nullptr) << "the selection does not have the oval's shape";
        std::vector<int16_t> objects = TopLevelObjects();
        EXPECT_EQ(std::count(objects.begin(), objects.end(), shape), 0) << "the oval is still in the drawing";
    });
    ExpectStableViewRepaint(user, "lasso_from_object");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

TEST(EffectsPaintScenario, EachPaintToolShowsItsOwnCursorOverThePainting)
{
    struct Case {
        int cell;
        int16_t cursor; // 0: the tool's brush cursor
    };
    const Case cases[] = {{kLassoCell, -1}, {kMarqueeCell, -1}, {kSprayCell, 0}, {kBrushCell, 0},
                          {kBucketCell, 30}, {kPencilCell, 28}, {kEraserCell, 29}};
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {260, 220});
    for (const Case& c : cases) {
        ToolFromGroup(user, kPaintToolsGroup, c.cell);
        Hover(user, {180, 160});
        user.Do([c] {
            SetToolCursor(0);
            POINT at{};
            RECT r = ScreenRectOf({180, 160}, {181, 161});
            at = POINT{r.left, r.top};
            ScreenToClient(GetActiveView(), &at);
            SetToolCursor(static_cast<int32_t>(static_cast<uint16_t>(at.x)) | (static_cast<int32_t>(at.y) << 16));
            auto resource = [](int16_t n) { return LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(n)); };
            std::vector<HCURSOR> allowed;
            if (c.cursor > 0)
                allowed = {resource(c.cursor)};
            else if (c.cursor < 0)
                // The selecting tools' cursors by their variant.
                allowed = {resource(23), resource(24), resource(31), resource(32), resource(33), resource(34)};
            else if (c.cell == kSprayCell)
                allowed = {SprayCursor(0), SprayCursor(1)};
            else
                allowed = {BrushCursor(0), BrushCursor(1)};
            EXPECT_NE(allowed.front(), 0) << "cell " << c.cell;
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), GetCurrentCursor()), allowed.end()) << "cell " << c.cell;
            EXPECT_NE(GetCurrentCursor(), LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(1))) << "cell " << c.cell;
        });
    }
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

} // namespace
