// The document's printer records: made for the default printer from WIN.INI
// and the driver, rebuilt when the printer is gone or the records are
// damaged, corrected to what the driver offers, and turned into DCs.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print/printer_records.h"
#include "tests/print/print_fixture.h"

namespace {

// Changes WIN.INI or a stored record, calls the code that checks or converts the records, and
// reads them back to see what was kept, rebuilt or refused. EnsurePrinterRecords answers 1 when
// usable records exist, 0 when no printer is set up and 2 when the default printer's driver offers
// no set-up entries. It keeps good records even if the default has changed, so tests call
// ClearStore wherever they need a fresh start. Paper sizes and areas are points in 16.16 fixed
// point, while page margins count 64ths of a point.
constexpr Fixed Pt(int32_t points)
{
    // The shift is done unsigned so that a negative argument does not shift a signed value. 612
    // points become 612 * 65536 = 40108032.
    return static_cast<Fixed>(static_cast<uint32_t>(points) << 16);
}

// Puts bytes of any length in place of a record, past the typed write functions, which is how the
// damage tests store records of the wrong size.
void WriteRaw(FourCharCode type, const void* bytes, int32_t size)
{
    Handle h = GetDocRecord(kPrinterRecordCreator, type, kPrinterRecordId, nullptr);
    if (h) {
        // The record leaves the document before its handle is freed, or the document would keep a
        // dead handle.
        RemoveDocRecord(h);
        DisposeHandle(h);
    }
    h = NewHandle(size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    std::memcpy(HLock(h), bytes, static_cast<size_t>(size));
    // The new handle is not disposed here, because from now on it serves as the document's record.
    ASSERT_EQ(AddDocRecord(kPrinterRecordCreator, type, h, kPrinterRecordId, nullptr), 1);
}

class PrinterRecordsTest : public PrintDocumentTest {};

TEST_F(PrinterRecordsTest, RecordsAreMadeForTheDefaultPrinter)
{
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    PrinterRecord p;
    ASSERT_TRUE(ReadPrinterRecord(&p));
    EXPECT_STREQ(p.port, "LPT1:");
    EXPECT_STREQ(p.driver, "RASTER.DRV");
    EXPECT_STREQ(p.device, "Office Raster");
    // The unary plus passes gtest a plain value instead of a reference to the member inside the
    // record.
    EXPECT_EQ(+p.driverKind, kDriverExtDeviceMode);
    EXPECT_EQ(+p.devModeSize, 68);
    EXPECT_EQ(+p.postScript, 0);
    EXPECT_EQ(UsePPDSettings(), 0);

    PageRecord page;
    ASSERT_TRUE(ReadPageRecord(&page));
    EXPECT_EQ(+page.version, 1);
    EXPECT_EQ(+page.useDriver, 1);
    EXPECT_EQ(+page.paperSize, DMPAPER_LETTER);
    EXPECT_EQ(+page.scale, kFixedOne);
    // Letter paper with the driver's quarter-inch margins.
    EXPECT_EQ(+page.paperDimensions.h, Pt(612));
    EXPECT_EQ(+page.paperDimensions.v, Pt(792));
    EXPECT_EQ(+page.imageableArea.top, Pt(18));
    EXPECT_EQ(+page.imageableArea.left, Pt(18));
    // The area's far edges are measured from the paper's top left corner: 792 - 18 = 774 and 612 -
    // 18 = 594.
    EXPECT_EQ(+page.imageableArea.bottom, Pt(774));
    EXPECT_EQ(+page.imageableArea.right, Pt(594));

    // A second check keeps what is there.
    WriteProfileString("windows", "device", "Studio PostScript,PSCRIPT,FILE:");
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    ASSERT_TRUE(ReadPrinterRecord(&p));
    EXPECT_STREQ(p.device, "Office Raster");
}

TEST_F(PrinterRecordsTest, APostScriptDriverMarksTheRecord)
{
    WriteProfileString("windows", "device", "Studio PostScript,PSCRIPT,FILE:");
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    PrinterRecord p;
    ASSERT_TRUE(ReadPrinterRecord(&p));
    EXPECT_EQ(+p.postScript, 1);
    // This answer follows the stored record, whereas IsPostScriptPrinter below asks the DC it is
    // given.
    EXPECT_EQ(UsePPDSettings(), 1);
    HDC postScript = CreatePrinterDC(0, 1);
    ASSERT_NE(postScript, 0);
    EXPECT_EQ(IsPostScriptPrinter(postScript), 1);
    DeleteDC(postScript);
    // A raster DC answers 0 although the stored printer is a PostScript one, so the record does
    // not leak into the DC's answer.
    HDC raster = CreateDC("RASTER", "Office Raster", "LPT1:", nullptr);
    EXPECT_EQ(IsPostScriptPrinter(raster), 0);
    DeleteDC(raster);
    EXPECT_EQ(IsPostScriptPrinter(0), 0);
}

TEST_F(PrinterRecordsTest, WithoutPrintersNothingIsMade)
{
    // A null key deletes the whole section. On the next line the null value deletes just the
    // device entry of [windows].
    WriteProfileString("devices", nullptr, nullptr);
    WriteProfileString("windows", "device", nullptr);
    EXPECT_EQ(EnsurePrinterRecords(0), 0);
    PrinterRecord p;
    EXPECT_FALSE(ReadPrinterRecord(&p));
    EXPECT_EQ(CreatePrinterDC(0, 1), 0);
    // Only [devices]: its first printer serves.
    WriteProfileString("devices", "Studio PostScript", "PSCRIPT,FILE:");
    EXPECT_EQ(EnsurePrinterRecords(0), 1);
    ASSERT_TRUE(ReadPrinterRecord(&p));
    EXPECT_STREQ(p.device, "Studio PostScript");
    // A driver that is no printer driver offers no set-up entries.
    ClearStore();
    WriteProfileString("windows", "device", "Mystery,NOSUCH,LPT1:");
    // 2 tells this case from 0: a default printer is named, but its driver cannot be used. No
    // record is left behind either way.
    EXPECT_EQ(EnsurePrinterRecords(0), 2);
    EXPECT_FALSE(ReadPrinterRecord(&p));
}

TEST_F(PrinterRecordsTest, ARemovedPrinterGivesWayToTheDefault)
{
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    // Removes this one printer from [devices], so the stored record now names a printer that is no
    // longer installed.
    WriteProfileString("devices", "Office Raster", nullptr);
    WriteProfileString("windows", "device", "Studio PostScript,PSCRIPT,FILE:");
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    PrinterRecord p;
    ASSERT_TRUE(ReadPrinterRecord(&p));
    EXPECT_STREQ(p.device, "Studio PostScript");
    EXPECT_STREQ(p.port, "FILE:");
    // A count of 1 for each type shows that rebuilding replaces the old records instead of adding
    // a second set.
    EXPECT_EQ(CountDocRecords(kPrinterRecordCreator, kPrinterRecordType), 1);
    EXPECT_EQ(CountDocRecords(kPrinterRecordCreator, kDevModeRecordType), 1);
    EXPECT_EQ(CountDocRecords(kPrinterRecordCreator, kPageRecordType), 1);
}

// Records as a damaged or foreign document may bring them: each is either
// rebuilt for the default printer or kept whole, and a DC can be made.
TEST_F(PrinterRecordsTest, DamagedRecordsAreRebuiltNeverTrusted)
{
    // Each case starts from freshly made records and spoils one thing. The lambdas capture
    // nothing, so they convert to the plain function pointer.
    struct Case {
        const char* name;
        void (*damage)();
        const char* device; // what the records name afterwards
    };
    const Case cases[] = {
        {"short printer record",
         [] {
             uint8_t bytes[40] = {};
             WriteRaw(kPrinterRecordType, bytes, sizeof bytes);
         },
         "Office Raster"},
        {"names without their NUL",
         [] {
             uint8_t bytes[113];
             // With 'A' in every byte no name has an end, so treating one as a C string would run
             // on past its field.
             std::memset(bytes, 'A', sizeof bytes);
             WriteRaw(kPrinterRecordType, bytes, sizeof bytes);
         },
         "Office Raster"},
        {"driver kind 0",
         [] {
             PrinterRecord p;
             ReadPrinterRecord(&p);
             p.driverKind = kDriverNone;
             WritePrinterRecord(p);
         },
         "Office Raster"},
        {"no DEVMODE",
         [] {
             Handle h = GetDocRecord(kPrinterRecordCreator, kDevModeRecordType, kPrinterRecordId, nullptr);
             RemoveDocRecord(h);
             DisposeHandle(h);
         },
         "Office Raster"},
        {"short DEVMODE",
         [] {
             uint8_t bytes[10] = {};
             WriteRaw(kDevModeRecordType, bytes, sizeof bytes);
         },
         "Office Raster"},
        {"DEVMODE size beyond the record",
         [] {
             PrinterRecord p;
             ReadPrinterRecord(&p);
             // The DEVMODE record itself stays as it was made. A reader that took this size at its
             // word would run far past the end of it.
             p.devModeSize = 30000;
             WritePrinterRecord(p);
         },
         "Office Raster"},
        {"page record of version 0",
         [] {
             // A zeroed record has version 0, while a record made by EnsurePrinterRecords carries
             // version 1.
             PageRecord page{};
             WritePageRecord(page);
         },
         "Office Raster"},
        {"short page record",
         [] {
             uint8_t bytes[100] = {1, 0};
             WriteRaw(kPageRecordType, bytes, sizeof bytes);
         },
         "Office Raster"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the outcome of the case before, so that each kind of damage is tested alone.
        ClearStore();
        ASSERT_EQ(EnsurePrinterRecords(0), 1);
        c.damage();
        ASSERT_EQ(EnsurePrinterRecords(0), 1);
        PrinterRecord p;
        ASSERT_TRUE(ReadPrinterRecord(&p));
        EXPECT_STREQ(p.device, c.device);
        PageRecord page;
        ASSERT_TRUE(ReadPageRecord(&page));
        EXPECT_EQ(+page.version, 1);
        // A width of 612 points shows that the page was filled again from the driver and did not
        // just get a new version number.
        EXPECT_EQ(+page.paperDimensions.h, Pt(612));
        HDC dc = CreatePrinterDC(0, 1);
        EXPECT_NE(dc, 0);
        // The EXPECT above lets the test run on after a failure, so the DC may be 0 here.
        if (dc)
            DeleteDC(dc);
    }
}

TEST_F(PrinterRecordsTest, DeviceEntriesSplitIntoTheirFields)
{
    struct Case {
        const char* entry;
        int16_t appendExtension;
        const char* driver;
        const char* device;
        const char* port;
    };
    // The device name ends at '=' or at the first comma, the driver at the next comma, and the
    // rest is the port list, further commas included. The extension is added when asked for and
    // not yet there, so "pscript.drv" stays as it is and an empty driver name becomes ".DRV".
    // Names that are too long are cut to 31 characters for the device and 24 for the port.
    const Case cases[] = {
        {"Office=RASTER,LPT1:", 1, "RASTER.DRV", "Office", "LPT1:"},
        {"Office,RASTER,LPT1:", 0, "RASTER", "Office", "LPT1:"},
        {"Studio=pscript.drv,FILE:,LPT2:", 1, "pscript.drv", "Studio", "FILE:,LPT2:"},
        {"Lonely", 1, ".DRV", "Lonely", ""},
        {"", 0, "", "", ""},
        {"A device name far longer than thirty-one characters=RASTER,A port name longer than 24 characters", 1,
         "RASTER.DRV", "A device name far longer than t", "A port name longer than "},
    };
    for (const Case& c : cases) {
        // The device and port buffers have room for the longest name kept and its NUL: 31 + 1 and
        // 24 + 1.
        char driver[50], device[32], port[25];
        // The filler makes a missing terminator visible. For the empty entry the parser has to
        // write the NUL itself.
        std::memset(driver, 'x', sizeof driver);
        ParseDeviceEntry(c.entry, c.appendExtension, driver, device, port);
        EXPECT_STREQ(driver, c.driver) << c.entry;
        EXPECT_STREQ(device, c.device) << c.entry;
        EXPECT_STREQ(port, c.port) << c.entry;
    }
}

TEST_F(PrinterRecordsTest, EveryPortOfEveryDeviceIsOffered)
{
    std::vector<std::string> seen;
    // Returning 0 lets the walk go on. The vector travels through the data pointer because the
    // lambda captures nothing.
    auto collect = [](const char* device, const char* driver, const char* port, void* data) -> int16_t {
        static_cast<std::vector<std::string>*>(data)->push_back(std::string(device) + "|" + driver + "|" + port);
        return 0;
    };
    EXPECT_EQ(ForEachInstalledPrinter(collect, &seen), 0);
    // A device with two ports is offered twice, once for each port.
    EXPECT_EQ(seen, (std::vector<std::string>{"Office Raster|RASTER|LPT1:", "Office Raster|RASTER|LPT2:",
                                              "Studio PostScript|PSCRIPT|FILE:"}));
    // The first nonzero answer ends the walk.
    auto second = [](const char*, const char*, const char* port, void*) -> int16_t {
        return std::strcmp(port, "LPT2:") == 0 ? 7 : 0;
    };
    // The callback's 7 comes back as the result of the walk, so a caller can pass its own code
    // through.
    EXPECT_EQ(ForEachInstalledPrinter(second, nullptr), 7);
}

TEST_F(PrinterRecordsTest, SourceAndPaperTheDriverLacksBecomeItsFirst)
{
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    PrinterRecord p;
    ASSERT_TRUE(ReadPrinterRecord(&p));
    struct Case {
        int16_t source, paper;
        int16_t wantSource, wantPaper;
    };
    // The driver offers neither source 99 nor paper 77, so both fall back to its first entries.
    // The second case is on offer and has to stay untouched.
    const Case cases[] = {
        {99, 77, DMBIN_UPPER, DMPAPER_LETTER},
        {DMBIN_MANUAL, DMPAPER_A4, DMBIN_MANUAL, DMPAPER_A4},
    };
    for (const Case& c : cases) {
        DEVMODE d{};
        d.dmSize = 68;
        d.dmSpecVersion = DM_SPECVERSION;
        d.dmDefaultSource = c.source;
        d.dmPaperSize = c.paper;
        PageRecord page{};
        // Corrects the DEVMODE in place and copies the corrected values into the page record, so
        // the two have to agree afterwards.
        QueryDriverBinsAndPapers(&p, &page, &d);
        EXPECT_EQ(+d.dmDefaultSource, c.wantSource);
        EXPECT_EQ(+page.paperSource, c.wantSource);
        EXPECT_EQ(+d.dmPaperSize, c.wantPaper);
        EXPECT_EQ(+page.paperSize, c.wantPaper);
        EXPECT_STREQ(page.printerName, "Office Raster");
    }
}

TEST_F(PrinterRecordsTest, APrintingCopyCarriesTheCopyCountAndLandscapeMovesIntoThePage)
{
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    Handle h = GetDevModeForPrinting(3);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(+static_cast<DEVMODE*>(HLock(h))->dmCopies, 3);
    // The handle belongs to the caller, who frees it after use.
    DisposeHandle(h);

    DEVMODE d{};
    d.dmOrientation = DMORIENT_LANDSCAPE;
    d.dmScale = 50;
    d.dmDefaultSource = DMBIN_MANUAL;
    d.dmPaperSize = DMPAPER_A4;
    PageRecord page{};
    // Orientation and scale move from the DEVMODE into the page, with 50 percent becoming half of
    // kFixedOne. The DEVMODE goes back to portrait and 100 percent, since otherwise both could be
    // applied twice, once by the driver and once through the page.
    TakeDevModeIntoPage(&d, &page);
    EXPECT_TRUE(page.flags & kPageLandscape);
    EXPECT_EQ(+page.scale, kFixedOne / 2);
    EXPECT_EQ(+page.paperSource, DMBIN_MANUAL);
    EXPECT_EQ(+page.paperSize, DMPAPER_A4);
    EXPECT_EQ(+d.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(+d.dmScale, 100);
}

TEST_F(PrinterRecordsTest, AChangedDevicesSectionMovesTheStoredPrinter)
{
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    // The same device now sits on another port, so the stored record can still be found by its
    // name.
    WriteProfileString("devices", "Office Raster", "RASTER,LPT2:");
    UpdatePrinterFromWinIni("windows"); // another section: nothing
    PrinterRecord p;
    ASSERT_TRUE(ReadPrinterRecord(&p));
    EXPECT_STREQ(p.port, "LPT1:");
    UpdatePrinterFromWinIni("devices");
    ASSERT_TRUE(ReadPrinterRecord(&p));
    EXPECT_STREQ(p.port, "LPT2:");
    EXPECT_STREQ(p.device, "Office Raster");
    // The port is changed in the existing printer record, not in a second one next to it.
    EXPECT_EQ(CountDocRecords(kPrinterRecordCreator, kPrinterRecordType), 1);
}

} // namespace

namespace {

TEST_F(PrinterRecordsTest, ThePageFollowsTheStoredPrinterOrTheDefault)
{
    // Both counts start at 1, so the 2 found in each below must come from UpdatePageGrid.
    SetAppGlobalShort(33, 1);
    SetAppGlobalShort(34, 1);
    SetAppGlobalByte(242, kPageCountsFromSize);
    PageGeometry page{};
    ASSERT_EQ(UpdatePageGrid(&page), 1);
    // 300 dots per inch, a quarter inch the printer cannot reach: about 18
    // points on every side (the ratio 72/300 is taken to 16 fraction bits).
    EXPECT_EQ(+page.leftMargin, 1151);
    EXPECT_EQ(+page.topMargin, 1151);
    EXPECT_EQ(+page.rightMargin, 1151);
    // The same cut ratio takes the 2550 dots of a letter sheet's width to 611.98 points, so the
    // whole part is 611. The height of 3300 dots gives 791 in the same way.
    EXPECT_EQ(+page.paperWidth >> 16, 611);
    EXPECT_EQ(+page.paperHeight >> 16, 791);
    EXPECT_EQ(GetAppGlobalShort(264), 300);
    // The counts follow from one sheet: a sheet is wider and taller than its
    // imageable area (576 x 756 points), so it takes two tiles each way.
    EXPECT_EQ(GetAppGlobalShort(33), 2);
    EXPECT_EQ(GetAppGlobalShort(34), 2);
    // The page handed back and the one made active have to match byte for byte.
    PageGeometry active = ActivePageGeometry();
    EXPECT_EQ(std::memcmp(&active, &page, sizeof page), 0);

    ClearStore();
    WriteProfileString("devices", nullptr, nullptr);
    WriteProfileString("windows", "device", nullptr);
    // With neither records nor an installed printer the result is 0 and the page gets default
    // values: 36-point margins, stored as 36 * 64 = 2304, on letter paper.
    ASSERT_EQ(UpdatePageGrid(&page), 0);
    EXPECT_EQ(+page.leftMargin, 2304);
    EXPECT_EQ(+page.paperWidth, Pt(612));
    // This fixture has no TearDown of its own here, so the grid setting is cleared by hand.
    SetAppGlobalByte(242, 0);
}

TEST_F(PrinterRecordsTest, APageSetUpGivesPaperAndMarginsInPoints)
{
    SetAppGlobalShort(33, 1);
    SetAppGlobalShort(34, 1);
    PageGeometry page{};
    // The vertical value comes first in this point, so 792 is the height and 612 the width.
    LongPt paper{Pt(792), Pt(612)};
    // The order is top, left, bottom, right. The margins come out as 19 and 18 at the top and
    // left, then 792 - 774 = 18 and 612 - 593 = 19 at the bottom and right, so a swapped pair
    // would show.
    LongRect area{Pt(19), Pt(18), Pt(774), Pt(593)};
    SetPageFromImageableArea(&page, &paper, &area);
    EXPECT_EQ(+page.paperWidth, Pt(612));
    // One tile (the counts stay 1): the document is the imageable height.
    EXPECT_EQ(+page.documentHeight, Pt(792 - 19 - 18));
    EXPECT_EQ(+page.topMargin, 19 * 64);
    EXPECT_EQ(+page.leftMargin, 18 * 64);
    EXPECT_EQ(+page.bottomMargin, 18 * 64);
    EXPECT_EQ(+page.rightMargin, 19 * 64);
    // The paper and area are given in points already, so the stored resolution is 72.
    EXPECT_EQ(GetAppGlobalShort(264), 72);
}

} // namespace
