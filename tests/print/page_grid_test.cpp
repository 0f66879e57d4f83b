// The page grid: the document's extent from the page counts and the counts
// from the extent, the tiles' rectangles and the page numbers.
#include <cstring>

#include <gtest/gtest.h>

#include "core/active_document.h"
#include "document/document_state.h"
#include "print/page_grid.h"

namespace {

// Works out where pages fall in a document and compares the results with sums in points. Each test
// stores a grid in the document state, then asks for the extent, a tile or a page index. The
// fixture first zeroes the active document and stores the default page, whose 540 x 720 point
// imageable area is the base of the expected numbers.
constexpr Fixed Pt(int32_t points)
{
    // The shift is done unsigned because shifting a negative signed value left was undefined
    // before C++20. Pt(1) is 65536.
    return static_cast<Fixed>(static_cast<uint32_t>(points) << 16);
}

class PageGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
        PageGeometry page{};
        SetDefaultPage(&page);
        StoreActivePageGeometry(page);
    }
    void TearDown() override { std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock)); }

    void Grid(int16_t columns, int16_t rows, int16_t overlapH = 0, int16_t overlapV = 0, uint8_t flags = 0)
    {
        DocumentState& doc = TheDocumentState();
        doc.pageColumns = columns;
        doc.pageRows = rows;
        doc.pageWords[0] = overlapH;
        doc.pageWords[1] = overlapV;
        doc.pageLayoutFlags = flags;
    }

    LongRect Tile(int16_t column, int16_t row)
    {
        LongRect r{};
        GetPageTileRect(&r, column, row);
        return r;
    }

    LongRect Document()
    {
        LongRect r{};
        GetDocumentRect(&r);
        return r;
    }
};

TEST_F(PageGridTest, LetterPagesWithoutOverlap)
{
    PageGeometry page = ActivePageGeometry();
    EXPECT_EQ(page.topMargin, 2304);
    LongRect imageable;
    GetImageableRect(&page, &imageable);
    EXPECT_EQ(imageable.right - imageable.left, Pt(540));
    EXPECT_EQ(imageable.bottom - imageable.top, Pt(720));

    Grid(2, 2);
    LongRect d = Document();
    EXPECT_EQ(d.top, 0);
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(d.right, Pt(1080));
    EXPECT_EQ(d.bottom, Pt(1440));
    LongRect t = Tile(1, 1);
    EXPECT_EQ(t.top, Pt(720));
    EXPECT_EQ(t.left, Pt(540));
    EXPECT_EQ(t.bottom, Pt(1440));
    EXPECT_EQ(t.right, Pt(1080));
}

TEST_F(PageGridTest, OverlapTakesItsShareOfEveryJoin)
{
    Grid(3, 1, 36);
    EXPECT_EQ(Document().right, Pt(3 * 540 - 2 * 36));
    // The second tile starts one area less one overlap in: 540 - 36 = 504.
    EXPECT_EQ(Tile(1, 0).left, Pt(504));
}

TEST_F(PageGridTest, CountsFollowFromTheSize)
{
    Grid(1, 1, 0, 0, kPageCountsFromSize);
    LongRect size{0, 0, Pt(500), Pt(1000)};
    SetDocumentSize(&size);
    // LongRect runs top, left, bottom, right, so the size is 1000 wide and 500 high: 1000 needs
    // two widths of 540, while 500 fits one height of 720.
    EXPECT_EQ(TheDocumentState().pageColumns, 2);
    EXPECT_EQ(TheDocumentState().pageRows, 1);
    // The last tile is cut at the document's edge.
    EXPECT_EQ(Tile(1, 0).right, Pt(1000));
    EXPECT_EQ(Tile(1, 0).bottom, Pt(500));
    EXPECT_EQ(Document().right, Pt(1000));

    // One letter sheet needs 2 x 2 imageable areas.
    PageGeometry page = ActivePageGeometry();
    SetDefaultPage(&page);
    StoreActivePageGeometry(page);
    Document();
    EXPECT_EQ(TheDocumentState().pageColumns, 2);
    EXPECT_EQ(TheDocumentState().pageRows, 2);
}

TEST_F(PageGridTest, AnOverlapAsWideAsTheAreaLeavesTheCounts)
{
    // An overlap of 540 leaves a step of 540 - 540 = 0 from tile to tile, which gives nothing to
    // divide by, so the stored counts stand.
    Grid(3, 2, 540, 0, kPageCountsFromSize);
    Document();
    EXPECT_EQ(TheDocumentState().pageColumns, 3);
    EXPECT_EQ(TheDocumentState().pageRows, 2);
}

TEST_F(PageGridTest, PageNumbersRunAcrossOrDown)
{
    Grid(2, 2);
    EXPECT_EQ(GetPageIndex(1, 0), 1);
    EXPECT_EQ(GetPageIndex(0, 1), 2);
    // With word 2 at 1 the index is column x rows + row, so (1, 0) gives 2 where it gave 1 before.
    TheDocumentState().pageWords[2] = 1;
    EXPECT_EQ(GetPageIndex(0, 1), 1);
    EXPECT_EQ(GetPageIndex(1, 0), 2);
    EXPECT_EQ(GetPageIndex(1, 1), 3);
}

} // namespace
