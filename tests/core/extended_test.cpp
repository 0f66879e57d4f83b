#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/extended.h"

namespace {

TEST(Extended, ConversionsFromFixedAndFract)
{
    EXPECT_EQ(Fix2X(0x00018000), 1.5L);
    EXPECT_EQ(Fix2X(static_cast<Fixed>(0x80000000u)), -32768.0L);
    EXPECT_EQ(Fix2X(1), 1.0L / 65536);
    EXPECT_EQ(Frac2X(0x40000000), 1.0L);
    EXPECT_EQ(Frac2X(static_cast<Fract>(0xC0000000u)), -1.0L);
}

TEST(Extended, X2FixRoundsHalvesAwayAndClamps)
{
    EXPECT_EQ(X2Fix(0.5L / 65536), 1);
    EXPECT_EQ(X2Fix(-0.5L / 65536), -1);
    EXPECT_EQ(X2Fix(0.49L / 65536), 0);
    EXPECT_EQ(X2Fix(1.5L), 0x18000);
    EXPECT_EQ(X2Fix(-2.25L), -0x24000);
    EXPECT_EQ(X2Fix(1e12L), 0x7FFFFFFF);
    EXPECT_EQ(X2Fix(-1e12L), static_cast<Fixed>(0x80000000u));
    EXPECT_EQ(X2Fix(32767.99999L), 0x7FFFFFFF);
    EXPECT_EQ(X2Fix(std::numeric_limits<long double>::infinity()), 0x7FFFFFFF);
    EXPECT_EQ(X2Fix(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(Extended, X2FracRoundsAndClamps)
{
    EXPECT_EQ(X2Frac(1.0L), 0x40000000);
    EXPECT_EQ(X2Frac(-0.5L), -0x20000000);
    EXPECT_EQ(X2Frac(0.5L / 1073741824.0L), 1);
    EXPECT_EQ(X2Frac(-0.5L / 1073741824.0L), -1);
    EXPECT_EQ(X2Frac(2.0L), 0x7FFFFFFF);
    EXPECT_EQ(X2Frac(-3.0L), static_cast<Fract>(0x80000000u));
}

TEST(Extended, TenByteImageRoundTrips)
{
    // 1.0: mantissa 0x8000000000000000, exponent 0x3FFF.
    const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(LoadExtended80(one), 1.0L);
    uint8_t image[12];
    std::fill(std::begin(image), std::end(image), 0xAA);
    StoreExtended80(-2.5L, image);
    const uint8_t minusTwoAndHalf[10] = {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0};
    EXPECT_TRUE(std::equal(image, image + 10, minusTwoAndHalf));
    EXPECT_EQ(image[10], 0xAA);  // exactly ten bytes written
    const long double third = 1.0L / 3.0L;
    StoreExtended80(third, image);
    EXPECT_EQ(LoadExtended80(image), third);
}

} // namespace
