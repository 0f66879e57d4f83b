// Stretching: the three stretch modes when shrinking, replication when growing
// and mirroring by negative extents.
#include <gtest/gtest.h>

#include "platform/gdi/blit.h"
#include "tests/gdi/blit_test_surface.h"

namespace {

TransferRequest Stretch(TestSurface& dst, int32_t dw, int32_t dh, const TestSurface& src, int32_t sw, int32_t sh,
                        int mode)
{
    TransferRequest r;
    r.dst = &dst.surface;
    r.dstFormat = dst.Format();
    r.dstX = dw < 0 ? -dw : 0;
    r.dstY = dh < 0 ? -dh : 0;
    r.dstWidth = dw;
    r.dstHeight = dh;
    r.src = &src.surface;
    r.srcFormat = src.Format();
    r.srcWidth = sw;
    r.srcHeight = sh;
    r.stretchMode = mode;
    return r;
}

// A 1-bit fixture of 4 x 4: columns 0 1 1 0 in every row but the last, which is 0.
TestSurface Fixture()
{
    TestSurface src(4, 4, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            src.Set(x, y, x == 1 || x == 2);
    return src;
}

TEST(Stretch, ShrinkingCombinesDroppedScansByTheMode)
{
    TestSurface src = Fixture();
    struct Case {
        int mode;
        uint32_t expected[2][2];
    } cases[] = {
        {kStretchAndScans, {{0, 0}, {0, 0}}},
        {kStretchOrScans, {{1, 1}, {1, 1}}},
        {kStretchDeleteScans, {{0, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        TestSurface dst(2, 2, 1);
        ASSERT_TRUE(Transfer(Stretch(dst, 2, 2, src, 4, 4, c.mode), nullptr, 0));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(dst.Get(x, y), c.expected[y][x]) << "mode " << c.mode << " at " << x << "," << y;
    }
}

TEST(Stretch, AndModeKeepsBlackOnWhiteWhenShrinkingColour)
{
    // One black pixel in a white 3 x 3 colour picture shrunk to one pixel.
    TestSurface src(3, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            src.Set(x, y, x == 1 && y == 2 ? 0 : 0xFFFFFF);
    for (int mode : {kStretchAndScans, kStretchOrScans}) {
        TestSurface dst(1, 1, 24);
        ASSERT_TRUE(Transfer(Stretch(dst, 1, 1, src, 3, 3, mode), nullptr, 0));
        EXPECT_EQ(dst.Get(0, 0), mode == kStretchAndScans ? 0u : 0xFFFFFFu);
    }
}

TEST(Stretch, GrowingReplicatesPixels)
{
    TestSurface src(2, 1, 8);
    src.Set(0, 0, 5);
    src.Set(1, 0, 9);
    TestSurface dst(5, 2, 8);
    ASSERT_TRUE(Transfer(Stretch(dst, 5, 2, src, 2, 1, kStretchAndScans), nullptr, 0));
    // Column k takes source column k * 2 / 5.
    uint32_t expected[5] = {5, 5, 5, 9, 9};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst.Get(x, y), expected[x]) << x << "," << y;
}

TEST(Stretch, NegativeExtentsMirror)
{
    TestSurface src(3, 2, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.Set(x, y, 1 + x + 3 * y);
    TestSurface h(3, 2, 4);
    ASSERT_TRUE(Transfer(Stretch(h, -3, 2, src, 3, 2, kStretchDeleteScans), nullptr, 0));
    TestSurface v(3, 2, 4);
    ASSERT_TRUE(Transfer(Stretch(v, 3, -2, src, 3, 2, kStretchDeleteScans), nullptr, 0));
    // Both extents negative is no mirror.
    TestSurface both(3, 2, 4);
    TransferRequest r = Stretch(both, 3, 2, src, 3, 2, kStretchDeleteScans);
    r.dstX = 3;
    r.dstWidth = -3;
    r.srcX = 3;
    r.srcWidth = -3;
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(h.Get(x, y), src.Get(2 - x, y));
            EXPECT_EQ(v.Get(x, y), src.Get(x, 1 - y));
            EXPECT_EQ(both.Get(x, y), src.Get(x, y));
        }
}

TEST(Stretch, OverlappingStretchOnOneSurfaceReadsTheOriginal)
{
    TestSurface s(8, 1, 8);
    for (int x = 0; x < 4; ++x)
        s.Set(x, 0, 10 + x);
    TransferRequest r = Stretch(s, 8, 1, s, 4, 1, kStretchDeleteScans);
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(s.Get(x, 0), 10u + x / 2) << x;
}

TEST(Stretch, HugeExtentsStayWithinTheSurfaces)
{
    TestSurface src(4, 4, 8);
    for (int x = 0; x < 4; ++x)
        src.Set(x, 0, 1 + x);
    TestSurface dst(6, 6, 8);
    // A destination two billion pixels wide shows its first columns only.
    TransferRequest r = Stretch(dst, 2000000000, 6, src, 4, 4, kStretchDeleteScans);
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    EXPECT_EQ(dst.Get(5, 0), 1u);
    // A source far larger than its surface reads only what the surface has.
    TestSurface small(2, 2, 8);
    r = Stretch(small, 2, 2, src, 2000000000, 4, kStretchAndScans);
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    EXPECT_EQ(small.Get(0, 0), (1u & 2u & 3u & 4u));
    r = Stretch(small, -2000000000, 2000000000, src, -2000000000, 2000000000, kStretchOrScans);
    r.dstX = r.dstY = r.srcX = r.srcY = 2000000000;
    EXPECT_TRUE(Transfer(r, nullptr, 0));
}

} // namespace
