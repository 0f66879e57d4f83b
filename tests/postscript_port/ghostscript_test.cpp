// A page written by the PostScript generator and the main procset, rendered
// by Ghostscript and read back pixel by pixel: what the port procedures write
// must draw what the screen shows. Skipped where Ghostscript is not installed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/app_globals.h"
#include "core/record_store.h"
#include "paint/paint_object_data.h"
#include "print/page_grid.h"
#include "print/printer_records.h"
#include "render/gdi_shape_procs.h"
#include "tests/postscript_port/file_text.h"
#include "tests/postscript_port/ghostscript_page.h"
#include "tests/postscript_port/port_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kPageWidth = 200;
constexpr int kPageHeight = 100;

const Rgb kWhitePixel = {255, 255, 255};
const Rgb kBlackPixel = {0, 0, 0};
const Rgb kRedPixel = {255, 0, 0};
const Rgb kBluePixel = {0, 0, 255};

class PSGhostscriptTest : public PSPortTest {
protected:
    int Width() const override { return kPageWidth; }
    int Height() const override { return kPageHeight; }
    void SetUp() override
    {
        PSPortTest::SetUp();
        SetPage(kPageWidth, kPageHeight, 1, 1);
        SetAppGlobalLong(290, 1);
        SetAppGlobalLong(316, 0);
        PageRecord page{};
        page.version = 1;
        page.imageableArea = LongRect{0, 0, Fx(kPageHeight), Fx(kPageWidth)};
        page.paperDimensions = LongPt{Fx(kPageHeight), Fx(kPageWidth)};
        page.useDriver = 1;
        ASSERT_TRUE(WritePageRecord(page));
        Make(kKindRectangle, 1, 1, 2, 2); // the page holds an object, so it is printed
    }
    void TearDown() override
    {
        SetAppGlobalLong(290, 0);
        RemovePrinterRecords();
        FlushDocRecordHandles();
        PSPortTest::TearDown();
    }
    static ColorStruct Colour(uint16_t r, uint16_t g, uint16_t b)
    {
        ColorStruct c{};
        RGBColor rgb = {r, g, b};
        ColorSpecFromRGB(&rgb, &c);
        return c;
    }
    // The whole job of one page, with `draw` as the page's drawing, rendered
    // at 72 dots per inch: one pixel per point.
    template <typename Draw>
    bool Render(Draw draw, Pixmap* out)
    {
        return DrawOnePage(draw) && RenderWithGhostscript(Take(), kPageWidth, kPageHeight, dir_, out);
    }

    TempDir dir_;
};

TEST_F(PSGhostscriptTest, ShapesFillsPatternsAndDashesDrawWhereTheScreenShowsThem)
{
    if (!GhostscriptInstalled())
        GTEST_SKIP() << "Ghostscript is not installed";
    Pixmap page;
    ASSERT_TRUE(Render(
        [&] {
            PortProcTable* procs = Procs();
            ColorStruct red = Colour(0xFFFF, 0, 0), blue = Colour(0, 0, 0xFFFF), white = Colour(0xFFFF, 0xFFFF, 0xFFFF);
            ColorStruct black = Colour(0, 0, 0);
            const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
            // A red rectangle, filled only, under a 4-point pen.
            procs->setPenSize(Fx(4), Fx(4));
            procs->setFillPatternAndColors(solid, &red, &white);
            LongRect box = LRect(10, 10, 50, 40);
            procs->rect(kVerbFill, &box);
            // A blue oval ring of a 4-point pen.
            procs->setPenPatternAndColors(solid, &blue, &white);
            LongRect oval = LRect(60, 10, 100, 50);
            procs->oval(kVerbFrame, &oval);
            // A checked pattern, black on white.
            procs->setFillPatternAndColors(checker, &black, &white);
            LongRect patterned = LRect(120, 8, 160, 48);
            procs->rect(kVerbFill, &patterned);
            // A black line of dashes 10 long and 10 apart.
            procs->setPenPatternAndColors(solid, &black, &white);
            procs->setPenSize(Fx(2), Fx(2));
            DashRecord dash = {2, {Fx(10), Fx(10)}};
            procs->setDashRecord(&dash);
            procs->setDashOn(1);
            LongPt a = {Fx(80), Fx(10)}, b = {Fx(80), Fx(190)};
            procs->line(&a, &b);
            procs->setDashOn(0);
            // A quarter wedge, filled red: from 3 o'clock to 12 o'clock.
            procs->setFillPatternAndColors(solid, &red, &white);
            LongRect wedge = LRect(160, 50, 200, 90);
            procs->wedge(kVerbFill, &wedge, 0, 102944);
        },
        &page));
    ASSERT_EQ(page.width(), kPageWidth);
    ASSERT_EQ(page.height(), kPageHeight);

    EXPECT_EQ(page.At(30, 25), kRedPixel);
    EXPECT_EQ(page.At(8, 25), kRedPixel) << "grown by half the pen: the fill covers the pen's place";
    EXPECT_EQ(page.At(7, 25), kWhitePixel);
    EXPECT_EQ(page.At(51, 25), kRedPixel);
    EXPECT_EQ(page.At(52, 25), kWhitePixel);
    EXPECT_EQ(page.At(30, 45), kWhitePixel);

    EXPECT_EQ(page.At(80, 10), kBluePixel) << "the top of the ring";
    EXPECT_EQ(page.At(60, 30), kBluePixel) << "its left";
    EXPECT_EQ(page.At(80, 30), kWhitePixel) << "not filled";

    // The pattern alternates pixel by pixel and keeps its rows.
    Rgb p = page.At(140, 28), q = page.At(141, 28), r = page.At(141, 29);
    EXPECT_TRUE(p == kBlackPixel || p == kWhitePixel) << p;
    EXPECT_FALSE(p == q) << p << q;
    EXPECT_EQ(p, r);
    EXPECT_EQ(page.At(117, 28), kWhitePixel) << "the pattern stays inside its rectangle";
    EXPECT_EQ(page.At(162, 28), kWhitePixel);

    // Dashes: drawn, then a gap, ten points on.
    EXPECT_EQ(page.At(15, 80), kBlackPixel);
    EXPECT_EQ(page.At(25, 80), kWhitePixel);
    EXPECT_EQ(page.At(35, 80), kBlackPixel);

    // The wedge lies in the upper right quarter of its oval.
    EXPECT_EQ(page.At(190, 65), kRedPixel);
    EXPECT_EQ(page.At(170, 65), kWhitePixel);
    EXPECT_EQ(page.At(190, 80), kWhitePixel);
}

TEST_F(PSGhostscriptTest, AnImageKeepsItsRowsTheRightWayUp)
{
    if (!GhostscriptInstalled())
        GTEST_SKIP() << "Ghostscript is not installed";
    // A 2 x 2 image of 24 bits in a memory block, rows bottom first, blue
    // green red samples: red and green below, blue and white above.
    const uint32_t rowBytes = PaintRowBytes(2, 24);
    Handle handle = NewHandle(static_cast<int32_t>(52 + 2 * rowBytes), 0);
    ASSERT_NE(handle, 0u);
    auto* block = static_cast<uint8_t*>(HLock(handle));
    std::memset(block, 0, 52 + 2 * rowBytes);
    PaintObjectData header{};
    header.bitsOffset = 52;
    header.rowBytes = static_cast<uint16_t>(rowBytes);
    header.info.biSize = 40;
    header.info.biWidth = 2;
    header.info.biHeight = 2;
    header.info.biPlanes = 1;
    header.info.biBitCount = 24;
    std::memcpy(block, &header, sizeof header);
    const uint8_t rows[2][6] = {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}};
    for (int r = 0; r < 2; ++r)
        std::memcpy(block + 52 + r * rowBytes, rows[r], 6);
    Pixmap page;
    ASSERT_TRUE(Render(
        [&] {
            LongRect place = LRect(20, 40, 40, 60);
            Procs()->drawPixMap(kVerbFill, &place, reinterpret_cast<const PaintObjectData*>(block));
        },
        &page));
    EXPECT_EQ(page.At(25, 45), kBluePixel) << "top left";
    EXPECT_EQ(page.At(35, 45), kWhitePixel) << "top right";
    EXPECT_EQ(page.At(25, 55), kRedPixel) << "bottom left";
    EXPECT_EQ(page.At(35, 55), (Rgb{0, 255, 0})) << "bottom right";
    EXPECT_EQ(page.At(45, 55), kWhitePixel) << "nothing beside it";
    DisposeHandle(handle);
}

} // namespace
