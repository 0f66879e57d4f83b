#include <gtest/gtest.h>

#include <cmath>

#include "shapes/geometry/bezier.h"
#include "shapes/geometry/curve_fit.h"
#include "shapes/pointedit/point_geometry.h"
#include "tests/gdi/gdi_canvas.h"
#include "tests/shapes/blocks.h"
#include "win/testing/gdi.h"

namespace {

// The distance of p from the fitted curve, by dense sampling.
double DistanceToCurve(const std::vector<LongPt>& curve, const LongPt& p)
{
    double best = 1e9;
    for (size_t s = 0; s + 3 < curve.size(); s += 4)
        for (int k = 0; k <= 256; ++k) {
            LongPt at;
            EvalBezierSegment(&curve[s], k * kFixedOne / 256, &at);
            best = std::fmin(best, Distance(at, p));
        }
    return best;
}

int32_t Status(Handle h)
{
    return Lock(h)->status;
}

TEST(CurveFit, FiveCollinearPointsGiveOneStraightSegment)
{
    Handle h = MakeBlock({P(0, 0), P(10, 5), P(20, 10), P(30, 15), P(40, 20)});
    EXPECT_EQ(FitCurveService(&h, F(2), 1, 1, 0, 140, 2, 5), 0);
    std::vector<LongPt> p = PointsOf(h);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(Same(p[0], P(0, 0)));
    EXPECT_TRUE(Same(p[3], P(40, 20)));
    EXPECT_TRUE(Same(p[1], P(20, 10)));
    EXPECT_TRUE(Same(p[2], P(20, 10)));
    DisposeHandle(h);
}

TEST(CurveFit, TooFewPointsAndNullHandle)
{
    Handle h = MakeBlock({P(0, 0), P(10, 5), P(20, 0), P(30, 5)});
    EXPECT_EQ(FitCurveService(&h, F(2), 0, 1, 0, 140, 2, 5), 109);
    EXPECT_EQ(PointsOf(h).size(), 4u);
    EXPECT_EQ(Status(h), 109);
    EXPECT_EQ(FitCurveService(nullptr, F(2), 0, 1, 0, 140, 2, 5), 109);
    DisposeHandle(h);
}

std::vector<LongPt> Wave(int n, double amplitude)
{
    std::vector<LongPt> pts;
    for (int i = 0; i < n; ++i) {
        double x = i * 400.0 / (n - 1);
        pts.push_back(P(x, 200 + amplitude * std::sin(x / 400.0 * 4 * M_PI)));
    }
    return pts;
}

TEST(CurveFit, SampledCurveFitsWithinTheToleranceBySplitting)
{
    std::vector<LongPt> in = Wave(200, 60);
    for (Fixed tolerance : {F(1), F(3), F(8)}) {
        Handle h = MakeBlock(in);
        ASSERT_EQ(FitCurveService(&h, tolerance, 1, 1, 0, 140, 2, 5), 0);
        std::vector<LongPt> curve = PointsOf(h);
        ASSERT_EQ(curve.size() % 4, 0u);
        EXPECT_GT(curve.size(), 4u);  // two full waves need recursive halving
        for (size_t s = 4; s < curve.size(); s += 4)
            EXPECT_TRUE(Same(curve[s], curve[s - 1]));
        // keep ends 1: the input's end points stay
        EXPECT_TRUE(Same(curve.front(), in.front()));
        EXPECT_TRUE(Same(curve.back(), in.back()));
        double worst = 0;
        for (const LongPt& p : in)
            worst = std::fmax(worst, DistanceToCurve(curve, p));
        // The fit measures every eighth point; every point still lies within T.
        EXPECT_LE(worst, D(tolerance)) << D(tolerance);
        DisposeHandle(h);
    }
}

TEST(CurveFit, SmoothJoinsShareATangent)
{
    Handle h = MakeBlock(Wave(200, 60));
    ASSERT_EQ(FitCurveService(&h, F(2), 1, 1, 0, 140, 2, 5), 0);
    std::vector<LongPt> c = PointsOf(h);
    for (size_t s = 4; s < c.size(); s += 4) {
        // the controls either side of a join are collinear with it
        double ax = D(c[s - 2].h) - D(c[s - 1].h), ay = D(c[s - 2].v) - D(c[s - 1].v);
        double bx = D(c[s + 1].h) - D(c[s].h), by = D(c[s + 1].v) - D(c[s].v);
        double cross = ax * by - ay * bx;
        double scale = std::hypot(ax, ay) * std::hypot(bx, by);
        if (scale > 0.01) {
            EXPECT_LT(std::fabs(cross) / scale, 0.02) << s;
        }
    }
    DisposeHandle(h);
}

TEST(CurveFit, FreeEndsAndClosing)
{
    // keep ends 0: the end anchors come from the solution, not the input.
    std::vector<LongPt> arc;
    for (int i = 0; i < 40; ++i) {
        double a = i * M_PI / 39;
        arc.push_back(P(100 - 80 * std::cos(a), 100 - 80 * std::sin(a)));
    }
    Handle h = MakeBlock(arc);
    ASSERT_EQ(FitCurveService(&h, F(3), 0, 1, 0, 140, 2, 5), 0);
    std::vector<LongPt> c = PointsOf(h);
    EXPECT_LT(Distance(c.front(), arc.front()), 3.0);
    DisposeHandle(h);

    // A path whose end comes within the tolerance of its start is closed exactly.
    std::vector<LongPt> loop;
    for (int i = 0; i < 60; ++i) {
        double a = i * 2 * M_PI / 60;
        loop.push_back(P(100 + 50 * std::cos(a), 100 + 50 * std::sin(a)));
    }
    loop.push_back(P(151, 100.5));
    h = MakeBlock(loop);
    ASSERT_EQ(FitCurveService(&h, F(3), 1, 1, 0, 140, 2, 5), 0);
    c = PointsOf(h);
    EXPECT_TRUE(Same(c.front(), c.back()));
    DisposeHandle(h);

    // A long stroke whose vertical gap squares past the Fixed range stays open.
    std::vector<LongPt> stroke;
    for (int i = 0; i < 20; ++i)
        stroke.push_back(P(i % 2 ? 0.5 : 0, i * 20.0));
    h = MakeBlock(stroke);
    ASSERT_EQ(FitCurveService(&h, F(3), 1, 1, 0, 140, 2, 5), 0);
    c = PointsOf(h);
    EXPECT_FALSE(Same(c.front(), c.back()));
    DisposeHandle(h);
}

TEST(CurveFit, ToleranceOutsideTheRangeBecomesFive)
{
    Handle a = MakeBlock(Wave(120, 40));
    Handle b = MakeBlock(Wave(120, 40));
    FitCurveService(&a, F(20), 1, 1, 0, 140, 2, 5);
    FitCurveService(&b, F(5), 1, 1, 0, 140, 2, 5);
    std::vector<LongPt> pa = PointsOf(a), pb = PointsOf(b);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i)
        EXPECT_TRUE(Same(pa[i], pb[i]));
    DisposeHandle(a);
    DisposeHandle(b);
}

TEST(CurveFit, CornerModeSplitsAroundASharpCorner)
{
    std::vector<LongPt> vee;
    for (int i = 0; i <= 30; ++i)
        vee.push_back(P(i * 5.0, i * 5.0));
    for (int i = 1; i <= 30; ++i)
        vee.push_back(P(150 + i * 5.0, 150 - i * 5.0));
    Handle h = MakeBlock(vee);
    ASSERT_EQ(FitCurveService(&h, F(2), 1, 1, 1, 140, 2, 5), 0);
    std::vector<LongPt> c = PointsOf(h);
    // The corner test answers "near a corner" two points before the apex: the
    // runs break at that point (index 27) and max(5, 2 N) points on (index 34).
    std::vector<LongPt> anchors;
    for (size_t s = 4; s < c.size(); s += 4)
        anchors.push_back(c[s]);
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_TRUE(Same(anchors[0], vee[27]));
    EXPECT_TRUE(Same(anchors[1], vee[34]));
    for (const LongPt& p : vee)
        EXPECT_LT(DistanceToCurve(c, p), 4.0);
    DisposeHandle(h);
}

TEST(CurveFit, PreviewDrawsTheCurveAndMarksItsAnchors)
{
    Canvas canvas(100, 60);
    // A straight segment and a hump, in window pixels; the fractions are
    // dropped.
    Handle curve = MakeBlock({P(10.7, 40), P(10, 40), P(40, 40), P(40, 40), P(40, 40), P(50, 0), P(80, 0),
                              P(90, 40)});
    DrawFittedCurvePreview(canvas.dc(), curve);
    std::string path = testing::TempDir() + "/fitted_preview.png";
    RECT all = {0, 0, 100, 60};
    EXPECT_TRUE(WinplatSaveDCPng(canvas.dc(), &all, path.c_str()));
    const COLORREF black = RGB(0, 0, 0);
    // Marks: 6 x 6 squares on the first anchor of each segment and on the
    // open end.
    for (auto [x, y] : {std::pair{10, 40}, std::pair{40, 40}, std::pair{90, 40}}) {
        EXPECT_EQ(canvas.At(x - 3, y - 3), black) << x;
        EXPECT_EQ(canvas.At(x + 2, y + 2), black) << x;
        EXPECT_NE(canvas.At(x + 3, y - 3), black) << x;
    }
    // The straight piece (its table points may fall a pixel short of 40: the
    // sums are taken whole) and the hump's top.
    EXPECT_TRUE(canvas.At(25, 40) == black || canvas.At(25, 39) == black);
    bool humpTop = false;
    for (int y = 8; y <= 14; ++y)
        humpTop |= canvas.At(65, y) == black;
    EXPECT_TRUE(humpTop);
    EXPECT_NE(canvas.At(65, 30), black);
    DisposeHandle(curve);

    // A block whose count overstates its points draws nothing.
    Canvas empty(20, 20);
    Handle bad = MakeBlock({P(1, 1), P(2, 2), P(3, 3), P(4, 4)});
    Lock(bad)->count = 400;
    DrawFittedCurvePreview(empty.dc(), bad);
    EXPECT_TRUE(empty.NotWhite().empty());
    DisposeHandle(bad);
}

}  // namespace
