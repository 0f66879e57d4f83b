// The raster operation evaluator against the truth-table definition.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gdi/rop3.h"

namespace {

// The definition: result bit = bit (P << 2 | S << 1 | D) of the operation index.
uint8_t ByDefinition(uint8_t index, uint8_t p, uint8_t s, uint8_t d)
{
    uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        int term = ((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1);
        result |= static_cast<uint8_t>(((index >> term) & 1) << bit);
    }
    return result;
}

TEST(Rop3, EveryOperationMatchesItsTruthTableOnRandomRows)
{
    std::mt19937 random(1234);
    const size_t length = 37;  // words and a tail
    std::vector<uint8_t> p(length), s(length), d(length), out(length);
    for (int index = 0; index < 256; ++index) {
        for (int round = 0; round < 4; ++round) {
            for (size_t i = 0; i < length; ++i) {
                p[i] = static_cast<uint8_t>(random());
                s[i] = static_cast<uint8_t>(random());
                d[i] = static_cast<uint8_t>(random());
            }
            out = d;
            Rop3Row(static_cast<uint8_t>(index), out.data(), s.data(), p.data(), length);
            for (size_t i = 0; i < length; ++i)
                ASSERT_EQ(out[i], ByDefinition(static_cast<uint8_t>(index), p[i], s[i], d[i]))
                    << "rop 0x" << std::hex << index << " byte " << std::dec << i;
        }
    }
}

TEST(Rop3, OperandUseFollowsTheTable)
{
    EXPECT_TRUE(Rop3UsesSource(Rop3Index(0x00CC0020)));
    EXPECT_FALSE(Rop3UsesPattern(Rop3Index(0x00CC0020)));
    EXPECT_FALSE(Rop3UsesDestination(Rop3Index(0x00CC0020)));
    EXPECT_FALSE(Rop3UsesSource(Rop3Index(0x00F00021)));   // PATCOPY
    EXPECT_TRUE(Rop3UsesPattern(Rop3Index(0x00F00021)));
    EXPECT_TRUE(Rop3UsesDestination(Rop3Index(0x00550009)));   // DSTINVERT
    EXPECT_FALSE(Rop3UsesSource(Rop3Index(0x00550009)));
    EXPECT_TRUE(Rop3UsesSource(0xB8) && Rop3UsesPattern(0xB8) && Rop3UsesDestination(0xB8));
    EXPECT_FALSE(Rop3UsesSource(0x00) || Rop3UsesPattern(0xFF) || Rop3UsesDestination(0x00));
}

TEST(Rop3, OperationsWithoutSourceOrPatternNeedNoOperandRows)
{
    std::vector<uint8_t> d = {0x0F, 0xF0, 0x55};
    Rop3Row(0x55, d.data(), nullptr, nullptr, d.size());   // DSTINVERT
    EXPECT_EQ(d, (std::vector<uint8_t>{0xF0, 0x0F, 0xAA}));
}

} // namespace
