#include "core/fract.h"

namespace {

// Two's complement negation without signed overflow: -0x80000000 stays itself.
int32_t Negate(int32_t v)
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
}

int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t ShiftLeft(int32_t v, int n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) << n);
}

// Adds c to p, saturating at 0x7FFFFFFF. The comparison is made in 64 bits
// because p and c may be negative when an operand was -2.0.
int32_t SaturatingAdd(int32_t p, int32_t c)
{
    if (static_cast<int64_t>(c) > 0x7FFFFFFF - static_cast<int64_t>(p))
        return 0x7FFFFFFF;
    return WrapAdd(p, c);
}

} // namespace

int32_t FracMul(int32_t x, int32_t y)
{
    bool negative = (x < 0) != (y < 0);
    // Magnitudes as 32-bit values: -2.0 keeps its bit pattern and is caught by
    // the negative-product rule below, as the partial products expect.
    if (x < 0)
        x = Negate(x);
    if (y < 0)
        y = Negate(y);
    int32_t p = FixMul(x >> 7, y >> 7);
    if (p < 0)
        p = 0x7FFFFFFF;
    p = SaturatingAdd(p, FixMul(y & 0x7F, x >> 14));
    p = SaturatingAdd(p, FixMul(x & 0x7F, y >> 14));
    return negative ? Negate(p) : p;
}

Fract FracDiv(int32_t x, int32_t y)
{
    bool negative = (x < 0) != (y < 0);
    if (x < 0)
        x = Negate(x);
    if (y < 0)
        y = Negate(y);
    int32_t q = FixDiv(x, y);
    if (q >= 0x1FFFF)
        return negative ? -0x7FFFFFFF : 0x7FFFFFFF;
    q = ShiftLeft(q, 14);
    int32_t rem = WrapAdd(x, Negate(FracMul(q, y)));
    int32_t c = FixDiv(ShiftLeft(rem, 14), y);
    int32_t result = WrapAdd(q, c);
    if (c > 0 && static_cast<int64_t>(c) > 0x7FFFFFFF - static_cast<int64_t>(q))
        result = 0x7FFFFFFF;
    return negative ? Negate(result) : result;
}

Fract Fix2Frac(Fixed x)
{
    if (x >= 0x20000)
        return 0x7FFFFFFF;
    if (x < -0x20000)
        x = -0x20000;
    return ShiftLeft(x, 14);
}

Fixed Frac2Fix(Fract f)
{
    if (f >= 0x7FFF8000)
        return 0x20000;
    if ((f & 0x2000) != 0 && (f > 0 || (f & 0x1FFF) != 0))
        f += 0x4000;
    return f >> 14;
}
