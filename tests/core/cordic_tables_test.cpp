// The sines, cosines, arctangents and square roots answered from tables and
// laid-out iterations give what the CORDIC runs themselves give, for every
// input of dense tables: every angle of two turns either way and a stride
// through all others, a grid of vectors of every magnitude, and every value
// below 2^20 with a stride through the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/cordic.h"

namespace {

constexpr int32_t kCircularStart = 0x26DD3B69;
constexpr int32_t kSqrtOffset = 0x17542B65;

Fract RotatedStart(Fixed a, bool cosine)
{
    CordicState s;
    InitCordicState(&s, kCircularStart, 0, a * 16384, 0, 1);
    CordicRotate(&s);
    return cosine ? s.x : s.y;
}

Fract Negated(Fract r)
{
    return static_cast<Fract>(0u - static_cast<uint32_t>(r));
}

// The sine and cosine as one rotation per call computes them.
Fract RotationSin(Fixed angle)
{
    Fixed a = ReduceAngle(angle);
    if (a == kFixedHalfPi)
        return kFractOne;
    if (a == kFixedThreeHalfPi)
        return -kFractOne;
    if (a == 0 || a == kFixedPi)
        return 0;
    bool negate = false;
    if (a > kFixedPi) {
        a = kFixedTwoPi - a;
        negate = true;
    }
    if (a >= kFixedHalfPi)
        a = kFixedPi - a;
    Fract r = a > kFixedQuarterPi ? RotatedStart(kFixedHalfPi - a, true) : RotatedStart(a, false);
    return negate ? Negated(r) : r;
}

Fract RotationCos(Fixed angle)
{
    Fixed a = ReduceAngle(angle);
    if (a == kFixedHalfPi || a == kFixedThreeHalfPi)
        return 0;
    if (a == kFixedPi)
        return -kFractOne;
    if (a == 0)
        return kFractOne;
    bool negate = false;
    if (a > kFixedPi)
        a = kFixedTwoPi - a;
    if (a >= kFixedHalfPi) {
        a = kFixedPi - a;
        negate = true;
    }
    Fract r = a > kFixedQuarterPi ? RotatedStart(kFixedHalfPi - a, false) : RotatedStart(a, true);
    return negate ? Negated(r) : r;
}

// The arctangent through the general vectoring run.
Fixed VectoringATan2(Fixed x, Fixed y)
{
    bool xNegative = x < 0;
    bool yNegative = y < 0;
    uint32_t mx = xNegative ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
    uint32_t my = yNegative ? 0u - static_cast<uint32_t>(y) : static_cast<uint32_t>(y);
    while (static_cast<uint64_t>(mx) + my > 0x3FFFFFFFu) {
        mx >>= 1;
        my >>= 1;
    }
    Fixed angle;
    if (mx == 0) {
        angle = kFixedHalfPi;
    } else if (my == 0) {
        angle = 0;
    } else {
        if (mx < 0x1000 && my < 0x1000) {
            mx <<= 8;
            my <<= 8;
        }
        CordicState s;
        InitCordicState(&s, static_cast<int32_t>(mx), static_cast<int32_t>(my), 0, 0, 0);
        CordicVector(&s);
        angle = s.z;
    }
    if (xNegative)
        angle = kFixedPi - angle;
    if (yNegative)
        angle = -angle;
    return angle;
}

// The square root through the general hyperbolic vectoring run.
int32_t VectoringSqrt(Fixed v)
{
    if (v <= 0)
        return 0;
    if (v <= 0x8000)
        return FracSqrt(v << 12) >> 6;
    if (v <= 0x8000000)
        return FracSqrt(v);
    bool scaled = v > 0x60000000;
    if (scaled)
        v >>= 2;
    CordicState s;
    InitCordicState(&s, v + kSqrtOffset, v - kSqrtOffset, static_cast<int32_t>(0xDFB4ACB8u), 1, 1);
    CordicVectorHyperbolic(&s);
    return scaled ? static_cast<int32_t>(static_cast<uint32_t>(s.x) << 1) : s.x;
}

// Every angle of two turns either way, then every 4,099th of all others.
std::vector<Fixed> DenseAngles()
{
    std::vector<Fixed> angles;
    for (int32_t a = -2 * kFixedTwoPi - 2; a <= 2 * kFixedTwoPi + 2; ++a)
        angles.push_back(a);
    for (int64_t a = INT32_MIN; a <= INT32_MAX; a += 4099)
        angles.push_back(static_cast<Fixed>(a));
    angles.push_back(INT32_MAX);
    return angles;
}

TEST(CordicTables, SineAndCosineAreTheRotationsOwnForEveryAngle)
{
    int wrong = 0;
    for (Fixed a : DenseAngles()) {
        if (FracSin(a) != RotationSin(a) || FracCos(a) != RotationCos(a)) {
            if (++wrong < 5)
                ADD_FAILURE() << "angle " << a << ": sin " << FracSin(a) << " vs " << RotationSin(a) << ", cos "
                              << FracCos(a) << " vs " << RotationCos(a);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Components of every size: all small values, and around each power of two
// its neighbours, both signs, and the extremes.
std::vector<Fixed> Components()
{
    std::vector<Fixed> values;
    for (int32_t v = -300; v <= 300; ++v)
        values.push_back(v);
    for (int shift = 9; shift <= 30; ++shift) {
        for (int32_t d = -3; d <= 3; ++d) {
            int64_t v = (int64_t{1} << shift) + d * (int64_t{1} << (shift - 9)) + d;
            values.push_back(static_cast<Fixed>(v));
            values.push_back(static_cast<Fixed>(-v));
        }
    }
    for (Fixed v : {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 0x3FFFFFFF, 0x40000000})
        values.push_back(v);
    return values;
}

TEST(CordicTables, ArctangentIsTheVectoringRunsOwnForEveryVectorOfTheGrid)
{
    const std::vector<Fixed> values = Components();
    int wrong = 0;
    for (Fixed x : values) {
        for (Fixed y : values) {
            if (FixATan2(x, y) != VectoringATan2(x, y) && ++wrong < 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << FixATan2(x, y) << " vs "
                              << VectoringATan2(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(CordicTables, SquareRootIsTheVectoringRunsOwnForEveryValueOfTheTable)
{
    int wrong = 0;
    auto check = [&wrong](Fixed v) {
        if (FixSqrt(v) != VectoringSqrt(v) && ++wrong < 5)
            ADD_FAILURE() << v << ": " << FixSqrt(v) << " vs " << VectoringSqrt(v);
    };
    for (Fixed v = -16; v < (1 << 20); ++v)
        check(v);
    for (int64_t v = 1 << 20; v <= INT32_MAX; v += 1021)
        check(static_cast<Fixed>(v));
    for (Fixed v : {0x8000000, 0x8000001, 0x60000000, 0x60000001, INT32_MAX})
        check(v);
    EXPECT_EQ(wrong, 0);
}

} // namespace
