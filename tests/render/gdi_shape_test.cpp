// The GDI shape procedures, checked by the pixels they leave on a memory surface.
#include <cmath>
#include <functional>

#include "core/app_globals.h"
#include "core/cordic.h"
#include "render/arc_sector.h"
#include "render/gdi_clip_procs.h"
#include "render/gdi_shape_procs.h"
#include "render/port_rotation.h"
#include "tests/render/gdi_port_fixture.h"

namespace {

using GdiShapeTest = GdiPortTest;

struct ShapeCase {
    const char* name;
    int16_t extraInflate;  // ovals widen by one more pixel for pens other than one pixel
    bool pie;
    std::function<void(PortProcTable*, int16_t, const LongRect*)> draw;
};

const ShapeCase kShapes[] = {
    {"rect", 0, false, [](PortProcTable* t, int16_t v, const LongRect* r) { t->rect(v, r); }},
    {"roundRect", 0, false, [](PortProcTable* t, int16_t v, const LongRect* r) { t->roundRect(v, r, Fx(6), Fx(6)); }},
    {"oval", 1, false, [](PortProcTable* t, int16_t v, const LongRect* r) { t->oval(v, r); }},
    {"pie", 0, true, [](PortProcTable* t, int16_t v, const LongRect* r) { t->arc(v, r, 0, kFixedTwoPi - 1); }},
    {"wedge", 0, true, [](PortProcTable* t, int16_t v, const LongRect* r) { t->wedge(v, r, 0, kFixedTwoPi - 1); }},
};

// The window box a shape of rect (20, 20, 50, 44) covers with a pen of `pen`
// pixels: inclusive for one pixel, else widened by half the pen.
RECT ExpectedBox(int pen, int16_t extra)
{
    if (pen == 1)
        return RECT{20, 20, 51, 45};
    int16_t d = static_cast<int16_t>(pen / 2 + extra);
    return RECT{static_cast<int16_t>(20 - d), static_cast<int16_t>(20 - d), static_cast<int16_t>(50 + d),
                static_cast<int16_t>(44 + d)};
}

TEST_F(GdiShapeTest, EveryShapeFramesAndFillsItsPenBox)
{
    const LongRect r = Rect(20, 20, 50, 44);
    for (const ShapeCase& shape : kShapes) {
        for (int pen : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(std::string(shape.name) + " pen " + std::to_string(pen));
            // Frame only: nothing with no pen, else exactly the pen box.
            canvas().Clear(kWhite);
            procs()->resetState();
            SetPen(pen);
            shape.draw(procs(), kVerbFrame, &r);
            PixelSet framed = canvas().NotWhite();
            if (pen == 0) {
                EXPECT_TRUE(framed.empty());
            } else {
                // Pies are framed by GDI's Arc and Pie, whose wide pens sit
                // on the box a pixel differently from the figures'.
                RECT got = Bounds(framed), want = ExpectedBox(pen, shape.extraInflate);
                int slack = shape.pie ? 1 : 0;
                EXPECT_LE(std::abs(got.left - want.left), slack);
                EXPECT_LE(std::abs(got.top - want.top), slack);
                EXPECT_LE(std::abs(got.right - want.right), slack + (shape.pie && pen % 2 == 0 ? 1 : 0));
                EXPECT_LE(std::abs(got.bottom - want.bottom), slack);
                EXPECT_EQ(canvas().Matching(kBlack), framed);
            }
            // Fill alone: with a one-pixel pen it covers what frame and fill
            // cover together; with any pen it stays in the pen box.
            canvas().Clear(kWhite);
            SetColours(kRed, kWhite);
            SetFillBits(0xFF, 0xFF);
            shape.draw(procs(), kVerbFrame | kVerbFill, &r);
            PixelSet both = canvas().NotWhite();
            canvas().Clear(kWhite);
            shape.draw(procs(), kVerbFill, &r);
            PixelSet filled = canvas().Matching(kRed);
            EXPECT_EQ(filled, canvas().NotWhite());
            ASSERT_FALSE(filled.empty());
            if (pen == 1) {
                EXPECT_EQ(filled, both);
            }
            RECT f = Bounds(filled), b = Bounds(both);
            EXPECT_TRUE(f.left >= b.left - 1 && f.top >= b.top - 1 && f.right <= b.right + 1 && f.bottom <= b.bottom + 1);
        }
    }
}

TEST_F(GdiShapeTest, RectangleWithOnePixelPenIsInclusive)
{
    SetColours(kBlack, kWhite);
    LongRect r = Rect(10, 12, 30, 20);
    procs()->rect(kVerbFrame, &r);
    PixelSet ring = RectPixels(10, 12, 31, 21);
    for (auto p : RectPixels(11, 13, 30, 20))
        ring.erase(p);
    EXPECT_EQ(canvas().Matching(kBlack), ring);
}

TEST_F(GdiShapeTest, EraseAndPaintVerbsUseBackColourAndPenPattern)
{
    canvas().Clear(kBlue);
    SetColours(kRed, kWhite);
    LongRect r = Rect(10, 10, 20, 20);
    procs()->rect(kVerbErase, &r);
    EXPECT_EQ(canvas().Matching(kWhite), RectPixels(10, 10, 21, 21));
    // Paint takes the pen's pattern: every other column of the fore colour.
    canvas().Clear(kBlue);
    SetPenBits(0xAA, 0xAA);
    procs()->rect(kVerbPaint, &r);
    PixelSet red = canvas().Matching(kRed), white = canvas().Matching(kWhite);
    EXPECT_EQ(red.size() + white.size(), RectPixels(10, 10, 21, 21).size());
    EXPECT_FALSE(red.empty());
    EXPECT_FALSE(white.empty());
    // The fill the verbs borrowed is the port's own again.
    EXPECT_EQ(+port_.fillPattern.kind, kPatternSolidBack);
}

TEST_F(GdiShapeTest, PatternedPenFramesTheBandsOfASolidPen)
{
    LongRect r = Rect(20, 20, 50, 44);
    for (int pen : {2, 3, 4}) {
        SCOPED_TRACE(pen);
        canvas().Clear(kWhite);
        procs()->resetState();
        SetPen(pen);
        procs()->rect(kVerbFrame, &r);
        PixelSet solid = canvas().NotWhite();
        canvas().Clear(kBlue);
        SetColours(kRed, kWhite);
        SetPenBits(0xAA, 0x55);
        procs()->rect(kVerbFrame, &r);
        PixelSet patterned = canvas().Matching(kBlue, true);
        // The bands cover what the GDI pen covers; only a wide GDI pen's
        // rounded outer corners can leave corner pixels out.
        RECT box = Bounds(patterned);
        for (auto [x, y] : patterned) {
            bool corner = (x < box.left + pen || x >= box.right - pen) && (y < box.top + pen || y >= box.bottom - pen);
            EXPECT_TRUE(solid.count({x, y}) || corner) << x << "," << y;
        }
        EXPECT_GE(patterned.size(), solid.size());
        EXPECT_TRUE(SameRect(box, Bounds(solid)));
        EXPECT_FALSE(canvas().Matching(kRed).empty());
        EXPECT_FALSE(canvas().Matching(kWhite).empty());
    }
}

TEST_F(GdiShapeTest, PatternedPenStrokesCurvesAndLinesAsBands)
{
    struct Case {
        const char* name;
        std::function<void(PortProcTable*)> draw;
    };
    const Case cases[] = {
        {"oval", [](PortProcTable* t) { LongRect r = Rect(15, 15, 60, 50); t->oval(kVerbFrame, &r); }},
        {"line", [](PortProcTable* t) { LongPt a = Pt(10, 40), b = Pt(70, 40); t->line(&a, &b); }},
        {"diagonal", [](PortProcTable* t) { LongPt a = Pt(10, 10), b = Pt(60, 60); t->line(&a, &b); }},
        {"smoothed", [](PortProcTable* t) {
             struct {
                 PointBlock header;
                 LongPt points[4];
             } tri = {{0, 4}, {Pt(10, 70), Pt(40, 10), Pt(70, 70), Pt(10, 70)}};
             t->smoothPolygon(kVerbFrame, &tri.header);
         }},
        {"polygon", [](PortProcTable* t) {
             struct {
                 PointBlock header;
                 LongPt points[3];
             } open = {{0, 3}, {Pt(10, 60), Pt(40, 15), Pt(70, 60)}};
             t->polygon(kVerbFrame, &open.header);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        canvas().Clear(kWhite);
        procs()->resetState();
        SetPen(5);
        k.draw(procs());
        RECT solid = Bounds(canvas().NotWhite());
        canvas().Clear(kBlue);
        SetColours(kRed, kWhite);
        SetPenBits(0xAA, 0x55);
        k.draw(procs());
        RECT patterned = Bounds(canvas().Matching(kBlue, true));
        EXPECT_NEAR(patterned.left, solid.left, 1);
        EXPECT_NEAR(patterned.top, solid.top, 1);
        EXPECT_NEAR(patterned.right, solid.right, 1);
        EXPECT_NEAR(patterned.bottom, solid.bottom, 1);
        EXPECT_FALSE(canvas().Matching(kRed).empty());
    }
    // The band of a horizontal line is five pixels high with round ends.
    canvas().Clear(kBlue);
    LongPt a = Pt(20, 40), b = Pt(60, 40);
    procs()->line(&a, &b);
    for (int x = 22; x <= 58; x += 6) {
        int covered = 0;
        for (int y = 30; y < 50; ++y)
            covered += canvas().At(x, y) != kBlue;
        EXPECT_EQ(covered, 5) << x;
    }
    EXPECT_NE(canvas().At(18, 40), kBlue);  // the round cap reaches past the end
}

TEST_F(GdiShapeTest, PenModesCombineWithTheSurface)
{
    struct Case {
        int16_t mode;
        COLORREF onRed;
    };
    // A black pen over red: copy, mask, not-xor, merge-not, not-copy, xor.
    const Case cases[] = {
        {8, kBlack}, {9, kBlack}, {10, RGB(0, 255, 255)}, {11, kWhite}, {12, kWhite}, {14, kRed},
    };
    LongRect r = Rect(10, 10, 30, 30);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        canvas().Clear(kRed);
        procs()->resetState();
        procs()->setPenMode(k.mode);
        procs()->rect(kVerbFrame, &r);
        EXPECT_EQ(canvas().At(10, 20), k.onRed);
        EXPECT_EQ(canvas().At(20, 20), kRed);
    }
    // Exclusive-or twice leaves the surface as it was.
    canvas().Clear(kWhite);
    SetColours(kRed, kWhite);
    procs()->setPenMode(14);
    procs()->rect(kVerbFrame, &r);
    EXPECT_FALSE(canvas().NotWhite().empty());
    procs()->rect(kVerbFrame, &r);
    EXPECT_TRUE(canvas().NotWhite().empty());
}

TEST_F(GdiShapeTest, RotatedPortTurnsPolygonsAboutTheCentre)
{
    struct {
        PointBlock header;
        LongPt points[5];
    } square = {{0, 5}, {Pt(30, 30), Pt(50, 30), Pt(50, 50), Pt(30, 50), Pt(30, 30)}};
    SetColours(kBlack, kWhite);
    SetFillBits(0xFF, 0xFF);
    LongPt centre = Pt(40, 40);
    SetPortRotation(Fx(45), &centre);
    procs()->setRotationOn(1);
    procs()->polygon(kVerbFill | kVerbFrame, &square.header);
    // A diamond: its tips pass the square's sides, its corners are cut off.
    EXPECT_EQ(canvas().At(40, 40), kBlack);
    EXPECT_EQ(canvas().At(40, 27), kBlack);
    EXPECT_EQ(canvas().At(53, 40), kBlack);
    EXPECT_EQ(canvas().At(31, 31), kWhite);
    EXPECT_EQ(canvas().At(49, 49), kWhite);
    // Ninety degrees maps the square onto itself.
    canvas().Clear(kWhite);
    SetPortRotation(Fx(90), &centre);
    procs()->polygon(kVerbFill | kVerbFrame, &square.header);
    PixelSet turned = canvas().NotWhite();
    canvas().Clear(kWhite);
    procs()->setRotationOn(0);
    procs()->polygon(kVerbFill | kVerbFrame, &square.header);
    EXPECT_EQ(turned, canvas().NotWhite());
}

TEST_F(GdiShapeTest, OnePointPolygonShowsACross)
{
    struct {
        PointBlock header;
        LongPt points[1];
    } one = {{0, 1}, {Pt(30, 30)}};
    procs()->polygon(kVerbFrame, &one.header);
    PixelSet cross;
    for (int d = -5; d <= 5; ++d) {
        cross.insert({30 + d, 30 + d});
        cross.insert({30 - d, 30 + d});
    }
    EXPECT_EQ(canvas().NotWhite(), cross);
}

TEST_F(GdiShapeTest, SmoothedPolygonAndBezierPathFillTheirCurves)
{
    SetColours(kBlack, kWhite);
    SetFillBits(0xFF, 0xFF);
    struct {
        PointBlock header;
        LongPt points[4];
    } triangle = {{0, 4}, {Pt(10, 70), Pt(40, 10), Pt(70, 70), Pt(10, 70)}};
    procs()->smoothPolygon(kVerbFill | kVerbFrame, &triangle.header);
    EXPECT_EQ(canvas().At(40, 55), kBlack);
    EXPECT_EQ(canvas().At(40, 11), kWhite);  // the apex is cut by the smoothing
    EXPECT_EQ(canvas().At(25, 40), kBlack);  // the edge midpoints are on the curve
    // A circle of four cubic quarters, filled.
    canvas().Clear(kWhite);
    const Fixed k = 36204;  // 0.5523 of the radius 1.0
    auto p = [](Fixed h, Fixed v) { return LongPt{Fx(40) + v, Fx(40) + h}; };
    Fixed rr = Fx(20), c = FixMul(rr, k);
    struct {
        PointBlock header;
        LongPt points[16];
    } circle = {{0, 16},
                {p(rr, 0), p(rr, -c), p(c, -rr), p(0, -rr), p(0, -rr), p(-c, -rr), p(-rr, -c), p(-rr, 0),
                 p(-rr, 0), p(-rr, c), p(-c, rr), p(0, rr), p(0, rr), p(c, rr), p(rr, c), p(rr, 0)}};
    procs()->bezierPath(kVerbFill, &circle.header);
    EXPECT_EQ(canvas().At(40, 40), kBlack);
    EXPECT_EQ(canvas().At(40, 21), kBlack);
    EXPECT_EQ(canvas().At(25, 25), kWhite);
    // Within a pixel of the circle's box: the fill has no pen to close it.
    RECT box = Bounds(canvas().NotWhite());
    EXPECT_LE(std::abs(box.left - 20) + std::abs(box.top - 20), 1);
    EXPECT_LE(std::abs(box.right - 60) + std::abs(box.bottom - 60), 1);
}

TEST_F(GdiShapeTest, ArcObjectBoundsAreDoubledToTheOval)
{
    SetColours(kBlack, kWhite);
    LongRect oval = Rect(10, 10, 70, 70);
    procs()->arc(kVerbFrame, &oval, 0, kFixedHalfPi);
    PixelSet whole = canvas().NotWhite();
    ASSERT_FALSE(whole.empty());
    struct Case {
        const char* name;
        LongRect bounds;
        Fixed start, extent;
    };
    // The upper-right quarter given by its own bounds, and the same arc swept
    // backwards from its end.
    const Case cases[] = {
        {"quarter", Rect(40, 10, 70, 40), 0, kFixedHalfPi},
        {"near right angles", Rect(40, 10, 70, 40), 3, kFixedHalfPi - 4},
        {"negative", Rect(40, 10, 70, 40), kFixedHalfPi, -kFixedHalfPi},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        canvas().Clear(kWhite);
        procs()->setArrowsOn(1);
        procs()->setArrowEnds(1);
        procs()->arcNormalized(kVerbFrame, &k.bounds, k.start, k.extent);
        EXPECT_EQ(+port_.arrowEnds, 1);
        procs()->setArrowsOn(0);
        EXPECT_EQ(canvas().NotWhite(), whole);
    }
}

TEST_F(GdiShapeTest, SnapArcAngleSnapsWithinFiveUnits)
{
    struct Case {
        Fixed in, out;
    };
    const Case cases[] = {
        {5, 0}, {6, 6}, {kFixedTwoPi - 5, 0}, {kFixedTwoPi - 6, kFixedTwoPi - 6}, {kFixedHalfPi + 5, kFixedHalfPi},
        {kFixedPi - 5, kFixedPi}, {kFixedThreeHalfPi + 4, kFixedThreeHalfPi}, {kFixedPi + 6, kFixedPi + 6},
        {-kFixedHalfPi, kFixedThreeHalfPi}, {kFixedTwoPi + kFixedPi + 2, kFixedPi},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SnapArcAngle(k.in), k.out) << k.in;
}

TEST_F(GdiShapeTest, ArcSectorPolygonWalksTheQuadrants)
{
    RECT r = {0, 0, 20, 20};
    struct Case {
        POINT start, end;
        int16_t full;
        std::vector<POINT> corners;
    };
    const Case cases[] = {
        {{20, 5}, {15, 0}, 0, {{20, 0}}},                    // within the upper right
        {{20, 5}, {0, 15}, 0, {{20, 0}, {0, 0}, {0, 20}}},   // upper right to lower left
        {{5, 20}, {20, 15}, 0, {{0, 20}, {20, 20}}},         // lower left to lower right
        {{15, 0}, {20, 5}, 1, {{20, 0}, {0, 0}, {0, 20}, {20, 20}, {20, 0}}},  // nearly all the way
    };
    for (const Case& k : cases) {
        POINT out[kArcSectorMaxPoints];
        int16_t n = BuildArcSectorPolygon(&r, k.start, k.end, out, k.full);
        ASSERT_EQ(n, static_cast<int16_t>(k.corners.size() + 3));
        EXPECT_EQ(out[0].x, 10);
        EXPECT_EQ(out[1].x, k.start.x);
        for (size_t i = 0; i < k.corners.size(); ++i) {
            EXPECT_EQ(out[2 + i].x, k.corners[i].x) << i;
            EXPECT_EQ(out[2 + i].y, k.corners[i].y) << i;
        }
        EXPECT_EQ(out[n - 1].y, k.end.y);
    }
}

// Clip verbs combine shapes into the port's region.

// Clears the surface unclipped, then paints the whole of it through the
// port's clip region.
PixelSet Painted(Canvas& c, PortProcTable* procs)
{
    SelectClipRgn(c.dc(), 0);
    c.Clear(RGB(255, 255, 255));
    procs->applyClip();
    LongRect all = Rect(0, 0, 79, 79);
    procs->rect(kVerbPaint, &all);
    // GetPixel answers no colour for clipped pixels.
    SelectClipRgn(c.dc(), 0);
    return c.NotWhite();
}

TEST_F(GdiShapeTest, ClipVerbsSaveNarrowApplyAndRestore)
{
    EXPECT_EQ(procs()->saveClip(), 0);
    ASSERT_NE(+port_.clipRegion, 0);
    LongRect a = Rect(10, 10, 40, 40), b = Rect(30, 30, 60, 60);
    struct Case {
        const char* name;
        int16_t second;
        PixelSet expected;
    };
    PixelSet ra = RectPixels(10, 10, 41, 41), rb = RectPixels(30, 30, 61, 61);
    PixelSet both = ra, onlyA = ra, common;
    both.insert(rb.begin(), rb.end());
    for (auto p : rb) {
        onlyA.erase(p);
        if (ra.count(p))
            common.insert(p);
    }
    const Case cases[] = {
        {"set", kVerbClipSet, rb},
        {"union", kVerbClipUnion, both},
        {"difference", kVerbClipDiff, onlyA},
        {"intersection", kVerbClipSect, common},
        {"first bit wins", static_cast<int16_t>(kVerbClipSect | kVerbClipUnion), both},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        procs()->rect(kVerbClipSet, &a);
        procs()->rect(k.second, &b);
        EXPECT_EQ(GetAppGlobalShort(kAppGlobalClipError), 0);
        procs()->applyClip();
        EXPECT_EQ(Painted(canvas(), procs()), k.expected);
    }
    // Painting and clipping in one verb: the clip changes and the shape shows.
    canvas().Clear(kWhite);
    procs()->rect(kVerbClipSet | kVerbPaint, &a);
    EXPECT_EQ(canvas().NotWhite(), ra);
    // Giving the saved 0 back leaves the DC unclipped and the port without a region.
    procs()->setClipRgn(0);
    EXPECT_EQ(+port_.clipRegion, 0);
    EXPECT_EQ(Painted(canvas(), procs()).size(), RectPixels(0, 0, 80, 80).size());
}

TEST_F(GdiShapeTest, ClipWithoutRegionOrWithEmptyShapeFails)
{
    LongRect a = Rect(10, 10, 40, 40);
    procs()->rect(kVerbClipSect, &a);
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalClipError), 1);
    EXPECT_TRUE(canvas().NotWhite().empty());
    // A rectangle that maps to nothing (no width, no pen) changes no clip.
    HRGN saved = SaveAndClipToRect(&a);
    EXPECT_EQ(saved, 0);
    SetAppGlobalShort(kAppGlobalClipError, 0);
    SetPen(0);
    LongRect flat = Rect(50, 10, 50, 40);
    procs()->rect(kVerbClipSet | kVerbPaint, &flat);
    procs()->applyClip();
    SetPen(1);
    EXPECT_EQ(Painted(canvas(), procs()), RectPixels(10, 10, 41, 41));
    procs()->setClipRgn(saved);
}

TEST_F(GdiShapeTest, SaveClipGivesTheOldRegionAndKeepsACopy)
{
    HRGN first = procs()->saveClip();
    EXPECT_EQ(first, 0);
    LongRect a = Rect(10, 10, 40, 40), b = Rect(20, 20, 30, 30);
    procs()->rect(kVerbClipSet, &a);
    HRGN outer = procs()->saveClip();
    ASSERT_NE(outer, 0);
    EXPECT_NE(outer, +port_.clipRegion);
    procs()->rect(kVerbClipSect, &b);
    procs()->applyClip();
    EXPECT_EQ(Painted(canvas(), procs()), RectPixels(20, 20, 31, 31));
    procs()->setClipRgn(outer);
    EXPECT_EQ(Painted(canvas(), procs()), RectPixels(10, 10, 41, 41));
    procs()->setClipRgn(first);
}

}  // namespace

namespace {

TEST_F(GdiShapeTest, LargeScaleArcsAsCurvesFollowTheGdiArc)
{
    // At scale 1 GDI draws the arc; above 4.0 it is stroked as cubic segments.
    // Both give the same quarter of the same oval.
    struct Case {
        Fixed start, extent;
    };
    const Case cases[] = {{0, kFixedHalfPi}, {kFixedHalfPi, kFixedPi}, {kFixedPi, -kFixedHalfPi}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.start);
        canvas().Clear(kWhite);
        procs()->setScale(kFixedOne, 0);
        LongRect big = Rect(10, 10, 70, 70);
        procs()->arc(kVerbFrame, &big, k.start, k.extent);
        RECT gdi = Bounds(canvas().NotWhite());
        canvas().Clear(kWhite);
        procs()->setScale(5 * kFixedOne, 0);
        LongRect small = Rect(2, 2, 14, 14);
        procs()->arc(kVerbFrame, &small, k.start, k.extent);
        RECT curves = Bounds(canvas().NotWhite());
        EXPECT_LE(std::abs(curves.left - gdi.left), 1);
        EXPECT_LE(std::abs(curves.top - gdi.top), 1);
        EXPECT_LE(std::abs(curves.right - gdi.right), 1);
        EXPECT_LE(std::abs(curves.bottom - gdi.bottom), 1);
    }
}

TEST_F(GdiShapeTest, ShapesFollowTheViewScaleAndOrigin)
{
    procs()->setScale(2 * kFixedOne, 0);
    LongPt origin = Pt(5, 5);
    procs()->setOrigin(&origin);
    LongRect r = Rect(10, 10, 20, 15);
    procs()->rect(kVerbFrame, &r);
    EXPECT_TRUE(SameRect(Bounds(canvas().NotWhite()), RECT{10, 10, 31, 21}));
}

}  // namespace

namespace {

TEST_F(GdiShapeTest, ArcClipIsTheSectorOfTheOval)
{
    EXPECT_EQ(procs()->saveClip(), 0);
    LongRect oval = Rect(10, 10, 70, 70);
    struct Case {
        Fixed start, extent;
        std::vector<std::pair<int, int>> inside, outside;
    };
    const Case cases[] = {
        {0, kFixedHalfPi, {{55, 25}, {45, 15}}, {{25, 25}, {55, 55}, {68, 12}}},
        {kFixedHalfPi, kFixedPi + kFixedHalfPi, {{25, 25}, {25, 55}, {55, 55}}, {{55, 25}, {12, 12}}},
        {0, -kFixedHalfPi, {{55, 55}}, {{55, 25}, {25, 55}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.start);
        procs()->arc(kVerbClipSet, &oval, k.start, k.extent);
        EXPECT_EQ(GetAppGlobalShort(kAppGlobalClipError), 0);
        PixelSet painted = Painted(canvas(), procs());
        for (auto p : k.inside)
            EXPECT_TRUE(painted.count(p)) << p.first << "," << p.second;
        for (auto p : k.outside)
            EXPECT_FALSE(painted.count(p)) << p.first << "," << p.second;
    }
    procs()->setClipRgn(0);
}

}  // namespace
