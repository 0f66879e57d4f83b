#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/decimal_text.h"
#include "core/extended.h"
#include "core/measurement.h"
#include "core/number_parse.h"
#include "core/unit_settings.h"

namespace {

std::string Text(const unsigned char* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

void SetSuffix(const char* suffix)
{
    unsigned char* s = CurrentUnitSettings().suffix;
    s[0] = static_cast<unsigned char>(std::strlen(suffix));
    std::memcpy(s + 1, suffix, s[0]);
}

constexpr Fixed F(double v)
{
    return static_cast<Fixed>(v * 65536.0);
}

// Every test starts from the program's defaults: 72 points per inch, two
// decimals, no suffix, decimal texts.
class Measurement : public testing::Test {
protected:
    void SetUp() override { CurrentUnitSettings() = UnitSettings{}; }
    void TearDown() override { CurrentUnitSettings() = UnitSettings{}; }

    std::string Format(Fixed d, int16_t allowFractions)
    {
        Str255 out;
        FormatMeasurementAs(d, out, allowFractions);
        return Text(out);
    }
};

TEST_F(Measurement, DecimalTexts)
{
    EXPECT_EQ(Format(F(144), 0), " 2.00 ");
    EXPECT_EQ(Format(0, 0), " 0.00 ");
    EXPECT_EQ(Format(F(-18), 0), " -.25 ");
    EXPECT_EQ(Format(F(-90), 0), " -1.25 ");
    SetSuffix("in.");
    EXPECT_EQ(Format(F(108), 0), " 1.50 in. ");
    CurrentUnitSettings().precision = 1000;
    EXPECT_EQ(Format(F(100), 0), " 1.389 in. ");
    CurrentUnitSettings().precision = 1;
    EXPECT_EQ(Format(F(100), 0), " 1 in. ");
    EXPECT_EQ(Format(F(-110), 0), " -2 in. ");
    CurrentUnitSettings().precision = 10;
    CurrentUnitSettings().decimalSeparator = ',';
    EXPECT_EQ(Format(F(108), 0), " 1,5 in. ");
}

TEST_F(Measurement, FractionTexts)
{
    EXPECT_EQ(Format(F(180), 1), " 2 1/2 ");     // 2.5 inches
    EXPECT_EQ(Format(F(4.5), 1), " 1/16 ");      // 0.0625 inches
    EXPECT_EQ(Format(F(54), 1), " 3/4 ");
    EXPECT_EQ(Format(F(-54), 1), " -3/4 ");
    EXPECT_EQ(Format(0, 1), " 0 ");
    EXPECT_EQ(Format(F(0.1), 1), " 0 ");         // rounds to nothing
    SetSuffix("in.");
    EXPECT_EQ(Format(F(213.84), 1), " 3 in. ");  // 2.97 rounds up to 3
    // FormatMeasurement follows the fraction mode.
    Str255 out;
    FormatMeasurement(F(180), out);
    EXPECT_EQ(Text(out), " 2.50 in. ");
    CurrentUnitSettings().fractionModeOff = 0;
    FormatMeasurement(F(180), out);
    EXPECT_EQ(Text(out), " 2 1/2 in. ");
}

TEST_F(Measurement, FeetAndInches)
{
    UnitSettings& u = CurrentUnitSettings();
    u.unitClass = kUnitClassInchFoot;
    u.unitMark = kFootMark;
    u.factor = F(864);  // points per foot
    EXPECT_EQ(Format(F(2160), 0), " 2'-6\" ");
    EXPECT_EQ(Format(F(864), 0), " 1'-0\" ");
    EXPECT_EQ(Format(F(432), 1), " 6\" ");
    EXPECT_EQ(Format(F(-2160), 0), " -2'-6\" ");
    EXPECT_EQ(Format(F(860), 0), " 1'-0\" ");    // 11.94 inches carry into a foot
    EXPECT_EQ(Format(0, 0), " 0' ");

    u.unitMark = kInchMark;
    u.factor = F(72);
    EXPECT_EQ(Format(0, 1), " 0\" ");
    EXPECT_EQ(Format(F(450), 1), " 6 1/4\" ");        // 6.25 inches
    EXPECT_EQ(Format(F(-450), 1), " -6 1/4\" ");
    EXPECT_EQ(Format(F(2196), 1), " 2'  6 1/2\" ");   // 30.5 inches
    EXPECT_EQ(Format(F(1728), 1), " 2' ");             // whole feet: no inches
    EXPECT_EQ(Format(F(-2196), 1), " -2'  6 1/2\" ");
    // Inch units without fractions are decimal texts.
    EXPECT_EQ(Format(F(108), 0), " 1.50 ");
}

TEST_F(Measurement, ExtendedToDecimalString)
{
    const struct {
        long double x;
        int16_t decimals;
        const char* text;
    } cases[] = {
        {2.999L, 2, "3.00"}, {-0.25L, 2, "-.25"}, {2.5L, 0, "3"}, {2.4L, 0, "2"},
        {0.0L, 2, "0.00"}, {-2.5L, 1, "-2.5"}, {1.005L, 2, "1.01"}, {12345.678L, 3, "12345.678"},
        {0.9999L, 3, "1.000"}, {-1e30L, 0, "-9200000000000000000"}, {-0.25L, 0, "0"},
        {-0.5L, 0, "-1"},
    };
    Str255 out;
    for (const auto& c : cases) {
        ExtendedToDecimalString(c.x, out, c.decimals);
        EXPECT_EQ(Text(out), c.text) << static_cast<double>(c.x);
    }
    CurrentUnitSettings().decimalSeparator = ',';
    ExtendedToDecimalString(1.5L, out, 1);
    EXPECT_EQ(Text(out), "1,5");
    ExtendedToDecimalStringWithPoint(1.5L, out, 1);
    EXPECT_EQ(Text(out), "1.5");
    EXPECT_EQ(CurrentUnitSettings().decimalSeparator, ',');
}

TEST_F(Measurement, FixedToDecimalString)
{
    const struct {
        Fixed v;
        int16_t scale;
        const char* text;
    } cases[] = {
        {F(1.05), 100, "1.05"}, {F(1.5), 100, "1.5"}, {F(2.0), 100, "2"}, {F(-0.5), 10, "-0.5"},
        {0, 100, "0"}, {F(20.0), 100, "20"}, {F(-12.25), 100, "-12.25"}, {F(0.999), 100, "1"},
        {F(3.14159), 1000, "3.142"}, {0x7FFFFFFF, 100, "32768"}, {F(-32768.0), 10, "-32768"},
        {F(1.5), 0, "2"},
    };
    Str255 out;
    for (const auto& c : cases) {
        EXPECT_EQ(FixedToDecimalString(c.v, out, c.scale), 0);
        EXPECT_EQ(Text(out), c.text) << c.v << " at " << c.scale;
    }
}

TEST_F(Measurement, PrecisionFormatters)
{
    Str255 out;
    FormatFixedWithPrecision(F(1.257), out);
    EXPECT_EQ(Text(out), "1.26");
    CurrentUnitSettings().precision = 1;
    FormatFixedWithPrecision(F(-3.5), out);
    EXPECT_EQ(Text(out), "-4");  // the high 16 bits: the floor
    FormatFixedWithPrecision(F(7.9), out);
    EXPECT_EQ(Text(out), "7");
    CurrentUnitSettings().precision = 10;
    FormatPointsWithPrecision(108, out);
    EXPECT_EQ(Text(out), "1.5");
    FormatDistanceInUnits(F(100), out);
    EXPECT_EQ(Text(out), "1.389");
    FormatDistanceInUnits(F(36), out);
    EXPECT_EQ(Text(out), "0.5");
}

TEST_F(Measurement, PadFractionDigits)
{
    Str255 text = {1, '3'};
    PadFractionDigits(text);
    EXPECT_EQ(Text(text), "3.00");
    Str255 some = {3, '3', '.', '5'};
    PadFractionDigits(some);
    EXPECT_EQ(Text(some), "3.50");
    CurrentUnitSettings().precision = 1000;
    PadFractionDigits(some);
    EXPECT_EQ(Text(some), "3.500");
}

TEST_F(Measurement, UnitConversions)
{
    UnitSettings& u = CurrentUnitSettings();
    EXPECT_EQ(DistanceToUnits(F(144)), F(2));
    EXPECT_EQ(UnitsToDistance(F(2)), F(144));
    u.factor = F(56.693);  // two centimetres per ruler step
    u.multiplier = 2;
    EXPECT_NEAR(DistanceToUnits(F(72)), F(2.54), 2);
    Fixed out = 0;
    PointsToUnits(72, &out);
    EXPECT_NEAR(out, F(2.54), 2);
    AreaToUnits(72 * 72, &out);
    EXPECT_NEAR(Fix2X(out), 2.54 * 2.54, 1e-4);
    u.factor = 0;
    PointsToUnits(0, &out);
    EXPECT_EQ(out, 0);  // 0 / 0 is no number, not a crash
    EXPECT_EQ(DistanceToUnits(F(1)), 0x7FFFFFFF);
}

// The program's ruler units (points per ruler step, units per step, label).
struct Unit {
    const char* name;
    double factor;
    int16_t multiplier;
    const char* suffix;
};

const Unit kUnits[] = {
    {"inch", 72.0, 1, "\""},
    {"inch, tenths", 72.0, 1, "in."},
    {"point", 100.0, 100, "pt."},
    {"centimetre", 56.6929, 2, "cm."},
    {"pica", 24.0, 2, "pica"},
    {"inch, five per step", 360.0, 5, ""},
};

TEST_F(Measurement, DecimalTextsRoundTripInEveryUnit)
{
    const double distances[] = {0, 1, 36, 72, 144.5, -18, -250.75, 1000, 5000.125, -32000};
    for (const Unit& unit : kUnits) {
        for (int16_t precision : {1, 10, 100, 1000}) {
            UnitSettings& u = CurrentUnitSettings();
            u = UnitSettings{};
            u.factor = F(unit.factor);
            u.multiplier = unit.multiplier;
            u.precision = precision;
            SetSuffix(unit.suffix);
            for (double d : distances) {
                Str255 text;
                FormatMeasurementAs(F(d), text, 0);
                Fixed units = 0;
                ASSERT_EQ(StringToFixed(text, &units), 0) << unit.name << " " << Text(text);
                // Half a unit of the last decimal, plus FixMul/FixDiv truncation.
                double tolerance = 0.5 / precision * unit.factor / unit.multiplier + 0.01;
                EXPECT_NEAR(Fix2X(UnitsToDistance(units)), d, tolerance)
                    << unit.name << " " << Text(text);
                long double real = 0;
                ASSERT_EQ(StringToReal(text, &real), 0) << Text(text);
                EXPECT_NEAR(static_cast<double>(real), Fix2X(units), 1e-4) << Text(text);
            }
        }
    }
}

} // namespace
