// Pattern fill through a 1-bit mask at every depth, and 1-bit rows drawn
// onto a device context.
#include "paint/pattern_fill.h"

#include "tests/paint_tools/paint_tools_fixture.h"
#include "win/gdi_transfer.h"

namespace {

// These tests run pattern fills over maps and one-bit masks made by the shared fixture, then read
// the result back by pixel, by raw row byte or as a text picture. The raw bytes pin down how
// pixels are packed at each depth, while the pixel reads check where the fill lands.
class PatternFill : public PaintMapTest {
protected:
    // Channels are 16 bits wide, so full intensity is 65535 and not 255.
    RGBColor Rgb(uint16_t r, uint16_t g, uint16_t b) { return {r, g, b}; }
};

} // namespace

TEST_F(PatternFill, ThePatternsUsedHereAreSolidAndAHalfGrey)
{
    uint8_t bits[8];
    ASSERT_EQ(CopyPatternBits(bits, kSolidIndex), 0);
    for (uint8_t b : bits)
        EXPECT_EQ(b, 0xFF);
    ASSERT_EQ(CopyPatternBits(bits, kHalfGreyIndex), 0);
    EXPECT_NE(bits[0], bits[1]);
    // Row 1 is the exact complement of row 0, so together they set 8 of their 16 pixels.
    EXPECT_EQ(bits[0] ^ bits[1], 0xFF);
}

TEST_F(PatternFill, OnlyTheMaskedPixelChangesAtEveryDepth)
{
    for (int depth : {1, 4, 8, 24}) {
        COffscrnPixMap* map = MakeMap(13, 5, depth);
        // Thirteen columns end inside a byte of the mask, and column 9 sits in its second byte, at
        // bit 0x40.
        COffscrnPixMap* mask = MakeMap(13, 5, 1);
        ASSERT_NE(map, nullptr);
        ASSERT_NE(mask, nullptr);
        // A new map is expected to be white: entry 0 at the indexed depths, all bytes 0xFF at 24
        // bits.
        uint32_t white = depth == 24 ? 0xFFFFFF : 0;
        SetPixel(mask, 9, 2, 1);
        RGBColor black = Rgb(0, 0, 0), whiteColour = Rgb(65535, 65535, 65535);
        // 1 bit: the set bit; 24: the bytes; else the table's nearest entry.
        uint32_t expected = depth == 1 ? 1 : depth == 24 ? 0 : static_cast<uint32_t>(map->GetNearestColor(&black));
        // If black came out equal to the background, a fill that did nothing would pass the loop
        // below.
        ASSERT_NE(expected, white);
        FillMaskWithPattern(map, mask, kSolidIndex, 0, &black, &whiteColour);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                EXPECT_EQ(Pixel(map, x, y), (x == 9 && y == 2) ? expected : white)
                    << "depth " << depth << " at " << x << "," << y;
    }
}

TEST_F(PatternFill, AtFourBitsColumnNineIsTheLowNibbleOfByteFour)
{
    COffscrnPixMap* map = MakeMap(13, 3, 4);
    COffscrnPixMap* mask = MakeMap(13, 3, 1);
    Fill(map, 0x3);
    SetPixel(mask, 9, 1, 1);
    RGBColor black = Rgb(0, 0, 0), white = Rgb(65535, 65535, 65535);
    FillMaskWithPattern(map, mask, kSolidIndex, 0, &black, &white);
    // Two pixels share a byte, so column 9 is 9 / 2 = byte 4, second half. Black is entry 15 here,
    // which turns 0x33 into 0x3F; the high nibble is column 8 and keeps its 3.
    EXPECT_EQ(Row(map, 1)[4], 0x3F);
    EXPECT_EQ(Row(map, 1)[3], 0x33);
    EXPECT_EQ(Row(map, 0)[4], 0x33);
}

TEST_F(PatternFill, ModesCombineWithTheOldPixels)
{
    // A 1-bit map, half set; the solid pattern in fore 1 through a full mask.
    const struct {
        int16_t mode;
        // The value expected after the fill for a pixel that held 0 before, and for one that held
        // 1.
        uint32_t wasClear, wasSet;
    } cases[] = {
        {0, 1, 1}, // copy
        {1, 1, 1}, // or
        {2, 1, 0}, // exclusive or inverts
        {3, 0, 0}, // clear where the pattern is set
        {4, 0, 0}, // inverted copy
        {6, 0, 1}, // inverted exclusive or leaves them
    };
    for (const auto& c : cases) {
        COffscrnPixMap* map = MakeMap(8, 2, 1);
        COffscrnPixMap* mask = MakeMap(8, 2, 1);
        // Row 0 stays clear and row 1 is set, so one fill shows what the mode does to both old
        // values.
        FillRectOf(map, 0, 1, 8, 2, 1);
        Fill(mask, 1);
        RGBColor black = Rgb(0, 0, 0), white = Rgb(65535, 65535, 65535);
        // With the solid pattern and a full mask the source bit is 1 everywhere. Mode 2 thus gives
        // 0 ^ 1 = 1 and 1 ^ 1 = 0, while mode 6 combines with the inverted bit: 0 ^ 0 = 0 and 1 ^
        // 0 = 1.
        FillMaskWithPattern(map, mask, kSolidIndex, c.mode, &black, &white);
        EXPECT_EQ(Pixel(map, 3, 0), c.wasClear) << "mode " << c.mode;
        EXPECT_EQ(Pixel(map, 3, 1), c.wasSet) << "mode " << c.mode;
    }
}

TEST_F(PatternFill, TwentyFourBitChannelsTakeTheLowBytes)
{
    COffscrnPixMap* map = MakeMap(3, 2, 24);
    COffscrnPixMap* mask = MakeMap(3, 2, 1);
    SetPixel(mask, 1, 0, 1);
    // 32896 is 0x8080, so the blue byte must come out as 0x80.
    RGBColor fore = Rgb(65535, 0, 32896), back = Rgb(0, 0, 0);
    FillMaskWithPattern(map, mask, kSolidIndex, 0, &fore, &back);
    // At three bytes a pixel, column 1 occupies bytes 3 to 5, stored blue first.
    EXPECT_EQ(Row(map, 0)[3], 0x80); // blue
    EXPECT_EQ(Row(map, 0)[4], 0x00); // green
    EXPECT_EQ(Row(map, 0)[5], 0xFF); // red
    EXPECT_EQ(Pixel(map, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(map, 1, 1), 0xFFFFFFu);
}

TEST_F(PatternFill, ThePatternIsAnchoredAtTheTopLeftPixel)
{
    // An odd height, so that bottom-up rows would shift a pattern anchored
    // at the first stored row.
    COffscrnPixMap* map = MakeMap(9, 5, 8);
    COffscrnPixMap* mask = MakeMap(9, 5, 1);
    Fill(mask, 1);
    uint8_t bits[8];
    ASSERT_EQ(CopyPatternBits(bits, kHalfGreyIndex), 0);
    RGBColor fore = Rgb(0, 0, 0), back = Rgb(65535, 65535, 65535);
    FillMaskWithPattern(map, mask, kHalfGreyIndex, 0, &fore, &back);
    int32_t black = map->GetNearestColor(&fore);
    int32_t white = map->GetNearestColor(&back);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            // The pattern repeats every eight pixels: column 8 gives 8 & 7 = 0 and tests bit 0x80
            // again, as column 0 does.
            bool set = (bits[y & 7] & (0x80 >> (x & 7))) != 0;
            EXPECT_EQ(Pixel(map, x, y), static_cast<uint32_t>(set ? black : white)) << x << "," << y;
        }
}

TEST_F(PatternFill, EightBitRowsKeepToTheirPixelsAtTwelveAndThirteenWide)
{
    // Twelve one-byte pixels end on a four-byte boundary and thirteen go one byte past it, so a
    // fill that works in larger units could stop short or run over at the right end.
    for (int width : {12, 13}) {
        COffscrnPixMap* map = MakeMap(width, 3, 8);
        COffscrnPixMap* mask = MakeMap(width, 3, 1);
        Fill(map, 7);
        // Only the middle row is masked; the rows on either side keep their 7 unless a write
        // strays out of it.
        FillRectOf(mask, 0, 1, width, 2, 1);
        RGBColor fore = Rgb(0, 0, 0), back = Rgb(65535, 65535, 65535);
        FillMaskWithPattern(map, mask, kSolidIndex, 0, &fore, &back);
        uint32_t black = static_cast<uint32_t>(map->GetNearestColor(&fore));
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(Pixel(map, x, 0), 7u) << width;
            EXPECT_EQ(Pixel(map, x, 1), black) << width << " column " << x;
            EXPECT_EQ(Pixel(map, x, 2), 7u) << width;
        }
    }
}

TEST_F(PatternFill, ABadMaskOrPatternChangesNothing)
{
    COffscrnPixMap* map = MakeMap(8, 4, 8);
    COffscrnPixMap* small = MakeMap(4, 4, 1);
    COffscrnPixMap* deep = MakeMap(8, 4, 8);
    // Both unsuitable masks are full, so a call that accepted one would leave visible pixels.
    Fill(small, 1);
    Fill(deep, 1);
    RGBColor fore = Rgb(0, 0, 0), back = Rgb(65535, 65535, 65535);
    FillMaskWithPattern(map, small, kSolidIndex, 0, &fore, &back); // narrower than the map
    FillMaskWithPattern(map, deep, kSolidIndex, 0, &fore, &back);  // not 1-bit
    FillMaskWithPattern(map, nullptr, kSolidIndex, 0, &fore, &back);
    COffscrnPixMap* mask = MakeMap(8, 4, 1);
    Fill(mask, 1);
    // The mask is a good one this time, which leaves the pattern number as the only reason to
    // refuse.
    FillMaskWithPattern(map, mask, 9999, 0, &fore, &back); // no such pattern
    EXPECT_EQ(Picture(map, 0), std::string(4, '.') + "....\n" + "........\n" + "........\n" + "........\n");
}

TEST_F(PatternFill, MonoBitsGoOntoAMaskTopRowFirst)
{
    // Width 20: source rows of 4 bytes (whole 16-bit words).
    const uint8_t bits[3 * 4] = {
        0x80, 0x00, 0x10, 0x00, // pixels 0 and 19
        0x00, 0x00, 0x00, 0x00, //
        0xFF, 0xFF, 0xF0, 0x00, // pixels 0-19
    };
    COffscrnPixMap* mask = MakeMap(30, 6, 1);
    SetPixel(mask, 2, 1, 1); // or-ed: an old bit stays
    // Drawing goes to a device context, so the mask has to be the current port while the bits are
    // drawn.
    ASSERT_EQ(mask->BeginOffscreen(), 0);
    // The bits land with their corner at (3, 1): source pixel 0 falls on column 3 and pixel 19 on
    // column 22.
    int16_t result = DrawMonoBits(bits, 3, 1, 20, 3, SRCPAINT, CurrentPort()->dc);
    // The session is closed before the result is asserted, because a failing ASSERT leaves the
    // test at once.
    mask->EndOffscreen();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Picture(mask, 0),
              "..............................\n"
              "..##..................#.......\n"
              "..............................\n"
              "...####################.......\n"
              "..............................\n"
              "..............................\n");
    // Null bits are answered with 0, the same as a successful draw.
    EXPECT_EQ(DrawMonoBits(nullptr, 0, 0, 20, 3, SRCPAINT, CurrentPort()->dc), 0);
}
