/*
 * Checks two operations on pixel maps: the average intensity of a rectangle, where a pixel counts
 * as red + green + blue from 0 to 765, and the combining of a source with a destination through a
 * 1-bit mask. Intensities are averaged per row and then over the rows, with each division
 * truncated, and the expected numbers follow that order. The mean is also used as the threshold
 * for a stretch to one bit. CombineMaskedPixels takes three rectangles of equal size and returns
 * 0, or -1 with the destination unchanged when something does not fit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "paint/average_intensity.h"
#include "paint/mask_combine.h"
#include "paint/pixel_cursor.h"
#include "paint/pixel_stretch.h"
#include "paint_maps.h"

namespace {

LongRect Cells(int left, int top, int right, int bottom)
{
    // LongRect runs top, left, bottom, right in 16.16 fixed point, while the arguments start with
    // the left edge. A coordinate of 3 is stored as 0x30000.
    return {top << 16, left << 16, bottom << 16, right << 16};
}

PixelImage ImageOf(PaintMap& map)
{
    // The image refers to the map's own pixels: combining into it changes the map, and a later
    // Fill of the map is seen through it. The map must therefore outlive the image.
    PixelImage image = {};
    EXPECT_TRUE(PixelImageOf(map.data(), map.size(), &image));
    return image;
}

void Fill(PaintMap& map, uint32_t value)
{
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            map.Set(x, y, value);
}

} // namespace

TEST(AverageIntensity, GoldenImagesAtEveryDepth)
{
    PaintMap white24(3, 2, 24);
    Fill(white24, kPackedWhite);
    EXPECT_EQ(AveragePixMapIntensity(white24.data(), nullptr), 765);

    PaintMap set1(16, 2, 1, {{255, 255, 255}, {255, 255, 255}});
    Fill(set1, 1);
    // At one bit a set pixel counts as 765 and a clear one as 0.
    EXPECT_EQ(AveragePixMapIntensity(set1.data(), nullptr), 765);
    // Half the bits of every row: 765 x 8 div 16, truncated per row. The table
    // (all white) is not read for 1-bit pixels.
    for (int y = 0; y < 2; ++y)
        for (int x = 8; x < 16; ++x)
            set1.Set(x, y, 0);
    EXPECT_EQ(AveragePixMapIntensity(set1.data(), nullptr), 382);

    // 4 bits: rows (60 + 60 + 765) div 3 = 295 and (0 + 0 + 60) div 3 = 20; (295 + 20) div 2.
    PaintMap four(3, 2, 4, {{0, 0, 0}, {10, 20, 30}, {255, 255, 255}});
    four.Set(0, 0, 1), four.Set(1, 0, 1), four.Set(2, 0, 2);
    four.Set(0, 1, 0), four.Set(1, 1, 0), four.Set(2, 1, 1);
    EXPECT_EQ(AveragePixMapIntensity(four.data(), nullptr), 157);

    // 8 bits, one row: (1 + 1 + 200 + 200 + 200) div 5.
    PaintMap eight(5, 1, 8);
    eight.SetColor(7, {1, 0, 0});
    eight.SetColor(9, {100, 50, 50});
    const uint32_t row[] = {7, 7, 9, 9, 9};
    for (int x = 0; x < 5; ++x)
        eight.Set(x, 0, row[x]);
    // The sum is 602, and 602 div 5 drops the remainder of 2.
    EXPECT_EQ(AveragePixMapIntensity(eight.data(), nullptr), 120);
}

TEST(AverageIntensity, RectangleReadsItsOwnPixelsAndEmptyGivesZero)
{
    // 24 bits, 5 x 4: every pixel black but a 2 x 2 block at (1, 1) of grey 50.
    PaintMap map(5, 4, 24);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            map.Set(x, y, Packed({50, 50, 50}));
    LongRect inner = Cells(1, 1, 3, 3);
    // Grey 50 counts as 150 in all four pixels. The next rectangle adds a black column on each
    // side, which halves the mean to 75.
    EXPECT_EQ(AveragePixMapIntensity(map.data(), &inner), 150);
    LongRect wider = Cells(0, 1, 4, 3);
    EXPECT_EQ(AveragePixMapIntensity(map.data(), &wider), 75);
    EXPECT_EQ(AveragePixMapIntensity(map.data(), nullptr), 600 / 20);

    // In order: no width, right edge before the left, wholly past the right edge of a map 5 wide,
    // and wholly above the top.
    const LongRect empty[] = {Cells(2, 2, 2, 4), Cells(3, 3, 1, 4), Cells(7, 0, 9, 4), Cells(0, -5, 5, -1)};
    for (LongRect r : empty)
        EXPECT_EQ(AveragePixMapIntensity(map.data(), &r), 0);
    // A rectangle past the edges reads only the map's own pixels.
    LongRect over = Cells(-3, 1, 3, 9);
    // Clipping leaves columns 0 to 2 and rows 1 to 3. Two rows hold one black and two grey pixels,
    // 300 div 3 = 100, and the third is black. The clipped-off area does not enter the divisor.
    EXPECT_EQ(AveragePixMapIntensity(map.data(), &over), (100 + 100 + 0) / 3);
    EXPECT_EQ(AveragePixMapIntensity(nullptr, nullptr), 0);
}

TEST(AverageIntensity, AsThresholdSplitsAnImageIntoOneBit)
{
    // Greys 40, 100 and 200 (sums 120, 300, 600): mean (120 + 300 + 600) div 3 = 340.
    PaintMap source(3, 1, 24);
    source.Set(0, 0, Packed({40, 40, 40}));
    source.Set(1, 0, Packed({100, 100, 100}));
    source.Set(2, 0, Packed({200, 200, 200}));
    int32_t mean = AveragePixMapIntensity(source.data(), nullptr);
    ASSERT_EQ(mean, 340);
    PaintMap mono(3, 1, 1, {{255, 255, 255}, {0, 0, 0}});
    RECT all = {0, 0, 3, 1};
    RECT to = all;
    // The threshold outlives the call, so the old value is kept and put back below. The checks in
    // between are non-fatal and cannot skip that step.
    int16_t previous = SetMonoThreshold(static_cast<int16_t>(mean));
    StretchPixMap(source.data(), mono.data(), &all, &to, 0, nullptr);
    // Getting 340 back also shows that the stretch left the threshold alone.
    EXPECT_EQ(SetMonoThreshold(previous), 340);
    // Sums below the threshold set the bit: 120 and 300 are under 340, while 600 is not.
    EXPECT_EQ(mono.Get(0, 0), 1u);
    EXPECT_EQ(mono.Get(1, 0), 1u);
    EXPECT_EQ(mono.Get(2, 0), 0u);
}

TEST(MaskCombine, CopyOnlyWhereTheMaskIsSet)
{
    PaintMap source(6, 5, 8), destination(7, 6, 8), mask(9, 4, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            source.Set(x, y, static_cast<uint32_t>(10 * y + x + 1));
    Fill(destination, 200);
    // Rectangles of 3 x 2: source at (2, 1), mask at (4, 1), destination at (1, 3).
    mask.Set(4, 2, 1); // the bottom-left pixel of the mask's rectangle
    mask.Set(3, 2, 1); // outside it
    PixelImage s = ImageOf(source), m = ImageOf(mask), d = ImageOf(destination);
    ASSERT_EQ(CombineMaskedPixels(s, m, d, {2, 1, 5, 3}, {4, 1, 7, 3}, {1, 3, 4, 5}, 8), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(destination.Get(x, y), x == 1 && y == 4 ? source.Get(2, 2) : 200u) << x << "," << y;
}

TEST(MaskCombine, ExclusiveOrAtTwentyFourBitsKeepsWhiteAndInvertsBlack)
{
    PaintMap source(3, 1, 24), destination(3, 1, 24), mask(3, 1, 1);
    source.Set(0, 0, Packed({255, 255, 255}));
    source.Set(1, 0, Packed({0, 0, 0}));
    source.Set(2, 0, Packed({255, 0, 255}));
    const Rgb start = {0x12, 0x34, 0x56};
    Fill(destination, Packed(start));
    Fill(mask, 1);
    PixelImage s = ImageOf(source), m = ImageOf(mask), d = ImageOf(destination);
    for (int16_t mode : {kCombineXorMode, kCombineNotXorMode}) {
        // The start colour is restored for each mode, because a second exclusive or with the same
        // source would undo the first.
        Fill(destination, Packed(start));
        ASSERT_EQ(CombineMaskedPixels(s, m, d, {0, 0, 3, 1}, {0, 0, 3, 1}, {0, 0, 3, 1}, mode), 0);
        EXPECT_EQ(destination.Shown(0, 0), start);
        EXPECT_EQ(destination.Shown(1, 0), (Rgb{0xED, 0xCB, 0xA9}));
        // At this depth the source acts inverted: a channel of 255 leaves the destination as it is
        // and 0 flips it. Magenta thus flips green alone, 0x34 to 0xCB.
        EXPECT_EQ(destination.Shown(2, 0), (Rgb{0x12, 0xCB, 0x56}));
    }
}

TEST(MaskCombine, PackedDepthsKeepTheirNeighboursAndReadTheMaskFromItsOwnLeft)
{
    // 1 bit: source and destination from x = 2, mask from x = 5, 4 pixels; the
    // mask's pattern 1, 0, 1, 1.
    PaintMap source(12, 1, 1), destination(12, 1, 1), mask(12, 1, 1);
    Fill(source, 1);
    mask.Set(5, 0, 1), mask.Set(7, 0, 1), mask.Set(8, 0, 1);
    destination.Set(3, 0, 0);
    destination.Set(9, 0, 1);
    PixelImage s = ImageOf(source), m = ImageOf(mask), d = ImageOf(destination);
    ASSERT_EQ(CombineMaskedPixels(s, m, d, {2, 0, 6, 1}, {5, 0, 9, 1}, {2, 0, 6, 1}, 8), 0);
    // The pattern lands on x = 2 to 5, so 3 stays clear. The bit set earlier at x = 9 lies outside
    // the rectangle and must survive both calls.
    const uint32_t wantCopy[12] = {0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(destination.Get(x, 0), wantCopy[x]) << x;
    ASSERT_EQ(CombineMaskedPixels(s, m, d, {2, 0, 6, 1}, {5, 0, 9, 1}, {2, 0, 6, 1}, kCombineXorMode), 0);
    // At one bit the source is used as it stands: 1 onto 1 gives 0 at x = 2, 4 and 5.
    const uint32_t wantXor[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(destination.Get(x, 0), wantXor[x]) << x;

    // 4 bits from an odd left: low nibbles first; xor of 0x5 onto 0x3 is 0x6.
    PaintMap src4(6, 2, 4), dst4(6, 2, 4), mask4(6, 2, 1);
    Fill(src4, 5);
    Fill(dst4, 3);
    Fill(mask4, 1);
    mask4.Set(2, 1, 0);
    PixelImage s4 = ImageOf(src4), m4 = ImageOf(mask4), d4 = ImageOf(dst4);
    // Lefts 1 and 3 differ but are both odd, so source and destination pixels sit in the same half
    // of their bytes.
    ASSERT_EQ(CombineMaskedPixels(s4, m4, d4, {1, 0, 4, 2}, {1, 0, 4, 2}, {3, 0, 6, 2}, 8), 0);
    // The clear mask pixel (2, 1) is the second of its row, which is x = 4 in the destination.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst4.Get(x, y), x >= 3 && !(x == 4 && y == 1) ? 5u : 3u) << x << "," << y;
    ASSERT_EQ(CombineMaskedPixels(s4, m4, d4, {1, 0, 2, 1}, {0, 0, 1, 1}, {1, 0, 2, 1}, kCombineNotXorMode), 0);
    EXPECT_EQ(dst4.Get(1, 0), 6u);
    // Pixels 0 and 1 share a byte, so writing the low nibble must not disturb the high one.
    EXPECT_EQ(dst4.Get(0, 0), 3u);
    EXPECT_EQ(dst4.Get(2, 0), 3u);
}

TEST(MaskCombine, ArgumentsThatDoNotFitChangeNothing)
{
    PaintMap one(16, 4, 1), oneOther(16, 4, 1), mask(16, 4, 1), eight(16, 4, 8), eightOther(16, 4, 8);
    Fill(one, 1);
    Fill(mask, 1);
    Fill(eight, 9);
    PixelImage o = ImageOf(one), od = ImageOf(oneOther), m = ImageOf(mask), e = ImageOf(eight),
               ed = ImageOf(eightOther);
    // Each case breaks one condition. For the first, 1-bit source and destination must start at
    // the same bit of a byte, and 3 and 5 do not.
    struct Case {
        const PixelImage* source;
        const PixelImage* mask;
        const PixelImage* destination;
        RECT sourceRect, maskRect, destinationRect;
    } cases[] = {
        {&o, &m, &od, {3, 0, 7, 2}, {3, 0, 7, 2}, {5, 0, 9, 2}},   // bit positions differ
        {&e, &m, &ed, {0, 0, 4, 2}, {0, 0, 4, 2}, {0, 0, 5, 2}},   // widths differ
        {&e, &m, &ed, {0, 0, 4, 2}, {0, 0, 4, 3}, {0, 0, 4, 2}},   // heights differ
        {&e, &m, &od, {0, 0, 4, 2}, {0, 0, 4, 2}, {0, 0, 4, 2}},   // depths differ
        {&e, &e, &ed, {0, 0, 4, 2}, {0, 0, 4, 2}, {0, 0, 4, 2}},   // mask not 1 bit
        {&e, &m, &ed, {14, 0, 18, 2}, {0, 0, 4, 2}, {0, 0, 4, 2}}, // past the source's edge
        {&e, &m, &ed, {0, 3, 4, 5}, {0, 0, 4, 2}, {0, 0, 4, 2}},   // below its bottom
        {&e, &m, &ed, {0, 0, 4, 2}, {0, 0, 4, 2}, {-1, 0, 3, 2}},  // before the destination
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombineMaskedPixels(*c.source, *c.mask, *c.destination, c.sourceRect, c.maskRect,
                                      c.destinationRect, 8),
                  -1);
    // The sources and the mask are filled with nonzero values, so a single pixel copied before the
    // refusal would show among these zeros.
    EXPECT_EQ(oneOther.Bytes(), std::vector<uint8_t>(oneOther.Bytes().size(), 0));
    EXPECT_EQ(eightOther.Bytes(), std::vector<uint8_t>(eightOther.Bytes().size(), 0));
    LongRect r = Cells(0, 0, 1, 1);
    EXPECT_EQ(CombineThroughMask(nullptr, nullptr, nullptr, &r, &r, &r, 8), -1);
}
