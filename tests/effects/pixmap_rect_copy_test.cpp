// The scaled rectangle copy between pixel maps: exact copies at ratio 1.0,
// repeated pixels when widened, clipping that keeps the ratio, bit offsets of
// 1-bit rows, and copies within one pixel array.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "shapes/effects/pixmap_rect_copy.h"

namespace {

PixMapRecord Record(std::vector<uint8_t>& bits, int rowBytes, RECT bounds, int depth)
{
    PixMapRecord r = {};
    r.rows = bits.data();
    r.rowBytes = static_cast<uint16_t>(rowBytes);
    r.bounds = bounds;
    r.bitsPerPixel = static_cast<int16_t>(depth);
    return r;
}

TEST(StretchPixMapRect, EqualRectsCopyBytesExactlyAndWiderRectsRepeatPixels)
{
    // 8-bit, 4 x 2; rows bottom-up: row 0 in memory is the bottom row.
    std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> same(8, 0), wide(16, 0);
    PixMapRecord from = Record(source, 4, RECT{0, 0, 4, 2}, 8);
    PixMapRecord to = Record(same, 4, RECT{0, 0, 4, 2}, 8);
    RECT s = {0, 0, 4, 2}, d = {0, 0, 4, 2};
    ASSERT_EQ(StretchPixMapRect(&from, &to, &s, &d, 0, 0, 0), 0);
    EXPECT_EQ(same, source);
    PixMapRecord wider = Record(wide, 8, RECT{0, 0, 8, 2}, 8);
    RECT dw = {0, 0, 8, 2};
    ASSERT_EQ(StretchPixMapRect(&from, &wider, &s, &dw, 0, 0, 0), 0);
    EXPECT_EQ(wide, (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}));
}

TEST(StretchPixMapRect, ClippingMovesTheOtherRectAlike)
{
    std::vector<uint8_t> source = {1, 2, 3, 4};
    std::vector<uint8_t> dest(4, 0);
    PixMapRecord from = Record(source, 4, RECT{0, 0, 4, 1}, 8);
    PixMapRecord to = Record(dest, 4, RECT{0, 0, 4, 1}, 8);
    // Two pixels to the right: the last two fall outside the destination.
    RECT s = {0, 0, 4, 1}, d = {2, 0, 6, 1};
    ASSERT_EQ(StretchPixMapRect(&from, &to, &s, &d, 0, 0, 0), 0);
    EXPECT_EQ(dest, (std::vector<uint8_t>{0, 0, 1, 2}));
}

TEST(StretchPixMapRect, OneBitRowsKeepTheirNeighbourBits)
{
    std::vector<uint8_t> source = {0xF0};
    std::vector<uint8_t> dest = {0x81};
    PixMapRecord from = Record(source, 1, RECT{0, 0, 8, 1}, 1);
    PixMapRecord to = Record(dest, 1, RECT{0, 0, 8, 1}, 1);
    RECT s = {2, 0, 6, 1}, d = {1, 0, 5, 1}; // bits 1100 land at 1..4
    ASSERT_EQ(StretchPixMapRect(&from, &to, &s, &d, 0, 0, 0), 0);
    EXPECT_EQ(dest[0], 0xE1);
}

TEST(StretchPixMapRect, ACopyWithinOneArrayReadsTheRowsAsTheyWere)
{
    // Three rows of 2 pixels shifted up one row in place.
    std::vector<uint8_t> bits = {1, 2, 3, 4, 5, 6};
    PixMapRecord map = Record(bits, 2, RECT{0, 0, 2, 3}, 8);
    RECT s = {0, 1, 2, 3}, d = {0, 0, 2, 2};
    ASSERT_EQ(StretchPixMapRect(&map, &map, &s, &d, 0, 0, 0), 0);
    EXPECT_EQ(bits, (std::vector<uint8_t>{1, 2, 1, 2, 3, 4}));
}

TEST(StretchPixMapRect, MixedOrUnknownDepthsAreRefused)
{
    std::vector<uint8_t> a(4, 7), b(4, 0);
    PixMapRecord from = Record(a, 4, RECT{0, 0, 4, 1}, 8);
    PixMapRecord to = Record(b, 4, RECT{0, 0, 8, 1}, 4);
    RECT s = {0, 0, 4, 1}, d = {0, 0, 4, 1};
    EXPECT_EQ(StretchPixMapRect(&from, &to, &s, &d, 0, 0, 0), -1);
    to.bitsPerPixel = 16;
    EXPECT_EQ(StretchPixMapRect(&from, &to, &s, &d, 0, 0, 0), -1);
    EXPECT_EQ(b, std::vector<uint8_t>(4, 0));
}

} // namespace
