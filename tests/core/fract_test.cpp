#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "core/fract.h"

namespace {

constexpr int32_t Bits(uint32_t v)
{
    return static_cast<int32_t>(v);
}

TEST(FracMul, ProductsAndSaturation)
{
    EXPECT_EQ(FracMul(0x40000000, 0x40000000), 0x40000000);  // 1 x 1
    EXPECT_EQ(FracMul(0x20000000, 0x40000000), 0x20000000);
    EXPECT_EQ(FracMul(-0x40000000, 0x20000000), -0x20000000);
    EXPECT_EQ(FracMul(-0x40000000, -0x40000000), 0x40000000);
    EXPECT_EQ(FracMul(0x7FFFFFFF, -0x7FFFFFFF), Bits(0x80000001));
    EXPECT_EQ(FracMul(0x7FFFFFFF, 0x7FFFFFFF), 0x7FFFFFFF);
    // -2.0 x -2.0: the magnitude keeps its sign bit and saturates.
    EXPECT_EQ(FracMul(Bits(0x80000000), Bits(0x80000000)), 0x7FFFFFFF);
    // Fract x Fixed gives a Fixed: 0.5 x 100.0.
    EXPECT_EQ(FracMul(0x20000000, 100 * 65536), 50 * 65536);
}

TEST(FracMul, LeavesOutTheProductOfTheLow7Bits)
{
    // 0x7F x 0x7F / 2^30 is below one unit either way; with 1.0 as one operand
    // the low bits of the other come through c2.
    EXPECT_EQ(FracMul(0x4000007F, 0x40000000), 0x4000007F);
    EXPECT_EQ(FracMul(0x0000007F, 0x0000007F), 0);
}

TEST(FracDiv, QuotientsAndSaturation)
{
    EXPECT_EQ(FracDiv(0x20000000, 0x40000000), 0x20000000);
    EXPECT_EQ(FracDiv(65536, 65536), 0x40000000);          // Fixed / Fixed -> Fract
    EXPECT_EQ(FracDiv(1, 0), 0x7FFFFFFF);
    EXPECT_EQ(FracDiv(-1, 0), -0x7FFFFFFF);
    EXPECT_EQ(FracDiv(0x40000000, 0x20000000), 0x7FFFFFFF);  // 2.0 does not fit
    EXPECT_EQ(FracDiv(-0x40000000, 0x20000000), -0x7FFFFFFF);
    EXPECT_NEAR(FracDiv(65536, 3 * 65536), 357913941, 2);   // 1/3
    EXPECT_NEAR(FracDiv(-65536, 3 * 65536), -357913941, 2);
}

TEST(FracDiv, AgreesWithRealDivisionToAFewUnitsIn2To30)
{
    uint32_t seed = 99;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        int32_t x = Bits(seed) >> 2;
        seed = seed * 1103515245u + 12345u;
        int32_t y = Bits(seed) >> 1;
        double q = static_cast<double>(x) / y;
        if (std::fabs(q) >= 1.99 || std::abs(y) < 0x100000)
            continue;
        ASSERT_NEAR(FracDiv(x, y), q * 1073741824.0, 1e-6 * 1073741824.0) << x << " / " << y;
    }
}

TEST(Fix2Frac, ClampsAtTwo)
{
    EXPECT_EQ(Fix2Frac(0x20000), 0x7FFFFFFF);
    EXPECT_EQ(Fix2Frac(0x7FFFFFFF), 0x7FFFFFFF);
    EXPECT_EQ(Fix2Frac(-0x20000), Bits(0x80000000));
    EXPECT_EQ(Fix2Frac(Bits(0x80000000)), Bits(0x80000000));
    EXPECT_EQ(Fix2Frac(0x10000), 0x40000000);
    EXPECT_EQ(Fix2Frac(-0x8000), -0x20000000);
    EXPECT_EQ(Fix2Frac(0x1FFFF), 0x7FFFC000);
}

TEST(Frac2Fix, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(Frac2Fix(0x7FFFFFFF), 0x20000);
    EXPECT_EQ(Frac2Fix(0x7FFF8000), 0x20000);
    EXPECT_EQ(Frac2Fix(0x7FFF7FFF), 0x1FFFE);
    EXPECT_EQ(Frac2Fix(0x40000000), 0x10000);
    EXPECT_EQ(Frac2Fix(0x2000), 1);       // +half
    EXPECT_EQ(Frac2Fix(-0x2000), -1);     // -half, away from zero
    EXPECT_EQ(Frac2Fix(0x1FFF), 0);
    EXPECT_EQ(Frac2Fix(-0x1FFF), 0);
    EXPECT_EQ(Frac2Fix(-0x2001), -1);
    EXPECT_EQ(Frac2Fix(-0x6000), -2);
    EXPECT_EQ(Frac2Fix(Bits(0x80000000)), -0x20000);
}

} // namespace
