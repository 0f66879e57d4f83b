// Arrowheads through the PostScript procedures: the head is painted with the
// pen's paint and the stroke stops short under it, on lines, polygons,
// Bezier curves and arcs; a dimension line clips its label's box out.
#include "basalt/basalt.h"
#include "core/services.h"
#include "render/gdi_shape_procs.h"
#include "shapes/kinds/arrowheads.h"
#include "tests/postscript_port/port_fixture.h"

namespace {

class PSArrowsTest : public PSPortTest {
protected:
    void SetUp() override
    {
        PSPortTest::SetUp();
        MakeServiceThunk(); // the list that holds heads back is a basalt cluster
        ArrowRecord style = kBuiltInArrowStyles[1];
        Procs()->setLineArrows(&style);
        Procs()->setArrowEnds(kArrowAtEnd);
        Procs()->setArrowsOn(1);
    }
    void TearDown() override
    {
        InitBasalt(nullptr);
        FreeServiceThunk();
        PSPortTest::TearDown();
    }
};

// The head at the end of a line from (10, 10) to (100, 10): a closed path
// from the tip, painted with the pen.
const char kHeadAt100[] = "100. 10. mt\r\n88.54956 5.83288 li\r\n14.16711 lv\r\n100. 10. li\r\ncp\r\ndp\r\n";

TEST_F(PSArrowsTest, TheShaftOfALineStopsUnderItsHead)
{
    LongPt a = {Fx(10), Fx(10)}, b = {Fx(10), Fx(100)};
    Procs()->line(&a, &b);
    std::string text = Take();
    size_t head = text.find(kHeadAt100);
    ASSERT_NE(head, std::string::npos) << text;
    EXPECT_EQ(text.substr(head + sizeof kHeadAt100 - 1), "10. 10. mt\r\n88.54956 lh\r\nds\r\n");
}

TEST_F(PSArrowsTest, APolygonCarriesTheHeadOnItsLastSegment)
{
    auto open = Block({{10, 10}, {10, 30}, {40, 30}});
    Procs()->polygon(kVerbFrame, AsBlock(open));
    std::string text = Take();
    EXPECT_NE(text.find("%%NumPoints: 3 \r\n10. 10. mt\r\n30. lv\r\nds\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("40. 30. mt\r\n28.54956 25.83288 li\r\n"), std::string::npos) << text;
    const std::string tail = "10. 30. mt\r\n28.54956 lh\r\nds\r\n";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

TEST_F(PSArrowsTest, ACurveIsTrimmedUnderItsHeadWhichIsDrawnAfterIt)
{
    auto curve = Block({{10, 10}, {20, 0}, {40, 0}, {50, 10}, {50, 10}, {60, 20}, {70, 20}, {80, 10}});
    Procs()->bezierPath(kVerbFrame, AsBlock(curve));
    std::string text = Take();
    // Butt ends for the curve; its last piece ends short of (80, 10).
    EXPECT_NE(text.find("0 lc\r\n1 lj\r\n%%NumPoints: 7 \r\n10. 10. mt\r\n20. 0. 40. 0. 50. 10. ct\r\n"),
              std::string::npos)
        << text;
    size_t stroke = text.find("ds\r\n");
    ASSERT_NE(stroke, std::string::npos);
    EXPECT_EQ(text.find("80. 10. ct"), std::string::npos) << text;
    EXPECT_NE(text.find("80. 10. mt\r\n", stroke), std::string::npos) << "the head, after the stroke";
    const int16_t cap = CurrentPort()->lineCap;
    EXPECT_EQ(cap, 1) << "the port's cap is set back";
}

TEST_F(PSArrowsTest, ADimensionLineLeavesItsLabelOutOfTheStroke)
{
    Procs()->setArrowEnds(kArrowAtEnd | 4);
    LongPt a = {Fx(10), Fx(10)}, b = {Fx(10), Fx(100)};
    Procs()->line(&a, &b);
    std::string text = Take();
    size_t clip = text.find("hs\r\nclippath\r\n");
    ASSERT_NE(clip, std::string::npos) << text;
    size_t rule = text.find(" rp\r\n0 hc\r\n10. 10. mt\r\n88.54956 lh\r\nds\r\nhe\r\n", clip);
    EXPECT_NE(rule, std::string::npos) << text;
}

TEST_F(PSArrowsTest, ADimensionArcStopsShortOfBothHeads)
{
    Procs()->setArrowEnds(kArrowAtEnd | kArrowAtStart);
    LongRect r = LRect(10, 20, 50, 60);
    Procs()->arc(kVerbFrame, &r, 0, 102944);
    std::string text = Take();
    // Without heads the arc would run from 0 to 270 degrees.
    EXPECT_NE(text.find("328.02343 301.97656 20. 20. 30. 40. as\r\nds\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("50. 40. mt\r\n"), std::string::npos) << "the head at the start";
    EXPECT_NE(text.find("30. 20. mt\r\n"), std::string::npos) << "the head at the end";
}

} // namespace
