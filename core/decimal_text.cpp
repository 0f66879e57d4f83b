#include "core/decimal_text.h"

#include <cmath>

#include "core/counted_string.h"
#include "core/extended.h"
#include "core/unit_settings.h"

void PStrAppendDecimal(unsigned char* out, uint64_t n)
{
    char digits[21];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0)
        PStrAppendChar(out, digits[--count]);
}

namespace {

int16_t FixedToDecimal(Fixed v, unsigned char* out, int16_t scale, char separator)
{
    if (!out)
        return 0;
    out[0] = 0;
    if (scale < 1)
        scale = 1;
    bool negative = v < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    // Half a unit of the last decimal, FixRatio(1, 2 x scale) for every scale
    // that fits its 16-bit argument.
    uint64_t value = static_cast<uint64_t>(magnitude) + 65536 / (2 * static_cast<uint32_t>(scale));
    if (value == 0) {
        PStrAppendChar(out, '0');
        return 0;
    }
    if (negative)
        PStrAppendChar(out, '-');
    PStrAppendDecimal(out, value >> 16);
    uint64_t k = (value & 0xFFFF) * static_cast<uint64_t>(scale) >> 16;
    if (k == 0)
        return 0;
    // scale + k keeps the leading zeros of k (5 hundredths: 105); its first digit
    // becomes the separator.
    unsigned char decimals[32] = {0};
    PStrAppendDecimal(decimals, static_cast<uint64_t>(scale) + k);
    decimals[1] = static_cast<unsigned char>(separator);
    // k > 0, so a nonzero digit stops the trim before the separator.
    while (decimals[0] > 1 && decimals[decimals[0]] == '0')
        --decimals[0];
    PStrCat(out, decimals);
    return 0;
}

// 10^n for the n decimals a formatter can produce.
uint64_t PowerOfTen(int n)
{
    uint64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

void ExtendedToDecimal(long double x, unsigned char* out, int16_t decimals, char separator)
{
    if (!out)
        return;
    out[0] = 0;
    // Beyond four decimals the Fixed fraction below saturates; beyond 2^63 the
    // integer part has no 64-bit form. Both are clamped rather than garbled.
    constexpr long double kLargest = 9.2e18L;
    int n = decimals < 0 ? 0 : decimals > 4 ? 4 : decimals;
    if (std::isnan(x))
        x = 0.0L;
    bool negative = x < 0.0L;
    long double magnitude = std::fabs(x);
    if (magnitude > kLargest)
        magnitude = kLargest;
    uint64_t a = static_cast<uint64_t>(magnitude + 0.000005L);
    long double rest = magnitude - static_cast<long double>(a);
    Fixed f = X2Fix(rest);
    for (int i = 0; i < n; ++i)
        f = FixMul(f, 10 * kFixedOne);
    int32_t b = FixRoundLong(f);
    uint64_t unit = PowerOfTen(n);
    uint64_t digits = b < 0 ? 0 : static_cast<uint64_t>(b);
    if (rest >= 0.5L && digits % unit == 0)
        ++a;
    // A negative value below 1 has no 0 before the separator (-.25); without
    // decimals it is plain 0 rather than a lone sign.
    if (negative && (a != 0 || n > 0))
        PStrAppendChar(out, '-');
    if (a != 0 || !negative || n == 0)
        PStrAppendDecimal(out, a);
    if (n == 0)
        return;
    PStrAppendChar(out, separator);
    digits %= unit;
    for (uint64_t place = unit / 10; place >= 1; place /= 10)
        PStrAppendChar(out, static_cast<char>('0' + digits / place % 10));
}

} // namespace

int16_t FixedToDecimalString(Fixed v, unsigned char* out, int16_t scale)
{
    return FixedToDecimal(v, out, scale, CurrentUnitSettings().decimalSeparator);
}

void ExtendedToDecimalString(long double x, unsigned char* out, int16_t decimals)
{
    ExtendedToDecimal(x, out, decimals, CurrentUnitSettings().decimalSeparator);
}

int16_t FixedToDecimalStringWithPoint(Fixed v, unsigned char* out, int16_t scale)
{
    return FixedToDecimal(v, out, scale, '.');
}

void ExtendedToDecimalStringWithPoint(long double x, unsigned char* out, int16_t decimals)
{
    ExtendedToDecimal(x, out, decimals, '.');
}
