/*
 * Checks the dithering mode of StretchPixMap, which reduces 24-bit pixels to 1, 4 or 8 bits and
 * passes each pixel's colour error on to its neighbours. Most tests stretch one PaintMap onto
 * another of the same size, so pixels map one to one and the results can be worked out by hand or
 * compared with a second run. The split of a single error is tested directly through
 * FillDiffusionShares and SpreadDiffusionError.
 */
#include "paint/error_diffusion.h"

#include <gtest/gtest.h>

#include <vector>

#include "paint/pixel_stretch.h"
#include "paint_maps.h"

namespace {

RECT Whole(PaintMap& map)
{
    return {0, 0, static_cast<int16_t>(map.width()), static_cast<int16_t>(map.height())};
}

void Dither(PaintMap& source, PaintMap& destination, int16_t mode = kStretchDither)
{
    RECT from = Whole(source), to = Whole(destination);
    StretchPixMap(source.data(), destination.data(), &from, &to, mode, nullptr);
}

TEST(ErrorDiffusion, MidGreyToOneBitGolden)
{
    // Worked by hand from the bottom row up, left to right: the first pixel
    // stays clear (384 is not below 384) and sends -55 to its right, so the
    // second is set; the row above starts from the errors collected below it.
    PaintMap source(4, 3, 24), destination(4, 3, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            source.Set(x, y, Packed({128, 128, 128}));
    Dither(source, destination);
    EXPECT_EQ(destination.bits()[0], 0x50); // bottom row: 0101
    // The row's first pixel gets -39 from the one under it and 13 from that one's right neighbour:
    // 128 - 26 = 102, a sum of 306, so it is set.
    EXPECT_EQ(destination.bits()[4], 0xA0); // 1010
    EXPECT_EQ(destination.bits()[8], 0x50); // 0101
}

TEST(ErrorDiffusion, NearestColourAndSpreadIntoIndexedRows)
{
    // 100 shows black and passes 43 right; 143 shows white (cell centre 136
    // is nearer 255) and passes -49; 51 shows black.
    for (int depth : {4, 8}) {
        PaintMap source(3, 1, 24), destination(3, 1, depth, {{255, 255, 255}, {0, 0, 0}});
        // White is entry 0 and black entry 1, so a dark pixel reads back as 1.
        destination.data()->colorCount = 2;
        for (int x = 0; x < 3; ++x)
            source.Set(x, 0, Packed({100, 100, 100}));
        Dither(source, destination);
        EXPECT_EQ(destination.Get(0, 0), 1u) << depth;
        // The error is taken from the value itself, not from the cell centre: 143 - 255 = -112,
        // and 7/16 of that is -49.
        EXPECT_EQ(destination.Get(1, 0), 0u) << depth;
        EXPECT_EQ(destination.Get(2, 0), 1u) << depth;
    }
}

TEST(ErrorDiffusion, SpreadSharesCarryTheSignOfTheError)
{
    uint8_t shares[256][4];
    FillDiffusionShares(shares);
    int16_t belowRight = 99, belowLeft = 1, below = 2, right = 3;
    // The shares are 1/16, 3/16, 5/16 and 7/16 of the error's size, each cut to a whole number
    // before the sign is applied: 40 gives 2, 7, 12 and 17, so 2 of the 40 are lost.
    SpreadDiffusionError(shares, -40, &belowRight, &belowLeft, &below, &right);
    EXPECT_EQ(belowRight, -2); // replaced, not added to
    EXPECT_EQ(belowLeft, 1 - 7);
    EXPECT_EQ(below, 2 - 12);
    EXPECT_EQ(right, 3 - 17);
    SpreadDiffusionError(shares, 255, &belowRight, &belowLeft, &below, &right);
    EXPECT_EQ(belowRight, 15);
    // The right-hand error still accumulates: 7/16 of 255 is 111, added to the -14 left by the
    // first call.
    EXPECT_EQ(right, 3 - 17 + 111);
}

TEST(ErrorDiffusion, AboutHalfOfMidGreyIsSet)
{
    PaintMap source(64, 64, 24), destination(64, 64, 1);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source.Set(x, y, Packed({128, 128, 128}));
    Dither(source, destination);
    int set = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            set += static_cast<int>(destination.Get(x, y));
    // A set bit is dark, so the ideal share is 127/255 of 4,096, about 2,040. The margin is one
    // row's worth of pixels.
    EXPECT_NEAR(set, 64 * 64 / 2, 64);
}

TEST(ErrorDiffusion, WhiteTransparentKeepsPixelsButStillSpreadsTheirError)
{
    const std::vector<Rgb> palette = {{255, 255, 255}, {0, 0, 0}, {120, 120, 120}, {200, 60, 60}};
    PaintMap source(9, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            source.Set(x, y, (x + 2 * y) % 3 == 0 ? Packed({255, 255, 255}) : Packed({170, 90, 100}));
    PaintMap plain(9, 4, 8, palette), transparent(9, 4, 8, palette);
    plain.data()->colorCount = transparent.data()->colorCount = 4;
    // Index 3 marks the pixels that must survive under the white ones.
    memset(transparent.bits(), 3, transparent.data()->rowBytes * 4);
    Dither(source, plain, kStretchDither);
    Dither(source, transparent, kStretchDither | kStretchWhiteTransparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            bool white = (x + 2 * y) % 3 == 0;
            // Whiteness is judged on the source pixel, before any carried error. The other pixels
            // match the plain run only if the skipped ones passed on the same error.
            EXPECT_EQ(transparent.Get(x, y), white ? 3u : plain.Get(x, y)) << x << ", " << y;
        }
}

TEST(ErrorDiffusion, ExactColoursGiveTheUnditheredResult)
{
    // Every channel of the last two colours is a cell centre (24 = 1 x 16 + 8, 200 = 12 x 16 + 8),
    // and white and black have exact corners, so each lookup finds its own colour and leaves no
    // error.
    const std::vector<Rgb> palette = {{255, 255, 255}, {0, 0, 0}, {24, 200, 136}, {232, 8, 72}};
    PaintMap source(7, 5, 24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.Set(x, y, Packed(palette[(x * y + x) % 4]));
    PaintMap dithered(7, 5, 8, palette), plain(7, 5, 8, palette);
    dithered.data()->colorCount = plain.data()->colorCount = 4;
    Dither(source, dithered, kStretchDither);
    Dither(source, plain, 0);
    EXPECT_EQ(dithered.Bytes(), plain.Bytes());
}

} // namespace
