// The tracking loop of a drag, driven by a script of pointer positions that
// runs in the loop's size-key slot (the table entry tool modules may replace),
// and the growth of the map under a stroke.
#include "paint/paint_track.h"

#include <vector>

#include "paint/float_selection.h"
#include "paint/paint_tools.h"
#include "tests/paint_tools/paint_strokes_fixture.h"
#include "win/testing/display.h"
#include "win/testing/memory.h"
#include "win/user_input.h"

namespace {

std::vector<POINT> gScript;
size_t gScriptPass = 0;

// Each pass of the loop moves the pointer to the script's next point; after
// the last one the button goes up, which ends the drag at the next pass.
int16_t RunScript(PaintToolRecord*)
{
    if (gScriptPass < gScript.size())
        WinplatTestMouseMove(gScript[gScriptPass].x, gScript[gScriptPass].y, 0);
    else if (gScriptPass == gScript.size())
        WinplatTestMouseButton(0, FALSE, 0);
    ++gScriptPass;
    return 0;
}

class PaintTrack : public PaintStrokes {
protected:
    void SetUp() override
    {
        PaintStrokes::SetUp();
        table_ = ThePaintToolProcTable();
        savedKeys_ = table_->stepSizeKeys;
        table_->stepSizeKeys = RunScript;
        savedAutoGrow_ = GetAppGlobalShort(223);
        SetAppGlobalShort(223, 1);
        SetAppGlobalShort(9, 1); // the handles were shown already
        SetGrowOnce(false);
        WinplatTestTakeBeeps(nullptr, 0);
    }

    void TearDown() override
    {
        table_->stepSizeKeys = savedKeys_;
        SetAppGlobalShort(223, savedAutoGrow_);
        SetAppGlobalShort(9, 0);
        SetGrowOnce(false);
        WinplatTestKey(VK_SHIFT, FALSE, 0);
        WinplatTestRunUntilIdle();
        PaintStrokes::TearDown();
    }

    // Drags the tool from `press` through the points; the pointer starts at
    // the press.
    int16_t Drag(int16_t tool, POINT press, std::vector<POINT> points)
    {
        gScript = std::move(points);
        gScriptPass = 0;
        WinplatTestMouseMove(press.x, press.y, 0);
        WinplatTestRunUntilIdle();
        int16_t result = TrackPaintTool(tool, press.x, press.y);
        WinplatTestRunUntilIdle();
        return result;
    }

    // Moves the map to (left, top) in the drawing, keeping one point a pixel.
    static void PlaceMapAt(COffscrnPixMap* map, int left, int top)
    {
        POINT size = map->GetPixelCount();
        LongRect area = {Pts(top), Pts(left), Pts(top + size.y), Pts(left + size.x)};
        map->SetBound(&area);
        CachePaintScale(map);
    }

    PaintToolProcTable* table_ = nullptr;
    PaintToolProc savedKeys_ = nullptr;
    int16_t savedAutoGrow_ = 1;
};

} // namespace

TEST_F(PaintTrack, APressWithoutMovementPaintsOneDabAndShowsIt)
{
    COffscrnPixMap* map = MakeEditedMap(20, 12, 24);
    UseSquareBrush(4);
    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    EmptyPaintChangedRect();
    EXPECT_EQ(Drag(14, {6, 5}, {}), 0);
    EXPECT_EQ(Picture(map, 0xFFFFFF),
              "....................\n"
              "....................\n"
              "....................\n"
              "....####............\n"
              "....####............\n"
              "....####............\n"
              "....####............\n"
              "....................\n"
              "....................\n"
              "....................\n"
              "....................\n"
              "....................\n");
    // Shown in the view (the window pixel is the map pixel here) and noted.
    EXPECT_EQ(canvas_->At(5, 4), RGB(0, 0, 0));
    EXPECT_EQ(canvas_->At(9, 4), RGB(255, 255, 255));
    RECT changed = PaintChangedRect();
    EXPECT_LE(changed.left, 4);
    EXPECT_GE(changed.right, 8);
    EXPECT_EQ(PaintBrush(), 0); // the end ran
}

TEST_F(PaintTrack, AStrokeFollowsThePointer)
{
    COffscrnPixMap* map = MakeEditedMap(24, 12, 8);
    SetColours(Colour(255, 0, 0), Colour(255, 255, 255));
    EXPECT_EQ(Drag(16, {2, 2}, {{8, 2}, {8, 2}, {8, 7}, {3, 9}}), 0);
    EXPECT_EQ(Picture(map, 0),
              "........................\n"
              "........................\n"
              "..#######...............\n"
              "........#...............\n"
              "........#...............\n"
              "........#...............\n"
              "........#...............\n"
              ".......##...............\n"
              ".....##.................\n"
              "...##...................\n"
              "........................\n"
              "........................\n");
}

TEST_F(PaintTrack, ShiftKeepsTheStrokeOnTheAxisOfItsFirstMove)
{
    COffscrnPixMap* map = MakeEditedMap(30, 16, 8);
    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    WinplatTestKey(VK_SHIFT, TRUE, 0);
    // Ten right and three down fixes the axis horizontal at (15, 7); far
    // from there the stroke stays on row 4; back within five pixels and
    // mostly down, it turns vertical through the anchor's column; while the
    // pointer stays that near, the point rests at the anchor.
    EXPECT_EQ(Drag(16, {5, 4}, {{15, 7}, {25, 8}, {16, 10}, {14, 12}, {14, 14}}), 0);
    std::string picture = Picture(map, 0);
    SCOPED_TRACE(picture);
    for (int x = 5; x <= 25; ++x)
        EXPECT_NE(Pixel(map, x, 4), 0u) << x;
    for (int y = 4; y <= 14; ++y)
        EXPECT_NE(Pixel(map, 15, y), 0u) << y;
    for (int y = 5; y < 16; ++y) {
        EXPECT_EQ(Pixel(map, 14, y), 0u) << y;
        EXPECT_EQ(Pixel(map, 16, y), 0u) << y;
        EXPECT_EQ(Pixel(map, 25, y), 0u) << y;
    }
    EXPECT_EQ(Pixel(map, 15, 15), 0u);
}

TEST_F(PaintTrack, PaintingPastTheLeftEdgeGrowsTheMapWithoutAJump)
{
    // The map from (20, 20) in the drawing, so that the pointer (which never
    // leaves the screen) can go left of it.
    COffscrnPixMap* map = MakeEditedMap(20, 20, 8);
    PlaceMapAt(map, 20, 20);
    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    EXPECT_EQ(Drag(16, {26, 30}, {{21, 30}, {16, 30}}), 0);
    LongRect bounds;
    map->GetBound(&bounds);
    POINT size = map->GetPixelCount();
    // Room for the pencil's point (no margin) at -4: four pixels more on the left.
    EXPECT_EQ(bounds.left, Pts(16));
    EXPECT_EQ(size.x, 24);
    EXPECT_EQ(CachedPaintScale().left, Pts(16));
    EXPECT_EQ(GetAppGlobalShort(9), 1);
    // The line runs on from the old pixels: map pixels 0 to 10 of row 10.
    for (int x = 0; x <= 10; ++x)
        EXPECT_NE(Pixel(map, x, 10), 0u) << x;
    EXPECT_EQ(Pixel(map, 11, 10), 0u);
}

TEST_F(PaintTrack, WithGrowthOffTheStrokeIsClippedExceptInTheDragThatMadeTheObject)
{
    COffscrnPixMap* map = MakeEditedMap(20, 20, 8);
    PlaceMapAt(map, 20, 20);
    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    SetAppGlobalShort(223, 0);
    EXPECT_EQ(Drag(16, {24, 23}, {{14, 23}}), 0);
    EXPECT_EQ(map->GetPixelCount().x, 20);
    for (int x = 0; x <= 4; ++x)
        EXPECT_NE(Pixel(map, x, 3), 0u) << x;
    // The first drag on a paint object it made itself grows it once.
    SetGrowOnce(true);
    EXPECT_EQ(Drag(16, {24, 28}, {{14, 28}}), 0);
    EXPECT_EQ(map->GetPixelCount().x, 26);
    EXPECT_FALSE(GrowOnce());
    EXPECT_EQ(Drag(16, {18, 32}, {{5, 32}}), 0);
    EXPECT_EQ(map->GetPixelCount().x, 26);
}

TEST_F(PaintTrack, TheEraserNeverGrowsTheMap)
{
    COffscrnPixMap* map = MakeEditedMap(20, 20, 8);
    PlaceMapAt(map, 20, 20);
    Fill(map, 1);
    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    EXPECT_EQ(Drag(17, {24, 30}, {{12, 30}}), 0);
    EXPECT_EQ(map->GetPixelCount().x, 20);
    EXPECT_EQ(Pixel(map, 0, 10), 0u);
    EXPECT_EQ(Pixel(map, 19, 10), 1u);
}

TEST_F(PaintTrack, ToolsWithoutStrokesPaintNothing)
{
    COffscrnPixMap* map = MakeEditedMap(10, 10, 8);
    for (int16_t tool : {11, 12, 15})
        EXPECT_EQ(Drag(tool, {4, 4}, {{6, 6}}), -1) << tool;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(Pixel(map, x, y), 0u);
    // A tool number outside the table beeps and answers 0.
    WinplatTestTakeBeeps(nullptr, 0);
    EXPECT_EQ(TrackPaintTool(20, 4, 4), 0);
    UINT beeps[4];
    EXPECT_EQ(WinplatTestTakeBeeps(beeps, 4), 1);
    EXPECT_EQ(beeps[0], 0u);
    SetEditedPaintMap(nullptr);
    EXPECT_EQ(TrackPaintTool(14, 4, 4), 0);
}

TEST_F(PaintTrack, ABeginThatFailsRunsTheEndAndAnswersItsError)
{
    MakeEditedMap(10, 10, 8);
    TheDocumentState().sprayShapes[0] = 0; // no nozzle
    EXPECT_EQ(Drag(13, {4, 4}, {{6, 6}}), memFullErr);
}

TEST_F(PaintTrack, GrowPaintMapTakesInTheBoxAroundThePointWithItsAuxiliaryMaps)
{
    COffscrnPixMap* map = MakeEditedMap(20, 10, 8);
    SetColours(Colour(255, 0, 0), Colour(255, 255, 255));
    PreparePaintColors();
    PaintToolRecord rec = Record(map, 5, 5);
    ASSERT_EQ(MakePaintMaskMap(&rec), 0);
    ASSERT_EQ(MakePaintPatternMap(&rec), 0);
    SetPixel(map, 0, 0, 2);
    // Inside: nothing to do.
    EXPECT_EQ(GrowPaintMap(&rec, 4, 4, map, rec.maskMap, rec.patternMap), 0);
    EXPECT_EQ(map->GetPixelCount().x, 20);
    // Past the top-left corner: the map, its mask and its pattern map grow
    // alike, the old pixels stay in place in the drawing and the point
    // follows them.
    rec.x = 1;
    rec.y = 2;
    EXPECT_EQ(GrowPaintMap(&rec, 3, 4, map, rec.maskMap, rec.patternMap), 0);
    EXPECT_EQ(map->GetPixelCount().x, 22);
    EXPECT_EQ(map->GetPixelCount().y, 12);
    EXPECT_EQ(rec.maskMap->GetPixelCount().x, 22);
    EXPECT_EQ(rec.patternMap->GetPixelCount().y, 12);
    EXPECT_EQ(rec.x, 3);
    EXPECT_EQ(rec.y, 4);
    EXPECT_EQ(Pixel(map, 2, 2), 2u);
    uint32_t red = Index(map, 255, 0, 0);
    EXPECT_EQ(Pixel(rec.patternMap, 0, 0), red); // filled again over the new size
    EXPECT_EQ(Pixel(rec.patternMap, 21, 11), red);
    LongRect bounds;
    rec.maskMap->GetBound(&bounds);
    EXPECT_EQ(bounds.left, Pts(-2));
    EXPECT_EQ(bounds.top, Pts(-2));

    // A map that cannot grow stays as it was and the failure is answered.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    rec.x = 40;
    int16_t result = GrowPaintMap(&rec, 0, 0, map, nullptr, nullptr);
    WinplatResetMemoryTesting();
    EXPECT_NE(result, 0);
    EXPECT_EQ(map->GetPixelCount().x, 22);
    EXPECT_EQ(rec.x, 40);
    EXPECT_EQ(Pixel(map, 2, 2), 2u);
    DeletePaintBrush();
    rec.maskMap->Dispose();
    rec.patternMap->Dispose();
}

TEST_F(PaintTrack, WindowAndPixelCoordinatesConvertBothWays)
{
    COffscrnPixMap* map = MakeEditedMap(10, 10, 8);
    LongRect area = {Pts(20), Pts(10), Pts(40), Pts(30)}; // two points a pixel
    map->SetBound(&area);
    CachePaintScale(map);
    POINT p = {15, 19};
    WindowToPixelPoint(&p);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, -1);
    EXPECT_EQ(PixelToWindowH(3), 16);
    EXPECT_EQ(PixelToWindowV(-2), 16);
    RECT r;
    RectFromTwoPoints(&r, PackPoint(7, -3), PackPoint(2, 5));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, -3);
    EXPECT_EQ(r.right, 7);
    EXPECT_EQ(r.bottom, 5);
    EXPECT_TRUE(IsChangedRectEmpty(RECT{3, 3, 3, 3}));
    EXPECT_FALSE(IsChangedRectEmpty(RECT{3, 3, 9, 3})); // wide, of no height
}

TEST_F(PaintTrack, AFloatingSelectionKeepsItsPlaceWhenTheMapGrowsLeftOrUp)
{
    COffscrnPixMap* map = MakeEditedMap(20, 10, 8);
    FloatingSelection* selection = NewFloatingSelection();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->InitFromSource(map), 0);
    RECT area = {4, 3, 9, 6};
    ASSERT_EQ(selection->SelectPixels(&area, kSelectNew, 0), 0);
    SetFloatingPaintSelection(selection);
    PaintToolRecord rec = Record(map, 0, 1);
    EXPECT_EQ(GrowPaintMap(&rec, 3, 2, map, nullptr, nullptr), 0);
    EXPECT_EQ(selection->pixelBounds.left, 7);
    EXPECT_EQ(selection->pixelBounds.top, 4);
    EXPECT_EQ(selection->pixelBounds.right, 12);
    // Growing to the right moves nothing.
    rec.x = 25;
    EXPECT_EQ(GrowPaintMap(&rec, 1, 0, map, nullptr, nullptr), 0);
    EXPECT_EQ(selection->pixelBounds.left, 7);
    SetFloatingPaintSelection(nullptr);
    selection->Dispose();
}

TEST_F(PaintTrack, RedrawingTheMapShowsTheFloatingPixelsInPlace)
{
    COffscrnPixMap* map = MakeEditedMap(20, 10, 8);
    FillRectOf(map, 4, 3, 9, 6, 3); // green
    FloatingSelection* selection = NewFloatingSelection();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->InitFromSource(map), 0);
    RECT area = {4, 3, 9, 6};
    ASSERT_EQ(selection->SelectPixels(&area, kSelectNew, 0), 0);
    SetFloatingPaintSelection(selection);
    ASSERT_EQ(selection->OffsetSelection(6, 2), 0); // floated away from its hole
    canvas_->Clear(RGB(255, 0, 0));
    DrawEditedMapInClip(); // the view's drawing session is open: the canvas' port
    EXPECT_EQ(canvas_->At(12, 6), RGB(0, 255, 0));  // the floating pixels
    EXPECT_EQ(canvas_->At(5, 4), RGB(255, 255, 255)); // the hole they left
    EXPECT_EQ(canvas_->At(19, 9), RGB(255, 255, 255));
    EXPECT_EQ(canvas_->At(21, 4), RGB(255, 0, 0)); // outside the map
    // The map itself still holds the hole: the draw exchanged and gave back.
    EXPECT_EQ(Pixel(map, 12, 6), 0u);
    SetFloatingPaintSelection(nullptr);
    selection->Dispose();
}
