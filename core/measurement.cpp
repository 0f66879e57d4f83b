#include "core/measurement.h"

#include <cmath>

#include "core/counted_string.h"
#include "core/decimal_text.h"
#include "core/extended.h"
#include "core/unit_settings.h"

namespace {

constexpr int kDenominator = 16;

// Values beyond this have no 64-bit whole part; no Fixed distance comes near it.
constexpr long double kLargestWhole = 9.2e18L;

// A value the formatters can take apart: infinities and NaN (from a zero unit
// factor) become 0, and magnitudes are clamped below 2^63.
long double Tame(long double x)
{
    if (!std::isfinite(x))
        return 0.0L;
    if (x > kLargestWhole)
        return kLargestWhole;
    if (x < -kLargestWhole)
        return -kLargestWhole;
    return x;
}

// The whole part of a tamed magnitude; rest receives what is left (0 to 1).
uint64_t WholePart(long double magnitude, long double* rest)
{
    uint64_t whole = static_cast<uint64_t>(magnitude);
    *rest = magnitude - static_cast<long double>(whole);
    return whole;
}

// Removes common factors of 2 from n / d.
void ReduceSixteenths(int32_t* n, int32_t* d)
{
    while (*n != 0 && *n % 2 == 0) {
        *n /= 2;
        *d /= 2;
    }
}

void AppendRatio(unsigned char* out, int32_t n, int32_t d)
{
    PStrAppendDecimal(out, static_cast<uint64_t>(n));
    PStrAppendChar(out, '/');
    PStrAppendDecimal(out, static_cast<uint64_t>(d));
}

// blank, "0", mark, blank.
void ZeroWithMark(unsigned char* out, char mark)
{
    out[0] = 0;
    PStrAppendText(out, " 0");
    PStrAppendChar(out, mark);
    PStrAppendChar(out, ' ');
}

void EnsureTrailingBlank(unsigned char* text)
{
    if (text[0] == 0 || text[text[0]] != ' ')
        PStrAppendChar(text, ' ');
}

// The number of decimals the precision asks for: log10 of it.
int16_t PrecisionDecimals(int16_t precision)
{
    int16_t n = 0;
    while (precision >= 10) {
        precision /= 10;
        ++n;
    }
    return n;
}

} // namespace

void FormatFraction(long double x, unsigned char* out)
{
    if (!out)
        return;
    out[0] = 0;
    x = Tame(x);
    long double rest;
    uint64_t whole = WholePart(std::fabs(x), &rest);
    int32_t n = static_cast<int32_t>(std::floor(rest * kDenominator + 0.5L));
    int32_t d = kDenominator;
    if (n >= kDenominator) {
        ++whole;
        n = 0;
    }
    // A value that rounds to nothing still reads as a number, not as an empty
    // text or a lone sign.
    if (whole == 0 && n == 0) {
        PStrAppendChar(out, '0');
        return;
    }
    ReduceSixteenths(&n, &d);
    if (x < 0.0L)
        PStrAppendChar(out, '-');
    if (whole != 0)
        PStrAppendDecimal(out, whole);
    if (whole != 0 && n != 0)
        PStrAppendChar(out, ' ');
    if (n != 0)
        AppendRatio(out, n, d);
}

void FormatInchesFraction(Fixed inches, unsigned char* out)
{
    if (!out)
        return;
    out[0] = 0;
    uint64_t magnitude = inches < 0 ? 0u - static_cast<uint32_t>(inches) : static_cast<uint32_t>(inches);
    uint64_t sixteenths = (magnitude * kDenominator + 0x8000) >> 16;
    int32_t n = sixteenths > 0x7FFF ? 0x7FFF : static_cast<int32_t>(sixteenths);
    int32_t whole = n / kDenominator;
    n %= kDenominator;
    int32_t d = kDenominator;
    ReduceSixteenths(&n, &d);
    if (whole == 0 && n == 0)
        return;
    PStrAppendChar(out, ' ');
    if (inches < 0)
        PStrAppendChar(out, '-');
    if (whole != 0)
        PStrAppendDecimal(out, static_cast<uint64_t>(whole));
    if (whole != 0 && n != 0)
        PStrAppendChar(out, ' ');
    if (n != 0)
        AppendRatio(out, n, d);
    PStrAppendChar(out, kInchMark);
    PStrAppendChar(out, ' ');
}

void FormatFeetInchesFraction(long double inches, unsigned char* out)
{
    if (!out)
        return;
    out[0] = 0;
    inches = Tame(inches);
    long double feet = inches / 12.0L;
    long double wholeFeet = std::trunc(feet);
    long double restInches = (feet - wholeFeet) * 12.0L;
    Str255 inchText;
    if (std::fabs(feet) >= 1.0L) {
        Str255 feetText;
        ExtendedToDecimalString(wholeFeet, feetText, 0);
        PStrAppendChar(out, ' ');
        PStrCat(out, feetText);
        PStrAppendChar(out, kFootMark);
        PStrAppendChar(out, ' ');
        FormatInchesFraction(X2Fix(std::fabs(restInches)), inchText);
        if (inchText[0] > 3)
            PStrCat(out, inchText);
        return;
    }
    FormatInchesFraction(X2Fix(restInches), out);
    if (out[0] == 0)
        ZeroWithMark(out, kInchMark);
}

void FormatFeetInches(long double feet, unsigned char* out)
{
    if (!out)
        return;
    out[0] = 0;
    feet = Tame(feet);
    if (feet == 0.0L) {
        ZeroWithMark(out, kFootMark);
        return;
    }
    long double rest;
    uint64_t wholeFeet = WholePart(std::fabs(feet), &rest);
    int32_t inches = static_cast<int32_t>(std::floor(rest * 12.0L + 0.5L));
    if (inches >= 12) {
        inches = 0;
        ++wholeFeet;
    }
    PStrAppendChar(out, ' ');
    if (feet < 0.0L)
        PStrAppendChar(out, '-');
    if (wholeFeet != 0) {
        PStrAppendDecimal(out, wholeFeet);
        PStrAppendChar(out, kFootMark);
        PStrAppendChar(out, '-');
    }
    PStrAppendDecimal(out, static_cast<uint64_t>(inches));
    PStrAppendChar(out, kInchMark);
    PStrAppendChar(out, ' ');
}

void PadFractionDigits(unsigned char* text)
{
    if (!text)
        return;
    const UnitSettings& u = CurrentUnitSettings();
    int count = 0;
    for (int16_t p = u.precision; p > 1; p /= 10)
        ++count;
    int separatorAt = 0;
    for (int i = 1; i <= text[0]; ++i) {
        if (text[i] == static_cast<unsigned char>(u.decimalSeparator)) {
            separatorAt = i;
            break;
        }
    }
    if (separatorAt == 0) {
        if (PStrAppendChar(text, u.decimalSeparator) != 0)
            return;
        separatorAt = text[0];
    }
    while (text[0] - separatorAt < count) {
        if (PStrAppendChar(text, '0') != 0)
            return;
    }
}

void FormatMeasurementAs(Fixed distance, unsigned char* out, int16_t allowFractions)
{
    if (!out)
        return;
    out[0] = 0;
    const UnitSettings& u = CurrentUnitSettings();
    bool inchFoot = u.unitClass == kUnitClassInchFoot;
    bool inches = inchFoot && allowFractions && u.unitMark == kInchMark;
    bool feet = inchFoot && u.unitMark == kFootMark;
    if (inches || feet) {
        if (distance == 0) {
            ZeroWithMark(out, u.unitMark);
            return;
        }
        long double units = Fix2X(distance) / Fix2X(u.factor) * u.multiplier;
        if (inches)
            FormatFeetInchesFraction(units, out);
        else
            FormatFeetInches(units, out);
        return;
    }
    long double value = Fix2X(FixDiv(distance, u.factor)) * u.multiplier;
    Str255 text;
    if (allowFractions) {
        FormatFraction(value, text);
    } else {
        ExtendedToDecimalString(value, text, PrecisionDecimals(u.precision));
        if (u.precision > 1)
            PadFractionDigits(text);
    }
    PStrAppendChar(out, ' ');
    PStrCat(out, text);
    EnsureTrailingBlank(out);
    PStrCat(out, u.suffix);
    EnsureTrailingBlank(out);
}

void FormatMeasurement(Fixed distance, unsigned char* out)
{
    FormatMeasurementAs(distance, out, CurrentUnitSettings().fractionModeOff == 0);
}

int16_t FormatDistanceInUnits(Fixed distance, unsigned char* out)
{
    return FixedToDecimalString(DistanceToUnits(distance), out, 1000);
}

int16_t FormatFixedWithPrecision(Fixed value, unsigned char* out)
{
    if (!out)
        return 0;
    int16_t precision = CurrentUnitSettings().precision;
    if (precision != 1)
        return FixedToDecimalString(value, out, precision);
    out[0] = 0;
    int32_t whole = value >> 16;
    if (whole < 0)
        PStrAppendChar(out, '-');
    PStrAppendDecimal(out, static_cast<uint64_t>(whole < 0 ? -static_cast<int64_t>(whole) : whole));
    return 0;
}

int16_t FormatPointsWithPrecision(int16_t points, unsigned char* out)
{
    return FormatFixedWithPrecision(DistanceToUnits(Long2Fix(points)), out);
}
