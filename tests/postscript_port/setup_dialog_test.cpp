// The PostScript Printer Setup dialog driven as a user would: filled from the
// page record and the driver or a PPD file, each control changing its field,
// OK committing into 'Page' and 'DevM', Cancel leaving both alone, and a PPD
// file that cannot be read or is not chosen.
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "print/page_grid.h"
#include "print/printer_setup.h"
#include "print/ps_setup_dialog.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/fancy_dialog.h"
#include "tests/commdlg/dialog_steps.h"
#include "tests/print/combo_items.h"
#include "tests/print/print_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// A small printer description with two papers and two screens. The sizes differ in every number,
// so a test can tell from one value which paper was taken and whether its sides were exchanged.
const char kSetterPPD[] =
    "*PPD-Adobe: \"4.0\"\n"
    "*NickName: \"Studio Setter v2\"\n"
    "*ColorDevice: False\n"
    "*DefaultPageSize: Letter\n"
    "*PageSize Letter: \"letter\"\n"
    "*PageSize A4: \"a4\"\n"
    "*ImageableArea Letter: \"18 19 593 774\"\n"
    "*ImageableArea A4: \"12 12 583 830\"\n"
    "*PaperDimension Letter: \"612 792\"\n"
    "*PaperDimension A4: \"595 842\"\n"
    "*DefaultColorSep: ProcessBlack.60lpi.300dpi/60 lpi / 300 dpi\n"
    "*ColorSepScreenAngle ProcessBlack.60lpi.300dpi/60 lpi / 300 dpi: \"45\"\n"
    "*ColorSepScreenAngle ProcessBlack.53lpi.300dpi/53 lpi / 300 dpi: \"45\"\n";

// The dialogs run their own message loop, so a test queues its steps before opening one and the
// idle procedure runs them while the dialog waits. The last step has to close the dialog, or the
// call that opened it does not return. Checks on what a step saw come after that call, on captured
// locals.
class PPDSetupDialogTest : public PrintDocumentTest {
protected:
    void SetUp() override
    {
        PrintDocumentTest::SetUp();
        // The step list outlives a test, so steps left by one that ended early are dropped before
        // they can reach this test's dialog.
        steps.clear();
        WinplatTestSetIdleProc(RunNextStep);
        RegisterFancyDialogClass(ProgramResourceInstance());
        // The default printer has to be set before EnsurePrinterRecords, which builds the
        // document's printer records.
        WriteProfileString("windows", "device", "Studio PostScript,PSCRIPT,FILE:");
        SetAppGlobalShort(317, 1);
        ASSERT_EQ(EnsurePrinterRecords(0), 1);
        ppdPath = temp.file("setter.ppd");
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before a dialog opens it.
        std::ofstream(ppdPath, std::ios::binary) << kSetterPPD;
    }
    void TearDown() override
    {
        WinplatTestSetIdleProc(nullptr);
        steps.clear();
        // A null value deletes the key, so a PPD folder remembered during one test does not steer
        // the next.
        WriteProfileString("Mardel", "PPDDir", nullptr);
        PrintDocumentTest::TearDown();
    }
    // Looked up afresh at each use: with one dialog open over another, the helpers below act on
    // whichever is active.
    static HWND Dialog() { return GetActiveWindow(); }
    static std::string Text(int id)
    {
        char text[256] = {};
        GetDlgItemText(Dialog(), id, text, sizeof text);
        return text;
    }
    static bool Checked(int id) { return IsDlgButtonChecked(Dialog(), id) != 0; }
    static bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(Dialog(), id)) != 0; }
    // Sends only the command message a click would cause. It does not move a button's mark by
    // itself.
    static void Press(int id) { SendMessage(Dialog(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
    static void Choose(int combo, int index)
    {
        HWND control = GetDlgItem(Dialog(), combo);
        // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand. The
        // notification code travels in the high word of lParam and the control's handle is left 0,
        // so the dialog has to go by the id.
        SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessage(Dialog(), WM_COMMAND, static_cast<WPARAM>(combo),
                    MAKELPARAM(0, CBN_SELCHANGE));
    }
    static PageRecord StoredPage()
    {
        PageRecord page{};
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. After a failed read the caller gets the zeroed record.
        EXPECT_TRUE(ReadPageRecord(&page));
        return page;
    }
    static DEVMODE StoredDevMode()
    {
        DEVMODE d{};
        PrinterRecord p;
        EXPECT_TRUE(ReadPrinterRecord(&p));
        // The handle belongs to this function: the fixed part of the DEVMODE is copied out while
        // it is locked, then the handle is disposed. Any driver data behind that part is left out.
        Handle h = CopyDevModeRecord(p);
        EXPECT_NE(h, 0u);
        if (h) {
            std::memcpy(&d, HLock(h), sizeof d);
            DisposeHandle(h);
        }
        return d;
    }
    // Switches the stored page from the driver to a PPD file. It has to run before the dialog
    // opens, since the dialog is filled from the stored record.
    void UsePPD(const std::string& path)
    {
        PageRecord page = StoredPage();
        page.useDriver = 0;
        std::strncpy(page.ppdPath, path.c_str(), sizeof page.ppdPath - 1);
        ASSERT_TRUE(WritePageRecord(page));
    }
    TempDir temp;
    std::string ppdPath;
};

TEST_F(PPDSetupDialogTest, DriverPageFillsTheDialogAndEachControlChangesItsField)
{
    PageRecord page = StoredPage();
    page.flags = kPageNegative | kPageLandscape | kPageTrueTypeSubstitution;
    page.scale = kFixedOne;
    ASSERT_TRUE(WritePageRecord(page));

    // Each flag starts as the opposite of what is expected, so a step that never runs makes the
    // checks fail instead of passing by default.
    std::vector<std::string> papers, bins;
    bool negative = false, landscape = false, portrait = true, driver = false, substitution = false;
    bool printerEnabled = true, halftoneEnabled = true;
    std::string printer, dimensions, scale;
    steps.push_back([&] {
        papers = ComboItems(GetDlgItem(Dialog(), kPPDPaperSize));
        bins = ComboItems(GetDlgItem(Dialog(), kPPDPaperSource));
        negative = Checked(kPPDNegative);
        landscape = Checked(kPPDLandscape);
        portrait = Checked(kPPDPortrait);
        driver = Checked(kPPDUseDriver) && !Checked(kPPDUsePPD);
        substitution = Checked(kPPDSubstitution) && !Checked(kPPDSoftFont);
        printerEnabled = Enabled(kPPDChoosePrinter);
        halftoneEnabled = Enabled(kPPDHalftone);
        printer = Text(kPPDPrinterName);
        dimensions = Text(kPPDDimensions);
        scale = Text(kPPDScale);
        // A4 from the driver's list, the manual feed, and every flag control.
        Choose(kPPDPaperSize, 3);
        Choose(kPPDPaperSource, 1);
        Press(kPPDNegative);
        Press(kPPDMirror);
        Press(kPPDPageInfo);
        Press(kPPDPortrait);
        Press(kPPDSoftFont);
        Key(VK_RETURN);
    });
    EXPECT_EQ(RunPPDPageDialog(0), 1);

    ASSERT_GE(papers.size(), 4u);
    EXPECT_EQ(papers[3], "A4 210 x 297 mm");
    EXPECT_EQ(bins, (std::vector<std::string>{"Upper Tray", "Manual Feed"}));
    EXPECT_TRUE(negative);
    EXPECT_TRUE(landscape);
    EXPECT_FALSE(portrait);
    EXPECT_TRUE(driver);
    EXPECT_TRUE(substitution);
    EXPECT_FALSE(printerEnabled);
    EXPECT_FALSE(halftoneEnabled);
    EXPECT_EQ(printer, "Studio PostScript");
    EXPECT_EQ(dimensions, "792.00 x 612.00 pts."); // letter, landscape: height first
    EXPECT_EQ(scale.substr(0, 3), "100");

    PageRecord after = StoredPage();
    // Every control pressed shows here: negative was on and goes off, mirror and page info were
    // off and come on, portrait clears landscape, and soft font clears the substitution. The unary
    // plus hands the test macro a copy of the value instead of a reference into the record.
    EXPECT_EQ(+after.flags, kPageMirror | kPageBanner);
    EXPECT_EQ(+after.paperSize, DMPAPER_A4);
    EXPECT_EQ(+after.paperSource, DMBIN_MANUAL);
    EXPECT_EQ(after.paperName, std::string("A4 210 x 297 mm"));
    EXPECT_EQ(+after.paperDimensions.h, 595 * kFixedOne);
    EXPECT_EQ(+after.scale, kFixedOne);
    // The paper and the tray have to reach the driver's DEVMODE as well; a commit into the page
    // record alone would leave the driver on its old ones.
    DEVMODE d = StoredDevMode();
    EXPECT_EQ(d.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(d.dmDefaultSource, DMBIN_MANUAL);
}

// The step changes a combo of each sort and a flag before Escape, so an edit written through at
// once instead of on OK would show in the record or the DEVMODE.
TEST_F(PPDSetupDialogTest, CancelLeavesThePageAndTheDriverSetUpAlone)
{
    PageRecord before = StoredPage();
    DEVMODE devBefore = StoredDevMode();
    steps.push_back([&] {
        Choose(kPPDPaperSize, 3);
        Choose(kPPDPaperSource, 1);
        Press(kPPDMirror);
        Key(VK_ESCAPE);
    });
    EXPECT_EQ(RunPPDPageDialog(0), 0);
    PageRecord after = StoredPage();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    DEVMODE devAfter = StoredDevMode();
    EXPECT_EQ(devAfter.dmPaperSize, devBefore.dmPaperSize);
    EXPECT_EQ(devAfter.dmDefaultSource, devBefore.dmDefaultSource);
}

TEST_F(PPDSetupDialogTest, APPDPageOffersTheFileAndAnotherSizeChangesItsInvocation)
{
    UsePPD(ppdPath);
    std::vector<std::string> papers, halftones;
    std::string printer, letter, landscape;
    bool printerEnabled = false;
    steps.push_back([&] {
        papers = ComboItems(GetDlgItem(Dialog(), kPPDPaperSize));
        halftones = ComboItems(GetDlgItem(Dialog(), kPPDHalftone));
        printer = Text(kPPDPrinterName);
        letter = Text(kPPDDimensions);
        printerEnabled = Enabled(kPPDChoosePrinter);
        Choose(kPPDPaperSize, 1);
        // Press does not move the radio mark, so it is set first, as a real click would have done
        // before the command arrives.
        CheckRadioButton(Dialog(), kPPDPortrait, kPPDLandscape, kPPDLandscape);
        Press(kPPDLandscape);
        landscape = Text(kPPDDimensions);
        Key(VK_RETURN);
    });
    EXPECT_EQ(RunPPDPageDialog(0), 1);
    EXPECT_EQ(papers, (std::vector<std::string>{"Letter", "A4"}));
    EXPECT_EQ(halftones.size(), 2u);
    EXPECT_EQ(printer, "\"Studio Setter v2\""); // the NickName as the file has it
    EXPECT_EQ(letter, "612.00 x 792.00 pts.");
    // A4 is 595 by 842 in the file, and the text shows the sides exchanged for landscape. The
    // stored dimensions below stay upright, with v still 842: the orientation is kept in the flag
    // alone.
    EXPECT_EQ(landscape, "842.00 x 595.00 pts.");
    EXPECT_TRUE(printerEnabled);

    PageRecord after = StoredPage();
    EXPECT_EQ(+after.useDriver, 0);
    EXPECT_EQ(after.paperName, std::string("A4"));
    // The invocation is stored without the quotes it has in the file, while the printer name keeps
    // its own.
    EXPECT_EQ(after.pageSizeInvocation, std::string("a4"));
    EXPECT_EQ(after.printerName, std::string("\"Studio Setter v2\""));
    EXPECT_EQ(+after.imageableArea.right, 583 * kFixedOne);
    EXPECT_EQ(+after.paperDimensions.v, 842 * kFixedOne);
    EXPECT_TRUE(+after.flags & kPageLandscape);
    EXPECT_TRUE(+after.flags & kPageNotColour); // "ColorDevice: False"
}

TEST_F(PPDSetupDialogTest, ADamagedPPDFileLeavesTheCombosEmptyAndThePageAsItWas)
{
    std::string damaged = temp.file("damaged.ppd");
    std::ofstream(damaged, std::ios::binary) << std::string(70000, '*'); // too big to load
    UsePPD(damaged);
    PageRecord before = StoredPage();
    size_t papers = 99;
    // The first Return answers the error message and the second closes the dialog. If no message
    // came up, the first would close the dialog itself, the second step would not see it, and
    // papers would not be the expected 0.
    steps.push_back([&] { Key(VK_RETURN); }); // "Error opening the PPD file." or "Out of Memory"
    steps.push_back([&] {
        papers = ComboItems(GetDlgItem(Dialog(), kPPDPaperSize)).size();
        Key(VK_RETURN);
    });
    EXPECT_EQ(RunPPDPageDialog(0), 1);
    EXPECT_EQ(papers, 0u);
    PageRecord after = StoredPage();
    EXPECT_EQ(+after.paperDimensions.h, +before.paperDimensions.h);
    EXPECT_EQ(+after.paperDimensions.v, +before.paperDimensions.v);
    EXPECT_EQ(+after.imageableArea.right, +before.imageableArea.right);
    EXPECT_STREQ(after.ppdPath, before.ppdPath);
}

TEST_F(PPDSetupDialogTest, WithoutAChosenPPDFileTheDialogIsNotShown)
{
    // A separations tool makes the PPD file mandatory; the file dialog is
    // cancelled.
    SetAppGlobalLong(316, static_cast<int32_t>(FourCharCodeOf("Sepp")));
    PageRecord before = StoredPage();
    // The case depends on an empty path: with a file already named, there would be no need to ask
    // for one.
    ASSERT_EQ(before.ppdPath[0], '\0');
    // One step is enough, because cancelling the file dialog has to end the whole call; a set-up
    // dialog shown after it would find no step to close it.
    steps.push_back([&] { Key(VK_ESCAPE); });
    EXPECT_EQ(RunPPDPageDialog(0), 0);
    // This fixture's TearDown does not reset the global, so the test puts it back itself.
    SetAppGlobalLong(316, 0);
    PageRecord after = StoredPage();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(PPDSetupDialogTest, PrinterSetupRunsTheDialogForAPostScriptPrinterAndAppliesItsPage)
{
    bool nested = false;
    // Three steps for two dialogs: the button opens the PPD dialog over Printer Setup, the next
    // step picks A4 and closes the inner one, and the last closes the outer one. Finding the paper
    // combo in the active window proves that the inner dialog was the one reached.
    steps.push_back([&] { Press(kPrinterSetupButton); });
    steps.push_back([&] {
        nested = GetDlgItem(Dialog(), kPPDPaperSize) != 0;
        Choose(kPPDPaperSize, 3); // A4
        Key(VK_RETURN);
    });
    steps.push_back([&] { Key(VK_RETURN); });
    EXPECT_EQ(RunPrinterSetupDialog(0), 1);
    EXPECT_TRUE(nested);
    EXPECT_EQ(+StoredPage().paperSize, DMPAPER_A4);
    // The page in use has to change along with the stored record: 595 points is the width of A4.
    EXPECT_EQ(ActivePageGeometry().paperWidth, 595 * kFixedOne);
}

// The same code is looked up in two tables of different extent: 15 still names a paper but no bin.
// 41 is the last paper named here and 42 the first code past it, 256 is where Windows starts the
// codes a driver defines for itself, and -1 checks that a negative code is not used as an index.
TEST_F(PPDSetupDialogTest, CodesWithoutNamesAreNamedByTheTables)
{
    struct Case {
        int32_t code;
        const char* paper;
        const char* bin;
    } cases[] = {
        {0, "None", "None"},          {1, "Letter", "Upper Tray"}, {9, "A4", "Small Fmt"},
        {14, "Folio", "Cassette"},    {15, "Quarto", "Unknown"},   {41, "German Legal Fanfold", "Unknown"},
        {42, "Unknown", "Unknown"},   {256, "Unknown", "Unknown"}, {-1, "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(PaperNameOfCode(c.code), c.paper) << c.code;
        EXPECT_STREQ(BinNameOfCode(c.code), c.bin) << c.code;
    }
}

} // namespace
