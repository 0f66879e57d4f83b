// The freehand tool in a real view: a stroke held down and released becomes a
// polygon through the pointer's positions, a smoothed polygon, or Bezier
// curves fitted within the document's tolerance; a stroke too long for the
// point limit is cut to it with the alert.
#include "tests/path_tools/path_tool_fixture.h"

#include <cmath>
#include <cstring>

#include <gmock/gmock.h>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "shapes/geometry/point_block.h"
#include "shapes/tools/polygon_tool.h"
#include "tests/alerts/dialog_driver.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

using ::testing::ElementsAre;

constexpr double kPi = 3.14159265358979323846;

// The upper half of the circle of radius 100 around (220, 220), left to
// right, one position a degree.
std::vector<InputStep> ArcStroke(int* startX, int* startY)
{
    std::vector<InputStep> steps;
    for (int degree = 180; degree <= 360; ++degree) {
        double a = degree * kPi / 180;
        int x = static_cast<int>(std::lround(220 + 100 * std::cos(a)));
        int y = static_cast<int>(std::lround(220 + 100 * std::sin(a)));
        if (degree == 180) {
            *startX = x;
            *startY = y;
            continue;
        }
        steps.push_back(MoveStep(x, y, 8));
    }
    InputStep last = steps.back();
    steps.push_back(ReleaseAt(last.x, last.y));
    return steps;
}

double DistanceFromArcCentre(double h, double v)
{
    return std::hypot(h - 220, v - 220);
}

// The path's points as document points (Fixed to double).
std::vector<std::pair<double, double>> ExactPoints(int16_t object)
{
    std::vector<std::pair<double, double>> out;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    PointBlock header{};
    if (!data || GetObjectRecord(object)->dataSize < sizeof header)
        return out;
    std::memcpy(&header, data, sizeof header);
    if (GetObjectRecord(object)->dataSize < static_cast<uint32_t>(PointBlockSize(BlockCount(&header))))
        return out;
    for (int32_t i = 1; i <= BlockCount(&header); ++i) {
        LongPt p;
        std::memcpy(&p, data + 8 * i, sizeof p);
        out.emplace_back(p.h / 65536.0, p.v / 65536.0);
    }
    return out;
}

class FreehandTool : public PathToolTest {
protected:
    void SetUp() override
    {
        PathToolTest::SetUp();
        SetAppGlobalShort(6, 8);
        TheDocumentState().undoKind = kUndoNone;
    }
    void Result(int16_t mode) { TheDocumentState().freehandResult = mode; }
};

TEST_F(FreehandTool, AStrokeMadeAsPolygonsFollowsThePointer)
{
    Result(kFreehandPolygons);
    std::vector<InputStep> steps;
    for (int x = 60; x <= 300; x += 20)
        steps.push_back(MoveStep(x, 100 + (x / 20 % 2) * 40, 15));
    steps.push_back(ReleaseAt(300, 140));
    Track(40, 100, steps);
    int16_t id = NewestPath();
    ASSERT_GT(id, 1);
    EXPECT_EQ(GetObjectRecord(id)->kind, kKindPolygon);
    std::vector<POINT> expected = {POINT{40, 100}};
    for (int x = 60; x <= 300; x += 20)
        expected.push_back(POINT{static_cast<int16_t>(x), static_cast<int16_t>(100 + (x / 20 % 2) * 40)});
    EXPECT_EQ(PointsOf(id), expected);
    EXPECT_THAT(Selected(), ElementsAre(id));
    EXPECT_EQ(TheDocumentState().undoKind, kUndoCreate);
    EXPECT_EQ(GetAppGlobalShort(6), 1) << "the freehand tool hands back to the selection tool";

    WinplatTestSaveScreen(PicturePath("path_freehand_polygon.png").c_str());
    EXPECT_EQ(ViewPixel(50, 120), RGB(0, 0, 0)) << "the first edge is drawn";
    EXPECT_EQ(ViewPixel(60, 110), RGB(255, 255, 255)) << "no feedback between the edges";
}

// Bezier curves: fitted with tolerance 2 x 3 - 1 = 5 points, so every anchor
// and every segment's middle lies within 5 points of the stroked arc.
TEST_F(FreehandTool, AStrokeMadeAsCurvesIsFittedWithinTheTolerance)
{
    Result(kFreehandBezierCurves);
    ASSERT_EQ(TheDocumentState().var233, 3);
    int x = 0, y = 0;
    std::vector<InputStep> steps = ArcStroke(&x, &y);
    Track(x, y, steps);
    int16_t id = NewestPath();
    ASSERT_GT(id, 1);
    ASSERT_EQ(GetObjectRecord(id)->kind, kKindBezier);
    auto p = ExactPoints(id);
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(p.size() % 3, 1u) << "whole segments";
    EXPECT_LT(p.size(), 100u) << "far fewer points than the stroke";
    for (size_t s = 0; s + 3 < p.size(); s += 3) {
        EXPECT_NEAR(DistanceFromArcCentre(p[s].first, p[s].second), 100, 5.5) << "anchor " << s;
        double mh = (p[s].first + 3 * p[s + 1].first + 3 * p[s + 2].first + p[s + 3].first) / 8;
        double mv = (p[s].second + 3 * p[s + 1].second + 3 * p[s + 2].second + p[s + 3].second) / 8;
        EXPECT_NEAR(DistanceFromArcCentre(mh, mv), 100, 5.5) << "middle of segment " << s / 3;
    }
    WinplatTestSaveScreen(PicturePath("path_freehand_curve.png").c_str());
    EXPECT_EQ(ViewPixel(220, 150), RGB(255, 255, 255)) << "inside the arc nothing is left";
}

TEST_F(FreehandTool, AStrokeMadeAsSmoothPolygonsIsReducedAndSmoothed)
{
    Result(kFreehandSmoothPolygons);
    int x = 0, y = 0;
    std::vector<InputStep> steps = ArcStroke(&x, &y);
    Track(x, y, steps);
    int16_t id = NewestPath();
    ASSERT_GT(id, 1);
    EXPECT_EQ(GetObjectRecord(id)->kind, kKindPolygon);
    EXPECT_NE(GetObjectRecord(id)->flags & kObjectSmoothed, 0);
    auto p = ExactPoints(id);
    EXPECT_GE(p.size(), 3u);
    EXPECT_LT(p.size(), 100u) << "the stroke's points are reduced";
    for (const auto& q : p)
        EXPECT_NEAR(DistanceFromArcCentre(q.first, q.second), 100, 5.5);
}

// A click without a drag does not end the stroke: pointer moves add points
// until there are three.
TEST_F(FreehandTool, AClickKeepsCollectingPointsUntilThereAreThree)
{
    Result(kFreehandPolygons);
    Track(100, 100, {ReleaseAt(100, 100), MoveStep(100, 100, 100), MoveStep(140, 120, 100), MoveStep(180, 100, 100),
                     MoveStep(220, 160, 100)});
    EXPECT_THAT(PointsOf(NewestPath()), ElementsAre(POINT{100, 100}, POINT{140, 120}, POINT{180, 100}));
}

// A stroke past the point limit while the button is held ends there with the
// alert; the path keeps exactly the limit's points and is marked as cut.
TEST_F(FreehandTool, AStrokePastThePointLimitIsCutToIt)
{
    Result(kFreehandPolygons);
    ASSERT_EQ(MaxPathPoints(), 2000);
    std::vector<InputStep> steps;
    for (int i = 1; i < 3000; ++i)
        steps.push_back(MoveStep(20 + i % 400, 20 + 2 * (i / 400), 1));
    steps.push_back(ReleaseAt(20, 20));
    dialog_driver::Expect([](HWND dialog) {
        EXPECT_EQ(dialog_driver::ItemText(dialog, kAlertProblemItem), "You have reached the maximum number of points.");
        EXPECT_THAT(dialog_driver::ItemText(dialog, kAlertCauseItem),
                    ::testing::StartsWith("Polygons and Beziers are limited to 2000 points"));
        EXPECT_EQ(dialog_driver::ItemText(dialog, kAlertInfoItem), "-130 / -118002");
    });
    Track(20, 20, steps);
    EXPECT_TRUE(dialog_driver::Ran()) << "the alert was shown";
    dialog_driver::Stop();
    int16_t id = NewestPath();
    ASSERT_GT(id, 1);
    const ObjectRecord* r = GetObjectRecord(id);
    EXPECT_EQ(PointsOf(id).size(), 2000u);
    EXPECT_EQ(r->dataSize, static_cast<uint32_t>(PointBlockSize(2000)));
    EXPECT_EQ(r->fillPattern, 0);
    EXPECT_EQ(r->param1, -96);
}

} // namespace
