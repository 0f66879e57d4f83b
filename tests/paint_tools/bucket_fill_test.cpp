// The 24-bit flood fill, the colour-replace fill and Trace Edges, checked
// pixel by pixel.
#include "paint/bucket_fill.h"

#include "tests/paint_tools/paint_tools_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;   // stored blue | green << 8 | red << 16
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// Each test draws a small map, sets the fill pattern and colours in the shared document state,
// runs one operation and reads the stored pixels back. The base fixture disposes of the maps and
// restores the fill index and colours, so tests clean up nothing themselves.
class BucketFill : public PaintMapTest {
protected:
    // Two red squares apart on white, seven pixels wide (odd, so that the
    // 4-bit work map ends its rows on a high nibble).
    COffscrnPixMap* TwoAreas(int depth, uint32_t red)
    {
        // `red` is a stored value: a packed colour at 24 bits, a table index below that. The
        // squares cover x 0 to 2, y 0 to 1 and x 4 to 6, y 3 to 5, so no red pixel of one touches
        // the other, even diagonally.
        COffscrnPixMap* map = MakeMap(7, 6, depth);
        FillRectOf(map, 0, 0, 3, 2, red);
        FillRectOf(map, 4, 3, 7, 6, red);
        return map;
    }
};

} // namespace

TEST_F(BucketFill, TwentyFourBitFloodFillsOnlyTheAreaUnderTheClick)
{
    COffscrnPixMap* map = TwoAreas(24, kRed);
    TheDocumentState().fillIndex = kSolidIndex;
    SetColours(Colour(0, 0, 255), Colour(255, 255, 255));
    ASSERT_EQ(BucketFill24(map, 5, 4), 0);
    // The picture only separates white from not white, so the pixel checks below tell the red
    // square from the blue one.
    EXPECT_EQ(Picture(map, kWhite), "###....\n###....\n.......\n....###\n....###\n....###\n");
    EXPECT_EQ(Pixel(map, 0, 0), kRed);
    EXPECT_EQ(Pixel(map, 6, 5), kBlue);
    EXPECT_EQ(Pixel(map, 4, 3), kBlue);

    // The white background is one connected area around both squares.
    ASSERT_EQ(BucketFill24(map, 3, 0), 0);
    // Blue is the blank here: the white area and the lower square, blue since the first fill, both
    // show as dots, and only the upper square is marked.
    EXPECT_EQ(Picture(map, kBlue, '-'), "---....\n---....\n.......\n.......\n.......\n.......\n");
    EXPECT_EQ(Pixel(map, 0, 0), kRed);
}

TEST_F(BucketFill, TheFloodFillsWithThePatternInBothColours)
{
    COffscrnPixMap* map = MakeMap(8, 4, 24);
    TheDocumentState().fillIndex = kHalfGreyIndex;
    SetColours(Colour(255, 0, 0), Colour(0, 0, 255));
    // The map is all white, so the flood reaches every pixel. The expected pattern starts at the
    // map's pixel (0, 0), not at the click: set bits take the fore colour, clear bits the back
    // colour.
    ASSERT_EQ(BucketFill24(map, 2, 2), 0);
    uint8_t bits[8];
    ASSERT_EQ(CopyPatternBits(bits, kHalfGreyIndex), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel(map, x, y), (bits[y] & (0x80 >> x)) ? kRed : kBlue) << x << "," << y;
}

TEST_F(BucketFill, TheTwentyFourBitFillRefusesOtherMaps)
{
    COffscrnPixMap* map = TwoAreas(8, 5);
    EXPECT_EQ(BucketFill24(map, 1, 1), -1);
    EXPECT_EQ(BucketFill24(nullptr, 1, 1), -1);
    COffscrnPixMap* deep = TwoAreas(24, kRed);
    // Columns run from 0 to 6, so x = 7 is the first one past the right edge.
    EXPECT_EQ(BucketFill24(deep, 7, 0), -1); // outside the map
    // The refused 8-bit map must still hold both squares as drawn.
    EXPECT_EQ(Picture(map, 0), "###....\n###....\n.......\n....###\n....###\n....###\n");
}

TEST_F(BucketFill, ReplacingAColourReachesEveryAreaOfIt)
{
    COffscrnPixMap* map = TwoAreas(24, kRed);
    TheDocumentState().fillIndex = kSolidIndex;
    SetColours(Colour(0, 0, 255), Colour(255, 255, 255));
    // Components are 16 bits wide, so full red is 65535 where the stored pixel holds 255.
    RGBColor red = {65535, 0, 0};
    // The point is packed into one value, 4 in the high word and 5 in the low. It lies in the
    // lower square, yet the upper one must change too, unlike in the flood fill.
    ReplaceColorFill(map, (4 << 16) | 5, &red);
    // Blue is the blank, so the dots are the two replaced squares and the marks are the untouched
    // white.
    EXPECT_EQ(Picture(map, kBlue), "...####\n...####\n#######\n####...\n####...\n####...\n");
    EXPECT_EQ(Pixel(map, 3, 0), kWhite);
}

TEST_F(BucketFill, ReplacingWhiteOnAOneBitMapLaysThePatternThere)
{
    COffscrnPixMap* map = MakeMap(8, 4, 1);
    FillRectOf(map, 0, 0, 8, 1, 1); // the top row black
    TheDocumentState().fillIndex = kHalfGreyIndex;
    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    RGBColor white = {65535, 65535, 65535};
    ReplaceColorFill(map, (2 << 16) | 3, &white);
    uint8_t bits[8];
    ASSERT_EQ(CopyPatternBits(bits, kHalfGreyIndex), 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(map, x, 0), 1u);
    // Row 1 is checked against bits[1]: the pattern keeps its place on the map even though the
    // replaced area starts one row down. Paper and back colour are both white here, so clear bits
    // read 0 whether they were written or skipped; the next test separates the two cases.
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel(map, x, y), (bits[y] & (0x80 >> x)) ? 1u : 0u) << x << "," << y;
}

TEST_F(BucketFill, AWhiteBackColourLeavesTheOldPixelsUnderThePatternsBackBits)
{
    COffscrnPixMap* map = MakeMap(8, 3, 8);
    Fill(map, 9);
    FillRectOf(map, 0, 2, 8, 3, 5); // another colour: not replaced
    TheDocumentState().fillIndex = kHalfGreyIndex;
    SetColours(Colour(255, 0, 0), Colour(255, 255, 255));
    RGBColor redColour = {65535, 0, 0};
    // The index comes from the map's own table. The two checks after it make sure that the fill
    // colour differs from both old indices, or the results below would prove nothing.
    uint32_t red = static_cast<uint32_t>(map->GetNearestColor(&redColour));
    ASSERT_NE(red, 9u);
    ASSERT_NE(red, 5u);
    RGBColor clicked;
    // Reading the colour back from the map gives the exact match for index 9 without repeating its
    // table entry here.
    map->GetPixelColor(POINT{1, 1}, &clicked);
    ReplaceColorFill(map, (1 << 16) | 1, &clicked);
    uint8_t bits[8];
    ASSERT_EQ(CopyPatternBits(bits, kHalfGreyIndex), 0);
    // Clear pattern bits must keep index 9 instead of turning white.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel(map, x, y), (bits[y] & (0x80 >> x)) ? red : 9u) << x << "," << y;
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(map, x, 2), 5u);
}

TEST_F(BucketFill, TraceEdgesOutlinesAFilledSquareJustOutsideIt)
{
    const char* expected =
        ".........\n"
        ".#####...\n"
        ".#...#...\n"
        ".#...#...\n"
        ".#...#...\n"
        ".#####...\n"
        ".........\n";
    for (int depth : {8, 24}) {
        COffscrnPixMap* map = MakeMap(9, 7, depth);
        uint32_t white = depth == 24 ? kWhite : 0;
        uint32_t ink = depth == 24 ? kBlack : 3;
        Fill(map, white);
        // The square covers 2 to 4 both ways, so its outline runs from 1 to 5. The corners belong
        // to it, as (1, 1) shows, and the old interior becomes white.
        FillRectOf(map, 2, 2, 5, 5, ink);
        PixMapBitsInfo info;
        // The trace works through this description of the map's bits, and its changes show up in
        // the map itself.
        ASSERT_NE(GetPixMapBitsInfo(&info, map), nullptr);
        EXPECT_EQ(info.right, 9);
        EXPECT_EQ(info.bottom, 7);
        EXPECT_EQ(info.depth, depth);
        EXPECT_EQ(TracePixMapEdges(&info, 0), 0); // the 24-bit trace uses white whatever is passed
        EXPECT_EQ(Picture(map, white), expected) << "depth " << depth;
        EXPECT_EQ(Pixel(map, 1, 1), ink);
    }
}

TEST_F(BucketFill, TraceEdgesKeepsTheBoundaryBetweenTwoColours)
{
    COffscrnPixMap* map = MakeMap(8, 5, 24);
    FillRectOf(map, 1, 1, 4, 4, kRed);
    // Across row 2, x = 0 to 7 starts as white, three red, three blue, white. The checks expect
    // red, white, white, red, blue at 0 to 4 and blue at 7; they leave 5 and 6 untested.
    FillRectOf(map, 4, 1, 7, 4, kBlue);
    PixMapBitsInfo info;
    ASSERT_NE(GetPixMapBitsInfo(&info, map), nullptr);
    TracePixMapEdges(&info, 0);
    // The middle row: the red and blue pixels that touch each other stay; the
    // pixels that touch white become white; the outside takes the colours.
    EXPECT_EQ(Pixel(map, 3, 2), kRed);
    EXPECT_EQ(Pixel(map, 4, 2), kBlue);
    EXPECT_EQ(Pixel(map, 2, 2), kWhite); // inside red: four equal neighbours
    EXPECT_EQ(Pixel(map, 1, 2), kWhite); // touches the background
    EXPECT_EQ(Pixel(map, 0, 2), kRed);
    EXPECT_EQ(Pixel(map, 7, 2), kBlue);
}

TEST_F(BucketFill, TraceEdgesOnFourAndOneBitMaps)
{
    const char* expected =
        "..........\n"
        ".####.....\n"
        ".#..#.....\n"
        ".#..#.....\n"
        ".####.....\n";
    // 4 bits: the nibbles of an odd-width row.
    COffscrnPixMap* four = MakeMap(10, 5, 4);
    // The square covers 2 to 3 both ways, so the lower side of its outline falls on row 4, the
    // last row of the map.
    FillRectOf(four, 2, 2, 4, 4, 7);
    PixMapBitsInfo info;
    ASSERT_NE(GetPixMapBitsInfo(&info, four), nullptr);
    TracePixMapEdges(&info, 0);
    EXPECT_EQ(Picture(four, 0), expected);
    // 1 bit: across the byte boundary between columns 7 and 8 as well.
    COffscrnPixMap* one = MakeMap(10, 5, 1);
    FillRectOf(one, 2, 2, 4, 4, 1);
    // The description must be filled again for each map, since it still refers to the previous
    // one.
    ASSERT_NE(GetPixMapBitsInfo(&info, one), nullptr);
    TracePixMapEdges(&info, 0);
    EXPECT_EQ(Picture(one, 0), expected);
    COffscrnPixMap* edge = MakeMap(10, 3, 1);
    // A single pixel becomes a ring of eight around a cleared centre. Column 8 is the first bit of
    // the second byte, so the left side lands in the byte before, while the ring also touches the
    // top row, the bottom row and the last column.
    SetPixel(edge, 8, 1, 1);
    ASSERT_NE(GetPixMapBitsInfo(&info, edge), nullptr);
    TraceEdges1(&info);
    EXPECT_EQ(Picture(edge, 0), ".......###\n.......#.#\n.......###\n");
}
