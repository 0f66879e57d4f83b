// The program's brush and nozzle shapes, the two shape palettes and the
// brush size keys of a drag.
#include "paint/brush_shapes_palettes.h"

#include "shell/floating/palette_protocol.h"
#include "tests/paint_tools/paint_strokes_fixture.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user_input.h"

namespace {

// The shapes loaded from the program's bitmaps into the active document,
// its own shapes put back afterwards.
class ProgramShapes : public PaintMapTest {
protected:
    // The document's shapes are set aside before the loaders fill its slots, so each test starts
    // from the program's own set.
    void SetUp() override
    {
        PaintMapTest::SetUp();
        DocumentState& doc = TheDocumentState();
        // Only the handle values are copied. The shapes behind them stay allocated and become the
        // document's again when the values are put back.
        std::memcpy(brushes_, doc.brushShapes, sizeof brushes_);
        std::memcpy(sprays_, doc.sprayShapes, sizeof sprays_);
        brushNumber_ = doc.brushShapeIndex;
        sprayNumber_ = doc.sprayShapeIndex;
        tool_ = doc.toolNumber;
        // With the slots zeroed, the saved handles are held only in the fixture, and TearDown does
        // not dispose them with the loaded shapes.
        std::memset(doc.brushShapes, 0, sizeof doc.brushShapes);
        std::memset(doc.sprayShapes, 0, sizeof doc.sprayShapes);
        LoadBrushShapes();
        LoadSprayShapes();
    }

    void TearDown() override
    {
        DocumentState& doc = TheDocumentState();
        // The loaded shapes must go before the saved handles are copied back; in the other order
        // this would free the document's own shapes.
        for (int16_t i = 0; i < kBrushShapeCount; ++i)
            DisposeHandle(GetBrushShape(i));
        for (int16_t i = 0; i < kSprayShapeCount; ++i)
            DisposeHandle(doc.sprayShapes[i]);
        std::memcpy(doc.brushShapes, brushes_, sizeof brushes_);
        std::memcpy(doc.sprayShapes, sprays_, sizeof sprays_);
        doc.brushShapeIndex = brushNumber_;
        doc.sprayShapeIndex = sprayNumber_;
        doc.toolNumber = tool_;
        DestroyBrushSprayCursors();
        // Some tests set a test clock, which must not carry over into later tests.
        WinplatUseRealClock();
        PaintMapTest::TearDown();
    }

    // The 16 × 16 bits of a brush shape: true where it paints.
    static bool BrushPixel(int16_t index, int x, int y)
    {
        const uint8_t* bits = static_cast<const uint8_t*>(HLock(GetBrushShape(index)));
        // A row is two bytes, leftmost pixel in the top bit, and a clear bit paints. Pixel (10, 3)
        // is byte 2 * 3 + 1 = 7, bit 0x20.
        return (bits[2 * y + x / 8] & (0x80 >> (x % 8))) == 0;
    }

    uint32_t brushes_[kBrushShapeCount] = {};
    uint32_t sprays_[kSprayShapeCount] = {};
    int16_t brushNumber_ = 6;
    int16_t sprayNumber_ = 2;
    int16_t tool_ = 1;
};

} // namespace

TEST_F(ProgramShapes, EveryShapeLoadsFromTheProgramsBitmaps)
{
    EXPECT_EQ(TheDocumentState().brushShapeIndex, 6);
    EXPECT_EQ(TheDocumentState().sprayShapeIndex, 2);
    for (int16_t i = 0; i < kBrushShapeCount; ++i) {
        // With no buffer and room for none, the call only counts the rectangles.
        int16_t count = BrushShapeRects(GetBrushShape(i), nullptr, 0);
        EXPECT_GT(count, 0) << "brush " << i;
        // The first 32 bytes are the 16 rows of bits and each rectangle adds 4, so a shape of 3
        // rectangles takes 32 + 2 + 12 = 46 bytes.
        EXPECT_EQ(GetHandleSize(GetBrushShape(i)), 32 + 2 + 4 * count) << i;
    }
    for (int16_t i = 0; i < kSprayShapeCount; ++i) {
        Handle shape = TheDocumentState().sprayShapes[i];
        ASSERT_NE(shape, 0u) << "nozzle " << i;
        const int16_t* header = static_cast<const int16_t*>(HLock(shape));
        EXPECT_GT(header[0], 0);
        EXPECT_LE(header[0], 33);
        EXPECT_LE(header[1], 33);
        // Nozzle rows take whole 16-bit words, the row layout that DrawMonoBits reads.
        EXPECT_EQ(header[2] % 2, 0);
        EXPECT_EQ(GetHandleSize(shape), header[1] * header[2] + 9);
    }
    EXPECT_NE(BrushCursor(0), 0);
    EXPECT_NE(SprayCursor(1), 0);
    // Within each group of five the brushes grow.
    for (int16_t group = 0; group < 8; ++group) {
        // Starting again from 0, the smallest brush of a group must paint at least one pixel, but
        // it need not be larger than the last brush of the group before.
        int previous = 0;
        for (int16_t k = 0; k < 5; ++k) {
            int pixels = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    pixels += BrushPixel(static_cast<int16_t>(5 * group + k), x, y);
            EXPECT_GT(pixels, previous) << "brush " << 5 * group + k;
            previous = pixels;
        }
    }
}

TEST_F(ProgramShapes, BrushCellsShowTheShapeAsItPaints)
{
    // The braces give both values the type int16_t, which a plain list of numbers would not have.
    for (int16_t index : {int16_t{6}, int16_t{12}}) {
        canvas_->Clear(RGB(255, 255, 255));
        DrawBrushCell(canvas_->dc(), 10, 20, index);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(canvas_->At(10 + x, 20 + y), BrushPixel(index, x, y) ? RGB(0, 0, 0) : RGB(255, 255, 255))
                    << "brush " << index << " at " << x << "," << y;
    }
}

TEST_F(ProgramShapes, EveryCellDrawsInsideItsOwnPlace)
{
    // The brush palette's 5 × 8 cells of 28 pixels and the nozzles' 5 × 4
    // cells of 41, side by side.
    Canvas cells(5 * 28 + 5 * 41, 8 * 28);
    // Shape 7 is column 2, row 1, and is drawn at (2 * 28 + 4, 28 + 4) = (60, 32).
    for (int16_t i = 0; i < kBrushShapeCount; ++i)
        DrawBrushCell(cells.dc(), static_cast<int16_t>(28 * (i % 5) + 4), static_cast<int16_t>(28 * (i / 5) + 4), i);
    // The nozzle grid starts at 140, right after five brush columns. Shape 7 is drawn at (140 + 82
    // + 2, 41 + 2) = (224, 43).
    for (int16_t i = 0; i < kSprayShapeCount; ++i)
        DrawSprayCell(cells.dc(), static_cast<int16_t>(140 + 41 * (i % 5) + 2), static_cast<int16_t>(41 * (i / 5) + 2), i);
    KeepPicture(cells.dc(), "shape_cells");
    // Nothing is drawn on the cells' 4- and 2-pixel margins.
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) {
            // Brushes may use offsets 4 to 23 of their cell and nozzles 2 to 34, which is 33
            // pixels, the largest nozzle size allowed.
            bool margin = x < 140 ? (x % 28 < 4 || x % 28 >= 24 || y % 28 < 4 || y % 28 >= 24)
                                  : ((x - 140) % 41 < 2 || (x - 140) % 41 >= 35 || y % 41 < 2 || y % 41 >= 35);
            if (margin) {
                // ASSERT stops at the first stray pixel instead of reporting thousands.
                ASSERT_EQ(cells.At(x, y), RGB(255, 255, 255)) << x << "," << y;
            }
        }
}

TEST_F(ProgramShapes, ThePalettesDescribeTheirGridsAndChooseShapes)
{
    PaletteLayout layout = {};
    // The palette writes its description through the last parameter; no window is needed for that.
    BrushShapePalette(0, kPaletteDescribe, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(layout.flags, 21);
    EXPECT_EQ(layout.count, 40);
    EXPECT_EQ(layout.cellWidth, 28);
    EXPECT_EQ(layout.value, 6);
    SprayShapePalette(0, kPaletteDescribe, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(layout.count, 20);
    EXPECT_EQ(layout.cellHeight, 41);
    EXPECT_EQ(layout.value, 2);

    // Cell 1 is brush number 1 (shape 0), and the brush becomes the tool.
    BrushShapePalette(0, kPaletteSetValue, 1, 0);
    EXPECT_EQ(TheDocumentState().brushShapeIndex, 1);
    EXPECT_EQ(BrushShapePalette(0, kPaletteGetValue, 0, 0), 1);
    EXPECT_EQ(TheDocumentState().toolNumber, 14);
    SprayShapePalette(0, kPaletteSetValue, 7, 0);
    EXPECT_EQ(TheDocumentState().sprayShapeIndex, 7);
    EXPECT_EQ(TheDocumentState().toolNumber, 13);
    // No cell: nothing chosen.
    SprayShapePalette(0, kPaletteSetValue, 0, 0);
    EXPECT_EQ(TheDocumentState().sprayShapeIndex, 7);
}

TEST_F(ProgramShapes, ThePeriodKeyStepsTheBrushAtMostOnceIn350MsWithinItsGroup)
{
    PaintToolRecord rec = {};
    // The tool number decides whether the keys step the brush or the nozzle.
    rec.tool = 14;
    TheDocumentState().brushShapeIndex = 6; // the first of the second group
    WinplatSetTestClock(100000);
    // 0xBE is the period key, held down for the whole loop, so only the clock decides when a step
    // happens.
    WinplatTestKey(static_cast<BYTE>(0xBE), TRUE, 0);
    const struct {
        DWORD advance;
        int16_t number;
    } steps[] = {{400, 7}, {100, 7}, {300, 8}, {351, 9}, {400, 9}, {1000, 9}};
    for (const auto& s : steps) {
        WinplatAdvanceTestClock(s.advance);
        StepShapeSizeKeys(&rec);
        EXPECT_EQ(TheDocumentState().brushShapeIndex, s.number) << "after " << s.advance;
    }
    // Released first, so that the comma is the only size key down in the next loop.
    WinplatTestKey(static_cast<BYTE>(0xBE), FALSE, 0);
    // The comma key goes back down to the group's first shape, no further.
    WinplatTestKey(static_cast<BYTE>(0xBC), TRUE, 0);
    for (int16_t expected : {8, 7, 6, 6}) {
        WinplatAdvanceTestClock(400);
        StepShapeSizeKeys(&rec);
        EXPECT_EQ(TheDocumentState().brushShapeIndex, expected);
    }
    WinplatTestKey(static_cast<BYTE>(0xBC), FALSE, 0);
    WinplatTestRunUntilIdle();
}

// For the nozzle the comma steps up, whereas for the brush it steps down.
TEST_F(ProgramShapes, TheCommaKeyStepsTheNozzleUpWithABufferOfItsSize)
{
    COffscrnPixMap* map = MakeEditedMap(60, 50, 8);
    SetAppGlobalShort(199, 10);
    PaintToolRecord rec = {};
    // The previous point equals the current one, so the step covers a single nozzle print, far
    // enough from the map's edges not to be clipped.
    rec.x = rec.prevX = 30;
    rec.y = rec.prevY = 25;
    rec.map = map;
    rec.tool = 13;
    TheDocumentState().sprayShapeIndex = 1; // 7 pixels across
    // The stroke must have begun before the keys are tried, since a size step also has to bring
    // the running stroke's record up to date.
    ASSERT_EQ(SprayBegin(&rec), 0);
    EXPECT_EQ(rec.growMargin, 3);
    WinplatSetTestClock(200000);
    WinplatTestKey(static_cast<BYTE>(0xBC), TRUE, 0);
    for (int16_t expected : {2, 3, 4, 4}) { // never past the fourth of its group
        WinplatAdvanceTestClock(400);
        StepShapeSizeKeys(&rec);
        EXPECT_EQ(TheDocumentState().sprayShapeIndex, expected);
    }
    WinplatTestKey(static_cast<BYTE>(0xBC), FALSE, 0);
    WinplatTestRunUntilIdle();
    // The margin is half the width rounded down, 19 / 2 = 9, and it followed the key steps without
    // a new SprayBegin.
    EXPECT_EQ(rec.growMargin, 9); // 19 pixels across
    ASSERT_EQ(rec.maskMap->BeginOffscreen(), 0); // as the loop brackets a step
    EXPECT_EQ(SprayStep(&rec), 0);
    rec.maskMap->EndOffscreen();
    // The changed area spans the full 19 pixels, so the step painted with the new nozzle and not
    // the 7-pixel one the stroke began with.
    EXPECT_EQ(rec.changed.right - rec.changed.left, 19);
    SprayEnd(&rec);
}
