#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "core/cordic.h"

namespace {

constexpr double kFract = 1073741824.0;

constexpr Fract Bits(uint32_t v)
{
    return static_cast<Fract>(v);
}

TEST(Cordic, ExactPoints)
{
    EXPECT_EQ(FracSin(kFixedHalfPi), 0x40000000);
    EXPECT_EQ(FracSin(kFixedThreeHalfPi), Bits(0xC0000000));
    EXPECT_EQ(FracSin(kFixedPi), 0);
    EXPECT_EQ(FracSin(0), 0);
    EXPECT_EQ(FracSin(kFixedTwoPi), 0);
    EXPECT_EQ(FracSin(-kFixedHalfPi), Bits(0xC0000000));
    EXPECT_EQ(FracSin(5 * kFixedTwoPi + kFixedHalfPi), 0x40000000);
    EXPECT_EQ(FracCos(0), 0x40000000);
    EXPECT_EQ(FracCos(kFixedPi), Bits(0xC0000000));
    EXPECT_EQ(FracCos(kFixedHalfPi), 0);
    EXPECT_EQ(FracCos(kFixedThreeHalfPi), 0);
    EXPECT_EQ(FracCos(-kFixedPi), Bits(0xC0000000));
}

TEST(Cordic, ReduceAngle)
{
    EXPECT_EQ(ReduceAngle(0), 0);
    EXPECT_EQ(ReduceAngle(kFixedTwoPi), 0);
    EXPECT_EQ(ReduceAngle(-1), kFixedTwoPi - 1);
    EXPECT_EQ(ReduceAngle(kFixedTwoPi * 3 + 7), 7);
    EXPECT_EQ(ReduceAngle(static_cast<Fixed>(0x80000000u)), -2147483648LL % 411776 + 411776);
}

// The angle constants are whole Fixed units (2 pi = 411,776, not 411,774.6), so
// against libm the sine and cosine are within 2e-5 over a turn and 5e-6 over the
// first quadrant; against the angle the constants mean (a x 2 pi / 411,776)
// they are within 2^-19.
TEST(Cordic, SineAndCosineAgainstLibm)
{
    double turn = 0;
    double quadrant = 0;
    double scaled = 0;
    for (Fixed a = 0; a < kFixedTwoPi; a += 3) {
        double t = a / 65536.0;
        double es = std::fabs(FracSin(a) - std::sin(t) * kFract);
        double ec = std::fabs(FracCos(a) - std::cos(t) * kFract);
        turn = std::max({turn, es, ec});
        if (a <= kFixedHalfPi)
            quadrant = std::max({quadrant, es, ec});
        double u = a * (2 * M_PI / kFixedTwoPi);
        scaled = std::max({scaled, std::fabs(FracSin(a) - std::sin(u) * kFract),
                           std::fabs(FracCos(a) - std::cos(u) * kFract)});
    }
    EXPECT_LT(turn, 2e-5 * kFract);
    EXPECT_LT(quadrant, 5e-6 * kFract);
    EXPECT_LT(scaled, kFract / (1 << 19));
}

TEST(Cordic, SineNearListedAngles)
{
    // 34,315 is pi/6 plus half a unit.
    EXPECT_NEAR(FracSin(34315), 0x20000000, 1e-5 * kFract);
    EXPECT_NEAR(FracSin(34315), std::sin(34315 / 65536.0) * kFract, 5e-6 * kFract);
    // Across the pi/4 switch between y and x the values keep moving by about one
    // unit's slope; the 0.3-unit offset of the pi/2 constant is all that shows.
    double step = std::cos(M_PI / 4) / 65536 * kFract;
    EXPECT_NEAR(FracSin(51473) - FracSin(51472), step, 0.35 * step);
    EXPECT_NEAR(FracCos(51472) - FracCos(51473), step, 0.35 * step);
    EXPECT_NEAR(FracSin(51472), FracCos(51472), 1e-5 * kFract);
}

TEST(Cordic, ATan2SpecialCases)
{
    EXPECT_EQ(FixATan2(0, 0), kFixedHalfPi);
    EXPECT_EQ(FixATan2(0, kFixedOne), kFixedHalfPi);
    EXPECT_EQ(FixATan2(-kFixedOne, 0), kFixedPi);
    EXPECT_EQ(FixATan2(0, -kFixedOne), -kFixedHalfPi);
    EXPECT_EQ(FixATan2(kFixedOne, 0), 0);
    EXPECT_NEAR(FixATan2(kFixedOne, kFixedOne), kFixedQuarterPi, 2);
    EXPECT_NEAR(FixATan2(-kFixedOne, -kFixedOne), -(kFixedPi - kFixedQuarterPi), 2);
}

// Vectoring runs 17 steps over the Fixed table: within 6 units of atan2 when
// the longer component is at least 1.0.
TEST(Cordic, ATan2AgainstLibm)
{
    uint32_t seed = 7;
    for (int i = 0; i < 50000; ++i) {
        seed = seed * 1103515245u + 12345u;
        Fixed x = static_cast<Fixed>(seed) >> (seed % 16);
        seed = seed * 1103515245u + 12345u;
        Fixed y = static_cast<Fixed>(seed) >> (seed % 16);
        if (std::max(std::abs(int64_t{x}), std::abs(int64_t{y})) < kFixedOne)
            continue;
        ASSERT_NEAR(FixATan2(x, y), std::atan2(double(y), double(x)) * 65536.0, 6.0)
            << x << ", " << y;
    }
}

TEST(Cordic, ATan2OfTinyAndHugeComponents)
{
    // Below 0x1000 both are shifted left by 8 before vectoring.
    EXPECT_NEAR(FixATan2(3, 4), std::atan2(4.0, 3.0) * 65536.0, 32.0);
    EXPECT_NEAR(FixATan2(0x300, 0x400), std::atan2(4.0, 3.0) * 65536.0, 4.0);
    // Components whose sum overflows give the angle of their halves.
    EXPECT_EQ(FixATan2(0x7FFFFFF0, 0x7FFFFFF0), FixATan2(0x3FFFFFF8, 0x3FFFFFF8));
    // Large components whose sum still fits 32 bits: the CORDIC gain would carry
    // x past 2^31 if they were not halved.
    EXPECT_NEAR(FixATan2(0x40000000, 0x3FFFFFFF), kFixedQuarterPi, 4.0);
    EXPECT_NEAR(FixATan2(static_cast<Fixed>(0x80000000u), static_cast<Fixed>(0x80000000u)),
                -(kFixedPi - kFixedQuarterPi), 4.0);
}

TEST(Cordic, SqrtListedValues)
{
    EXPECT_NEAR(FixSqrt(kFixedOne) >> 7, kFixedOne, 4);
    EXPECT_EQ(FixSqrt(kFixedOne / 4) >> 7, kFixedOne / 2);
    EXPECT_EQ(FixSqrt(-3 * kFixedOne), 0);
    EXPECT_EQ(FixSqrt(0), 0);
    EXPECT_NEAR((FixSqrt(30000 * kFixedOne) >> 7) / 65536.0, 173.205, 0.001);
    EXPECT_NEAR(FixSqrt(0x7FFFFFFF) / 8388608.0, std::sqrt(0x7FFFFFFF / 65536.0), 1e-4);
}

// All three branches give sqrt(v) x 2^23 within a relative 1e-4 (the Newton
// branches stop when p^2 is within 4 units of v); the hyperbolic branch above
// 2,048.0 is within 1e-7.
TEST(Cordic, SqrtAgainstLibm)
{
    for (int64_t v = 1; v <= 0x7FFFFFFF; v += 1 + v / 20000) {
        double exact = std::sqrt(v / 65536.0) * 8388608.0;
        double tolerance = (v > 0x8000000 ? 1e-7 : 1e-4) * exact;
        ASSERT_NEAR(FixSqrt(static_cast<Fixed>(v)), exact, tolerance) << v;
    }
}

TEST(Cordic, FracSqrt)
{
    EXPECT_EQ(FracSqrt(0), 0);
    EXPECT_EQ(FracSqrt(-5), 0);
    EXPECT_NEAR(FracSqrt(0x40000000), 0x40000000, 2);
    EXPECT_NEAR(FracSqrt(0x10000000), 0x20000000, 2);
    // Near 2.0 the Newton sum p + a / p passes 2^31.
    EXPECT_NEAR(FracSqrt(0x7FFFFFFF), std::sqrt(2.0) * kFract, 2e-6 * kFract);
    EXPECT_NEAR(FracSqrt(0x60000000), std::sqrt(1.5) * kFract, 2e-6 * kFract);
}

TEST(Cordic, StateAndModes)
{
    CordicState s;
    EXPECT_EQ(InitCordicState(&s, 1, 2, 3, 0, 1), 0);
    EXPECT_EQ(s.count, 30);
    EXPECT_EQ(s.table[0], 843314856);
    EXPECT_EQ(SetCordicMode(&s, 1, 0), 1);
    EXPECT_EQ(s.count, 16);
    EXPECT_EQ(s.table[0], 35996);
    EXPECT_EQ(s.table[16], 0);
    SetCordicMode(&s, 0, 0);
    EXPECT_EQ(s.table[5], 2048);
    SetCordicMode(&s, 1, 1);
    EXPECT_EQ(s.table[9], 1048576);
    EXPECT_EQ(s.table[30], 0);
    // Hyperbolic rotation by z: x and y become cosh and sinh times the gain.
    CordicState h;
    InitCordicState(&h, 0x20000000, 0, 0x10000000, 1, 1);  // z = 0.25
    CordicRotateHyperbolic(&h);
    double gain = 0.8281593609602;
    EXPECT_NEAR(h.x / kFract, 0.5 * std::cosh(0.25) * gain, 1e-6);
    EXPECT_NEAR(h.y / kFract, 0.5 * std::sinh(0.25) * gain, 1e-6);
    EXPECT_NEAR(h.z, 0, 4);
    // Circular vectoring of (1, 1) ends with y near 0 and z near pi/4.
    CordicState v;
    InitCordicState(&v, 0x20000000, 0x20000000, 0, 0, 1);
    CordicVector(&v);
    EXPECT_NEAR(v.y, 0, 4);
    EXPECT_NEAR(v.z, M_PI / 4 * kFract, 64);
}

} // namespace
