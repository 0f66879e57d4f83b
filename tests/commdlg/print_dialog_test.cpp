// PrintDlg over the printers of WIN.INI: the default printer without a
// dialog, the Print dialog driven by keys with its hook, the Print Setup
// dialog from the Setup button and on its own, and the caller's blocks
// checked before they are trusted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/commdlg/dialog_steps.h"
#include "tests/support/temp_dir.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/profile.h"
#include "win/testing/clock.h"

namespace {

HWND printWindow = 0;
LPARAM hookParam = 0;
int setupPresses = 0;
bool swallowSetup = false;

UINT PrintHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        printWindow = hwnd;
        hookParam = lParam;
    }
    if (message == WM_COMMAND && wParam == psh1) {
        setupPresses++;
        return swallowSetup ? 1 : 0;
    }
    return 0;
}

void AltKey(BYTE key)
{
    WinplatTestKey(VK_MENU, TRUE, 0);
    Key(key);
    WinplatTestKey(VK_MENU, FALSE, 0);
}

std::string Text(HWND hwnd, int id)
{
    char text[128] = "";
    GetDlgItemText(hwnd, id, text, sizeof text);
    return text;
}

std::string ActiveCaption()
{
    char text[64] = "";
    GetWindowText(GetActiveWindow(), text, sizeof text);
    return text;
}

struct Names {
    std::string driver, device, port;
    WORD flags = 0;
};

Names ReadNames(HGLOBAL handle)
{
    Names names;
    const char* bytes = static_cast<const char*>(GlobalLock(handle));
    if (!bytes)
        return names;
    DEVNAMES header;
    std::memcpy(&header, bytes, sizeof header);
    names = {bytes + header.wDriverOffset, bytes + header.wDeviceOffset, bytes + header.wOutputOffset,
             header.wDefault};
    GlobalUnlock(handle);
    return names;
}

DEVMODE ReadMode(HGLOBAL handle)
{
    DEVMODE mode{};
    if (const void* bytes = GlobalLock(handle)) {
        std::memcpy(&mode, bytes, sizeof mode);
        GlobalUnlock(handle);
    }
    return mode;
}

class PrintDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        WinplatSetTestClock(100000);
        steps.clear();
        WinplatTestSetIdleProc(RunNextStep);
        printWindow = 0;
        setupPresses = 0;
        swallowSetup = false;
        WriteProfileString("devices", nullptr, nullptr);
        WriteProfileString("devices", "Office Raster", "RASTER,LPT1:,LPT2:");
        WriteProfileString("devices", "Studio PostScript", ("PSCRIPT," + folder.file("studio.ps")).c_str());
        WriteProfileString("windows", "device", "Office Raster,RASTER,LPT1:");
        std::memset(&pd, 0, sizeof pd);
        pd.lStructSize = sizeof pd;
        pd.nFromPage = 1;
        pd.nToPage = 5;
        pd.nMinPage = 1;
        pd.nMaxPage = 5;
        pd.nCopies = 1;
        pd.lpfnPrintHook = PrintHook;
    }
    void TearDown() override
    {
        WinplatTestSetIdleProc(nullptr);
        steps.clear();
        if (pd.hDC)
            DeleteDC(pd.hDC);
        if (pd.hDevMode)
            GlobalFree(pd.hDevMode);
        if (pd.hDevNames)
            GlobalFree(pd.hDevNames);
        WriteProfileString("devices", nullptr, nullptr);
        WriteProfileString("windows", "device", nullptr);
    }
    TempDir folder;
    PRINTDLG pd;
};

TEST_F(PrintDialogTest, ReturnDefaultNeedsAnInstalledDefaultPrinter)
{
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&pd));
    Names names = ReadNames(pd.hDevNames);
    EXPECT_EQ(names.driver, "RASTER");
    EXPECT_EQ(names.device, "Office Raster");
    EXPECT_EQ(names.port, "LPT1:");
    EXPECT_EQ(names.flags, DN_DEFAULTPRN);
    EXPECT_STREQ(ReadMode(pd.hDevMode).dmDeviceName, "Office Raster");
    ASSERT_NE(pd.hDC, 0);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);

    // Blocks handed in with PD_RETURNDEFAULT are an error.
    HDC first = pd.hDC;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_RETDEFFAILURE));
    DeleteDC(first);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
    pd.hDevMode = pd.hDevNames = 0;

    WriteProfileString("windows", "device", nullptr);
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_NODEFAULTPRN));
    WriteProfileString("devices", nullptr, nullptr);
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_NODEVICES));
    WriteProfileString("windows", "device", "Gone,NOSUCH,LPT1:");
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_LOADDRVFAILURE));

    pd.lStructSize = 52;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(PrintDialogTest, CallersBlocksAreCheckedBeforeTheyAreUsed)
{
    // A DEVNAMES whose port offset points past the block.
    pd.hDevNames = GlobalAlloc(GMEM_MOVEABLE, 24);
    char* bytes = static_cast<char*>(GlobalLock(pd.hDevNames));
    DEVNAMES header{8, 12, 400, 0};
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + 8, "RAS\0Dev", 8);
    GlobalUnlock(pd.hDevNames);
    pd.Flags = PD_PRINTSETUP;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_INITFAILURE));
    GlobalFree(pd.hDevNames);
    pd.hDevNames = 0;

    // A DEVMODE of another device, or a short one, gives way to the driver's
    // defaults; one of this device keeps its choices.
    struct Case {
        const char* device;
        DWORD size;
        int16_t expected;
    } cases[] = {{"Office Raster", sizeof(DEVMODE), DMORIENT_LANDSCAPE},
                 {"Someone Else", sizeof(DEVMODE), DMORIENT_PORTRAIT},
                 {"Office Raster", 40, DMORIENT_PORTRAIT}};
    for (const Case& c : cases) {
        DEVMODE mode{};
        std::strcpy(mode.dmDeviceName, c.device);
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_ORIENTATION;
        mode.dmOrientation = DMORIENT_LANDSCAPE;
        pd.hDevMode = GlobalAlloc(GMEM_MOVEABLE, c.size);
        std::memcpy(GlobalLock(pd.hDevMode), &mode, c.size);
        GlobalUnlock(pd.hDevMode);
        pd.Flags = PD_PRINTSETUP;
        steps.push_back([] { Key(VK_RETURN); });
        ASSERT_TRUE(PrintDlg(&pd)) << c.device;
        EXPECT_EQ(ReadMode(pd.hDevMode).dmOrientation, c.expected) << c.device << c.size;
        GlobalFree(pd.hDevMode);
        GlobalFree(pd.hDevNames);
        pd.hDevMode = pd.hDevNames = 0;
    }
}

TEST_F(PrintDialogTest, PrintDialogTakesARangeCopiesAndCollation)
{
    pd.Flags = PD_ENABLEPRINTHOOK | PD_RETURNDC | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
    steps.push_back([] {
        EXPECT_EQ(Text(printWindow, stc1), "Default Printer (Office Raster on LPT1:)");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(printWindow, rad2)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(printWindow, rad3)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(printWindow, chx1)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(printWindow, pshHelp)));
        EXPECT_TRUE(IsDlgButtonChecked(printWindow, rad1));
        EXPECT_EQ(Text(printWindow, cmb1), "300 dpi");
        WinplatTestSaveScreen("/tmp/platform_print_dialog.png");
        AltKey('F');
        Type("2");
        AltKey('T');
        Type("4");
        AltKey('C');
        Type("3");
        AltKey('I');
    });
    steps.push_back([] {
        EXPECT_TRUE(IsDlgButtonChecked(printWindow, rad3));  // typing a page chose Pages
        Key(VK_RETURN);
    });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(hookParam, reinterpret_cast<LPARAM>(&pd));
    EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_SELECTION | PD_COLLATE), DWORD(PD_PAGENUMS | PD_COLLATE));
    EXPECT_EQ(pd.nFromPage, 2u);
    EXPECT_EQ(pd.nToPage, 4u);
    EXPECT_EQ(pd.nCopies, 3u);
    ASSERT_NE(pd.hDC, 0);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSY), 300);
    EXPECT_EQ(ReadNames(pd.hDevNames).device, "Office Raster");
}

TEST_F(PrintDialogTest, PagesOutsideTheRangeKeepTheDialogOpen)
{
    pd.Flags = PD_ENABLEPRINTHOOK | PD_USEDEVMODECOPIES;
    steps.push_back([] {
        AltKey('F');
        Type("9");
        WinplatTestPressInNextDialog(IDOK);
        Key(VK_RETURN);
    });
    steps.push_back([] {
        EXPECT_NE(LastMessageBox().find("between 1 and 5"), std::string::npos) << LastMessageBox();
        EXPECT_EQ(ActiveCaption(), "Print");
        AltKey('F');
        Type("3");
        AltKey('C');
        Type("2");
        Key(VK_RETURN);
    });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(pd.nFromPage, 3u);
    EXPECT_EQ(pd.nCopies, 1u);  // the driver prints the copies
    EXPECT_EQ(ReadMode(pd.hDevMode).dmCopies, 2);
    EXPECT_EQ(pd.hDC, 0);

    steps.push_back([] { Key(VK_ESCAPE); });
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(PrintDialogTest, SetupButtonOpensPrintSetupUnlessTheHookTakesIt)
{
    pd.Flags = PD_ENABLEPRINTHOOK;
    swallowSetup = true;
    steps.push_back([] { AltKey('S'); });
    steps.push_back([] {
        EXPECT_EQ(setupPresses, 1);
        EXPECT_EQ(ActiveCaption(), "Print");  // the hook's answer kept Print Setup away
        swallowSetup = false;
        AltKey('S');
    });
    steps.push_back([] {
        EXPECT_EQ(ActiveCaption(), "Print Setup");
        WinplatTestSaveScreen("/tmp/platform_print_setup.png");
        AltKey('L');  // Landscape
        Key(VK_RETURN);
    });
    steps.push_back([] {
        EXPECT_EQ(ActiveCaption(), "Print");
        Key(VK_RETURN);
    });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(setupPresses, 2);
    EXPECT_EQ(ReadMode(pd.hDevMode).dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(PrintDialogTest, PrintSetupChoosesASpecificPrinterAndItsOptions)
{
    pd.Flags = PD_PRINTSETUP | PD_RETURNIC;
    steps.push_back([] {
        HWND setup = GetActiveWindow();
        EXPECT_EQ(Text(setup, stc1), "(currently Office Raster on LPT1:)");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(setup, cmb1)));
        EXPECT_EQ(SendDlgItemMessage(setup, cmb1, CB_GETCOUNT, 0, 0), 3);  // one item per port
        AltKey('P');  // Specific Printer
    });
    steps.push_back([] {
        HWND setup = GetActiveWindow();
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(setup, cmb1)));
        SetFocus(GetDlgItem(setup, cmb1));
        Key(VK_DOWN);
        Key(VK_DOWN);
    });
    steps.push_back([] {
        HWND setup = GetActiveWindow();
        EXPECT_EQ(Text(setup, cmb1).rfind("Studio PostScript on ", 0), 0u) << Text(setup, cmb1);
        AltKey('O');  // the driver's own dialog
    });
    steps.push_back([] {
        EXPECT_EQ(ActiveCaption(), "Studio PostScript");
        WinplatTestSaveScreen("/tmp/platform_printer_options.png");
        AltKey('C');
        Type("4");
        Key(VK_RETURN);
    });
    steps.push_back([] {
        EXPECT_EQ(ActiveCaption(), "Print Setup");
        Key(VK_RETURN);
    });
    ASSERT_TRUE(PrintDlg(&pd));
    Names names = ReadNames(pd.hDevNames);
    EXPECT_EQ(names.driver, "PSCRIPT");
    EXPECT_EQ(names.device, "Studio PostScript");
    EXPECT_EQ(names.flags, 0);
    DEVMODE mode = ReadMode(pd.hDevMode);
    EXPECT_STREQ(mode.dmDeviceName, "Studio PostScript");
    EXPECT_EQ(mode.dmCopies, 4);
    ASSERT_NE(pd.hDC, 0);
    char technology[50] = "";
    EXPECT_EQ(Escape(pd.hDC, GETTECHNOLOGY, 50, technology, technology), 1);
    EXPECT_STREQ(technology, "PostScript");
}

}  // namespace
