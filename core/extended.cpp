#include "core/extended.h"

#include <cmath>
#include <cstring>

long double LoadExtended80(const uint8_t* image)
{
    long double x = 0.0L;
    std::memcpy(&x, image, kExtended80Size);
    return x;
}

void StoreExtended80(long double x, uint8_t* image)
{
    std::memcpy(image, &x, kExtended80Size);
}

long double Fix2X(Fixed n)
{
    return n / 65536.0L;
}

long double Frac2X(Fract n)
{
    return n / 65536.0L / 16384.0L;
}

namespace {

// Rounds a raw value half away from zero, clamps it to the signed 32-bit range
// and truncates it.
int32_t RoundAndClamp(long double v)
{
    if (std::isnan(v))
        return 0;
    v += v >= 0.0L ? 0.5L : -0.5L;
    if (v > 2147483647.0L)
        v = 2147483647.0L;
    if (v < -2147483648.0L)
        v = -2147483648.0L;
    return static_cast<int32_t>(v);
}

} // namespace

Fixed X2Fix(long double x)
{
    return RoundAndClamp(x * 65536.0L);
}

Fract X2Frac(long double x)
{
    return RoundAndClamp(x * 16384.0L * 65536.0L);
}
