// FixedToFraction.
#include "core/fixed_fraction.h"

void FixedToFraction(Fixed value, int16_t* numerator, uint16_t* denominator)
{
    int64_t n = 0;
    int32_t d = 16384;
    for (; d >= 1; d >>= 1) {
        // value x d / 65536, rounded half away from zero.
        int64_t scaled = static_cast<int64_t>(value) * d;
        n = scaled >= 0 ? (scaled + 32768) >> 16 : -((-scaled + 32768) >> 16);
        if (n >= INT16_MIN && n <= INT16_MAX)
            break;
    }
    if (d < 1) {
        d = 1;
        n = value < 0 ? INT16_MIN : INT16_MAX;
    }
    if (numerator)
        *numerator = static_cast<int16_t>(n);
    if (denominator)
        *denominator = static_cast<uint16_t>(d);
}
