// The page view's paper: where sheets and printable areas lie with the gaps
// between sheets, points carried across the gaps, and the desk, sheets,
// shadows and page breaks drawn.
#include <cstdlib>
#include <string>

#include "core/app_globals.h"
#include "print/page_grid.h"
#include "render/document_draw_frames.h"
#include "render/document_draw_pages.h"
#include "tests/render_objects/render_fixture.h"

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);

class PageFrames : public RenderDocument {
protected:
    int Width() const override { return 160; }
    int Height() const override { return 110; }

    void TearDown() override
    {
        for (int32_t v : {148, 237, 242, 293})
            SetAppGlobalByte(v, 0);
        RenderDocument::TearDown();
    }

    // columns x rows sheets of paper with equal margins, no overlap.
    static void SetPaper(int width, int height, int margin, int16_t columns, int16_t rows, int rightMargin = -1)
    {
        int right = rightMargin < 0 ? margin : rightMargin;
        PageGeometry page = {};
        page.paperWidth = Fx(width);
        page.paperHeight = Fx(height);
        page.topMargin = page.bottomMargin = page.leftMargin = static_cast<uint16_t>(margin * 64);
        page.rightMargin = static_cast<uint16_t>(right * 64);
        page.documentWidth = Fx((width - margin - right) * columns);
        page.documentHeight = Fx((height - 2 * margin) * rows);
        StoreActivePageGeometry(page);
        SetAppGlobalShort(33, columns);
        SetAppGlobalShort(34, rows);
        SetAppGlobalShort(109, 0);
        SetAppGlobalShort(110, 0);
    }

    // With MARDEL_KEEP_PICTURES set the picture is left beside the test
    // binary for a look.
    void KeepPicture(const char* name)
    {
        if (std::getenv("MARDEL_KEEP_PICTURES"))
            WinplatSaveDCPng(canvas().dc(), nullptr, (std::string(name) + ".png").c_str());
    }
};

TEST_F(PageFrames, SheetsLieElevenPixelsApartWithTheTilesAtTheMargins)
{
    SetPaper(612, 792, 36, 2, 1);
    SetAppGlobalByte(242, 0x80);
    LongRect sheet, tile;
    GetScreenPageFrame(&sheet, 1, 0);
    GetScreenTileRect(&tile, 1, 0);
    EXPECT_EQ(sheet.left, Fx(623));
    EXPECT_EQ(tile.left, Fx(659));
    EXPECT_EQ(tile.right - tile.left, Fx(540));
    EXPECT_EQ(tile.top, Fx(36));

    // Alternate pages: even page numbers take the right margin on their left.
    SetPaper(612, 792, 72, 3, 1, 36);
    SetAppGlobalByte(293, 0x04);
    const Fixed inset[] = {Fx(36), Fx(72), Fx(36)};
    for (int16_t c = 0; c < 3; ++c) {
        GetScreenPageFrame(&sheet, c, 0);
        GetScreenTileRect(&tile, c, 0);
        EXPECT_EQ(tile.left - sheet.left, inset[c]) << "page " << c;
    }
    SetAppGlobalByte(293, 0);

    LongRect extent;
    SetPaper(612, 792, 36, 2, 1);
    GetScreenDocumentExtent(&extent);
    EXPECT_EQ(extent.right, Fx(2 * 623));
    EXPECT_EQ(extent.bottom, Fx(792 + 11));
}

TEST_F(PageFrames, PointsCrossTheGapsBothWays)
{
    SetPaper(60, 40, 6, 2, 2);
    SetAppGlobalByte(242, 0x80);
    struct Case {
        int h, v;         // in the gapped layout
        int docH, docV;   // in the document
    };
    const Case cases[] = {
        {10, 10, 4, 4},    // first tile, 6 points in
        {83, 63, 54, 34},  // second column and row: sheets at 71 and 51, tiles 6 further
        {66, 10, 48, 4},   // in the gap: the next page's left edge
    };
    for (const Case& c : cases) {
        LongPt p = {Fx(c.v), Fx(c.h)};
        RemovePageGaps(&p);
        EXPECT_EQ(p.h, Fx(c.docH)) << c.h << "," << c.v;
        EXPECT_EQ(p.v, Fx(c.docV)) << c.h << "," << c.v;
    }
    LongPt back = {Fx(34), Fx(54)};
    AdjustPointForPageGaps(&back);
    EXPECT_EQ(back.h, Fx(83));
    EXPECT_EQ(back.v, Fx(63));

    // Without the page grid the view shows the document itself.
    SetAppGlobalByte(242, 0);
    LongPt plain = {Fx(63), Fx(83)};
    RemovePageGaps(&plain);
    AdjustPointForPageGaps(&plain);
    EXPECT_EQ(plain.h, Fx(83));
    EXPECT_EQ(plain.v, Fx(63));
}

TEST_F(PageFrames, TheDeskSheetsAndShadowsOfAPageGrid)
{
    SetPaper(60, 40, 6, 2, 2);
    SetAppGlobalByte(242, 0x80);
    LongRect area = LRect(0, 0, Width(), Height());
    EXPECT_EQ(DrawPageFrames(&area), 0);
    KeepPicture("page_grid_frames");
    EXPECT_EQ(canvas().At(65, 20), kGrey) << "the desk between the sheets";
    EXPECT_EQ(canvas().At(30, 20), kWhite) << "the sheet";
    EXPECT_EQ(canvas().At(100, 70), kWhite) << "the last sheet";
    // The frame lies one pixel outside the sheet, the shadow two.
    EXPECT_EQ(canvas().At(30, 40), kWhite);
    EXPECT_EQ(canvas().At(30, 41), kBlack) << "the sheet's bottom frame";
    EXPECT_EQ(canvas().At(61, 20), kBlack) << "its right frame";
    EXPECT_EQ(canvas().At(62, 20), kBlack) << "the shadow";
    EXPECT_EQ(canvas().At(70, 20), kBlack) << "the next sheet's left frame";
    EXPECT_EQ(canvas().At(62, 2), kGrey) << "the shadow starts below the top";

    // While one object is redrawn the desk is left alone.
    SetPixel(canvas().dc(), 65, 20, kRed);
    SetAppGlobalShort(218, 1);
    DrawPageFrames(&area);
    SetAppGlobalShort(218, 0);
    EXPECT_EQ(canvas().At(65, 20), kRed);
}

TEST_F(PageFrames, PageBreaksOfADocumentWithoutThePageGrid)
{
    SetPaper(60, 40, 6, 2, 2); // printable 48 x 28 per page
    SetAppGlobalByte(237, 1);
    LongRect area = LRect(0, 0, Width(), Height());
    DrawPageFrames(&area);
    KeepPicture("page_breaks");
    EXPECT_EQ(canvas().At(120, 20), kGrey) << "the desk beside the document";
    EXPECT_EQ(canvas().At(20, 10), kWhite) << "the document is one sheet";
    EXPECT_EQ(canvas().At(48, 10), kGrey) << "the break between the columns";
    EXPECT_EQ(canvas().At(20, 28), kGrey) << "the break between the rows";
    EXPECT_EQ(canvas().At(30, 10), kWhite);
}

} // namespace
