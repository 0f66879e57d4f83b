// Pixel rotation by inverse mapping: quarter turns land every pixel exactly,
// the identity copies, and a 45-degree turn leaves the corners alone.
#include "paint/rotate_pixmap_bits.h"

#include <gtest/gtest.h>

#include "paint_maps.h"

namespace {

constexpr Fixed kOne = 0x10000;

// Source pixel (x, y) gets a value no other pixel has.
uint32_t Marked(int x, int y, int depth)
{
    uint32_t v = static_cast<uint32_t>(1 + x + 3 * y);
    return depth == 1 ? (x + y) % 2 : depth == 4 ? v & 15 : depth == 8 ? v : v * 0x010203;
}

TEST(RotatePixMapBits, QuarterTurnsPlaceEveryPixelAtEveryDepth)
{
    // (x, y) from the top; the top-left of a 3 x 2 image is (0, 0), its
    // bottom-left (0, 1).
    for (int depth : {1, 4, 8, 24}) {
        SCOPED_TRACE(depth);
        PaintMap source(3, 2, depth);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                source.Set(x, y, Marked(x, y, depth));
        PaintMap left(2, 3, depth);
        RotatePixMapBits(source.data(), left.data(), 0, kOne);
        PaintMap right(2, 3, depth);
        RotatePixMapBits(source.data(), right.data(), 0, -kOne);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint32_t v = Marked(x, y, depth);
                // A left turn moves the top row to the left column, read upwards.
                ASSERT_EQ(left.Get(y, 2 - x), v) << x << "," << y;
                ASSERT_EQ(right.Get(1 - y, x), v) << x << "," << y;
            }
        // The bottom-left source pixel: bottom-right after a left turn, top-left after a right turn.
        EXPECT_EQ(left.Get(1, 2), Marked(0, 1, depth));
        EXPECT_EQ(right.Get(0, 0), Marked(0, 1, depth));
    }
}

TEST(RotatePixMapBits, IdentityCopiesAndFortyFiveDegreesLeaveTheCorners)
{
    PaintMap source(8, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            source.Set(x, y, 100 + x + 8 * y);
    PaintMap same(8, 8, 8);
    RotatePixMapBits(source.data(), same.data(), kOne, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(same.Get(x, y), source.Get(x, y)) << x << "," << y;

    // 45 degrees into the turned bounds (about 11.3 pixels): the corners
    // stay as cleared, the middle takes source pixels.
    PaintMap turned(12, 12, 8);
    const Fixed c = 46341; // cos 45 = sin 45 in 16.16
    RotatePixMapBits(source.data(), turned.data(), c, c);
    EXPECT_EQ(turned.Get(0, 0), 0u);
    EXPECT_EQ(turned.Get(11, 0), 0u);
    EXPECT_EQ(turned.Get(0, 11), 0u);
    EXPECT_EQ(turned.Get(11, 11), 0u);
    EXPECT_GE(turned.Get(6, 6), 100u);
    int covered = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            covered += turned.Get(x, y) >= 100;
    EXPECT_GT(covered, 55);  // the source's 64 pixels, give or take the edges
    EXPECT_LT(covered, 90);
}

TEST(RotatePixMapBits, MismatchedBlocksDrawNothing)
{
    PaintMap source(4, 4, 8);
    source.Set(1, 1, 7);
    PaintMap deeper(4, 4, 24);
    RotatePixMapBits(source.data(), deeper.data(), kOne, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(deeper.Get(x, y), 0u);
    PaintMap target(4, 4, 8);
    target.data()->rowBytes = 2; // shorter than its width needs
    RotatePixMapBits(source.data(), target.data(), kOne, 0);
    EXPECT_EQ(target.Get(1, 1), 0u);
    RotatePixMapBits(nullptr, target.data(), kOne, 0);
}

} // namespace

namespace {

TEST(RotatePixMapBits, OneBitPixelsAreOnlyEverSet)
{
    // A destination that was not cleared keeps its set pixels where the
    // source's are clear, in the general path and in the quarter turns.
    PaintMap source(4, 4, 1);
    source.Set(0, 0, 1);
    for (Fixed cosine : {kOne, Fixed{0}}) {
        PaintMap dest(4, 4, 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                dest.Set(x, y, 1);
        RotatePixMapBits(source.data(), dest.data(), cosine, cosine == kOne ? 0 : kOne);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(dest.Get(x, y), 1u) << cosine << ": " << x << "," << y;
    }
}

} // namespace
