// The PostScript page set-up applied to the document's page: scale,
// landscape and the banner's margin, and a document's page taken from its
// stored printer records, or letter paper without a printer.
#include "core/app_globals.h"
#include "print/page_grid.h"
#include "print/ps_setup_dialog.h"
#include "tests/print/print_fixture.h"

namespace {

class PSPageSetupTest : public PrintDocumentTest {
protected:
    void TearDown() override
    {
        SetAppGlobalShort(317, 1);
        PrintDocumentTest::TearDown();
    }
    static PageRecord Letter()
    {
        PageRecord page{};
        page.version = 1;
        page.paperDimensions = LongPt{Fx(792), Fx(612)};
        page.imageableArea = LongRect{Fx(18), Fx(20), Fx(774), Fx(590)};
        page.scale = kFixedOne;
        return page;
    }
    struct Margins {
        int top, left, bottom, right; // points
    };
    static Margins MarginsOf(const PageGeometry& g)
    {
        return {g.topMargin / 64, g.leftMargin / 64, g.bottomMargin / 64, g.rightMargin / 64};
    }
};

TEST_F(PSPageSetupTest, ScaleLandscapeAndBannerShapeTheDocumentPage)
{
    PageRecord page = Letter();
    page.scale = kFixedOne / 2;
    ApplyPPDPageSetup(&page);
    PageGeometry g = ActivePageGeometry();
    EXPECT_EQ(g.paperWidth, Fx(1224));
    EXPECT_EQ(g.paperHeight, Fx(1584));
    EXPECT_EQ(MarginsOf(g).top, 36);
    EXPECT_EQ(MarginsOf(g).right, 1224 - 1180);

    page = Letter();
    page.flags = kPageLandscape | kPageBanner;
    ApplyPPDPageSetup(&page);
    g = ActivePageGeometry();
    EXPECT_EQ(g.paperWidth, Fx(792));
    EXPECT_EQ(g.paperHeight, Fx(612));
    Margins m = MarginsOf(g);
    EXPECT_EQ(m.top, 20 + 16);
    EXPECT_EQ(m.left, 18 + 12);
    EXPECT_EQ(m.bottom, 612 - (590 - 16));
    EXPECT_EQ(m.right, 792 - (774 - 12));

    // A scale of 0 is read as none.
    page = Letter();
    page.scale = 0;
    ApplyPPDPageSetup(&page);
    EXPECT_EQ(ActivePageGeometry().paperWidth, Fx(612));
}

TEST_F(PSPageSetupTest, ADocumentTakesItsPageFromItsRecordsOrLetterWithoutAPrinter)
{
    // A PostScript printer in PostScript mode: the 'Page' record's set-up.
    WriteProfileString("windows", "device", "Studio PostScript,PSCRIPT,FILE:");
    SetAppGlobalShort(317, 1);
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    PageRecord page{};
    ASSERT_TRUE(ReadPageRecord(&page));
    page.scale = kFixedOne / 2;
    ASSERT_TRUE(WritePageRecord(page));
    SetupDocumentPage(0);
    EXPECT_EQ(ActivePageGeometry().paperWidth, FixDiv(page.paperDimensions.h, kFixedOne / 2));
    // Without PostScript the stored paper is taken as it is.
    SetAppGlobalShort(317, 0);
    SetupDocumentPage(0);
    EXPECT_EQ(ActivePageGeometry().paperWidth, page.paperDimensions.h);

    ClearStore();
    WriteProfileString("devices", nullptr, nullptr);
    WriteProfileString("windows", "device", "");
    SetupDocumentPage(0);
    PageGeometry g = ActivePageGeometry();
    EXPECT_EQ(g.paperWidth, Fx(612));
    EXPECT_EQ(g.paperHeight, Fx(792));
    Margins m = MarginsOf(g);
    EXPECT_EQ(m.top, 36);
    EXPECT_EQ(m.left, 36);
    EXPECT_EQ(m.bottom, 36);
    EXPECT_EQ(m.right, 36);
}

} // namespace
