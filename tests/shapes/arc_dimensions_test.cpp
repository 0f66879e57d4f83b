// Arcs as dimensions: the heads at their ends along the oval, the stroke
// shortened under them, and the angle label on the arc's middle, drawn into a
// memory surface.
#include <cmath>
#include <string>

#include "render/gdi_shape_procs.h"
#include "core/cordic.h"
#include "shapes/kinds/arc_dimensions.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/dimension_labels.h"
#include "tests/render/gdi_port_fixture.h"
#include "win/testing/gdi.h"

namespace {

constexpr double kPi = 3.14159265358979;

Fixed Radians(double r)
{
    return static_cast<Fixed>(std::lround(r * 65536.0));
}
double ToRadians(Fixed f)
{
    return f / 65536.0;
}

class ArcDimensionTest : public GdiPortTest {
protected:
    void SetUp() override
    {
        GdiPortTest::SetUp();
        procs()->setPenSize(Fx(1), Fx(1));
    }
    // A circle of radius 30 around (40, 40), heads of length 12.
    ArcDimensionRecord Circle(int16_t ends, double start, double extent)
    {
        ArcDimensionRecord d = {};
        d.ends = ends;
        d.centre = Pt(40, 40);
        d.radii = LongPt{Fx(30), Fx(30)};
        d.arrowLength = Fx(12);
        d.start = Radians(start);
        d.extent = Radians(extent);
        d.oval = Rect(10, 10, 70, 70);
        return d;
    }
    void SetArrows(const ArrowRecord& style, int16_t ends)
    {
        ArcArrowSetting setting = {style, ends};
        procs()->setArcArrows(&setting);
    }
    bool InkNear(int x, int y, int reach = 2)
    {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (canvas().At(x + dx, y + dy) != kWhite)
                    return true;
        return false;
    }
    void Save(const char* name)
    {
        RECT all = {0, 0, 80, 80};
        std::string path = testing::TempDir() + name;
        EXPECT_TRUE(WinplatSaveDCPng(dc(), &all, path.c_str()));
    }
};

TEST_F(ArcDimensionTest, HeadsShortenTheArcByTheirChord)
{
    SetArrows(kBuiltInArrowStyles[0], 3);
    // A quarter from 3 o'clock to 12 o'clock. A wedge of 12 points on a
    // radius of 30 spans 2 asin(6 / 30) = 0.4027 rad; the stroke stops one
    // degree short of that, walking in whole degrees.
    ArcDimensionRecord d = Circle(3, 0, kPi / 2);
    Fixed start = 0, extent = d.extent;
    MeasureArcDimensionLines(&d, &start, &extent);
    EXPECT_TRUE(canvas().NotWhite().empty());  // measured only
    const double chord = 2 * std::asin(6.0 / 30.0), degree = kPi / 180;
    EXPECT_NEAR(ToRadians(start), chord - degree, degree);
    EXPECT_NEAR(ToRadians(extent), kPi / 2 - 2 * (chord - degree), 2 * degree);

    // One head only: the other end keeps its angle.
    struct Case {
        int16_t ends;
        bool startMoves, endMoves;
    } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ends);
        ArcDimensionRecord one = Circle(c.ends, 0, kPi / 2);
        Fixed s = 0, e = one.extent;
        MeasureArcDimensionLines(&one, &s, &e);
        EXPECT_EQ(s != 0, c.startMoves);
        EXPECT_EQ(s + e != one.extent, c.endMoves);
    }
}

TEST_F(ArcDimensionTest, AnglesFarApartWalkNoMoreThanATurn)
{
    SetArrows(kBuiltInArrowStyles[0], 3);
    // A head longer than the whole oval, on an extent of many turns from a
    // tool: the walk stops after one turn instead of running for millions
    // of degrees.
    ArcDimensionRecord d = Circle(3, 0, 0);
    d.arrowLength = Fx(1000);
    Fixed start = 0, extent = 0x7FFF0000;
    MeasureArcDimensionLines(&d, &start, &extent);
    EXPECT_LE(start, kFixedTwoPi);
    EXPECT_GE(start, 0);
}

TEST_F(ArcDimensionTest, HeadsAreDrawnAtTheArcsEndsPointingAlongIt)
{
    SetArrows(kBuiltInArrowStyles[1], 3 | 4);
    ArcDimensionRecord d = Circle(3, 0, kPi / 2);
    Fixed start = 0, extent = d.extent;
    DrawArcDimensionLines(&d, &start, &extent);
    // Tips at 3 o'clock (70, 40) and 12 o'clock (40, 10); the heads lie on
    // the arc side of each tip, the arc's middle stays clear.
    EXPECT_TRUE(InkNear(69, 38));
    EXPECT_TRUE(InkNear(42, 11));
    EXPECT_FALSE(InkNear(69, 50));
    EXPECT_FALSE(InkNear(30, 11));
    EXPECT_FALSE(InkNear(61, 19));
    // The port's own arrows and dashes are back on afterwards.
    EXPECT_EQ(port_.arrowsOn, 1);
}

TEST_F(ArcDimensionTest, PortArcWithArrowsIsADimension)
{
    LongRect oval = Rect(10, 10, 70, 70);
    auto onArc = [](double angle, int* x, int* y) {
        *x = static_cast<int>(std::lround(40 + 30 * std::cos(angle)));
        *y = static_cast<int>(std::lround(40 - 30 * std::sin(angle)));
    };
    int mx, my;
    onArc(kPi / 4, &mx, &my);

    // Heads at both ends and the stroke between them.
    SetArrows(kBuiltInArrowStyles[1], 3);
    procs()->arc(kVerbFrame, &oval, 0, Radians(kPi / 2));
    EXPECT_TRUE(InkNear(69, 38));
    EXPECT_TRUE(InkNear(42, 11));
    EXPECT_TRUE(InkNear(mx, my, 1));
    const size_t withHeads = canvas().NotWhite().size();

    // With the label bit the extent is written over the arc's middle; the box
    // around the text is erased first.
    canvas().Clear(kWhite);
    SetArrows(kBuiltInArrowStyles[1], 3 | 4);
    procs()->setTextSize(8);
    procs()->arc(kVerbFrame, &oval, 0, Radians(kPi / 2));
    Save("/arc_dimension.png");
    EXPECT_TRUE(InkNear(69, 38));
    EXPECT_TRUE(InkNear(mx, my, 3));

    // Without arrows the plain arc reaches its ends, with far less ink.
    canvas().Clear(kWhite);
    SetArrows(kBuiltInArrowStyles[1], 0);
    procs()->arc(kVerbFrame, &oval, 0, Radians(kPi / 2));
    EXPECT_TRUE(InkNear(69, 40, 1));
    EXPECT_TRUE(InkNear(40, 11, 1));
    EXPECT_LT(canvas().NotWhite().size() + 20, withHeads);
}

TEST_F(ArcDimensionTest, AngleLabelReadsTheExtentOnTheArcsMiddle)
{
    procs()->setTextSize(10);
    LongRect oval = Rect(10, 10, 70, 70);
    // 45 degrees from 3 o'clock: the middle is at 22.5 degrees.
    LongRect bounds = {Fx(40), Fx(40), Fx(40), Fx(40)};
    DrawArcAngleLabel(&oval, 0, Radians(kPi / 4), &bounds);
    Save("/arc_angle_label.png");
    const double mid = kPi / 8;
    const double h = 40 + 30 * std::cos(mid), v = 40 - 30 * std::sin(mid);
    // Centred on the middle horizontally and around it vertically, grown by
    // 2 + 1 points around the text.
    EXPECT_NEAR((bounds.right / 65536.0 + std::max(bounds.left / 65536.0, h - 30)) / 2, h, 15);
    EXPECT_GT(bounds.right / 65536.0, h + 5);
    EXPECT_LT(bounds.top / 65536.0, v - 3);
    EXPECT_GT(bounds.bottom / 65536.0, v);
    PixelSet ink = canvas().NotWhite();
    ASSERT_FALSE(ink.empty());
    RECT r = Bounds(ink);
    EXPECT_NEAR((r.left + r.right) / 2.0, h, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2.0, v, 3);
    EXPECT_GT(r.right - r.left, 10);  // "45" and the degree sign
}

}  // namespace
