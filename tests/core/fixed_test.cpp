#include <cstdint>

#include <gtest/gtest.h>

#include "core/fixed.h"

namespace {

constexpr Fixed F(double v)
{
    return static_cast<Fixed>(v * 65536.0);
}

constexpr Fixed Bits(uint32_t v)
{
    return static_cast<Fixed>(v);
}

struct BinaryCase {
    Fixed a;
    Fixed b;
    Fixed expected;
};

TEST(FixMul, TruncatesTowardZeroAndSaturates)
{
    const BinaryCase cases[] = {
        {F(-1.0), F(1.0), Bits(0xFFFF0000)},
        {0x00018000, 0x00018000, 0x00024000},            // 1.5 x 1.5
        {0x7FFFFFFF, F(2.0), 0x7FFFFFFF},
        {0x7FFFFFFF, F(-2.0), Bits(0x80000000)},
        {Bits(0x80000000), F(1.0), Bits(0x80000000)},
        {Bits(0x80000000), F(-1.0), 0x7FFFFFFF},         // +32,768.0 does not fit
        {1, 0x8000, 0},                                  // 1/131,072 truncates to 0
        {-1, 0x8000, 0},                                 // toward zero, not down
        {-3, 0x8000, -1},
        {F(181.0), F(181.0), F(32761.0)},
        {F(182.0), F(181.0), 0x7FFFFFFF},
        {F(-182.0), F(181.0), Bits(0x80000000)},
        {0, Bits(0x80000000), 0},
    };
    for (const BinaryCase& c : cases)
        EXPECT_EQ(FixMul(c.a, c.b), c.expected) << std::hex << c.a << " x " << c.b;
}

TEST(FixMul, SaturatesWhenOnlyTheLowestPartialProductCarriesOver)
{
    // ah x bh x 65,536 + al x bh + ah x bl is 0x7FFFFFB6; the high half of al x bl
    // takes the sum past 0x7FFFFFFF.
    EXPECT_EQ(FixMul(0x00C2FFFF, 0x00A80A8F), 0x7FFFFFFF);
    EXPECT_EQ(FixMul(-0x00C2FFFF, 0x00A80A8F), Bits(0x80000000));
    EXPECT_EQ(FixMul(0x00C2FFFF, 0x00A80000), 0x7FF7FF58);  // no low partial product
}

TEST(FixRatio, DividesAndSaturatesOnZeroOnly)
{
    EXPECT_EQ(FixRatio(1, 3), 0x00005555);
    EXPECT_EQ(FixRatio(-1, 3), -0x00005555);
    EXPECT_EQ(FixRatio(5, 0), 0x7FFFFFFF);
    EXPECT_EQ(FixRatio(-5, 0), Bits(0x80000000));
    EXPECT_EQ(FixRatio(0, 0), 0x7FFFFFFF);
    EXPECT_EQ(FixRatio(-32768, 1), Bits(0x80000000));
    EXPECT_EQ(FixRatio(-32768, -1), 0x7FFFFFFF);  // 32,768.0 does not fit
    EXPECT_EQ(FixRatio(32767, -32768), -0xFFFE);
}

TEST(FixDiv, EdgeValues)
{
    const BinaryCase cases[] = {
        {F(1.0), 0, 0x7FFFFFFF},
        {F(-1.0), 0, Bits(0x80000000)},
        {0, 0, 0x7FFFFFFF},
        {F(-1.5), F(1.0), F(-1.5)},
        {F(30000.0), F(0.5), Bits(0xEA600000)},  // the integer part wraps: -5,536.0
        {F(1.0), F(3.0), 0x5555},
        {F(-1.0), F(3.0), -0x5555},
        {F(1.0), F(-3.0), -0x5555},
        {F(-1.0), F(-3.0), 0x5555},
        {F(7.0), F(2.0), F(3.5)},
        {Bits(0x80000000), F(1.0), Bits(0x80000000)},
        {F(1.0), Bits(0x80000000), -2},
        {Bits(0x80000000), Bits(0x80000000), F(1.0)},
        {F(-1.0), Bits(0x80000000), 2},
        {Bits(0x80000000), -1, 0},               // 2^31 x 65,536 wraps to 0
    };
    for (const BinaryCase& c : cases)
        EXPECT_EQ(FixDiv(c.a, c.b), c.expected) << std::hex << c.a << " / " << c.b;
}

TEST(FixDiv, SmallDivisorsGiveTheTruncatedQuotient)
{
    // Divisors below 0x8000 are not shifted, so the quotient is exact to the last
    // bit, truncated toward zero.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        Fixed b = static_cast<Fixed>(seed >> 17) + 1;  // 1 .. 0x8000
        seed = seed * 1103515245u + 12345u;
        Fixed a = static_cast<Fixed>(seed) >> 12;
        if (i % 2 != 0)
            b = -b;
        int64_t exact = static_cast<int64_t>(a) * 65536 / b;
        if (exact > INT32_MAX || exact < INT32_MIN)
            continue;
        ASSERT_EQ(FixDiv(a, b), static_cast<Fixed>(exact)) << a << " / " << b;
    }
}

TEST(FixRound, HalvesAwayFromZeroAndClampsAt32767)
{
    const struct {
        Fixed x;
        int32_t round;
        int32_t roundLong;
    } cases[] = {
        {F(0.5), 1, 1},
        {F(-0.5), -1, -1},
        {F(1.5), 2, 2},
        {F(-1.5), -2, -2},
        {F(-1.25), -1, -1},
        {F(-0.25), 0, 0},
        {F(-0.75), -1, -1},
        {F(2.49), 2, 2},
        {0x7FFF7FFF, 32767, 32767},
        {F(32767.5), 32767, 32768},
        {F(32767.75), 32767, 32768},
        {0x7FFFFFFF, 32767, 32768},
        {Bits(0x80000000), -32768, -32768},
        {Bits(0x80008000), -32768, -32768},
        {Bits(0x80008001), -32767, -32767},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixRound(c.x), c.round) << std::hex << c.x;
        EXPECT_EQ(FixRoundLong(c.x), c.roundLong) << std::hex << c.x;
    }
}

TEST(Long2Fix, ClampsToTheFixedRange)
{
    EXPECT_EQ(Long2Fix(40000), 0x7FFFFFFF);
    EXPECT_EQ(Long2Fix(-40000), Bits(0x80000000));
    EXPECT_EQ(Long2Fix(32767), 0x7FFF0000);
    EXPECT_EQ(Long2Fix(32768), 0x7FFFFFFF);
    EXPECT_EQ(Long2Fix(-32768), Bits(0x80000000));
    EXPECT_EQ(Long2Fix(-3), F(-3.0));
    EXPECT_EQ(Long2Fix(INT32_MIN), Bits(0x80000000));
}

} // namespace
