// The painting tools' procedures run as the tracking loop runs them: begin,
// then each step between BeginOffscreen and EndOffscreen of its target, then
// end; the strokes checked pixel by pixel.
#include "paint/brush_tools.h"

#include <algorithm>

#include "tests/paint_mode/spray_record.h"
#include "tests/paint_tools/paint_strokes_fixture.h"

TEST_F(PaintStrokes, APatternCopyBrushSweepsItsShapeStraightIntoTheMap)
{
    COffscrnPixMap* map = MakeEditedMap(24, 14, 8);
    UseSquareBrush(4);
    SetColours(Colour(255, 0, 0), Colour(255, 255, 255));
    uint32_t red = Index(map, 255, 0, 0);
    PaintToolRecord rec = Record(map, 5, 5);
    ASSERT_EQ(BrushBegin(&rec), 0);
    EXPECT_EQ(rec.maskMap, nullptr); // pattern copy paints without a mask
    ASSERT_EQ(StepTo(&rec, BrushStep, 15, 9), 0);
    EXPECT_EQ(rec.changed.left, 5 - 9);
    EXPECT_EQ(rec.changed.bottom, 9 + 9);
    EXPECT_EQ(rec.growMargin, 9);
    EXPECT_EQ(BrushEnd(&rec), 0);
    EXPECT_EQ(PaintBrush(), 0);
    std::string picture = Picture(map, 0);
    SCOPED_TRACE(picture);
    // The dabs at both ends: the square at (point - 2) to (point + 2).
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x)
            EXPECT_EQ(Pixel(map, x, y), red) << x << "," << y;
    for (int y = 7; y < 11; ++y)
        for (int x = 13; x < 17; ++x)
            EXPECT_EQ(Pixel(map, x, y), red) << x << "," << y;
    // And the band between them, nothing outside.
    EXPECT_EQ(Pixel(map, 10, 7), red);
    EXPECT_EQ(Pixel(map, 2, 4), 0u);
    EXPECT_EQ(Pixel(map, 17, 9), 0u);
    EXPECT_EQ(Pixel(map, 4, 8), 0u);
    EXPECT_EQ(Pixel(map, 15, 5), 0u);
}

// A new paint object is 1-bit: a pattern-copy brush paints its ink, the set
// bit, and not the paper its new pixels are filled with.
TEST_F(PaintStrokes, APatternCopyBrushPaintsInkIntoAOneBitMap)
{
    COffscrnPixMap* map = MakeEditedMap(24, 14, 1);
    UseSquareBrush(4);
    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    PaintToolRecord rec = Record(map, 5, 5);
    ASSERT_EQ(BrushBegin(&rec), 0);
    ASSERT_EQ(StepTo(&rec, BrushStep, 15, 9), 0);
    EXPECT_EQ(BrushEnd(&rec), 0);
    std::string picture = Picture(map, 0);
    SCOPED_TRACE(picture);
    EXPECT_EQ(Pixel(map, 5, 5), 1u);
    EXPECT_EQ(Pixel(map, 10, 7), 1u);
    EXPECT_EQ(Pixel(map, 15, 9), 1u);
    EXPECT_EQ(Pixel(map, 2, 4), 0u);
    EXPECT_EQ(Pixel(map, 20, 2), 0u);
}

TEST_F(PaintStrokes, APatternOrBrushGoesThroughTheMaskSoOnlyThePatternsForePixelsLand)
{
    COffscrnPixMap* map = MakeEditedMap(16, 12, 8);
    Fill(map, 7); // an old colour that must show through the back pixels
    UseSquareBrush(6);
    TheDocumentState().penPatternIndex = kHalfGreyIndex;
    SetAppGlobalShort(3, 9);
    SetColours(Colour(255, 0, 0), Colour(0, 0, 255));
    uint32_t red = Index(map, 255, 0, 0);
    ASSERT_NE(red, 7u);
    PaintToolRecord rec = Record(map, 8, 6);
    ASSERT_EQ(BrushBegin(&rec), 0);
    EXPECT_NE(rec.maskMap, nullptr);
    EXPECT_NE(rec.patternMap, nullptr);
    EXPECT_EQ(BrushEnd(&rec), 0);
    EXPECT_EQ(rec.maskMap, nullptr);
    EXPECT_EQ(rec.patternMap, nullptr);
    uint8_t bits[8];
    ASSERT_EQ(CopyPatternBits(bits, kHalfGreyIndex), 0);
    // The grey as a pattern: its set bits are the pattern's fore pixels.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            bool inDab = x >= 6 && x < 12 && y >= 4 && y < 10; // offsets -2 to +3
            bool fore = (bits[y & 7] & (0x80 >> (x & 7))) != 0;
            EXPECT_EQ(Pixel(map, x, y), inDab && fore ? red : 7u) << x << "," << y;
        }
}

TEST_F(PaintStrokes, AnExclusiveOrBrushInvertsTheJointOfTwoStepsOnce)
{
    COffscrnPixMap* map = MakeEditedMap(20, 10, 24);
    UseSquareBrush(4);
    SetAppGlobalShort(3, 10);
    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    PaintToolRecord rec = Record(map, 4, 4);
    ASSERT_EQ(BrushBegin(&rec), 0);
    ASSERT_EQ(StepTo(&rec, BrushStep, 9, 4), 0);
    ASSERT_EQ(StepTo(&rec, BrushStep, 14, 4), 0);
    BrushEnd(&rec);
    map->DrawAll(1); // into the view's port, over the canvas
    KeepPicture(canvas_->dc(), "xor_stroke");
    EXPECT_EQ(canvas_->At(6, 3), RGB(0, 0, 0));
    EXPECT_EQ(canvas_->At(17, 3), RGB(255, 255, 255));
    // Black xor: every pixel under the stroke inverted exactly once, the
    // dabs at 4 and 9 included.
    EXPECT_EQ(Picture(map, 0xFFFFFF),
              "....................\n"
              "....................\n"
              "..##############....\n"
              "..##############....\n"
              "..##############....\n"
              "..##############....\n"
              "....................\n"
              "....................\n"
              "....................\n"
              "....................\n");
    EXPECT_EQ(Pixel(map, 6, 3), 0u);
    EXPECT_EQ(Pixel(map, 9, 4), 0u);
}

TEST_F(PaintStrokes, ThePencilDrawsTheBackColourWhenItStartsOnTheForeColour)
{
    COffscrnPixMap* map = MakeEditedMap(12, 6, 8);
    SetColours(Colour(255, 0, 0), Colour(0, 0, 255));
    uint32_t red = Index(map, 255, 0, 0), blue = Index(map, 0, 0, 255);
    // On white: the fore colour, from the first pixel to the last.
    PaintToolRecord rec = Record(map, 1, 1);
    ASSERT_EQ(PencilBegin(&rec), 0);
    EXPECT_EQ(Pixel(map, 1, 1), red);
    EXPECT_EQ(rec.changed.right, 2);
    ASSERT_EQ(StepTo(&rec, PencilStep, 6, 1), 0);
    ASSERT_EQ(StepTo(&rec, PencilStep, 6, 4), 0);
    EXPECT_EQ(PencilEnd(&rec), 0);
    EXPECT_EQ(Picture(map, 0), "............\n.######.....\n......#.....\n......#.....\n......#.....\n............\n");
    EXPECT_EQ(Pixel(map, 6, 4), red);
    // Started on the fore colour: the back colour for the whole drag, over
    // red and white alike.
    rec = Record(map, 3, 1);
    ASSERT_EQ(PencilBegin(&rec), 0);
    ASSERT_EQ(StepTo(&rec, PencilStep, 3, 4), 0);
    PencilEnd(&rec);
    for (int y = 1; y <= 4; ++y)
        EXPECT_EQ(Pixel(map, 3, y), blue) << y;
    EXPECT_EQ(Pixel(map, 2, 1), red);
}

TEST_F(PaintStrokes, ThePencilTogglesInkAndPaperOnAOneBitMap)
{
    COffscrnPixMap* map = MakeEditedMap(10, 3, 1);
    SetPixel(map, 5, 1, 1);
    PaintToolRecord rec = Record(map, 1, 1);
    ASSERT_EQ(PencilBegin(&rec), 0); // on paper: ink
    ASSERT_EQ(StepTo(&rec, PencilStep, 3, 1), 0);
    PencilEnd(&rec);
    EXPECT_EQ(Picture(map, 0), "..........\n.###.#....\n..........\n");
    rec = Record(map, 5, 1);
    ASSERT_EQ(PencilBegin(&rec), 0); // on ink: paper
    ASSERT_EQ(StepTo(&rec, PencilStep, 2, 1), 0);
    PencilEnd(&rec);
    EXPECT_EQ(Picture(map, 0), "..........\n.#........\n..........\n");
}

TEST_F(PaintStrokes, TheEraserPaintsThePaperColourAndNeverGrowsTheMap)
{
    for (int depth : {1, 8, 24}) {
        COffscrnPixMap* map = MakeEditedMap(40, 24, depth);
        uint32_t ink = depth == 24 ? 0 : 1;
        uint32_t paper = depth == 24 ? 0xFFFFFF : 0;
        Fill(map, ink);
        SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
        PaintToolRecord rec = Record(map, 10, 10);
        ASSERT_EQ(EraserBegin(&rec), 0);
        EXPECT_EQ(rec.growOn, 0);
        // Sixteen pixels at this scale: (2, 2) to (18, 18).
        EXPECT_EQ(rec.changed.left, 2);
        EXPECT_EQ(rec.changed.right, 18);
        ASSERT_EQ(StepTo(&rec, EraserStep, 20, 10), 0);
        EraserEnd(&rec);
        SCOPED_TRACE(depth);
        EXPECT_EQ(Pixel(map, 2, 2), paper);
        EXPECT_EQ(Pixel(map, 17, 17), paper);
        EXPECT_EQ(Pixel(map, 27, 17), paper); // the square swept to (20, 10)
        EXPECT_EQ(Pixel(map, 28, 10), ink);
        EXPECT_EQ(Pixel(map, 1, 10), ink);
        EXPECT_EQ(Pixel(map, 10, 18), ink);
        EXPECT_EQ(map->GetPixelCount().x, 40);
    }
}

TEST_F(PaintStrokes, TheSprayGeneratorRunsOnFromItsSeeds)
{
    SetSprayGenerator(0x41C64E6D, 0x000C7261);
    EXPECT_EQ(NextSprayRandom(), 0x0744);
    EXPECT_EQ(NextSprayRandom(), 0xE8E8);
    EXPECT_EQ(NextSprayRandom(), 0xD632);
}

namespace {

bool Ring(int x, int y)
{
    int dx = x - 4, dy = y - 4;
    return dx * dx + dy * dy <= 16 && dx * dx + dy * dy >= 4;
}

} // namespace

TEST_F(PaintStrokes, SprayAtFullDensityPaintsEveryPixelOfTheNozzle)
{
    COffscrnPixMap* map = MakeEditedMap(20, 14, 8);
    TheDocumentState().sprayShapes[0] = SprayRecord(9, 9, 2, Ring);
    SetAppGlobalShort(199, 10);
    SetColours(Colour(0, 0, 255), Colour(255, 255, 255));
    uint32_t blue = Index(map, 0, 0, 255);
    PaintToolRecord rec = Record(map, 10, 7);
    ASSERT_EQ(SprayBegin(&rec), 0);
    EXPECT_EQ(rec.stepAlways, 1);
    EXPECT_EQ(rec.growMargin, 4);
    ASSERT_EQ(StepTo(&rec, SprayStep, 10, 7), 0);
    EXPECT_EQ(rec.changed.left, 6);
    EXPECT_EQ(rec.changed.bottom, 12);
    EXPECT_EQ(SprayEnd(&rec), 0);
    EXPECT_EQ(rec.maskMap, nullptr);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inShape = x >= 6 && x < 15 && y >= 3 && y < 12 && Ring(x - 6, y - 3);
            EXPECT_EQ(Pixel(map, x, y), inShape ? blue : 0u) << x << "," << y;
        }
}

TEST_F(PaintStrokes, SprayAtLowDensityDotsTheSameFromTheSameSeeds)
{
    auto spray = [this](int steps) {
        COffscrnPixMap* map = MakeEditedMap(20, 14, 24);
        SetSprayGenerator(0x41C64E6D, 0x000C7261);
        PaintToolRecord rec = Record(map, 10, 7);
        EXPECT_EQ(SprayBegin(&rec), 0);
        for (int i = 0; i < steps; ++i)
            EXPECT_EQ(StepTo(&rec, SprayStep, 10, 7), 0);
        SprayEnd(&rec);
        return Picture(map, 0xFFFFFF);
    };
    TheDocumentState().sprayShapes[0] = SprayRecord(9, 9, 2, [](int, int) { return true; });
    SetAppGlobalShort(199, 8); // a dot with probability 1 in 4 per step
    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    std::string once = spray(1);
    EXPECT_EQ(once, spray(1));
    int dots = static_cast<int>(std::count(once.begin(), once.end(), '#'));
    EXPECT_GT(dots, 5);
    EXPECT_LT(dots, 45);
    // Held still the spray goes on adding dots inside the nozzle only.
    std::string more = spray(12);
    EXPECT_GT(std::count(more.begin(), more.end(), '#'), dots);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x)
            if (more[static_cast<size_t>(y * 21 + x)] == '#') {
                EXPECT_TRUE(x >= 6 && x < 15 && y >= 3 && y < 12) << x << "," << y;
            }
}
