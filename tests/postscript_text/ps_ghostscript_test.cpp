// A whole PostScript page with images and text in a downloaded TrueType
// font, rendered by Ghostscript: what the writers send must draw what the
// screen shows. Skipped where Ghostscript is not installed.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/app_globals.h"
#include "core/record_store.h"
#include "print/page_grid.h"
#include "print/printer_records.h"
#include "print/ps_images.h"
#include "tests/postscript_port/ghostscript_page.h"
#include "tests/postscript_port/port_fixture.h"
#include "tests/postscript_text/ps_text_fixture.h"

namespace {

constexpr int kPageWidth = 200;
constexpr int kPageHeight = 100;

class PSPageRender : public PSPortTest {
protected:
    int Width() const override { return kPageWidth; }
    int Height() const override { return kPageHeight; }
    void SetUp() override
    {
        PSPortTest::SetUp();
        MakeServiceThunk();
        BuildSystemFontList();
        ASSERT_EQ(CreateDocFontTable(), 0);
        NewPortFontCache();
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
        FreeFontScanLists();
        SetAppGlobalLong(290, 0);
        RemovePrinterRecords();
        FlushDocRecordHandles();
        DisposePortFontCache();
        DisposeDocFontTable();
        PSPortTest::TearDown();
        FreeServiceThunk();
    }
    // The job of one page with `draw` as its drawing, rendered at one pixel
    // per point.
    template <typename Draw>
    bool Render(Draw draw)
    {
        if (!DrawOnePage(draw))
            return false;
        ps_ = Take();
        return RenderWithGhostscript(ps_, kPageWidth, kPageHeight, dir_, &page_);
    }
    Rgb At(int x, int y) const { return page_.At(x, y); }
    bool Dark(int x, int y) const { return page_.Dark(x, y); }

    TempDir dir_;
    std::string ps_;
    Pixmap page_;
};

TEST_F(PSPageRender, ImagesAndDownloadedTextDrawWhereTheScreenShowsThem)
{
    if (!GhostscriptInstalled())
        GTEST_SKIP() << "Ghostscript is not installed";
    int16_t arial = DocumentFontNumber("Arial");
    FreeFontScanLists();
    ScanDocumentFonts(nullptr);
    NoteCharacter('H', arial, 0);

    // 2 x 2 pixels of 24 bits, bottom row first: red, green; then blue, white.
    ImageBlock rgb(2, 24, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}});
    // An 8 x 8 mask whose top four rows are set (rows bottom first).
    std::vector<std::vector<uint8_t>> maskRows;
    for (int row = 0; row < 8; ++row)
        maskRows.push_back({static_cast<uint8_t>(row >= 4 ? 0xFF : 0x00)});
    ImageBlock mask(8, 1, {{255, 255, 255, 0}, {0, 0, 0, 0}}, maskRows);

    ASSERT_TRUE(Render([&] {
        PortProcTable* procs = Procs();
        LongRect box = LRect(10, 10, 50, 50);
        procs->drawPixMap(2, &box, rgb.data());
        CurrentPort()->penMode = 9; // transparent: only the set pixels
        LongRect maskBox = LRect(60, 10, 100, 50);
        procs->drawPixMap(2, &maskBox, mask.data());
        procs->setTextFont(arial);
        procs->setTextSize(40);
        procs->setTextFace(0);
        LongPt at{Fx(80), Fx(120)};
        procs->drawText(0, nullptr, &at, 1, "H");
    })) << ps_;

    // The image: its first stored row is its bottom row.
    Rgb bottomLeft = At(20, 40), bottomRight = At(40, 40), topLeft = At(20, 20), topRight = At(40, 20);
    EXPECT_TRUE(bottomLeft.r > 200 && bottomLeft.g < 50 && bottomLeft.b < 50) << bottomLeft.r << "," << bottomLeft.g;
    EXPECT_TRUE(bottomRight.g > 200 && bottomRight.r < 50) << bottomRight.r << "," << bottomRight.g;
    EXPECT_TRUE(topLeft.b > 200 && topLeft.r < 50) << topLeft.r << "," << topLeft.b;
    EXPECT_TRUE(topRight.r > 200 && topRight.g > 200 && topRight.b > 200);
    // The mask: its set (top) half black, the rest left white.
    EXPECT_TRUE(Dark(80, 20));
    EXPECT_FALSE(Dark(80, 40));

    // The H at its baseline 80: the platform's own outline gives its box.
    EXPECT_NE(ps_.find("%%BeginResource: font Arial"), std::string::npos);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(kPageWidth, kPageHeight, 1, 24, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, kPageWidth, kPageHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextAlign(dc, TA_BASELINE);
    TextOut(dc, 120, 80, "H", 1);
    int l = kPageWidth, t = kPageHeight, r = 0, b = 0, pl = kPageWidth, pt = kPageHeight, pr = 0, pb = 0;
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 110; x < kPageWidth; ++x) {
            if (GetRValue(GetPixel(dc, x, y)) < 100)
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
            if (Dark(x, y))
                pl = std::min(pl, x), pt = std::min(pt, y), pr = std::max(pr, x), pb = std::max(pb, y);
        }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ASSERT_GT(pr, pl) << "no text was drawn\n" << ps_;
    EXPECT_NEAR(pl, l, 2);
    EXPECT_NEAR(pt, t, 2);
    EXPECT_NEAR(pr, r, 2);
    EXPECT_NEAR(pb, b, 2);
    // Between the stems, above and below the bar, there is no ink.
    EXPECT_FALSE(Dark((l + r) / 2, t + 3));
}

} // namespace
