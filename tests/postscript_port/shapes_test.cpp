// The PostScript shape procedures: each slot's path and paint operators for a
// small shape, the paint operator of every verb, and the cache that keeps
// colour, pen, dash, cap and join operators from being written twice.
#include <cmath>

#include "print/ps_port.h"
#include "render/gdi_shape_procs.h"
#include "tests/postscript_port/port_fixture.h"

namespace {

constexpr Fixed kQuarterTurn = 102944; // pi / 2

TEST_F(PSPortTest, EveryVerbHasItsPaintOperator)
{
    struct Case {
        int16_t verb;
        int16_t close;
        const char* written;
    } cases[] = {
        {kVerbFrame, 0, "ds\r\n"},
        {kVerbFill, 0, "df\r\n"},
        {kVerbFrame | kVerbFill, 0, "db\r\n"},
        {kVerbErase, 0, "ef\r\n"},
        {kVerbErase | kVerbFrame, 0, "gs\r\nef\r\ngr\r\nds\r\n"},
        {kVerbErase | kVerbFill, 0, "ef\r\n"},
        {kVerbPaint, 0, "dp\r\n"},
        {kVerbPaint | kVerbFrame, 0, "gs\r\ndp\r\ngr\r\nds\r\n"},
        {0, 0, ""},
        {0, 1, "cp\r\n"},
        {kVerbFill, 1, "cp\r\ndf\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PSWritePaintOp(c.verb, c.close), 0);
        EXPECT_EQ(Take(), c.written) << c.verb << " " << c.close;
    }
}

TEST_F(PSPortTest, AShapeWithoutPenOrFillPatternLosesThoseBits)
{
    DrawPort* port = CurrentPort();
    port->penPattern.index = 0;
    EXPECT_EQ(PSPrepareVerb(kVerbFrame | kVerbFill), kVerbFill);
    Take();
    port->fillPattern.index = 0;
    LongRect r = LRect(10, 20, 30, 40);
    Procs()->rect(kVerbFrame | kVerbFill, &r);
    EXPECT_EQ(Take(), "") << "a shape left with nothing to paint writes nothing";
    Procs()->rect(0, &r);
    EXPECT_EQ(Take(), "10. 20. 30. 40. rp\r\n") << "verb 0 builds the path alone";
    // Erasing paints the background colour.
    EXPECT_EQ(PSPrepareVerb(kVerbErase), kVerbErase);
    EXPECT_EQ(Take(), "1. bg\r\n");
}

TEST_F(PSPortTest, RectanglesRoundRectanglesAndOvals)
{
    LongRect r = LRect(10, 20, 30, 40);
    Procs()->setPenSize(Fx(4), Fx(4));
    // Filled without a frame, the path is half the pen larger on every side.
    Procs()->rect(kVerbFill, &r);
    EXPECT_EQ(Take(), "1. fg\r\n8. 18. 32. 42. rp\r\ndf\r\n");
    // Framed: projecting caps and mitred corners for the rectangle only.
    Procs()->rect(kVerbFrame, &r);
    EXPECT_EQ(Take(), "0. pg\r\n4. 4. sp\r\n10. 20. 30. 40. rp\r\nds\r\n");
    const int16_t cap = CurrentPort()->lineCap, join = CurrentPort()->lineJoin;
    EXPECT_EQ(cap, 1) << "the port's cap is set back";
    EXPECT_EQ(join, 1);
    Procs()->oval(kVerbFrame, &r);
    EXPECT_EQ(Take(), "1 lc\r\n1 lj\r\n10. 10. 20. 30. ep\r\nds\r\n");
    // Corner sizes are held to the rectangle; a fill grows them by half the pen.
    Procs()->roundRect(kVerbFrame | kVerbFill, &r, Fx(8), Fx(40));
    EXPECT_EQ(Take(), "10. 20. 30. 40. 4. 10. rr\r\ndb\r\n");
    Procs()->roundRect(kVerbFill, &r, Fx(8), Fx(4));
    EXPECT_EQ(Take(), "8. 18. 32. 42. 6. 4. rr\r\ndf\r\n");
    // A corner size of 0 is a plain rectangle.
    Procs()->roundRect(kVerbFrame, &r, 0, Fx(4));
    EXPECT_EQ(Take(), "2 lc\r\n0 lj\r\n10. 20. 30. 40. rp\r\nds\r\n");
}

TEST_F(PSPortTest, WedgesAndArcsTurnTheirAnglesIntoClockwiseDegrees)
{
    LongRect r = LRect(10, 20, 30, 40);
    Procs()->wedge(kVerbFill, &r, 0, kQuarterTurn);
    EXPECT_EQ(Take(), "1. fg\r\n360. 270. 10. 10. 20. 30. wd\r\ndf\r\n");
    // Arcs bring both angles into 0..360; a filled arc is its wedge, then its stroke.
    Procs()->arc(kVerbFrame, &r, 0, kQuarterTurn);
    EXPECT_EQ(Take(), "0. pg\r\n1 lc\r\n1 lj\r\n0. 270. 10. 10. 20. 30. as\r\nds\r\n");
    Procs()->arc(kVerbFrame | kVerbFill, &r, kQuarterTurn, kQuarterTurn);
    EXPECT_EQ(Take(), "270. 180. 10. 10. 20. 30. wd\r\ndf\r\n270. 180. 10. 10. 20. 30. as\r\nds\r\n");
    // Degrees to the nearest 1/256.
    Fixed start, end;
    PSArcAngles(static_cast<Fixed>(std::lround(0.5 * M_PI / 180 * 65536)), kQuarterTurn, 0, &start, &end);
    EXPECT_EQ(start, 360 * 65536 - 32768);
    EXPECT_EQ(end, 270 * 65536 - 32768);
}

TEST_F(PSPortTest, LinesWriteOnlyTheStateThePrinterLacks)
{
    LongPt a = {Fx(5), Fx(5)}, b = {Fx(5), Fx(50)}, c = {Fx(9), Fx(50)};
    Procs()->setPenSize(Fx(2), Fx(2));
    Procs()->line(&a, &b);
    EXPECT_EQ(Take(), "0. pg\r\n2. 2. sp\r\n1 lc\r\n1 lj\r\n5. 5. mt\r\n50. lh\r\nds\r\n");
    Procs()->line(&a, &b);
    EXPECT_EQ(Take(), "5. 5. mt\r\n50. lh\r\nds\r\n") << "the same pen again: no state operators";
    Procs()->line(&b, &c);
    EXPECT_EQ(Take(), "50. 5. mt\r\n9. lv\r\nds\r\n");
    // A new colour is written; a pen of no width draws nothing.
    ColorStruct red{};
    RGBColor rgb = {0xFFFF, 0, 0};
    ColorSpecFromRGB(&rgb, &red);
    Procs()->setForeColor(&red);
    Procs()->line(&a, &c);
    EXPECT_EQ(Take(), "1. 0. 0. p3\r\n5. 5. mt\r\n50. 9. li\r\nds\r\n");
    Procs()->setPenSize(0, Fx(1));
    Procs()->line(&a, &c);
    EXPECT_EQ(Take(), "");
}

TEST_F(PSPortTest, DashesSetButtEndsAndHoldAtMostElevenLengths)
{
    DashRecord dash = {13, {}};
    for (int i = 0; i < kMaxDashLengths; ++i)
        dash.lengths[i] = Fx(i + 1);
    Procs()->setDashRecord(&dash);
    Procs()->setDashOn(1);
    LongPt a = {Fx(5), Fx(5)}, b = {Fx(9), Fx(50)};
    Procs()->line(&a, &b);
    EXPECT_EQ(Take(), "[ 1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11. ] 0. sd\r\n0. pg\r\n0 lc\r\n1 lj\r\n5. 5. mt\r\n"
                      "50. 9. li\r\nds\r\n");
    Procs()->line(&a, &b);
    EXPECT_EQ(Take(), "5. 5. mt\r\n50. 9. li\r\nds\r\n") << "the same dash is not written again";
    dash.count = 4;
    dash.lengths[2] = -Fx(1);
    Procs()->setDashRecord(&dash);
    Procs()->line(&a, &b);
    EXPECT_EQ(Take(), "[ 1. 2. ] 0. sd\r\n5. 5. mt\r\n50. 9. li\r\nds\r\n") << "up to the first negative length";
    Procs()->setDashOn(0);
    Procs()->line(&a, &b);
    EXPECT_EQ(Take(), "cd\r\n5. 5. mt\r\n50. 9. li\r\nds\r\n");
    PSWriteDash(nullptr, 0);
    dash.count = 0;
    PSWriteDash(&dash, 0);
    EXPECT_EQ(Take(), "cd\r\ncd\r\n");
}

TEST_F(PSPortTest, PolygonsCountTheirPointsAndCloseWhenTheEndsMeet)
{
    auto one = Block({{10, 10}});
    Procs()->polygon(kVerbFrame, AsBlock(one));
    EXPECT_EQ(Take(), "");
    auto closed = Block({{10, 10}, {10, 30}, {40, 30}, {10, 10}});
    Procs()->polygon(kVerbFrame | kVerbFill, AsBlock(closed));
    EXPECT_EQ(Take(), "0. pg\r\n1 lc\r\n1 lj\r\n1. fg\r\n%%NumPoints: 4 \r\n10. 10. mt\r\n30. lv\r\n40. lh\r\n"
                      "10. 10. li\r\ncp\r\ndb\r\n");
    auto open = Block({{10, 10}, {10, 30}});
    Procs()->polygon(kVerbFrame, AsBlock(open));
    EXPECT_EQ(Take(), "%%NumPoints: 2 \r\n10. 10. mt\r\n30. lv\r\nds\r\n");
}

TEST_F(PSPortTest, BezierPiecesOnTheirAnchorsAreLines)
{
    auto curve = Block({{10, 10}, {10, 10}, {40, 10}, {40, 10}, {40, 10}, {50, 10}, {50, 30}, {40, 40}});
    Procs()->bezierPath(kVerbFrame, AsBlock(curve));
    EXPECT_EQ(Take(), "0. pg\r\n1 lc\r\n1 lj\r\n%%NumPoints: 7 \r\n10. 10. mt\r\n40. lh\r\n"
                      "50. 10. 50. 30. 40. 40. ct\r\nds\r\n");
    auto three = Block({{10, 10}, {20, 10}, {30, 10}});
    Procs()->bezierPath(kVerbFrame, AsBlock(three));
    EXPECT_EQ(Take(), "") << "fewer than four points";
    // One piece on its own starts at its first anchor.
    const LongPt* points = BlockPoints(AsBlock(curve)) + 1;
    Procs()->bezierSegment(points + 4, 5, 8);
    EXPECT_EQ(Take(), "40. 10. mt\r\n50. 10. 50. 30. 40. 40. ct\r\nds\r\n");
    // A smoothed polygon is drawn as its Bezier curve.
    auto smooth = Block({{10, 10}, {40, 10}, {40, 40}});
    Procs()->smoothPolygon(kVerbFrame, AsBlock(smooth));
    std::string text = Take();
    EXPECT_EQ(text.rfind("%%NumPoints: 3 \r\n%%NumPoints: 4 \r\n10. 10. mt\r\n", 0), 0u) << text;
    EXPECT_NE(text.find(" 40. 40. ct\r\nds\r\n"), std::string::npos) << text;
}

TEST_F(PSPortTest, ClipSlotsBracketAClipPath)
{
    EXPECT_EQ(Procs()->saveClip(), static_cast<HRGN>(0));
    LongRect r = LRect(0, 0, 10, 10);
    Procs()->rect(kVerbClipSet, &r);
    Procs()->setFillRule(1);
    Procs()->applyClip();
    Procs()->setFillRule(2);
    Procs()->applyClip(); // no rule of PostScript's
    Procs()->setClipRgn(0);
    EXPECT_EQ(Take(), "hs\r\n0. 0. 10. 10. rp\r\n1 hc\r\nhe\r\n");
}

} // namespace
