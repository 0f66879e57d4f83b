// The number formats of bound dialog fields: units, texts of values and
// values of typed texts.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/counted_string.h"
#include "core/decimal_text.h"
#include "core/extended.h"
#include "core/number_parse.h"
#include "core/unit_settings.h"
#include "shell/dialogs/fancy_controls.h"

namespace {

// Converts bound values to the text shown in a field and typed text back to values. Lengths are
// kept as 16.16 fixed-point points and pass through PointsPerUnit in both directions, with the
// ruler's zero point subtracted for display and added again on reading in formats 4 and 5. Percent
// and degrees are scaled by the upper limit instead. Units, precision and ruler settings are
// fetched at each call, so formatting and reading agree only while those settings stay the same.
constexpr int32_t kAppGlobalPrecision = 129;
constexpr int32_t kAppGlobalRulerUnit = 149;
constexpr int32_t kAppGlobalRulerMultiplier = 150;
constexpr int32_t kAppGlobalRulerZero = 151;
constexpr long double kPointsPerCentimeter = 72.0L / 2.54L;
constexpr int kTypedTextMax = 28;

// Digits after the separator: the base-10 logarithm of the precision.
int16_t PrecisionDigits()
{
    int16_t precision = GetAppGlobalShort(kAppGlobalPrecision);
    int16_t digits = 0;
    // A precision of 100 gives 2 digits; anything below 10, zero and negatives included, gives
    // none.
    while (precision >= 10) {
        precision = static_cast<int16_t>(precision / 10);
        ++digits;
    }
    return digits;
}

// The ruler zero point: whole points, horizontal then vertical.
void RulerZero(int16_t* horizontal, int16_t* vertical)
{
    int16_t words[2] = {0, 0};
    AccessAppGlobal(kAppGlobalRulerZero, words, kAppGlobalGet);
    *horizontal = words[0];
    *vertical = words[1];
}

int32_t ZeroOffset(uint8_t format)
{
    int16_t horizontal = 0;
    int16_t vertical = 0;
    RulerZero(&horizontal, &vertical);
    // Whole points become 16.16 by the factor 65536, and the product of a 16-bit number with it
    // still fits 32 bits.
    if (format == 4)
        return static_cast<int32_t>(horizontal) * 65536;
    if (format == 5)
        return static_cast<int32_t>(vertical) * 65536;
    return 0;
}

int32_t Saturate(long double value)
{
    // Only NaN differs from itself. It has to be caught here, because it would pass both limit
    // tests below and has no integer value.
    if (!(value == value))
        return 0;
    if (value >= static_cast<long double>(INT32_MAX))
        return INT32_MAX;
    if (value <= static_cast<long double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void CountedToText(const unsigned char* counted, char* out)
{
    // The first byte is the length, so out needs that many bytes and one more.
    memcpy(out, counted + 1, counted[0]);
    out[counted[0]] = '\0';
}

}  // namespace

long double PointsPerUnit(int16_t unit)
{
    switch (unit) {
    case kUnitRuler: {
        Fixed factor = 0;
        AccessAppGlobal(kAppGlobalRulerUnit, &factor, kAppGlobalGet);
        int16_t multiplier = GetAppGlobalShort(kAppGlobalRulerMultiplier);
        // An unset ruler unit counts as one point. This also keeps the result from being zero,
        // which matters because callers divide by it.
        if (factor == 0 || multiplier == 0)
            return 1.0L;
        return Fix2X(factor) / multiplier;
    }
    case kUnitCentimeters:
        return kPointsPerCentimeter;
    case kUnitInches:
        return 72.0L;
    case kUnitPicas:
        return 12.0L;
    default:
        return 1.0L;
    }
}

Fixed UnitValueToPoints(long double value, int16_t unit)
{
    // For example, 2 inches are 144 points, stored as 144 * 65536 = 9437184.
    return X2Fix(value * PointsPerUnit(unit));
}

long double PointsToUnitValue(Fixed points, int16_t unit)
{
    return Fix2X(points) / PointsPerUnit(unit);
}

BOOL FormatFancyNumber(uint8_t format, int32_t value, int32_t rangeHigh, int16_t unit, char* out)
{
    if (out == nullptr)
        return FALSE;
    Str255 text = {0};
    switch (format) {
    case 1:
        snprintf(out, 32, "%d", static_cast<int16_t>(value));
        return TRUE;
    case 2:
        snprintf(out, 32, "%ld", static_cast<long>(value));
        return TRUE;
    case 3:
        ExtendedToDecimalString(Fix2X(value), text, PrecisionDigits());
        break;
    case 4:
    case 5: {
        // The difference is taken in 64 bits because it can leave the 32-bit range. With the zero
        // point at 36 points, a position of 108 points shows as 1 inch.
        int64_t shifted = static_cast<int64_t>(value) - ZeroOffset(format);
        ExtendedToDecimalString(static_cast<long double>(shifted) / 65536.0L / PointsPerUnit(unit), text,
                                PrecisionDigits());
        break;
    }
    case 6:
        ExtendedToDecimalString(PointsToUnitValue(value, unit), text, PrecisionDigits());
        break;
    case 7:
    case 8: {
        if (rangeHigh == 0)
            return FALSE;
        int64_t whole = format == 7 ? 100 : 360;
        // Gives the share of the upper limit as a 16.16 number: 50 of 200 in format 7 is 25
        // percent, or 25 * 65536.
        long double shown = static_cast<long double>(value) * whole * 65536.0L / rangeHigh;
        FixedToDecimalString(Saturate(shown), text, format == 7 ? 100 : 10);
        break;
    }
    default:
        return FALSE;
    }
    CountedToText(text, out);
    return TRUE;
}

BOOL ReadFancyNumber(uint8_t format, const char* typed, int16_t step, int32_t rangeLow, int32_t rangeHigh,
                     int16_t unit, int32_t* out, bool* wrapped)
{
    if (wrapped != nullptr)
        *wrapped = false;
    if (out == nullptr || format < 1 || format > 8)
        return FALSE;
    // Typing takes "." only; the reader wants the program's separator.
    Str255 text = {0};
    size_t length = typed != nullptr ? strnlen(typed, kTypedTextMax) : 0;
    text[0] = static_cast<unsigned char>(length);
    for (size_t i = 0; i < length; ++i)
        text[i + 1] = static_cast<unsigned char>(typed[i] == '.' ? CurrentUnitSettings().decimalSeparator : typed[i]);
    long double number = 0;
    // Text that cannot be read counts as 0 and is not refused, so a step from it starts at 0.
    if (StringToReal(text, &number) != 0)
        number = 0;
    // The step is added before conversion and so counts in displayed units: one step in inches
    // moves the value by 72 points.
    number += step;
    switch (format) {
    // Format 1 is not narrowed to 16 bits here; the caller limits the value to its range first.
    case 1:
    case 2:
        *out = Saturate(number);
        return TRUE;
    case 3:
        *out = X2Fix(number);
        return TRUE;
    case 4:
    case 5:
        *out = Saturate(static_cast<long double>(UnitValueToPoints(number, unit)) + ZeroOffset(format));
        return TRUE;
    case 6:
        *out = UnitValueToPoints(number, unit);
        return TRUE;
    case 7:
        *out = Saturate(number * rangeHigh / 100.0L + 0.5L);
        return TRUE;
    default: {
        int64_t value = Saturate(number * rangeHigh / 360.0L + 0.5L);
        int64_t span = static_cast<int64_t>(rangeHigh) - rangeLow;
        // As many whole turns as subtracting (or adding) one at a time takes.
        if (span > 0 && (value > rangeHigh || value < rangeLow)) {
            // The count of turns is rounded up, so the result lands inside the limits. With limits
            // 0 and 360, 800 gives (800 - 360 + 359) / 360 = 2 turns and becomes 80, while 360
            // itself stays.
            if (value > rangeHigh)
                value -= (value - rangeHigh + span - 1) / span * span;
            else
                value += (rangeLow - value + span - 1) / span * span;
            if (wrapped != nullptr)
                *wrapped = true;
        }
        *out = static_cast<int32_t>(value);
        return TRUE;
    }
    }
}
