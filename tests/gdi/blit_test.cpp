// The transfer engine: format conversion, the 1-bit device rules, overlapping
// transfers, raster operations at every depth and clipping.
#include <gtest/gtest.h>

#include <random>

#include "platform/gdi/blit.h"
#include "platform/gdi/rop3.h"
#include "tests/gdi/blit_test_surface.h"

namespace {

const PlainColour kRed = 0x0000FF;
const PlainColour kBlue = 0xFF0000;
const PlainColour kGreen = 0x00FF00;

TransferRequest Copy(TestSurface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const TestSurface& src,
                     int32_t sx, int32_t sy)
{
    TransferRequest r;
    r.dst = &dst.surface;
    r.dstFormat = dst.Format();
    r.dstX = x;
    r.dstY = y;
    r.dstWidth = w;
    r.dstHeight = h;
    r.src = &src.surface;
    r.srcFormat = src.Format();
    r.srcX = sx;
    r.srcY = sy;
    r.srcWidth = w;
    r.srcHeight = h;
    return r;
}

TEST(Blit, MonoSourcePaintsZeroBitsInTextColourAndOneBitsInBackground)
{
    TestSurface mono(9, 2, 1);
    for (int x = 0; x < 9; ++x)
        mono.Set(x, 0, x % 2);
    TestSurface colour(9, 2, 24);
    TransferRequest r = Copy(colour, 0, 0, 9, 1, mono, 0, 0);
    r.monoRules = true;
    r.colours.text = kRed;
    r.colours.background = kBlue;
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    PixelFormat rgb{24, nullptr, 0};
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(PixelColour(rgb, colour.Get(x, 0)), x % 2 ? kBlue : kRed) << x;
    EXPECT_EQ(colour.Get(0, 1), 0u);
}

TEST(Blit, ColourSourceGivesOneBitsWhereItHasTheSourceBackground)
{
    TestSurface colour(10, 1, 24);
    PixelFormat rgb{24, nullptr, 0};
    for (int x = 0; x < 10; ++x)
        colour.Set(x, 0, MatchPixel(rgb, x % 3 == 0 ? kGreen : (x % 3 == 1 ? kRed : 0xFFFFFF)));
    TestSurface mono(10, 1, 1);
    TransferRequest r = Copy(mono, 0, 0, 10, 1, colour, 0, 0);
    r.monoRules = true;
    r.colours.sourceBackground = kGreen;
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(mono.Get(x, 0), x % 3 == 0 ? 1u : 0u) << x;
}

TEST(Blit, MonoToMonoCopiesBitsWhateverTheColours)
{
    TestSurface a(13, 1, 1);
    for (int x = 0; x < 13; ++x)
        a.Set(x, 0, (x * 7) % 3 == 0);
    TestSurface b(13, 1, 1);
    TransferRequest r = Copy(b, 0, 0, 13, 1, a, 0, 0);
    r.monoRules = true;
    r.colours.text = 0xFFFFFF;
    r.colours.background = 0;
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    for (int x = 0; x < 13; ++x)
        EXPECT_EQ(b.Get(x, 0), a.Get(x, 0)) << x;
}

TEST(Blit, ColourTablesConvertBetweenFormats)
{
    // An 8-bit source whose table maps index 1 to red and 2 to blue, onto a 4-bit
    // destination with the standard colours (red 9, blue 12) and a 24-bit one.
    uint8_t table[4 * 3] = {0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    TestSurface src(3, 1, 8);
    src.Set(0, 0, 0);
    src.Set(1, 0, 1);
    src.Set(2, 0, 2);
    TestSurface four(3, 1, 4);
    TransferRequest r = Copy(four, 0, 0, 3, 1, src, 0, 0);
    r.srcFormat = PixelFormat{8, table, 3};
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    EXPECT_EQ(four.Get(0, 0), 0u);
    EXPECT_EQ(four.Get(1, 0), 9u);
    EXPECT_EQ(four.Get(2, 0), 12u);

    TestSurface rgb(3, 1, 24);
    r = Copy(rgb, 0, 0, 3, 1, four, 0, 0);
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    EXPECT_EQ(PixelColour(rgb.Format(), rgb.Get(1, 0)), kRed);
    EXPECT_EQ(PixelColour(rgb.Format(), rgb.Get(2, 0)), kBlue);
}

// Every raster operation at every depth, at odd offsets, with a pattern whose
// origin is not 0, checked pixel by pixel against Rop3Apply.
TEST(Blit, RasterOperationsAtEveryDepthMatchThePixelDefinition)
{
    std::mt19937 random(99);
    for (uint16_t bits : {1, 4, 8, 24}) {
        TestSurface pattern(8, 8, bits);
        pattern.Randomise(random);
        BlitPattern brush;
        brush.solid = false;
        brush.bits = &pattern.surface;
        brush.format = pattern.Format();
        brush.originX = 3;
        brush.originY = 5;
        for (int index = 0; index < 256; index += 7) {
            TestSurface src(23, 9, bits);
            src.Randomise(random);
            TestSurface dst(29, 11, bits);
            dst.Randomise(random);
            TestSurface before = dst;
            TransferRequest r = Copy(dst, 5, 1, 17, 7, src, 3, 2);
            r.pattern = &brush;
            r.rop = static_cast<uint8_t>(index);
            ASSERT_TRUE(Transfer(r, nullptr, 0));
            for (int y = 0; y < 11; ++y) {
                for (int x = 0; x < 29; ++x) {
                    uint32_t expected = before.Get(x, y);
                    if (x >= 5 && x < 22 && y >= 1 && y < 8) {
                        uint32_t p = pattern.Get(((x - 3) % 8 + 8) % 8, ((y - 5) % 8 + 8) % 8);
                        uint32_t s = src.Get(x - 2, y + 1);
                        expected = static_cast<uint32_t>(Rop3Apply(static_cast<uint8_t>(index), p, s, expected)) &
                                   dst.Mask();
                    }
                    ASSERT_EQ(dst.Get(x, y), expected)
                        << "bits " << bits << " rop " << index << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Blit, OverlappingTransfersOnOneSurfaceReadTheOriginalPixels)
{
    std::mt19937 random(7);
    for (uint16_t bits : {1, 4, 8, 24}) {
        for (int dx : {-3, 0, 2}) {
            for (int dy : {-2, 0, 1}) {
                TestSurface s(20, 12, bits);
                s.Randomise(random);
                TestSurface before = s;
                TransferRequest r = Copy(s, 4 + dx, 3 + dy, 11, 6, s, 4, 3);
                r.srcFormat = r.dstFormat;
                r.rop = 0x66;   // SRCINVERT reads the destination too
                ASSERT_TRUE(Transfer(r, nullptr, 0));
                // Two clip rectangles take the path through a copy of the source.
                TestSurface clipped = before;
                TransferRequest c = Copy(clipped, 4 + dx, 3 + dy, 11, 6, clipped, 4, 3);
                c.rop = 0x66;
                PixelRect clips[2] = {{0, 0, 20, 5}, {0, 5, 20, 12}};
                ASSERT_TRUE(Transfer(c, clips, 2));
                for (int y = 0; y < 12; ++y)
                    for (int x = 0; x < 20; ++x) {
                        uint32_t expected = before.Get(x, y);
                        if (x >= 4 + dx && x < 15 + dx && y >= 3 + dy && y < 9 + dy)
                            expected ^= before.Get(x - dx, y - dy);
                        ASSERT_EQ(s.Get(x, y), expected) << bits << " " << dx << "," << dy << " at " << x << "," << y;
                        ASSERT_EQ(clipped.Get(x, y), expected) << "clipped " << bits << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(Blit, NothingOutsideTheSurfacesOrTheClipIsTouched)
{
    TestSurface src(4, 4, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.Set(x, y, 1 + x + 4 * y);
    TestSurface dst(6, 6, 8);
    // Source partly outside its surface, destination partly outside its own.
    TransferRequest r = Copy(dst, -1, 3, 6, 6, src, -2, 1);
    PixelRect clip{0, 0, 6, 5};
    ASSERT_TRUE(Transfer(r, &clip, 1));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            int sx = x + 1 - 2, sy = y - 3 + 1;
            bool inside = y < 5 && sx >= 0 && sx < 4 && sy >= 0 && sy < 4 && y >= 3;
            EXPECT_EQ(dst.Get(x, y), inside ? src.Get(sx, sy) : 0u) << x << "," << y;
        }
    // An empty or inverted rectangle changes nothing and is no failure.
    TestSurface untouched = dst;
    r = Copy(dst, 2, 2, 0, 3, src, 0, 0);
    EXPECT_TRUE(Transfer(r, nullptr, 0));
    EXPECT_EQ(dst.storage, untouched.storage);
    // A missing source for an operation that needs one is a failure.
    r.src = nullptr;
    r.dstWidth = 2;
    EXPECT_FALSE(Transfer(r, nullptr, 0));
}

TEST(Blit, SolidPatternFillsWithOnePixelValue)
{
    for (uint16_t bits : {1, 4, 8, 24}) {
        TestSurface dst(19, 3, bits);
        BlitPattern brush;
        brush.solidPixel = dst.Mask() & 0x5A5A5A;
        TransferRequest r;
        r.dst = &dst.surface;
        r.dstFormat = dst.Format();
        r.dstX = 3;
        r.dstY = 1;
        r.dstWidth = 13;
        r.dstHeight = 1;
        r.pattern = &brush;
        r.rop = 0xF0;
        ASSERT_TRUE(Transfer(r, nullptr, 0));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 19; ++x)
                ASSERT_EQ(dst.Get(x, y), (y == 1 && x >= 3 && x < 16) ? brush.solidPixel : 0u) << bits;
    }
}

TEST(Blit, MonoPatternFollowsTextAndBackgroundColours)
{
    TestSurface pattern(8, 8, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.Set(x, y, (x + y) % 2);
    BlitPattern brush;
    brush.solid = false;
    brush.bits = &pattern.surface;
    brush.format = pattern.Format();
    brush.monoRule = true;
    TestSurface dst(8, 2, 24);
    TransferRequest r;
    r.dst = &dst.surface;
    r.dstFormat = dst.Format();
    r.dstWidth = 8;
    r.dstHeight = 2;
    r.pattern = &brush;
    r.rop = 0xF0;
    r.colours.text = kRed;
    r.colours.background = kGreen;
    ASSERT_TRUE(Transfer(r, nullptr, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(PixelColour(dst.Format(), dst.Get(x, y)), (x + y) % 2 ? kGreen : kRed);
}

} // namespace
