// Ruler units: a unit record's points per unit for the screen and the
// document, and the label spacing it gives the document, scaled or not.
#include "tests/shell_interaction/interaction_fixture.h"

#include "document/document_state.h"
#include "shell/document/ruler_units.h"

namespace {

// Converts to 16.16 fixed point and drops what is left over: 72 / 2.54 = 28.3465 becomes 1857713,
// or 0x001C58B1.
constexpr Fixed F(double v)
{
    return static_cast<Fixed>(v * 65536.0);
}

RulerUnitRecord Unit(int16_t kind, int16_t subdivisions, int16_t levels, double step, double points)
{
    RulerUnitRecord unit{};
    unit.kind = kind;
    unit.subdivisions = subdivisions;
    unit.levels = levels;
    unit.labelStep = F(step);
    unit.pointsPerUnit = F(points);
    unit.scaleNumerator = F(1.0);
    unit.scaleDenominator = F(1.0);
    return unit;
}

// The screen counts 75 points to the inch and the document 72. A kind that is not known, here 9,
// gets 0.
TEST(RulerUnits, PointsPerUnitForScreenAndDocument)
{
    const struct {
        int16_t kind;
        int16_t screen;
        Fixed points;
    } cases[] = {
        {kUnitInch, 1, F(75)},
        {kUnitInch, 0, F(72)},
        {kUnitPoint, 1, F(1)},
        {kUnitCentimetre, 1, F(75 / 2.54)},
        {kUnitCentimetre, 0, 0x001C58B1}, // 72 / 2.54
        {kUnitPica, 1, F(12)},            // 12.5 without its fraction
        {kUnitPica, 0, F(12)},
        {9, 0, 0},
    };
    for (const auto& k : cases) {
        // The record starts with 99 points per unit, which no case expects, so a value left
        // unchanged would fail.
        RulerUnitRecord unit = Unit(k.kind, 10, 0, 1.0, 99.0);
        SetUnitScale(&unit, k.screen);
        EXPECT_NEAR(unit.pointsPerUnit, k.points, 1) << "kind " << k.kind << " screen " << k.screen;
    }
}

class RulerUnitDocument : public InteractionTest {};

TEST_F(RulerUnitDocument, TheUnitSetsTheLabelSpacing)
{
    RulerUnitRecord cm = Unit(kUnitCentimetre, 10, 0, 2.0, 72 / 2.54);
    SetRulerUnit(&cm, 0);
    DocumentState& doc = TheDocumentState();
    // The state is packed: its fields are read by copy.
    auto distance = [&doc] { return Fixed{doc.resolution}; };
    auto step = [&doc] { return int16_t{doc.rulerUnit}; };
    EXPECT_EQ(int16_t{doc.rulerWord82}, kUnitCentimetre);
    EXPECT_EQ(int16_t{doc.rulerWord84}, 10);
    EXPECT_EQ(step(), 2);
    // The label step of 2 times 28.3465 points per centimetre gives about 56.69 points. The
    // tolerance of 2 covers the last bits lost in each factor.
    EXPECT_NEAR(distance(), F(2 * 72 / 2.54), 2) << "two centimetres between labels";

    RulerUnitRecord points = Unit(kUnitPoint, 10, 0, 100.0, 1.0);
    // Makes the scale 100 to 1. With a second argument of 1 the label step is divided by it, 100 /
    // 100 = 1, while the distance between labels stays 100 points.
    points.scaleNumerator = F(100.0);
    SetRulerUnit(&points, 1);
    EXPECT_EQ(step(), 1) << "100 x 1/100, at least 1";
    EXPECT_EQ(distance(), F(100)) << "a label every 100 points";

    // With 0 the scale is left out of the label step, which stays 100; the distance is the same
    // either way.
    SetRulerUnit(&points, 0);
    EXPECT_EQ(step(), 100);
    EXPECT_EQ(distance(), F(100));
}

} // namespace
