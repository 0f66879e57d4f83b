// The page hooks of a PostScript job: the document structure over several
// pages on a printer and on a file, a job whose last page is empty, and the
// page set-up that turns the page into the document's coordinates.
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/app_globals.h"
#include "core/record_store.h"
#include "print/page_grid.h"
#include "print/printer_records.h"
#include "print/ps_writer.h"
#include "tests/postscript_port/port_fixture.h"

namespace {

// Reads a procedure set as the program ships it, in binary so that its line ends compare byte for
// byte. A file that cannot be opened yields an empty string.
std::string Procset(const std::string& name)
{
    std::ifstream in(std::string(MARDEL_FIXTURE_SOURCE_DIR) + "/../../resources/procsets/" + name + ".ps",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes one character after each hit, so overlapping matches would count separately.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class PSPagesTest : public PSPortTest {
protected:
    int Width() const override { return 200; }
    int Height() const override { return 100; }
    void SetUp() override
    {
        PSPortTest::SetUp();
        // The pages of 100 by 100 exactly cover the 200 by 100 document given by Width() and
        // Height(), so the second page's tile starts at h = 100.
        SetPage(100, 100, 2, 1); // two pages side by side
        SetAppGlobalLong(290, 2);
        SetAppGlobalLong(316, 0);
    }
    void TearDown() override
    {
        SetAppGlobalLong(290, 0);
        // The page set-up test stores a page record; it is removed here so that the next test does
        // not print with its flags and scale.
        RemovePrinterRecords();
        FlushDocRecordHandles();
        PSPortTest::TearDown();
    }
    // The page loop of a print job over both pages, drawing each page's
    // objects.
    static std::string PrintBothPages()
    {
        // One PageState serves the whole job and goes to both hooks of every page drawn, so what
        // the hooks count carries over from page to page. It starts at zero for each job.
        PageState counters{};
        for (int16_t column = 0; column < 2; ++column) {
            LongRect tile;
            GetPageTileRect(&tile, column, 0);
            // A page that beginPage refuses gets neither the drawing line nor endPage, so its
            // endPage cannot be relied on to finish the job.
            if (!LiveDrawHooks()->beginPage(column, 0, &tile, &counters, 0))
                continue;
            PSWriteLine("% page drawing");
            LiveDrawHooks()->endPage(column, 0, &counters, 0);
        }
        return Take();
    }
};

TEST_F(PSPagesTest, OnAPrinterThePagesShareOneJobAndTheDriverEndsTheLast)
{
    Make(kKindRectangle, 10, 10, 20, 20);
    Make(kKindRectangle, 110, 10, 120, 20);
    Procs()->setDeviceKind(1);
    std::string text = PrintBothPages();
    EXPECT_EQ(Occurrences(text, "%!PS-Adobe-3.0 EPSF-3.0\r\n"), 1u);
    EXPECT_EQ(Occurrences(text, "%%EndProlog\r\n"), 1u);
    EXPECT_EQ(Occurrences(text, "%%BeginSetup\r\n"), 2u);
    EXPECT_EQ(Occurrences(text, "%%BeginPageSetup\r\n"), 2u);
    const std::string drawn = "% page drawing\r\n";
    size_t first = text.find(drawn), second = text.find(drawn, first + 1);
    ASSERT_NE(second, std::string::npos);
    // The piece between the first drawing line and the next page's set-up is all that ends the
    // first page: the restore, then showpage. The second page has the job's ending in place of
    // showpage, since on device kind 1 the driver ejects the last sheet.
    EXPECT_EQ(text.substr(first + drawn.size(), text.find("%%BeginSetup", first) - first - drawn.size()),
              "userdict /mardelsave get restore\r\nshowpage\r\n");
    EXPECT_EQ(text.substr(second + drawn.size()), "userdict /mardelsave get restore\r\n" + Procset("mrterm"));
}

TEST_F(PSPagesTest, OnAFileEveryPageEndsWithShowpage)
{
    Make(kKindRectangle, 10, 10, 20, 20);
    Make(kKindRectangle, 110, 10, 120, 20);
    // The device kind stays as the fixture's reset left it. The last page then writes showpage
    // itself, after the terminating procedures.
    std::string text = PrintBothPages();
    const std::string drawn = "% page drawing\r\n";
    size_t first = text.find(drawn), second = text.find(drawn, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.substr(first + drawn.size(), text.find("%%BeginSetup", first) - first - drawn.size()),
              "userdict /mardelsave get restore\r\nshowpage\r\n");
    EXPECT_EQ(text.substr(second + drawn.size()),
              "userdict /mardelsave get restore\r\n" + Procset("mrterm") + "showpage\r\n");
}

// The second page is skipped, so the job's ending has to come from the first page's endPage or
// from the refused beginPage. The text after the only drawing line must still hold the restore and
// the terminator, with showpage added for device kind 0. The loop also shows that a second job
// over the same document writes its structure afresh.
TEST_F(PSPagesTest, AnEmptyLastPageStillEndsTheJob)
{
    Make(kKindRectangle, 10, 10, 20, 20); // the second page holds nothing
    for (int16_t device : {1, 0}) {
        Procs()->setDeviceKind(device);
        std::string text = PrintBothPages();
        EXPECT_EQ(Occurrences(text, "%%BeginSetup\r\n"), 1u);
        const std::string drawn = "% page drawing\r\n";
        size_t at = text.find(drawn);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(text.substr(at + drawn.size()), "userdict /mardelsave get restore\r\n" + Procset("mrterm") +
                                                      (device == 1 ? "" : "showpage\r\n"))
            << device;
    }
}

TEST_F(PSPagesTest, ThePageSetupTurnsThePrintableAreaIntoDocumentCoordinates)
{
    Make(kKindRectangle, 10, 10, 20, 20);
    Make(kKindRectangle, 110, 10, 120, 20);
    PageRecord page{};
    page.version = 1;
    page.imageableArea = LongRect{Fx(18), Fx(20), Fx(770), Fx(590)}; // y grows upwards here
    page.paperDimensions = LongPt{Fx(792), Fx(612)};
    page.flags = kPageNegative | kPageLandscape | kPageBanner | kPageMirror;
    page.scale = kFixedOne / 2;
    page.useDriver = 1;
    ASSERT_TRUE(WritePageRecord(page));
    std::string text = PrintBothPages();
    const std::string begin = "%%BeginPageSetup\r\n";
    // The second page is examined because its tile does not start at the origin, which makes the
    // last translation visible: -100 for h = 100.
    size_t second = text.find(begin, text.find(begin) + 1);
    ASSERT_NE(second, std::string::npos);
    std::string setup = text.substr(second, text.find("%%EndPageSetup\r\n", second) - second);
    // Landscape exchanges the area's sides; the banner sits 150 points in and
    // 2 above the lower edge and takes 12 and 16 points of the area.
    const std::string before = begin + "{null exec 1 exch sub} dup 0 currenttransfer put settransfer erasepage\r\n"
                               "90 rotate\r\n0. -612. translate\r\n168. 22. mt\r\n(";
    EXPECT_EQ(setup.substr(0, before.size()), before) << setup;
    size_t banner = setup.find(") printinfo\r\n");
    ASSERT_NE(banner, std::string::npos) << setup;
    EXPECT_NE(setup.find("Page 2)"), std::string::npos) << setup;
    // The + 13 skips ") printinfo" and its line end. With the sides exchanged the area runs from
    // 18 to 770 across and from 20 to 590 up; the banner's 12 and 16 leave 30, 36, 758 and 574.
    // Mirroring moves by the paper's 792 and flips x. The origin then goes to the area's corner,
    // and the y flip moves by its height, 574 - 36 = 538, so that v grows downwards as in the
    // document.
    EXPECT_EQ(setup.substr(banner + 13), "30. 36. 758. 574. rp\r\nclip newpath\r\n"
                                         "792. 0. translate\r\n-1. 1. scale\r\n"
                                         "30. 36. translate\r\n0. 538. translate\r\n1. -1. scale\r\n"
                                         "0.5 0.5 scale\r\n-100. 0. translate\r\n");
}

} // namespace
