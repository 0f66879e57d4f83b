// Dashed strokes on a memory surface: the pattern's phase runs on across
// corners, Bezier pieces and the port's phase; thick dashes close their
// corners.
#include "core/app_globals.h"
#include "render/dash_stroking.h"
#include "render/gdi_shape_procs.h"
#include "tests/render/gdi_port_fixture.h"

namespace {

class DashStrokeTest : public GdiPortTest {
protected:
    void SetDash(std::initializer_list<int> lengths)
    {
        DashRecord dash = {};
        for (int n : lengths)
            dash.lengths[dash.count++] = Fx(n);
        procs()->setDashRecord(&dash);
    }
    void SetPenPoints(int n) { procs()->setPenSize(Fx(n), Fx(n)); }

    template <size_t N>
    void DrawPolyline(int16_t verb, const LongPt (&pts)[N])
    {
        struct {
            PointBlock header;
            LongPt points[N];
        } path;
        path.header = PointBlock{0, static_cast<uint32_t>(N)};
        for (size_t i = 0; i < N; ++i)
            path.points[i] = pts[i];
        procs()->polygon(verb, &path.header);
    }

public:
    bool Inked(int x, int y) { return canvas().At(x, y) != kWhite; }
};

struct Sample {
    int x, y;
    bool inked;
};

void ExpectSamples(DashStrokeTest* test, std::initializer_list<Sample> samples)
{
    for (const Sample& s : samples) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        EXPECT_EQ(test->Inked(s.x, s.y), s.inked) << "at " << s.x << "," << s.y;
    }
}

TEST_F(DashStrokeTest, PolylinePhaseRunsOnAroundACorner)
{
    SetPenPoints(1);
    SetDash({10, 5});
    // 33 points across, then down: the dash that starts 3 before the corner
    // continues 7 after it.
    const LongPt path[] = {Pt(10, 20), Pt(43, 20), Pt(43, 60)};
    DrawPolyline(kVerbFrame, path);
    ExpectSamples(this, {{12, 20, true}, {18, 20, true}, {22, 20, false}, {27, 20, true},
                         {37, 20, false}, {41, 20, true}, {43, 23, true}, {43, 26, true},
                         {43, 29, false}, {43, 31, false}, {43, 34, true}, {43, 40, true},
                         {43, 44, false}});
}

TEST_F(DashStrokeTest, PortPhaseShiftsThePattern)
{
    SetPenPoints(1);
    SetDash({10, 5});
    procs()->setDashPhase(Fx(4));
    LongPt a = Pt(10, 20), b = Pt(70, 20);
    procs()->line(&a, &b);
    // Six points of the first dash are left, then the gap.
    ExpectSamples(this, {{10, 20, true}, {15, 20, true}, {17, 20, false}, {20, 20, false},
                         {22, 20, true}, {30, 20, true}, {32, 20, false}});
}

TEST_F(DashStrokeTest, StretchedPatternUnderVariable57)
{
    SetPenPoints(1);
    SetDash({25, 25});
    SetAppGlobalShort(kAppGlobalDashStretch, 1);
    LongPt a = Pt(0, 20), b = Pt(79, 20);
    procs()->line(&a, &b);
    SetAppGlobalShort(kAppGlobalDashStretch, 0);
    // 26 on, 26 off, instead of 25 and 25.
    ExpectSamples(this, {{25, 20, true}, {27, 20, false}, {51, 20, false}, {53, 20, true}});
}

TEST_F(DashStrokeTest, BezierPathKeepsPhaseAcrossPieces)
{
    SetPenPoints(1);
    SetDash({6, 6});
    // Two straight pieces as Bezier segments: 30 along, then 30 down.
    struct {
        PointBlock header;
        LongPt points[8];
    } path;
    path.header = PointBlock{0, 8};
    const LongPt pts[8] = {Pt(10, 10), Pt(20, 10), Pt(30, 10), Pt(40, 10),
                           Pt(40, 10), Pt(40, 20), Pt(40, 30), Pt(40, 40)};
    for (int i = 0; i < 8; ++i)
        path.points[i] = pts[i];
    procs()->bezierPath(kVerbFrame, &path.header);
    // Period 12: the first piece ends exactly at the end of a dash (24..30),
    // so the second starts with the gap 30..36, then 6 on.
    ExpectSamples(this, {{12, 10, true}, {18, 10, false}, {24, 10, true}, {32, 10, false}, {37, 10, true},
                         {40, 13, false}, {40, 15, false}, {40, 19, true}, {40, 21, true},
                         {40, 25, false}});
}

TEST_F(DashStrokeTest, ThickDashFillsItsCorner)
{
    SetPenPoints(6);
    SetDash({40, 10});
    const LongPt path[] = {Pt(10, 20), Pt(40, 20), Pt(40, 60)};
    DrawPolyline(kVerbFrame, path);
    // The band bends at (40, 20): the outer corner is bevelled, not notched.
    ExpectSamples(this, {{25, 18, true}, {25, 22, true}, {40, 27, true}, {41, 19, true}, {40, 18, true},
                         {40, 35, false}, {40, 45, true}});
}

TEST_F(DashStrokeTest, DegeneratePatternsDrawSolidAndEnd)
{
    SetPenPoints(1);
    // A period under a quarter point, and all-zero lengths: both would walk
    // forever; they draw solid.
    for (int tiny : {0, 1}) {
        SCOPED_TRACE(tiny);
        canvas().Clear(kWhite);
        DashRecord dash = {};
        dash.count = 2;
        dash.lengths[0] = tiny;
        dash.lengths[1] = tiny;
        procs()->setDashRecord(&dash);
        LongPt a = Pt(10, 20), b = Pt(70, 20);
        procs()->line(&a, &b);
        for (int x = 10; x < 70; x += 7)
            EXPECT_TRUE(Inked(x, 20)) << x;
    }
}

TEST(DashIterator, AdvanceAndCountsFromOutsideBytes)
{
    DashRecord dash = {};
    dash.count = 200;  // bounded to 14 elements
    for (int i = 0; i < kMaxDashLengths; ++i)
        dash.lengths[i] = Fx(i + 1);
    DashState d;
    LongPt start = {0, 0};
    InitDashIterator(&d, &dash, kFixedOne, &start);
    // The record is packed: fields are read by copy.
    auto index = [&] { return uint16_t{d.index}; };
    auto consumed = [&] { return Fixed{d.consumed}; };
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(Fixed{d.elementLength}, Fx(1));
    // 1 + 2 + 3 = 6, then 1.5 into element 3 (length 4).
    AdvanceDash(Fx(6) + kFixedOne / 2 * 3, &d);
    EXPECT_EQ(index(), 3);
    EXPECT_EQ(consumed(), kFixedOne / 2 * 3);
    // The sum of all 14 is 105: a whole period returns to the same place.
    AdvanceDash(Fx(105), &d);
    EXPECT_EQ(index(), 3);
    EXPECT_EQ(consumed(), kFixedOne / 2 * 3);
}

}  // namespace
