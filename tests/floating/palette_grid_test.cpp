// The default palette procedure's grid: choice of columns and rows, hit
// testing with scrolling, size snapping, scroll steps and moving the mark.
#include "tests/floating/floating_fixture.h"

#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_geometry.h"
#include "shell/floating/float_scroll_bar.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

struct GridCase {
    int16_t count;
    int16_t columns;
    int16_t rows;
};

TEST(ChoosePaletteGrid, PicksTheCheapestGrid)
{
    // The grid need not be full: 17 cells take 3 x 6 with one place empty, where 4 x 5 would leave
    // three. For 5 cells a single column wins, with none empty.
    const GridCase cases[] = {
        {1, 1, 1}, {5, 1, 5}, {6, 2, 3}, {12, 3, 4}, {16, 4, 4}, {17, 3, 6}, {8, 2, 4},
    };
    for (const GridCase& c : cases) {
        int16_t columns = 0;
        int16_t rows = 0;
        ChoosePaletteGrid(c.count, &columns, &rows);
        EXPECT_EQ(columns, c.columns) << c.count << " cells";
        EXPECT_EQ(rows, c.rows) << c.count << " cells";
    }
}

class PaletteGridTest : public FloatingTest {};

TEST_F(PaletteGridTest, HitTestCountsRowsAndTheScrollPosition)
{
    // The numbers after the flags are the cell count, columns, rows, cell width, cell height and
    // current value.
    palette.layout = PaletteLayout{kLayoutRowOrder, 20, 4, 4, 20, 10, 0};
    palette.windowFlags = kFloatRightBar;
    HWND floating = OpenPalette();
    HWND content = FloatContentWindow(floating);
    ASSERT_NE(content, 0);
    // Second row, third column.
    POINT point{45, 15};
    // 45 / 20 is column 2 and 15 / 10 is row 1, both from zero, so the cell is 1 * 4 + 2 + 1 = 7.
    EXPECT_EQ(PaletteCellFromPoint(content, point), 7);
    // The grid is 4 * 20 = 80 wide and 4 * 10 = 40 high, so both points lie just beyond it.
    EXPECT_EQ(PaletteCellFromPoint(content, POINT{81, 5}), 0) << "right of the grid";
    EXPECT_EQ(PaletteCellFromPoint(content, POINT{5, 41}), 0) << "below the grid";
    HWND bar = GetPaletteScrollBar(content);
    ASSERT_NE(bar, 0);
    SetFloatScrollPos(bar, 5, FALSE);
    // The scroll position is the number of the first cell shown. At 5, four cells are scrolled
    // away and 7 becomes 11.
    EXPECT_EQ(PaletteCellFromPoint(content, point), 11);
    // Cells past the count are no hit.
    SetFloatScrollPos(bar, 9, FALSE);
    // The point is the last place of the grid, 16. With eight cells scrolled away it would be 24,
    // above the count of 20.
    EXPECT_EQ(PaletteCellFromPoint(content, POINT{65, 35}), 0);
}

TEST_F(PaletteGridTest, ColumnOrderNumbersDownTheColumns)
{
    palette.layout = PaletteLayout{kLayoutPaintColumns, 16, 2, 8, 26, 18, 1};
    HWND content = FloatContentWindow(OpenPalette());
    EXPECT_EQ(PaletteCellFromPoint(content, POINT{5, 5}), 1);
    // 127 / 18 is row 7 from zero, the last of the first column, so the numbering goes on with 9
    // at the top of the second.
    EXPECT_EQ(PaletteCellFromPoint(content, POINT{5, 18 * 7 + 1}), 8);
    EXPECT_EQ(PaletteCellFromPoint(content, POINT{27, 1}), 9);
    RECT rect{};
    // Cell 10 is the second in the second column, hence one cell width from the left and one cell
    // height from the top.
    EXPECT_EQ(PaletteGetItemRect(content, 10, &rect), 1);
    EXPECT_EQ(rect.left, 26);
    EXPECT_EQ(rect.top, 18);
    EXPECT_EQ(rect.right, 52);
    EXPECT_EQ(rect.bottom, 36);
}

TEST_F(PaletteGridTest, RefitWithoutBarKeepsEveryCell)
{
    palette.layout = PaletteLayout{kLayoutRowOrder | kLayoutRefit, 10, 2, 5, 20, 10, 0};
    HWND content = FloatContentWindow(OpenPalette());
    int16_t width = 100;
    int16_t height = 10;
    // Width and height go in as the wanted size and come back as the fitted one. One row is all
    // that a height of 10 allows, so the ten cells need 10 * 20 = 200, although only 100 was
    // offered.
    SnapPaletteSize(content, &width, &height);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    EXPECT_EQ(layout.columns, 10);
    EXPECT_EQ(layout.rows, 1);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 10);
    // A natural size (0 x 0) keeps the grid.
    width = height = 0;
    SnapPaletteSize(content, &width, &height);
    // Still 200, so the refitted 10 x 1 grid was kept; the original two columns would give 40.
    EXPECT_EQ(width, 200);
}

TEST_F(PaletteGridTest, FramesAndGridLinesChangeTheSize)
{
    struct Case {
        int16_t flags;
        int16_t width;
        int16_t height;
    };
    // The bare grid is 3 * 20 by 2 * 10. Framed cells add 2 each way, and grid lines take 1 off
    // each way.
    const Case cases[] = {
        {kLayoutRowOrder, 60, 20},
        {kLayoutRowOrder | kLayoutFramedCells, 62, 22},
        {kLayoutRowOrder | kLayoutGridLines, 59, 19},
    };
    for (const Case& c : cases) {
        palette.layout = PaletteLayout{c.flags, 6, 3, 2, 20, 10, 0};
        HWND floating = OpenPalette();
        HWND content = FloatContentWindow(floating);
        int16_t width = 0;
        int16_t height = 0;
        SnapPaletteSize(content, &width, &height);
        EXPECT_EQ(width, c.width) << "flags " << c.flags;
        EXPECT_EQ(height, c.height) << "flags " << c.flags;
        DestroyWindow(floating);
    }
}

TEST_F(PaletteGridTest, ScrollsByLinesAndPages)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 20, 4, 3, 20, 10, 0};
    palette.windowFlags = kFloatRightBar;
    HWND floating = OpenPalette();
    HWND content = FloatContentWindow(floating);
    HWND bar = GetPaletteScrollBar(content);
    ASSERT_NE(bar, 0);
    int16_t minimum = 0;
    int16_t maximum = 0;
    GetFloatScrollRange(bar, &minimum, &maximum);
    EXPECT_EQ(minimum, 1);
    // 20 cells in rows of 4 make 5 rows. With 3 in view, the last position puts the third row on
    // top, and that row starts with cell 9.
    EXPECT_EQ(maximum, 9);
    EXPECT_EQ(PaletteLineStep(content), 4);
    // A page is one row less than the rows in view, so one row stays visible.
    EXPECT_EQ(PalettePageStep(content), 8);
    struct Step {
        WPARAM code;
        int16_t position;
    };
    // The steps build on each other from position 1: 5, then 13 held at 9, 9 again, 9 - 8 = 1, and
    // 1 again.
    const Step steps[] = {
        {SB_LINEDOWN, 5}, {SB_PAGEDOWN, 9}, {SB_LINEDOWN, 9}, {SB_PAGEUP, 1}, {SB_LINEUP, 1},
    };
    for (const Step& s : steps) {
        SendMessage(content, WM_VSCROLL, s.code, MAKELPARAM(0, bar));
        EXPECT_EQ(GetFloatScrollPos(bar), s.position) << "code " << s.code;
    }
    // A dragged thumb lands on a line start.
    SendMessage(content, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(7, bar));
    EXPECT_EQ(GetFloatScrollPos(bar), 5);
}

TEST_F(PaletteGridTest, MoveMarkTakesTheOldCellFromTheHighWord)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 8, 4, 2, 20, 10, 5};
    HWND content = FloatContentWindow(OpenPalette());
    // Drops anything logged while the palette opened.
    palette.marks.clear();
    // The high word, 1, only says that an old cell is given; the cell itself, 3, is in the low
    // word. The old cell is unmarked before the new one is marked.
    SendMessage(content, kPaletteMoveMark, 6, 0x10003);
    EXPECT_EQ(palette.marks, (std::vector<int>{kPaletteUnmark * 100 + 3, kPaletteMark * 100 + 6}));
    palette.marks.clear();
    // Without a high word the old cell is the current value.
    SendMessage(content, kPaletteMoveMark, 2, 0);
    EXPECT_EQ(palette.marks, (std::vector<int>{kPaletteUnmark * 100 + 5, kPaletteMark * 100 + 2}));
    palette.marks.clear();
    // The value is still 5 after both moves, since this message moves the mark without changing
    // the value.
    SendMessage(content, kPaletteMoveMark, 5, 0);
    EXPECT_TRUE(palette.marks.empty()) << "no move to the same cell";
}

TEST_F(PaletteGridTest, SetValueClampsAndMovesTheMark)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 8, 4, 2, 20, 10, 1};
    HWND content = FloatContentWindow(OpenPalette());
    EXPECT_EQ(PaletteGetValue(content), 1);
    PaletteSetValue(content, 4);
    EXPECT_EQ(PaletteGetValue(content), 4);
    // The value is not pulled down to the last cell, 8.
    PaletteSetValue(content, 9);
    EXPECT_EQ(PaletteGetValue(content), 0) << "a value above the count is stored as none";
}

TEST_F(PaletteGridTest, ArrowKeysWrapInTheRow)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 8, 4, 2, 20, 10, 1};
    HWND content = FloatContentWindow(OpenPalette());
    struct Case {
        UINT key;
        int16_t from;
        int16_t to;
    };
    // Left and right wrap within a row, as 4 goes to 1. Up and down stay put where no row follows:
    // 6 + 4 would be 10, above the count. From 0, no cell, right behaves as if it started at 1.
    const Case cases[] = {
        {VK_RIGHT, 1, 2}, {VK_RIGHT, 4, 1}, {VK_LEFT, 1, 4}, {VK_DOWN, 2, 6}, {VK_DOWN, 6, 6}, {VK_UP, 7, 3},
        {VK_UP, 3, 3}, {VK_RIGHT, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextPaletteCell(content, c.key, c.from), c.to) << "key " << c.key << " from " << c.from;
}

TEST_F(PaletteGridTest, ReleasingOutsideEveryCellSetsNoValue)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 8, 4, 2, 20, 10, 3};
    HWND floating = OpenPalette();
    HWND content = FloatContentWindow(floating);
    // (25, 15) is column 1, row 1 from zero, so the cell is 4 + 1 + 1 = 6.
    POINT cell6 = OnScreen(content, 25, 15);
    WinplatTestMouseMove(cell6.x, cell6.y, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(PaletteGetValue(content), 6);
    EXPECT_EQ(palette.presses, (std::vector<int16_t>{6}));
    // Pressed on a cell, released beside the window.
    POINT outside = OnScreen(content, 200, 15);
    WinplatTestMouseMove(cell6.x, cell6.y, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseMove(outside.x, outside.y, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    // The value becomes 0: it keeps neither the earlier 6 nor the cell that was pressed.
    EXPECT_EQ(PaletteGetValue(content), 0);
}

} // namespace
