#include "core/fixed.h"

#include <bit>

namespace {

// The magnitude of a 32-bit value; 0x80000000 has the magnitude 2^31.
uint32_t Magnitude(int32_t v)
{
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// Applies a sign to a magnitude by two's complement negation.
int32_t WithSign(uint32_t magnitude, bool negative)
{
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

} // namespace

Fixed FixRatio(int16_t a, int16_t b)
{
    if (b == 0)
        return a >= 0 ? kFixedMax : kFixedMin;
    // -32,768 / -1 is the one quotient beyond the range; it takes the nearest
    // value rather than trapping or wrapping to -32,768.0.
    if (a == -32768 && b == -1)
        return kFixedMax;
    return (static_cast<int32_t>(a) * 65536) / b;
}

Fixed FixMul(Fixed a, Fixed b)
{
    bool negative = (a < 0) != (b < 0);
    // The 64-bit product of the magnitudes without its low 16 bits is exactly the
    // sum of the 16-bit partial products, so one comparison covers every carry.
    uint64_t product = static_cast<uint64_t>(Magnitude(a)) * Magnitude(b) >> 16;
    if (product > 0x7FFFFFFFu)
        return negative ? kFixedMin : kFixedMax;
    return WithSign(static_cast<uint32_t>(product), negative);
}

Fixed FixDiv(Fixed a, Fixed b)
{
    if (b == 0)
        return a >= 0 ? kFixedMax : kFixedMin;
    if (b == kFixedMin) {
        // -32,768.0 has no positive counterpart: the quotient's magnitude is at
        // most 1.0, so the exact truncated value fits and nothing wraps.
        return static_cast<Fixed>(static_cast<int64_t>(a) * 65536 / b);
    }
    if (b < 0) {
        a = static_cast<int32_t>(0u - static_cast<uint32_t>(a));
        b = -b;
    }
    // b >= 1 from here on, so neither division can overflow.
    int32_t q = a / b;
    int32_t r = a % b;
    // The divisor is shifted right until it is below 0x8000, and the remainder
    // left by what is left of 16 bits.
    int width = std::bit_width(static_cast<uint32_t>(b));
    int shift = width > 15 ? width - 15 : 0;
    int k = 16 - shift;
    int32_t shifted = b >> shift;
    // |r| < b < (shifted + 1) << shift, so |r << k| stays below 2^31.
    int32_t fraction = static_cast<int32_t>(static_cast<uint32_t>(r) << k) / shifted;
    // The integer part keeps only the low 16 bits of q.
    return static_cast<Fixed>((static_cast<uint32_t>(q) << 16) + static_cast<uint32_t>(fraction));
}

int32_t FixRound(Fixed x)
{
    int32_t whole = x >> 16;
    uint32_t fraction = static_cast<uint32_t>(x) & 0xFFFF;
    bool half = (fraction & 0x8000) != 0;
    bool raise = half && (whole >= 0 || (fraction & 0x7FFF) != 0);
    if (raise && whole != 32767)
        ++whole;
    return whole;
}

int32_t FixRoundLong(Fixed x)
{
    if (x >= 0x7FFF8000)
        return 32768;
    return FixRound(x);
}

Fixed Long2Fix(int32_t n)
{
    if (n > 32767)
        return kFixedMax;
    if (n < -32768)
        return kFixedMin;
    return n * 65536;
}
