// Print jobs on the raster printer: what lands on each printed page, which
// pages are printed at all (empty ones, guides, hidden and non-printing
// layers, page ranges, the selection), copies, cancel, and the tables and
// settings a job puts back.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/selection.h"
#include "print/output_stream.h"
#include "print/print_job.h"
#include "render/document_draw_pages.h"
#include "render/gdi_shape_procs.h"
#include "render/outline_view.h"
#include "print/text_style_walk.h"
#include "tests/print/print_fixture.h"
#include "tests/print/text_block.h"
#include "tests/support/test_layers.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Prints small documents of black rectangles and text and judges the result by the picture file
// written per page and by what tile callbacks see while a page is drawn. The callbacks draw the
// tile first and then record pixels, dialog text or ink in globals, because PrintPages hands them
// just one integer of user data. SetUp clears the samples, makes the printer records, lowers the
// resolution and lays out a two-page grid before a test adds objects and opens its DC. A DC given
// to PrintPages makes a whole job, while 0 continues the job opened by BeginPrintJob.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// At 75 dots per inch a document point is 75/72 of a device pixel.
int Device(int points)
{
    // Multiplying before dividing keeps the precision, and the division cuts the fraction off: 150
    // points give 11250 / 72 = 156, and 300 points give 312 instead of 312.5.
    return points * 75 / 72;
}

// The page number counts from 1, and the colours stand in the order of kSpots. ShowStatus reuses
// the colour slots for numbers read from the status dialog.
struct Sample {
    int page;
    COLORREF at[3];
};
std::vector<Sample> gSamples;
// Document points (relative to the tile) the samples are taken at.
const int kSpots[3][2] = {{150, 125}, {300, 300}, {20, 20}};

// Draws before it samples, since the pixels are read back from the DC of the port the job has made
// current. The spots are relative to the tile, so the same three serve on whichever page is being
// drawn.
int16_t SampleTile(LongRect* tile, int16_t column, int16_t row, int32_t data)
{
    DrawTileLayers(tile, column, row, data);
    HDC dc = CurrentPort()->dc;
    // GetPageIndex counts from 0, so in a 2 x 1 grid tile (1, 0) has index 1 and is recorded as
    // page 2.
    Sample s{GetPageIndex(column, row) + 1, {}};
    for (int i = 0; i < 3; ++i)
        s.at[i] = GetPixel(dc, Device(kSpots[i][0]), Device(kSpots[i][1]));
    gSamples.push_back(s);
    return 0;
}

// SendMessage returns after the dialog has handled the command, so the cancel is known before this
// callback ends. It still returns 0, which means that the stop comes from the dialog and not from
// the callback's result.
int16_t CancelAfterDrawing(LongRect* tile, int16_t column, int16_t row, int32_t data)
{
    DrawTileLayers(tile, column, row, data);
    gSamples.push_back({GetPageIndex(column, row) + 1, {}});
    SendMessage(PrintStatusWindow(), WM_COMMAND, IDCANCEL, 0);
    return 0;
}

class PrintJobTest : public PrintDocumentTest {
protected:
    void SetUp() override
    {
        PrintDocumentTest::SetUp();
        gSamples.clear();
        // The records have to exist before the resolution is lowered, and Device() counts on the
        // 75 dots per inch that hold from here on.
        ASSERT_EQ(EnsurePrinterRecords(0), 1);
        UseLowResolution();
        Grid(2, 1);
    }
    void TearDown() override
    {
        // Grid switches the page grid on through this global, so it is cleared to keep the next
        // test from starting with it.
        SetAppGlobalByte(242, 0);
        PrintDocumentTest::TearDown();
    }

    // Letter pages with 36-point margins: tiles of 540 x 720 points.
    static void Grid(int16_t columns, int16_t rows)
    {
        PageGeometry page{};
        SetDefaultPage(&page);
        StoreActivePageGeometry(page);
        SetAppGlobalShort(33, columns);
        SetAppGlobalShort(34, rows);
        SetAppGlobalShort(109, 0);
        SetAppGlobalShort(110, 0);
        // With 0 here pages are numbered along a row first. The page range test stores 1 to number
        // them down the columns.
        SetAppGlobalShort(111, 0);
        SetAppGlobalByte(242, kPageGridOn);
        LongRect all;
        GetDocumentRect(&all); // the document grows to the grid
    }
    // A black rectangle at (left, top) of tile (column, row), 100 x 50 points.
    int16_t OnPage(int16_t column, int16_t row, int left = 100, int top = 100)
    {
        // Tile (1, 0) with left 200 and top 250 gives a rectangle from (740, 250) to (840, 300) in
        // the document.
        int x = column * 540 + left, y = row * 720 + top;
        return Make(kKindRectangle, x, y, x + 100, y + 50);
    }
    // Opens a fresh DC for one job and deletes it afterwards. The two copy counts take different
    // routes: copies makes PrintDocument repeat the whole page sequence, while driverCopies goes
    // into the DC and repeats each page in place. The DC is checked with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    int16_t Print(int16_t selectionOnly, int16_t first, int16_t last, int16_t range, int16_t copies,
                  int16_t driverCopies = 1)
    {
        HDC dc = CreatePrinterDC(0, driverCopies);
        EXPECT_NE(dc, 0);
        int16_t result = PrintDocument(dc, selectionOnly, first, last, static_cast<int16_t>(last - first + 1),
                                       range, copies);
        DeleteDC(dc);
        return result;
    }
    // A missing file reads as an empty string, so two absent pages would compare equal. Check
    // CountPages before relying on a comparison.
    static std::string Page(int n) { return ReadAll(PagePng("lpt1", n)); }
};

TEST_F(PrintJobTest, ObjectsLandOnTheirPageAtThePrinterScale)
{
    OnPage(0, 0);
    OnPage(1, 0, 200, 250); // covers no sample spot of its page
    HDC dc = CreatePrinterDC(0, 1);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(PrintPages(dc, nullptr, 1, SampleTile, 0), 0);
    DeleteDC(dc);
    ASSERT_EQ(gSamples.size(), 2u);
    EXPECT_EQ(gSamples[0].page, 1);
    // The first rectangle covers 100..200 by 100..150 points, which holds the spot (150, 125) and
    // neither of the other two.
    EXPECT_EQ(gSamples[0].at[0], RGB(0, 0, 0));
    EXPECT_EQ(gSamples[0].at[1], RGB(255, 255, 255));
    EXPECT_EQ(gSamples[0].at[2], RGB(255, 255, 255));
    EXPECT_EQ(gSamples[1].page, 2);
    EXPECT_EQ(gSamples[1].at[0], RGB(255, 255, 255));
    // The second rectangle ends at (300, 300) on its tile, the very point of this spot. The
    // sampled pixel is 312 while the edge falls at 312.5, so the corner still reaches it.
    EXPECT_EQ(gSamples[1].at[1], RGB(0, 0, 0));
    EXPECT_EQ(CountPages("lpt1"), 2);
    // Comparing inside EXPECT_TRUE keeps a failure from dumping the picture bytes into the log.
    EXPECT_TRUE(Page(1) != Page(2));
}

TEST_F(PrintJobTest, PagesWithoutPrintableObjectsAreNotPrinted)
{
    Grid(2, 2);
    OnPage(0, 0);
    int16_t guide = OnPage(1, 0);
    GetObjectRecord(guide)->flags |= kObjectGuide;
    AddTestLayer(false, [&] { OnPage(0, 1); });          // hidden
    int16_t quiet = AddTestLayer(true, [&] { OnPage(1, 1); });
    GetLayerRecord(quiet)->dimmed = 1;                     // non-printing
    HDC dc = CreatePrinterDC(0, 1);
    EXPECT_EQ(PrintPages(dc, nullptr, 1, SampleTile, 0), 0);
    DeleteDC(dc);
    // One sample for four tiles shows that a page without printable objects is passed over before
    // its callback runs, not drawn and then dropped.
    ASSERT_EQ(gSamples.size(), 1u);
    EXPECT_EQ(gSamples[0].page, 1);
    EXPECT_EQ(CountPages("lpt1"), 1);
}

TEST_F(PrintJobTest, APageRangePrintsItsPagesInGridOrder)
{
    Grid(2, 2);
    // Each page's rectangle sits elsewhere, so that the pictures differ.
    OnPage(0, 0, 50);
    OnPage(1, 0, 150);
    OnPage(0, 1, 250);
    OnPage(1, 1, 350);
    // Reference pictures, each page printed alone. The vector counts from 0, so single[1] is page
    // 2.
    std::vector<std::string> single;
    for (int16_t n = 1; n <= 4; ++n) {
        ASSERT_EQ(Print(0, n, n, 1, 1), 0);
        ASSERT_EQ(CountPages("lpt1"), 1) << n;
        single.push_back(Page(1));
        // Cleared after each job so that Page(1) and the count in the next round belong to that
        // round.
        RemovePages("lpt1");
    }
    ASSERT_EQ(Print(0, 2, 3, 1, 1), 0);
    EXPECT_EQ(CountPages("lpt1"), 2);
    EXPECT_TRUE(Page(1) == single[1]);
    EXPECT_TRUE(Page(2) == single[2]);
    // Down the columns first, page 2 is tile (0, 1).
    RemovePages("lpt1");
    SetAppGlobalShort(111, 1);
    ASSERT_EQ(Print(0, 2, 2, 1, 1), 0);
    // Tile (0, 1) was page 3 while the numbering ran along the rows, hence single[2].
    EXPECT_TRUE(Page(1) == single[2]);
}

TEST_F(PrintJobTest, TheSelectionPrintsOnlyThePagesItsBoundsTouch)
{
    Grid(3, 1);
    OnPage(0, 0);
    int16_t chosen = OnPage(2, 0);
    AddToSelection(chosen);
    // The range covers all three pages, yet page 1 is left out because its rectangle is not
    // selected.
    ASSERT_EQ(Print(1, 1, 3, 0, 1), 0);
    EXPECT_EQ(CountPages("lpt1"), 1);
    std::string selected = Page(1);
    RemovePages("lpt1");
    ASSERT_EQ(Print(0, 3, 3, 1, 1), 0);
    // The chosen rectangle sits on tile (2, 0), so the selection's output has to match page 3
    // printed by number.
    EXPECT_TRUE(Page(1) == selected);
    ClearSelection();
}

TEST_F(PrintJobTest, CollatedCopiesArePrintedInPassesUncollatedByTheDriver)
{
    OnPage(0, 0);
    OnPage(1, 0, 300);
    // Three passes over two pages give six pictures, with page n repeating page n - 2.
    ASSERT_EQ(Print(0, 1, 2, 0, 3), 0);
    ASSERT_EQ(CountPages("lpt1"), 6);
    for (int n = 3; n <= 6; ++n)
        EXPECT_TRUE(Page(n) == Page(n - 2)) << n; // 1, 2, 1, 2, 1, 2
    EXPECT_TRUE(Page(1) != Page(2));
    RemovePages("lpt1");
    // Now the driver makes the three copies, so the equal pages lie next to each other.
    ASSERT_EQ(Print(0, 1, 2, 0, 1, 3), 0);
    ASSERT_EQ(CountPages("lpt1"), 6);
    EXPECT_TRUE(Page(2) == Page(1)); // 1, 1, 1, 2, 2, 2
    EXPECT_TRUE(Page(4) == Page(6));
    EXPECT_TRUE(Page(3) != Page(4));
}

TEST_F(PrintJobTest, CancelStopsTheJobAndLeavesNoPages)
{
    Grid(2, 2);
    OnPage(0, 0);
    OnPage(1, 0);
    OnPage(0, 1);
    HDC dc = CreatePrinterDC(0, 1);
    // A cancelled job returns 0 like a finished one, so the result alone does not tell the caller
    // about the cancel. The page already drawn is dropped as well.
    EXPECT_EQ(PrintPages(dc, nullptr, 1, CancelAfterDrawing, 0), 0);
    DeleteDC(dc);
    ASSERT_EQ(gSamples.size(), 1u);
    EXPECT_EQ(CountPages("lpt1"), 0);
    EXPECT_FALSE(PrintJobRunning());
}

TEST_F(PrintJobTest, AJobPutsBackEveryTableThePortAndTheWireFrameFlag)
{
    OnPage(0, 0);
    SetAppGlobalShort(kAppGlobalWireFrame, 1);
    DrawPort* port = CurrentPort();
    // These are copies by value, taken before the job swaps the live entries, so the memcmp calls
    // below compare whole tables.
    PortProcTable procs = *LivePortProcs();
    DrawHookTable hooks = *LiveDrawHooks();
    ObjectDrawTable draw = *LiveObjectDrawProcs();
    HDC dc = CreatePrinterDC(0, 1);
    ASSERT_EQ(BeginPrintJob(dc), 0);
    EXPECT_TRUE(PrintJobRunning());
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalWireFrame), 0);
    EXPECT_NE(CurrentPort(), port);
    EXPECT_EQ(LiveDrawHooks()->beginPage, PrintHookBeginPage);
    EXPECT_EQ(LivePortProcs()->getPortType(), 3);
    EXPECT_NE(PrintStatusWindow(), 0);
    // A tool may print several times inside its own job.
    EXPECT_EQ(PrintPages(0, nullptr, 1, DrawTileLayers, 0), 0);
    EXPECT_EQ(PrintPages(0, nullptr, 1, DrawTileLayers, 0), 0);
    EndPrintJob();
    DeleteDC(dc);
    // Just tile (0, 0) holds an object, so each of the two PrintPages calls adds a single page to
    // the same job.
    EXPECT_EQ(CountPages("lpt1"), 2);
    EXPECT_TRUE(Page(1) == Page(2));
    EXPECT_EQ(CurrentPort(), port);
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalWireFrame), 1);
    EXPECT_EQ(std::memcmp(LivePortProcs(), &procs, sizeof procs), 0);
    EXPECT_EQ(std::memcmp(LiveDrawHooks(), &hooks, sizeof hooks), 0);
    EXPECT_EQ(std::memcmp(LiveObjectDrawProcs(), &draw, sizeof draw), 0);
    EXPECT_EQ(OutputStreamIsOpen(), 0);
    EXPECT_EQ(PrintStatusWindow(), 0);
    EXPECT_FALSE(PrintJobRunning());
}

TEST_F(PrintJobTest, AJobThatCannotStartIsUndone)
{
    // A printer DC that already has a document refuses StartDoc.
    HDC dc = CreatePrinterDC(0, 1);
    DOCINFO info{sizeof(DOCINFO), "Other", nullptr};
    ASSERT_GT(StartDoc(dc, &info), 0);
    DrawPort* port = CurrentPort();
    DrawHookTable hooks = *LiveDrawHooks();
    // By the time StartDoc fails the job may have changed the port, the hooks and the dialog, so
    // each is compared with its state from before the call.
    EXPECT_EQ(BeginPrintJob(dc), -1);
    EXPECT_EQ(CurrentPort(), port);
    EXPECT_EQ(std::memcmp(LiveDrawHooks(), &hooks, sizeof hooks), 0);
    EXPECT_EQ(PrintStatusWindow(), 0);
    EXPECT_FALSE(PrintJobRunning());
    EXPECT_EQ(PrintDocument(0, 0, 1, 1, 1, 1, 1), -1);
    DeleteDC(dc);
}

} // namespace

namespace {

// Reads the dialog after the tile is drawn, when the object field names the last object drawn on
// that page. SetPrintStatus comes after the reading so that it cannot disturb the fields.
int16_t ShowStatus(LongRect* tile, int16_t column, int16_t row, int32_t data)
{
    DrawTileLayers(tile, column, row, data);
    HWND status = PrintStatusWindow();
    char page[16] = {}, object[16] = {}, layer[32] = {};
    GetDlgItemText(status, kPrintStatusPage, page, sizeof page);
    GetDlgItemText(status, kPrintStatusObject, object, sizeof object);
    GetDlgItemText(status, kPrintStatusLayer, layer, sizeof layer);
    gSamples.push_back({std::atoi(page), {static_cast<COLORREF>(std::atoi(object)), static_cast<COLORREF>(layer[0])}});
    SetPrintStatus("Writing");
    if (std::getenv("MARDEL_KEEP_PICTURES")) {
        // Paints what is still pending, so that the saved picture shows the new status text.
        UpdateWindow(status);
        WinplatTestSaveScreen("print-status.png");
    }
    return 0;
}

TEST_F(PrintJobTest, TheStatusDialogFollowsPageAndObject)
{
    OnPage(0, 0);
    int16_t second = OnPage(1, 0);
    HDC dc = CreatePrinterDC(0, 1);
    EXPECT_EQ(PrintPages(dc, nullptr, 1, ShowStatus, 0), 0);
    DeleteDC(dc);
    ASSERT_EQ(gSamples.size(), 2u);
    EXPECT_EQ(gSamples[0].page, 1);
    EXPECT_EQ(gSamples[1].page, 2);
    // The id was stored as an unsigned colour value. Narrowing it back restores the sign: -5
    // becomes 0xFFFFFFFB and then -5 again.
    EXPECT_EQ(static_cast<int16_t>(gSamples[1].at[0]), second);
}

} // namespace

namespace {

// Holds copies of the style's fields next to the two values passed through the walk, so the checks
// need no pointer into the text data.
struct SeenStyle {
    int16_t font;
    uint8_t face;
    int16_t size;
    int32_t a, b;
};
std::vector<SeenStyle> gStyles;

void NoteStyle(TextStyle* style, int32_t a, int32_t b)
{
    gStyles.push_back({style->font, style->face, style->size, a, b});
}

// Non-white pixels in the text's box (document 100..300 x 100..130).
int gInk = -1;
int16_t InkTile(LongRect* tile, int16_t column, int16_t row, int32_t data)
{
    DrawTileLayers(tile, column, row, data);
    HDC dc = CurrentPort()->dc;
    // Counting starts at 0 here while the global starts at -1, so a result of 0 proves that a page
    // was drawn and found blank.
    gInk = 0;
    // The box is widened by two pixels on each side to catch edges moved by rounding: rows 102 to
    // 136 and columns 102 to 313.
    for (int y = Device(100) - 2; y < Device(130) + 2; ++y)
        for (int x = Device(100) - 2; x < Device(300) + 2; ++x)
            gInk += GetPixel(dc, x, y) != RGB(255, 255, 255) ? 1 : 0;
    return 0;
}

class PrintTextTest : public PrintJobTest {
protected:
    int16_t Text(const std::string& text, const std::vector<PrintTextStyle>& styles, int16_t kind = 0,
                 uint16_t unused = 0)
    {
        std::vector<uint8_t> bytes = PrintTextBlock(text, styles, kind, unused);
        int16_t id = Make(kKindText, 100, 100, 300, 130);
        EXPECT_EQ(SetObjectData(id, bytes.data(), static_cast<int32_t>(bytes.size())), 1);
        Style(id, 0, 0, 0);
        TextDataLayout layout;
        // Makes sure the block parses as text. Otherwise a test that expects no ink or no styles
        // could pass on data that was simply refused.
        EXPECT_NE(TextObjectData(id, &layout), nullptr);
        return id;
    }
};

TEST_F(PrintTextTest, TheStylesInUseAreWalkedInTableOrder)
{
    int16_t id = Text("Hello there", {{3, 1, 12}, {4, 2, 18}, {5, 0, 9}}, 0, 1);
    gStyles.clear();
    ForEachTextStyle(id, NoteStyle, 7, -2);
    ASSERT_EQ(gStyles.size(), 2u); // the third is used by no run
    EXPECT_EQ(gStyles[0].font, 3);
    EXPECT_EQ(gStyles[0].face, 1);
    EXPECT_EQ(gStyles[1].font, 4);
    EXPECT_EQ(gStyles[1].size, 18);
    EXPECT_EQ(gStyles[1].a, 7);
    EXPECT_EQ(gStyles[1].b, -2);
    // No text, or damaged data: nothing.
    gStyles.clear();
    ForEachTextStyle(OnPage(1, 0), NoteStyle, 0, 0);
    uint8_t junk[40] = {};
    SetObjectData(id, junk, sizeof junk);
    ForEachTextStyle(id, NoteStyle, 0, 0);
    EXPECT_TRUE(gStyles.empty());
}

TEST_F(PrintTextTest, RawPostScriptReachesAPostScriptPrinterOnly)
{
    Text("%%RawMarker 72 72 moveto", {{3, 0, 12}}, kTextRawPostScript);
    // The raster printer prints the page without the text.
    HDC dc = CreatePrinterDC(0, 1);
    EXPECT_EQ(PrintPages(dc, nullptr, 1, InkTile, 0), 0);
    DeleteDC(dc);
    EXPECT_EQ(gInk, 0);

    // Existing records are kept when the default printer changes, so they have to go before the
    // PostScript printer can be taken up.
    ClearStore();
    WriteProfileString("windows", "device", "Studio PostScript,PSCRIPT,FILE:");
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    UseLowResolution();
    std::string out = WindowsFile("file.ps");
    // A file left by an earlier run could hold the marker and hide a failure.
    std::remove(out.c_str());
    dc = CreatePrinterDC(0, 1);
    EXPECT_EQ(PrintPages(dc, nullptr, 1, DrawTileLayers, 0), 0);
    DeleteDC(dc);
    EXPECT_NE(ReadAll(out).find("%%RawMarker 72 72 moveto"), std::string::npos);
    std::remove(out.c_str());
}

} // namespace
