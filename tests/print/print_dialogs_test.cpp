// The Print dialog as the program fills it and the Printer Setup dialog, both
// driven as a user would: what they offer, what OK hands on, what Cancel
// leaves.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print/print_job.h"
#include "print/print_layers.h"
#include "print/printer_setup.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/fancy_dialog.h"
#include "tests/commdlg/dialog_steps.h"
#include "tests/print/print_fixture.h"
#include "tests/support/test_layers.h"
#include "win/commdlg.h"
#include "win/testing/clock.h"

namespace {

// Opens the program's print dialogs and plays the user from inside them. A test queues steps, then
// calls a command that blocks in a modal dialog; the idle procedure runs the queued steps there,
// and they read the controls and press keys. What the Print dialog hands on is caught by a
// recording callback, while Printer Setup is judged by the stored printer record. The steps must
// be queued before the command is called, since nothing else would close the dialog.
struct Call {
    int16_t selection, first, last, count, range, copies;
};
// The print callback receives no context pointer, so its calls are gathered in a global that SetUp
// empties.
std::vector<Call> gCalls;

// Takes the place of the real printing: it notes its arguments and reports 0, so the tests that
// pass it produce no pages.
int16_t RecordCall(HDC dc, int16_t selection, int16_t first, int16_t last, int16_t count, int16_t range,
                   int16_t copies)
{
    EXPECT_NE(dc, 0);
    gCalls.push_back({selection, first, last, count, range, copies});
    return 0;
}

std::vector<std::string> ComboItems(HWND combo)
{
    std::vector<std::string> items;
    int n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[256] = {};
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

class PrintDialogsTest : public PrintDocumentTest {
protected:
    // The base class must come first, as it writes the printer entries from which
    // EnsurePrinterRecords makes the stored record. The low resolution is then set in that record,
    // so it has to exist by then.
    void SetUp() override
    {
        PrintDocumentTest::SetUp();
        WinplatSetTestClock(100000);
        steps.clear();
        gCalls.clear();
        WinplatTestSetIdleProc(RunNextStep);
        RegisterFancyDialogClass(ProgramResourceInstance());
        ASSERT_EQ(EnsurePrinterRecords(0), 1);
        UseLowResolution();
    }
    // The steps hold references to locals of a test that has ended, so the idle procedure and the
    // queue are cleared before anything else. Byte 242 takes back what Pages switched on.
    void TearDown() override
    {
        WinplatTestSetIdleProc(nullptr);
        steps.clear();
        SetAppGlobalByte(242, 0);
        PrintDocumentTest::TearDown();
    }
    // Sets the grid through the program's global slots: 33 for columns, 34 for rows, and byte 242
    // to turn the grid on.
    static void Pages(int16_t columns, int16_t rows)
    {
        SetAppGlobalShort(33, columns);
        SetAppGlobalShort(34, rows);
        SetAppGlobalByte(242, kPageGridOn);
    }
    // This gives the modal dialog only while one is up, so it belongs inside a step.
    static HWND Dialog() { return GetActiveWindow(); }
};

TEST_F(PrintDialogsTest, OnePageOffersNoRangeAndOkPrintsOnce)
{
    Pages(1, 1);
    // Both start as true so that a step that did not run would fail the checks below.
    bool rangeEnabled = true, selectionEnabled = true;
    // The controls are read here because they are gone once RunPrintDialog returns. Capturing by
    // reference is fine, as the call blocks while the locals are alive.
    steps.push_back([&] {
        rangeEnabled = IsWindowEnabled(GetDlgItem(Dialog(), rad3));
        selectionEnabled = IsWindowEnabled(GetDlgItem(Dialog(), rad2));
        Key(VK_RETURN);
    });
    EXPECT_EQ(RunPrintDialog(0, RecordCall, nullptr), 0);
    EXPECT_FALSE(rangeEnabled);
    EXPECT_FALSE(selectionEnabled); // nothing is selected
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].first, 1);
    EXPECT_EQ(gCalls[0].last, 1);
    EXPECT_EQ(gCalls[0].range, 0);
    EXPECT_EQ(gCalls[0].copies, 1);
    EXPECT_EQ(GetAppGlobalLong(290), 1);
}

TEST_F(PrintDialogsTest, ARangeIsHandedOnAndCancelPrintsNothing)
{
    Pages(2, 2);
    steps.push_back([&] {
        // CheckRadioButton changes the marks but sends no notification, so the click is sent by
        // hand for the dialog to react to.
        CheckRadioButton(Dialog(), rad1, rad3, rad3);
        SendMessage(Dialog(), WM_COMMAND, rad3, 0);
        SetDlgItemText(Dialog(), edt1, "2");
        SetDlgItemText(Dialog(), edt2, "3");
        Key(VK_RETURN);
    });
    EXPECT_EQ(RunPrintDialog(0, RecordCall, nullptr), 0);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].range, 1);
    EXPECT_EQ(gCalls[0].first, 2);
    EXPECT_EQ(gCalls[0].last, 3);
    // Pages 2 to 3 make 3 - 2 + 1 = 2 of the four in the grid.
    EXPECT_EQ(gCalls[0].count, 2);
    EXPECT_EQ(GetAppGlobalLong(290), 2);

    // RunPrintDialog returns 0 for OK and for Cancel alike, so an emptied call list is what tells
    // the two apart.
    gCalls.clear();
    steps.push_back([&] { Key(VK_ESCAPE); });
    EXPECT_EQ(RunPrintDialog(0, RecordCall, nullptr), 0);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(PrintDialogsTest, PrintSelectionOpensOnTheSelectionAlone)
{
    Pages(2, 1);
    std::string title;
    bool allEnabled = true, selectionChecked = false;
    steps.push_back([&] {
        char text[64] = {};
        GetWindowText(Dialog(), text, sizeof text);
        title = text;
        allEnabled = IsWindowEnabled(GetDlgItem(Dialog(), rad1));
        selectionChecked = IsDlgButtonChecked(Dialog(), rad2) != 0;
        Key(VK_ESCAPE);
    });
    // The third argument is a set-up routine for the dialog. Here it changes the title, shuts off
    // All and marks Selection before the step looks.
    EXPECT_EQ(RunPrintDialog(0, RecordCall, PrintSelectionDialogInit), 0);
    EXPECT_EQ(title, "Print Selection");
    EXPECT_FALSE(allEnabled);
    EXPECT_TRUE(selectionChecked);
}

TEST_F(PrintDialogsTest, WithoutAPrinterTheDialogIsNotShown)
{
    ClearStore();
    // A null key removes the whole section, and a null value the one entry. With the stored record
    // gone too, no printer is left to fall back on.
    WriteProfileString("devices", nullptr, nullptr);
    WriteProfileString("windows", "device", nullptr);
    steps.push_back([&] { Key(VK_RETURN); }); // the message
    EXPECT_EQ(RunPrintDialog(0, RecordCall, nullptr), 0);
    EXPECT_TRUE(gCalls.empty());
    // The queued Enter was used up, which shows that a message did appear. Had nothing opened, the
    // step would still be waiting.
    EXPECT_TRUE(steps.empty());
}

TEST_F(PrintDialogsTest, PrinterSetupOffersEveryPortAndOkTakesTheChoice)
{
    std::vector<std::string> items;
    steps.push_back([&] {
        HWND combo = GetDlgItem(Dialog(), kPrinterSetupCombo);
        items = ComboItems(combo);
        // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand. Its
        // LPARAM carries the combo in the low word and the code in the high word.
        SendMessage(combo, CB_SETCURSEL, 1, 0);
        SendMessage(Dialog(), WM_COMMAND, kPrinterSetupCombo, MAKELPARAM(combo, CBN_SELCHANGE));
        SendMessage(Dialog(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(PrinterSetupCommand(0), 1);
    // A device appears once for each of its ports, which makes the second item Office Raster on
    // LPT2:, the one chosen above.
    EXPECT_EQ(items, (std::vector<std::string>{"Office Raster on LPT1:", "Office Raster on LPT2:",
                                               "Studio PostScript on FILE:"}));
    PrinterRecord p;
    ASSERT_TRUE(ReadPrinterRecord(&p));
    EXPECT_STREQ(p.port, "LPT2:");
    EXPECT_STREQ(p.device, "Office Raster");
}

TEST_F(PrintDialogsTest, PrinterSetupCancelLeavesTheRecordsAsTheyWere)
{
    PrinterRecord before;
    ASSERT_TRUE(ReadPrinterRecord(&before));
    Handle devMode = CopyDevModeRecord(before);
    // The settings are copied with an explicit length because they are binary and may hold NUL
    // bytes. The copy outlives the handle, which is disposed of next.
    std::string bytes(static_cast<const char*>(HLock(devMode)), static_cast<size_t>(GetHandleSize(devMode)));
    DisposeHandle(devMode);
    steps.push_back([&] {
        HWND combo = GetDlgItem(Dialog(), kPrinterSetupCombo);
        // A different printer is chosen before Cancel, so that a record written too early would
        // show up in the comparison.
        SendMessage(combo, CB_SETCURSEL, 2, 0);
        SendMessage(Dialog(), WM_COMMAND, kPrinterSetupCombo, MAKELPARAM(combo, CBN_SELCHANGE));
        SendMessage(Dialog(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(PrinterSetupCommand(0), 0);
    PrinterRecord after;
    ASSERT_TRUE(ReadPrinterRecord(&after));
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    devMode = CopyDevModeRecord(after);
    EXPECT_TRUE(std::string(static_cast<const char*>(HLock(devMode)), static_cast<size_t>(GetHandleSize(devMode)))
                == bytes);
    DisposeHandle(devMode);
}

TEST_F(PrintDialogsTest, ManyPrintersAreOfferedAsFarAsTheEntryListReaches)
{
    // Ten devices with ten ports each; an entry ("D0=RASTER,PORT0001:") takes
    // 20 bytes with its NUL, so 54 of them fit in 1090 bytes with the
    // closing NUL.
    WriteProfileString("devices", nullptr, nullptr);
    for (int d = 0; d < 10; ++d) {
        std::string value = "RASTER";
        // The port numbers run from 1001 to 1100 and so have four digits throughout, which keeps
        // the entries equally long.
        for (int port = 1; port <= 10; ++port)
            value += ",PORT" + std::to_string(1000 + d * 10 + port) + ":";
        WriteProfileString("devices", ("D" + std::to_string(d)).c_str(), value.c_str());
    }
    WriteProfileString("windows", "device", "D0,RASTER,PORT1001:");
    // The record made in SetUp names a printer that is no longer listed, so it is cleared and made
    // again from the new default.
    ClearStore();
    ASSERT_EQ(EnsurePrinterRecords(0), 1);
    std::vector<std::string> items;
    steps.push_back([&] {
        items = ComboItems(GetDlgItem(Dialog(), kPrinterSetupCombo));
        SendMessage(Dialog(), WM_COMMAND, IDCANCEL, 0);
    });
    PrinterSetupCommand(0);
    // 54 x 20 + 1 = 1081 bytes fit in 1090, while 55 would need 1101. Five devices give 50
    // entries, so the last one is the fourth port of D5, 1050 + 4.
    ASSERT_EQ(items.size(), 54u);
    EXPECT_EQ(items.front(), "D0 on PORT1001:");
    EXPECT_EQ(items.back(), "D5 on PORT1054:");
}

} // namespace

namespace {

// Print Special > Layer's parts: the layer list, the temporary table and the
// print through it.
class PrintLayersTest : public PrintDialogsTest {
protected:
    // Puts one object on each of three pages, each on a layer of its own: the base layer on page
    // 1, a hidden one on page 2 and a visible but dimmed one on page 3. The page printed thus
    // tells which layer it came from.
    void SetUp() override
    {
        PrintDialogsTest::SetUp();
        Pages(3, 1);
        PageGeometry page{};
        SetDefaultPage(&page);
        StoreActivePageGeometry(page);
        LongRect all;
        GetDocumentRect(&all);
        OnPage(0);
        hidden = AddTestLayer(false, [&] { OnPage(1); });
        quiet = AddTestLayer(true, [&] { OnPage(2); });
        GetLayerRecord(quiet)->dimmed = 1;
        Name(0, "Base");
        Name(hidden, "Hidden");
        Name(quiet, "Notes");
        // A plain window with three controls is enough for the list routines, which are given the
        // control numbers. The list allows several selections, which LB_SETSEL needs.
        box = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
        CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_MULTIPLESEL, 5, 5, 100, 100, box,
                     static_cast<HMENU>(6105), 0, nullptr);
        CreateWindow("Button", "OK", WS_CHILD | WS_VISIBLE, 120, 5, 60, 20, box, static_cast<HMENU>(6104), 0,
                     nullptr);
        CreateWindow("Static", "", WS_CHILD | WS_VISIBLE, 120, 40, 160, 20, box, static_cast<HMENU>(6106), 0,
                     nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(box);
        PrintDialogsTest::TearDown();
    }
    // Pages are 540 wide without overlap, so column 1 gives 640 to 740 and column 2 gives 1180 to
    // 1280, well inside their pages.
    int16_t OnPage(int16_t column) { return Make(kKindRectangle, column * 540 + 100, 100, column * 540 + 200, 150); }
    static void Name(int16_t layer, const char* name)
    {
        LayerRecord* r = GetLayerRecord(layer);
        // The name is stored with its length in the first byte and no closing NUL, so Hidden takes
        // a 6 and six characters.
        r->layerName[0] = static_cast<uint8_t>(std::strlen(name));
        std::memcpy(r->layerName + 1, name, std::strlen(name));
    }
    static std::string Text(HWND window)
    {
        char text[64] = {};
        GetWindowText(window, text, sizeof text);
        return text;
    }
    HWND box = 0;
    // Layer numbers, which serve as list rows too because the list is in table order.
    int16_t hidden = 0, quiet = 0;
};

TEST_F(PrintLayersTest, TheListShowsEveryLayerAndTheChoiceKeepsTableOrder)
{
    InitPrintLayersList(box, 6105, 6104, 6106, 0);
    EXPECT_EQ(Text(box), "Print Layers");
    EXPECT_EQ(Text(GetDlgItem(box, 6104)), "Print");
    EXPECT_EQ(Text(GetDlgItem(box, 6106)), "Choose Layers to Print:");
    HWND list = GetDlgItem(box, 6105);
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
    char name[32] = {};
    SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(name));
    EXPECT_STREQ(name, "Hidden");

    Handle table = 0;
    // With no row selected the caller's handle stays 0, which is how a caller can tell that there
    // is nothing to print.
    TakeChosenLayers(box, 6105, &table);
    EXPECT_EQ(table, 0u); // nothing chosen

    // Chosen in the order 3, 1: taken in table order.
    SendMessage(list, LB_SETSEL, TRUE, quiet);
    SendMessage(list, LB_SETSEL, TRUE, 0);
    TakeChosenLayers(box, 6105, &table);
    ASSERT_NE(table, 0u);
    ASSERT_EQ(GetHandleSize(table), static_cast<int32_t>(2 * sizeof(LayerRecord)));
    const auto* entries = static_cast<const LayerRecord*>(HLock(table));
    // The entries name the same object lists as the document's layers. The unary plus makes a
    // plain value of the field, since the macros take their arguments by reference.
    EXPECT_EQ(+entries[0].objectList, +GetLayerRecord(0)->objectList);
    EXPECT_EQ(+entries[1].objectList, +GetLayerRecord(quiet)->objectList);
    // The copy is changed to make the layer print: active is set and dimmed cleared, although the
    // layer itself is dimmed.
    EXPECT_EQ(+entries[1].active, 1);
    EXPECT_EQ(+entries[1].dimmed, 0);
    EXPECT_EQ(+GetLayerRecord(quiet)->dimmed, 1); // the document's own is untouched
    DisposeHandle(table);
}

TEST_F(PrintLayersTest, ChosenLayersPrintEvenHiddenOrNonPrintingOnesAndTheTableComesBack)
{
    InitPrintLayersList(box, 6105, 6104, 6106, 0);
    HWND list = GetDlgItem(box, 6105);
    SendMessage(list, LB_SETSEL, TRUE, hidden);
    SendMessage(list, LB_SETSEL, TRUE, quiet);
    Handle table = 0;
    TakeChosenLayers(box, 6105, &table);
    ASSERT_NE(table, 0u);

    // Printing swaps the chosen table in for the document's own, so the state around it is noted
    // here and compared afterwards.
    int16_t count = LayerCount(), current = CurrentLayer();
    Handle layers = LayerTableHandle();
    uint16_t entries = CurrentLayerLiveEntries();
    std::string title;
    bool selection = true;
    steps.push_back([&] {
        title = Text(Dialog());
        selection = IsWindowEnabled(GetDlgItem(Dialog(), rad2));
        Key(VK_RETURN);
    });
    // The handle goes to the real print path and not to the recording callback, so pages are
    // written to files that can be counted.
    EXPECT_EQ(PrintChosenLayers(table), 0);
    EXPECT_EQ(title, "Print Layers");
    EXPECT_FALSE(selection);
    // Pages 2 and 3 hold the chosen layers' objects; page 1 only layer 0's.
    EXPECT_EQ(CountPages("lpt1"), 2);
    EXPECT_EQ(LayerCount(), count);
    EXPECT_EQ(CurrentLayer(), current);
    EXPECT_EQ(LayerTableHandle(), layers);
    EXPECT_EQ(CurrentLayerLiveEntries(), entries);
}

} // namespace
