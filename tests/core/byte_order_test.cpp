#include <cstdint>

#include <gtest/gtest.h>

#include "core/byte_order.h"
#include "core/four_char_code.h"
#include "core/tiled_offset.h"

namespace {

TEST(ByteOrder, ReadsBothOrders)
{
    const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ReadLE16(bytes), 0x3412);
    EXPECT_EQ(ReadBE16(bytes), 0x1234);
    EXPECT_EQ(ReadLE32(bytes), 0x78563412u);
    EXPECT_EQ(ReadBE32(bytes), 0x12345678u);
    const uint8_t high[4] = {0xFF, 0xFE, 0x80, 0x81};
    EXPECT_EQ(static_cast<int16_t>(ReadLE16(high)), -257);
    EXPECT_EQ(ReadBE32(high), 0xFFFE8081u);
}

TEST(ByteOrder, WritesWhatItReads)
{
    uint8_t out[4] = {0};
    WriteLE16(out, 0xBEEF);
    EXPECT_EQ(out[0], 0xEF);
    EXPECT_EQ(out[1], 0xBE);
    WriteBE16(out, 0xBEEF);
    EXPECT_EQ(out[0], 0xBE);
    WriteLE32(out, 0x01020304);
    EXPECT_EQ(ReadLE32(out), 0x01020304u);
    EXPECT_EQ(out[0], 0x04);
    WriteBE32(out, 0x01020304);
    EXPECT_EQ(ReadBE32(out), 0x01020304u);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
    EXPECT_EQ(ReadBE32(out), SwapBytes32(ReadLE32(out)));
}

TEST(FourCharCode, MemoryOrder)
{
    constexpr FourCharCode code = FourCharCodeOf("TLST");
    uint8_t bytes[4];
    WriteLE32(bytes, code);
    EXPECT_EQ(bytes[0], 'T');
    EXPECT_EQ(bytes[3], 'T');
    EXPECT_EQ(bytes[1], 'L');
    EXPECT_EQ(FourCharCodeChar(code, 2), 'S');
}

TEST(TiledOffset, ElementsNeverCrossA64KBoundary)
{
    // 86-byte object records: 762 per 64 KB piece, 4 spare bytes.
    EXPECT_EQ(TiledElementsPerStretch(86), 762u);
    EXPECT_EQ(TiledOffset(761, 86), 65446u);
    EXPECT_EQ(TiledOffset(762, 86), 65536u);
    EXPECT_EQ(TiledOffset(763, 86), 65536u + 86);
    EXPECT_EQ(TiledOffset(762 * 3 + 5, 86), 3 * 65536u + 5 * 86);
    EXPECT_EQ(TiledSize(762, 86), 65536u);
    EXPECT_EQ(TiledSize(761, 86), 65446u);
    // 2-byte elements fill their stretches exactly.
    EXPECT_EQ(TiledOffset(32768, 2), 65536u);
    EXPECT_EQ(TiledOffset(40000, 2), 80000u);
    // Elements larger than half a stretch: one per stretch.
    EXPECT_EQ(TiledOffset(3, 40000), 3 * 65536u);
    EXPECT_EQ(TiledOffset(5, 0), 0u);
    // A DCluster's 1-based element i is the 0-based index i - 1.
    for (uint16_t size : {1, 3, 46, 60, 86, 132, 4097, 32767}) {
        for (uint32_t i = 0; i < 5000; i += 7) {
            uint64_t start = TiledOffset(i, size);
            ASSERT_EQ(start / 65536, (start + size - 1) / 65536) << size << " " << i;
            ASSERT_LT(start, TiledOffset(i + 1, size));
        }
    }
}

} // namespace
