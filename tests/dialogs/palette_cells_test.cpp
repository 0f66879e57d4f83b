// What the attribute palettes' cells stand for, and the colour swatches and
// colour references the Colors palette draws with.
#include <gtest/gtest.h>

#include <cstring>

#include "core/app_globals.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shapes/kinds/arrow_styles.h"
#include "shell/palettes/colors_palette.h"
#include "shell/palettes/dash_arrow_palettes.h"
#include "shell/palettes/pen_palettes.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "win/gdi.h"

namespace {

// This global is a whole array of int16_t sizes, so the tests read and write it as a block and put
// the saved sizes back afterwards.
constexpr int32_t kVarCustomPenSizes = 120;
// At 1 the palette has no "No Dash" cell and each table dash moves up one cell; at 0 the table
// starts at cell 2.
constexpr int32_t kVarDashWithoutNone = 282;

// On the screen, so the window system must be up.
using ColorReferences = DialogsTest;

TEST_F(ColorReferences, ChannelsAndBytes)
{
    RGBColor color{};
    // The reference arrives as its low and high words: 0x80FF holds green 0x80 over red 0xFF, and
    // 0x0010 holds blue 0x10. Each byte is repeated to fill 16 bits, so 0x80 becomes 0x8080 and
    // 0xFF reaches the full 0xFFFF.
    ColorRefToRGBColor(0x80FF, 0x0010, &color);
    EXPECT_EQ(color.red, 0xFFFF);
    EXPECT_EQ(color.green, 0x8080);
    EXPECT_EQ(color.blue, 0x1010);
    // True colour: plain references; black and white never palette-relative.
    const RGBColor cases[] = {{0x1234, 0x5678, 0x9ABC}, {0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
    for (const RGBColor& c : cases) {
        COLORREF ref = RGBColorToColorRef(&c);
        // Only the high byte of a channel survives: 0x1234 gives 0x12. The top byte of the
        // reference must be zero, since the whole value is compared.
        EXPECT_EQ(ref, RGB(c.red >> 8, c.green >> 8, c.blue >> 8));
    }
    HDC screen = GetDC(0);
    // This holds on a true-colour display, where a colour with 8 bits a channel is its own nearest
    // colour.
    EXPECT_EQ(GetNearestColorRef(screen, RGB(10, 20, 30)), RGB(10, 20, 30));
    ReleaseDC(0, screen);
}

TEST_F(ColorReferences, ContrastTextFollowsBrightness)
{
    struct Case {
        RGBColor rgb;
        COLORREF text;
        COLORREF outline;
    };
    // The two greys have equal channels, so their brightness is 128 and 129 however the channels
    // are weighted. They pin the border between white and black text. The outline takes the
    // opposite colour in each row.
    const Case cases[] = {
        {{0x2000, 0x2000, 0x8000}, RGB(255, 255, 255), RGB(0, 0, 0)},
        {{0x8000, 0x8000, 0x8000}, RGB(255, 255, 255), RGB(0, 0, 0)},  // 128: still dark
        {{0x8100, 0x8100, 0x8100}, RGB(0, 0, 0), RGB(255, 255, 255)},  // 129: light
        {{0xFFFF, 0xFFFF, 0x0000}, RGB(0, 0, 0), RGB(255, 255, 255)},
    };
    HDC screen = GetDC(0);
    for (const Case& c : cases) {
        ColorStruct color{};
        ColorSpecFromRGB(&c.rgb, &color);
        // The results start at 1, a colour that no row expects, so a result the call leaves
        // unwritten fails its check.
        COLORREF text = 1, outline = 1, nearest = 1;
        PickContrastTextColors(screen, &color, &text, &outline, &nearest);
        EXPECT_EQ(text, c.text) << c.rgb.red;
        EXPECT_EQ(outline, c.outline) << c.rgb.red;
        EXPECT_EQ(nearest, RGB(c.rgb.red >> 8, c.rgb.green >> 8, c.rgb.blue >> 8));
    }
    ReleaseDC(0, screen);
}

// Builds a colour with a counted name: name[0] holds the length and the characters follow without
// a terminating zero. The flags are set after ColorSpecFromRGB, so the caller's choice is the one
// that stays. The name must fit the array behind its length byte.
ColorStruct Named(RGBColor rgb, const char* name, uint16_t flags = kColorFromRGB)
{
    ColorStruct color{};
    ColorSpecFromRGB(&rgb, &color);
    color.flags = flags;
    color.name[0] = static_cast<uint8_t>(strlen(name));
    memcpy(color.name + 1, name, strlen(name));
    return color;
}

// Gives each test a white 180 by 72 memory bitmap to draw on and to read back pixel by pixel, so
// that nothing on the screen can disturb the counts.
class SwatchTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        HDC screen = GetDC(0);
        dc_ = CreateCompatibleDC(screen);
        // The bitmap is made from the screen's context, because a new memory context holds a
        // monochrome bitmap and one made to match it would lose the colours.
        bitmap_ = CreateCompatibleBitmap(screen, 180, 72);
        ReleaseDC(0, screen);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, 180, 72};
        // A new bitmap has no defined contents, and the tests count white and black pixels, so it
        // must be cleared first.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override
    {
        // The old bitmap goes back in first: a bitmap cannot be deleted while it is selected in a
        // context.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        DialogsTest::TearDown();
    }
    // Pixels of the given colour in the rectangle.
    int Count(const RECT& r, COLORREF colour)
    {
        // Right and bottom edges are not counted. The mask drops the top byte of the pixel value,
        // which also turns GetPixel's failure value into white, so rectangles must stay inside the
        // bitmap.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += (GetPixel(dc_, x, y) & 0xFFFFFF) == colour;
        return n;
    }
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};

TEST_F(SwatchTest, NamesReadOnDarkAndLightColours)
{
    // Three strips of 176 by 22 pixels with a free row between them, so the counts of one swatch
    // take in nothing of its neighbours.
    const RECT dark{2, 2, 178, 24};
    const RECT light{2, 25, 178, 47};
    const RECT library{2, 48, 178, 70};
    ColorStruct navy = Named({0x0000, 0x0000, 0x8000}, "Navy");
    ColorStruct lemon = Named({0xFFFF, 0xFFFF, 0x8000}, "Lemon");
    // The digits at the end of the name are the library key. The flag is what marks the colour as
    // coming from a library.
    ColorStruct keyed = Named({0xC000, 0x4000, 0x4000}, "Brick12345", kColorFromLibrary);
    DrawColorSwatch(dc_, &dark, &navy);
    DrawColorSwatch(dc_, &light, &lemon);
    DrawColorSwatch(dc_, &library, &keyed);
    KeepPng(dc_, "color_swatches");
    // White letters with a black shadow on navy; black letters, white shadow
    // on lemon; the fill covers the rest.
    EXPECT_GT(Count(dark, RGB(255, 255, 255)), 20);
    EXPECT_GT(Count(dark, RGB(0, 0, 0)), 10);
    // The strip has 3872 pixels, so 2000 means that more than half of it keeps the fill colour.
    EXPECT_GT(Count(dark, RGB(0, 0, 128)), 2000);
    EXPECT_GT(Count(light, RGB(0, 0, 0)), 20);
    EXPECT_GT(Count(light, RGB(255, 255, 255)), 10);
    // The library key is not drawn: the name is as wide as "Brick".
    HGDIOBJ oldFont = SelectObject(dc_, GetPaletteFont());
    // GetTextExtent measures with the font selected in the context, so the palette font must be in
    // place for both widths. The width is the low word of the result.
    int brick = LOWORD(GetTextExtent(dc_, "Brick", 5));
    int keyedWidth = LOWORD(GetTextExtent(dc_, "Brick12345", 10));
    SelectObject(dc_, oldFont);
    // The bounds start crossed over, so the first white pixel found sets both. Right is kept one
    // past the last white column, which makes right - left a width.
    int left = library.right, right = library.left;
    for (int y = library.top; y < library.bottom; ++y)
        for (int x = library.left; x < library.right; ++x)
            if ((GetPixel(dc_, x, y) & 0xFFFFFF) == 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    // The white letters may be up to 3 pixels wider than the measured "Brick". The second check
    // makes sure that this is still narrower than the name with its key.
    EXPECT_LE(right - left, brick + 3);
    EXPECT_LT(right - left, keyedWidth);
    // An inverted rectangle draws nothing.
    const RECT inverted{40, 10, 20, 20};
    ColorStruct red = Named({0xFFFF, 0, 0}, "");
    // The same area with its sides in order, because Count would visit no pixel of the inverted
    // rectangle.
    RECT before{20, 10, 40, 20};
    int whiteBefore = Count(before, RGB(255, 255, 255));
    DrawColorSwatch(dc_, &inverted, &red);
    EXPECT_EQ(Count(before, RGB(255, 255, 255)), whiteBefore);
}

TEST(DashCells, TableDashesAndNoDash)
{
    DashRecord* table = DocumentDashTable();
    ASSERT_NE(table, nullptr);
    DashRecord saved[kDashTableCount];
    // The table belongs to the document and is shared with other tests, so it is copied out here
    // and put back at the end.
    memcpy(saved, table, sizeof saved);
    // Entry i gets the lengths i + 1 and 3 in 16.16 fixed point. The first lengths all differ, so
    // a dash can match one entry at most.
    for (int i = 0; i < kDashTableCount; ++i) {
        DashRecord dash{};
        dash.count = 2;
        dash.lengths[0] = (i + 1) << 16;
        dash.lengths[1] = 3 << 16;
        memcpy(&table[i], &dash, sizeof dash);
    }
    DashRecord none{};
    DashRecord third{};
    third.count = 2;
    third.lengths[0] = 3 << 16;
    third.lengths[1] = 3 << 16;
    // Differs from a table entry in the second length only, so a search that compared just the
    // count and the first length would wrongly find cell 4.
    DashRecord missing = third;
    missing.lengths[1] = 4 << 16;
    // Cell 1 is "No Dash" and table entry i sits in cell i + 2, so the entry with index 2 is cell
    // 4. A dash the table lacks gives 0.
    EXPECT_EQ(FindDashCell(&none), 1);
    EXPECT_EQ(FindDashCell(&third), 4);
    EXPECT_EQ(FindDashCell(&missing), 0);
    SetAppGlobalShort(kVarDashWithoutNone, 1);
    EXPECT_EQ(FindDashCell(&none), 0) << "the palette lists no \"No Dash\"";
    EXPECT_EQ(FindDashCell(&third), 3);
    SetAppGlobalShort(kVarDashWithoutNone, 0);
    memcpy(table, saved, sizeof saved);
}

TEST(ArrowCells, StylesComparedByTheirFirstElevenWords)
{
    InitArrowStyles();
    InitDocumentArrowTable();
    const ArrowRecord* table = GetArrowStyleTable();
    ArcArrowSetting setting{};
    // Cells count from 1 and there is no cell for "none", so the style with index 2 is cell 3.
    setting.arrows = table[2];
    setting.ends = 3;
    EXPECT_EQ(FindArrowheadCell(&setting), 3);
    setting.arrows.labelFace = 5;  // past the compared words
    EXPECT_EQ(FindArrowheadCell(&setting), 3);
    // This field lies within the compared words, so a change of one is enough to match no style.
    // The cast is there because the sum is an int.
    setting.arrows.tickAngle = static_cast<int16_t>(setting.arrows.tickAngle + 1);
    EXPECT_EQ(FindArrowheadCell(&setting), 0);

    struct Case {
        uint16_t ends;
        int16_t cell;
        int16_t headingCell;
    };
    // Ends 0 and 7 give cells 1 and 8, one more than the value. Ends 8 shares cell 1 with 0, so 9
    // and 11 fall in the cells of their own number. 12 has no cell. A heading moves each real cell
    // down by one but leaves the 0 for "no cell" as it is.
    const Case cases[] = {{0, 1, 2}, {7, 8, 9}, {8, 1, 2}, {9, 9, 10}, {11, 11, 12}, {12, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ArrowTypeCellOfEnds(c.ends, false), c.cell) << c.ends;
        EXPECT_EQ(ArrowTypeCellOfEnds(c.ends, true), c.headingCell) << c.ends;
    }
    // The way back from cell to ends: cell 1 gives 0 and not 8, though both values show there. The
    // heading and a cell past the last give -1, since 0 is a real value. With the heading, cell 12
    // is the last one and stands for 11.
    EXPECT_EQ(ArrowEndsOfCell(1, false), 0);
    EXPECT_EQ(ArrowEndsOfCell(8, false), 7);
    EXPECT_EQ(ArrowEndsOfCell(9, false), 9);
    EXPECT_EQ(ArrowEndsOfCell(1, true), -1) << "the heading cell";
    EXPECT_EQ(ArrowEndsOfCell(12, true), 11);
    EXPECT_EQ(ArrowEndsOfCell(12, false), -1);
}

TEST(PenCells, SizesAndModes)
{
    int16_t saved[kCustomPenSizeCount];
    GetCustomPenSizes(saved);
    // Custom sizes are kept in 8.8 fixed point: 0x0180 is 1.5 points and 0x0040 a quarter point.
    // PenSizeOfCell returns them in 16.16, so 0x0180 becomes 0x18000.
    int16_t sizes[kCustomPenSizeCount] = {0x0180, 0x0040, 0, 0, 0, 0, 0, 0, 0, 0x0C00};
    AccessAppGlobal(kVarCustomPenSizes, sizes, kAppGlobalSet);
    struct Case {
        int16_t index;
        Fixed size;
    };
    // The index counts from 0: 0 is no pen, 1 to 10 are whole points, 11 has no size of its own,
    // and 12 to 21 are the custom slots. An index outside the palette gives 0 as well.
    const Case cases[] = {
        {0, 0}, {1, 0x10000}, {10, 0xA0000}, {11, 0}, {12, 0x18000}, {13, 0x4000}, {21, 0xC0000}, {22, 0}, {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PenSizeOfCell(c.index), c.size) << c.index;
    // The cells returned here count from 1, so the custom size at index 12 is cell 13 and 3 points
    // is cell 4.
    EXPECT_EQ(PenSizeCellOfValue(0x18000), 13);
    EXPECT_EQ(PenSizeCellOfValue(0x30000), 4);
    EXPECT_EQ(PenSizeCellOfValue(0), 1) << "No Pen, before the empty custom slots";
    // 2.5 points is neither a whole size nor one of the custom sizes set above, so no cell is
    // found.
    EXPECT_EQ(PenSizeCellOfValue(0x28000), 0);
    AccessAppGlobal(kVarCustomPenSizes, saved, kAppGlobalSet);

    // Draw mode 2 maps to pen mode 10, while 9 is a pen mode already and stays. A cell's mode is
    // its number plus 7: cell 1 is 8, cell 3 is 10 and cell 8 is 15.
    EXPECT_EQ(PenModeOfDrawMode(2), 10) << "Xor";
    EXPECT_EQ(PenModeOfDrawMode(9), 9);
    EXPECT_EQ(PenModeCellOfValue(10), 3);
    EXPECT_EQ(PenModeOfCell(1), 8);
    EXPECT_EQ(PenModeOfCell(8), 15);
}

}  // namespace

namespace {

TEST_F(SwatchTest, PenSizeCellsAndBox)
{
    int16_t saved[kCustomPenSizeCount];
    GetCustomPenSizes(saved);
    int16_t sizes[kCustomPenSizeCount] = {0x0080, 0x1800, 0, 0, 0, 0, 0, 0, 0, 0};  // 0.5 and 24 points
    AccessAppGlobal(kVarCustomPenSizes, sizes, kAppGlobalSet);
    struct Case {
        int16_t index;
        int thickness;  // 0: a text cell
    };
    // Half a point still draws one row, and 24 points stops at 12. These are indexes from 0, so 3
    // is the 3 point cell.
    const Case cases[] = {{0, 0}, {3, 3}, {11, 0}, {12, 1}, {13, 12}};
    int top = 0;
    for (const Case& c : cases) {
        RECT cell{0, static_cast<int16_t>(top), 100, static_cast<int16_t>(top + 14)};
        DrawPenSizeCell(dc_, &cell, c.index);
        // The bar: black rows in the left part of the cell.
        int rows = 0;
        // Column 20 must cross the bar, while a text cell has to leave it free of black for its
        // count of 0.
        for (int y = cell.top; y < cell.bottom; ++y)
            rows += (GetPixel(dc_, 20, y) & 0xFFFFFF) == 0;
        EXPECT_EQ(rows, c.thickness) << c.index;
        top += 14;
    }
    EXPECT_EQ(PenBarThickness(0x8000), 1);
    EXPECT_EQ(PenBarThickness(24 << 16), 12);
    KeepPng(dc_, "pen_size_cells");

    RECT all{0, 0, 180, 72};
    // The cells drawn above are wiped, as their black pixels would count towards the no-pen mark
    // below.
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const RECT none{110, 0, 170, 16};
    const RECT wide{110, 20, 170, 36};
    const RECT huge{110, 40, 170, 56};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    DrawPenSizeBox(dc_, &none, white, 0);
    DrawPenSizeBox(dc_, &wide, white, 2 << 16);
    DrawPenSizeBox(dc_, &huge, white, 100 << 16);
    KeepPng(dc_, "pen_size_boxes");
    EXPECT_GT(Count(none, RGB(0, 0, 0)), 10) << "the no-pen mark";
    // Row 28 is the middle of the box from 20 to 36, where a bar of any thickness has to pass. Row
    // 48 is the middle of the last box.
    EXPECT_EQ(GetPixel(dc_, 115, 28) & 0xFFFFFF, 0u) << "a two-pixel bar";
    EXPECT_EQ(GetPixel(dc_, 115, 48) & 0xFFFFFF, 0xFFFFFFu) << "no bar from 100 points on";
    AccessAppGlobal(kVarCustomPenSizes, saved, kAppGlobalSet);
}

}  // namespace

namespace {

TEST_F(SwatchTest, DashSamplesDrawTheTableDashes)
{
    // The drawing port the samples go through, as start-up installs it.
    DrawPort* previousPort = CurrentPort();
    // InitPortProcs installs its own live table, so the present one must be fetched before that
    // call to be put back at the end.
    PortProcTable* previousProcs = LivePortProcs();
    InitPortProcs();
    alignas(8) static uint8_t block[kDrawPortSize + 1];
    // One byte into an aligned block, the port lies at an odd address, which is why the block has
    // a spare byte. The port code must work without alignment.
    DrawPort* port = reinterpret_cast<DrawPort*>(block + 1);
    OpenDrawPort(port, dc_);
    SetCurrentPort(port);
    DashRecord* table = DocumentDashTable();
    ASSERT_NE(table, nullptr);
    DashRecord saved[kDashTableCount];
    memcpy(saved, table, sizeof saved);
    memcpy(table, kDefaultDashTable, sizeof saved);
    int top = 0;
    for (int16_t cell = 1; cell <= 7; ++cell) {
        DashRecord dash{};
        // DashOfCell is the reverse of FindDashCell: cells count from 1, with cell 1 for no dash
        // and cells 2 to 7 for the six table dashes. Cell 8 is past the end and returns false.
        ASSERT_TRUE(DashOfCell(cell, &dash)) << cell;
        RECT rect{0, static_cast<int16_t>(top), 170, static_cast<int16_t>(top + 10)};
        DrawDashSample(dc_, &rect, &dash, false);
        top += 10;
    }
    KeepPng(dc_, "dash_samples");
    DashRecord beyond{};
    EXPECT_FALSE(DashOfCell(8, &beyond));
    // A dashed sample: black and white pixels alternate along its middle row.
    int y = 10 + 5;
    int changes = 0;
    for (int x = 6; x < 164; ++x)
        changes += ((GetPixel(dc_, x, y) & 0xFFFFFF) == 0) != ((GetPixel(dc_, x + 1, y) & 0xFFFFFF) == 0);
    // A solid line would give no changes. Five or more need at least three separate black runs.
    EXPECT_GT(changes, 4);
    memcpy(table, saved, sizeof saved);
    CloseDrawPort(port);
    // The port's memory outlives the test, but it is closed, so it must not remain the current
    // port for the tests that follow.
    SetCurrentPort(previousPort);
    SetLivePortProcs(previousProcs);
}

}  // namespace

namespace {

// Holds 0 for no dash, otherwise the place in the dash table counted from 1, which is one less
// than the palette cell.
constexpr int32_t kVarCurrentDash = 96;
constexpr int32_t kVarSelectionState = 43;

TEST_F(DialogsTest, CurrentDashFollowsTheTable)
{
    DashRecord* table = DocumentDashTable();
    ASSERT_NE(table, nullptr);
    DashRecord saved[kDashTableCount];
    memcpy(saved, table, sizeof saved);
    memcpy(table, kDefaultDashTable, sizeof saved);
    int16_t savedState = GetAppGlobalShort(kVarSelectionState);
    // With this state a value set without a box goes to the current dash and not to selected
    // objects.
    SetAppGlobalShort(kVarSelectionState, -1);
    DashRecord third{};
    ASSERT_TRUE(DashOfCell(4, &third));
    SetDashPopupValue(0, 0, &third);
    // Cell 4 is the third table dash, so 3 is stored: the global keeps a place in the table, not
    // the dash itself.
    EXPECT_EQ(GetAppGlobalShort(kVarCurrentDash), 3);
    DashRecord read{};
    ASSERT_EQ(GetDashPopupValue(0, 1, &read), 1);
    EXPECT_EQ(DashRecordsEqual(&read, &third), 1);
    // A dash the table does not hold makes the current dash none.
    DashRecord odd{};
    odd.count = 2;
    odd.lengths[0] = 7 << 16;
    odd.lengths[1] = 1 << 16;
    SetDashPopupValue(0, 0, &odd);
    EXPECT_EQ(GetAppGlobalShort(kVarCurrentDash), 0);
    ASSERT_EQ(GetDashPopupValue(0, 0, &read), 1);
    // The odd dash was not kept anywhere: reading back succeeds and gives an empty record, the
    // form of "No Dash".
    EXPECT_EQ(read.count, 0);
    SetAppGlobalShort(kVarSelectionState, savedState);
    memcpy(table, saved, sizeof saved);
}

}  // namespace
