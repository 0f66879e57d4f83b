// Printer DCs and print jobs of the two built-in drivers: the page geometry
// from a DEVMODE, the raster driver's PNG pages, the PostScript driver's file,
// the escapes, the abort procedure and the driver modules' set-up entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/user.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Width and height from a PNG file's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
{
    std::string bytes = ReadAll(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto word = [&](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

DEVMODE Mode(int16_t dpi, int16_t orientation = DMORIENT_PORTRAIT, int16_t copies = 1)
{
    DEVMODE mode{};
    mode.dmFields = DM_PRINTQUALITY | DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE;
    mode.dmPrintQuality = dpi;
    mode.dmOrientation = orientation;
    mode.dmCopies = copies;
    mode.dmPaperSize = DMPAPER_LETTER;
    return mode;
}

// Pass-through data: the count word, then the bytes.
int Pass(HDC dc, const std::string& text)
{
    std::string block(2, '\0');
    WORD count = static_cast<WORD>(text.size());
    std::memcpy(block.data(), &count, 2);
    block += text;
    return Escape(dc, PASSTHROUGH, 0, block.data(), nullptr);
}

int Word(HDC dc, int escape, int16_t value)
{
    return Escape(dc, escape, 2, reinterpret_cast<LPCSTR>(&value), nullptr);
}

void FillBlack(HDC dc, int left, int top, int right, int bottom)
{
    RECT r{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

int abortCalls = 0;
BOOL Refuse(HDC, int)
{
    abortCalls++;
    return FALSE;
}
BOOL Allow(HDC, int)
{
    abortCalls++;
    return TRUE;
}

class PrinterTest : public testing::Test {
protected:
    TempDir folder;
    std::string Port(const char* name) { return folder.file(name); }
};

TEST_F(PrinterTest, PageGeometryFollowsTheDevMode)
{
    struct Case {
        int16_t dpi, orientation;
        int paperWidth, paperHeight;
    } cases[] = {
        {75, DMORIENT_PORTRAIT, 2159 * 75 / 254, 2794 * 75 / 254},
        {150, DMORIENT_LANDSCAPE, 2794 * 150 / 254, 2159 * 150 / 254},
        {DMRES_HIGH, DMORIENT_PORTRAIT, 2159 * 300 / 254, 2794 * 300 / 254},
    };
    for (const Case& c : cases) {
        DEVMODE mode = Mode(c.dpi, c.orientation);
        for (bool information : {false, true}) {
            HDC dc = information ? CreateIC("RASTER", "Test Printer", Port("page.prn").c_str(), &mode)
                                 : CreateDC("pscript.drv", "Test Printer", Port("page.ps").c_str(), &mode);
            ASSERT_NE(dc, 0);
            int dpi = c.dpi > 0 ? c.dpi : 300;
            EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
            POINT paper{}, offset{};
            EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &paper), 1);
            EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
            EXPECT_EQ(paper.x, c.paperWidth);
            EXPECT_EQ(paper.y, c.paperHeight);
            EXPECT_GT(offset.x, 0);
            EXPECT_EQ(GetDeviceCaps(dc, HORZRES), paper.x - 2 * offset.x);
            EXPECT_EQ(GetDeviceCaps(dc, VERTRES), paper.y - 2 * offset.y);
            EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, HORZRES) * 254 / (dpi * 10));
            DeleteDC(dc);
        }
    }
}

TEST_F(PrinterTest, CreationRefusesWhatIsNoPrinter)
{
    DEVMODE mode = Mode(75);
    EXPECT_EQ(CreateDC("NOSUCH", "Test Printer", Port("x").c_str(), &mode), 0);
    EXPECT_EQ(CreateDC("RASTER", "", Port("x").c_str(), &mode), 0);
    EXPECT_EQ(CreateDC("RASTER", "Test Printer", nullptr, &mode), 0);
    // A DEVMODE of nonsense values (as a damaged document may hold) gives the
    // driver's defaults for each of them.
    DEVMODE junk;
    std::memset(&junk, 0xA5, sizeof junk);
    HDC dc = CreateIC("RASTER", "Test Printer", Port("x").c_str(), &junk);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    POINT paper{};
    Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &paper);
    EXPECT_EQ(paper.x, 2159 * 300 / 254);
    // An information DC answers questions but prints nothing.
    DOCINFO info{sizeof(DOCINFO), "Job", nullptr};
    EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
}

TEST_F(PrinterTest, RasterPagesAreWrittenAsPngFilesOncePerCopy)
{
    DEVMODE mode = Mode(75, DMORIENT_PORTRAIT, 2);
    HDC dc = CreateDC("RASTER", "Test Printer", Port("job.prn").c_str(), &mode);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
    DOCINFO info{sizeof(DOCINFO), "Job", nullptr};
    EXPECT_GT(StartDoc(dc, &info), 0);
    EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);  // one at a time
    EXPECT_EQ(EndPage(dc), SP_ERROR);          // no page begun
    abortCalls = 0;
    EXPECT_EQ(SetAbortProc(dc, Allow), 1);
    EXPECT_EQ(StartPage(dc), 1);
    FillBlack(dc, 10, 10, 60, 40);
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 0, 0));
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(StartPage(dc), 1);
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 255, 255));  // each page starts white
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(EndDoc(dc), 1);
    EXPECT_EQ(abortCalls, 2);
    for (int page = 1; page <= 4; page++) {
        auto size = PngSize(Port(("job-" + std::to_string(page) + ".png").c_str()));
        EXPECT_EQ(size.first, uint32_t(GetDeviceCaps(dc, HORZRES))) << page;
        EXPECT_EQ(size.second, uint32_t(GetDeviceCaps(dc, VERTRES))) << page;
    }
    EXPECT_FALSE(Exists(Port("job-5.png")));
    EXPECT_EQ(ReadAll(Port("job-1.png")), ReadAll(Port("job-2.png")));
    EXPECT_NE(ReadAll(Port("job-2.png")), ReadAll(Port("job-3.png")));
    DeleteDC(dc);
}

TEST_F(PrinterTest, TheOldEscapesRunAJobToo)
{
    DEVMODE mode = Mode(75);
    HDC dc = CreateDC("RASTER", "Test Printer", Port("old.prn").c_str(), &mode);
    ASSERT_NE(dc, 0);
    abortCalls = 0;
    EXPECT_EQ(Escape(dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(&Allow), nullptr), 1);
    EXPECT_EQ(Escape(dc, STARTDOC, 3, "Old", nullptr), 1);
    FillBlack(dc, 0, 0, 5, 5);
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
    FillBlack(dc, 5, 5, 10, 10);
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
    EXPECT_EQ(abortCalls, 2);
    EXPECT_TRUE(Exists(Port("old-1.png")));
    EXPECT_TRUE(Exists(Port("old-2.png")));
    EXPECT_FALSE(Exists(Port("old-3.png")));  // the page opened by the last NEWFRAME
    DeleteDC(dc);
}

TEST_F(PrinterTest, CancelledJobsLeaveNoOutput)
{
    DEVMODE mode = Mode(75);
    // The abort procedure refuses: the page fails and the pages already
    // written go with the job.
    HDC dc = CreateDC("RASTER", "Test Printer", Port("cancel.prn").c_str(), &mode);
    DOCINFO info{sizeof(DOCINFO), "Job", nullptr};
    ASSERT_GT(StartDoc(dc, &info), 0);
    StartPage(dc);
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_TRUE(Exists(Port("cancel-1.png")));
    SetAbortProc(dc, Refuse);
    StartPage(dc);
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_FALSE(Exists(Port("cancel-1.png")));
    DeleteDC(dc);

    // AbortDoc, and a DC deleted in the middle of a job, remove the file.
    for (bool viaAbortDoc : {true, false}) {
        dc = CreateDC("PSCRIPT", "Test Printer", Port("cancel.ps").c_str(), &mode);
        ASSERT_GT(StartDoc(dc, &info), 0);
        EXPECT_TRUE(Exists(Port("cancel.ps")));
        if (viaAbortDoc) {
            EXPECT_EQ(AbortDoc(dc), 1);
        }
        DeleteDC(dc);
        EXPECT_FALSE(Exists(Port("cancel.ps")));
    }
}

TEST_F(PrinterTest, EscapeSupportDiffersByDriver)
{
    DEVMODE mode = Mode(75);
    HDC raster = CreateIC("RASTER", "Test Printer", Port("r").c_str(), &mode);
    HDC postScript = CreateIC("PSCRIPT", "Test Printer", Port("p").c_str(), &mode);
    struct Case {
        int16_t escape;
        bool raster, postScript;
    } cases[] = {
        {NEWFRAME, true, true},       {STARTDOC, true, true},        {GETPHYSPAGESIZE, true, true},
        {SETCOPYCOUNT, true, true},   {PASSTHROUGH, false, true},    {EPSPRINTING, false, true},
        {POSTSCRIPT_IGNORE, false, true}, {GETTECHNOLOGY, false, true}, {SET_POLY_MODE, false, false},
        {GETFACENAME, false, false},  {NEXTBAND, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Word(raster, QUERYESCSUPPORT, c.escape), c.raster ? 1 : 0) << c.escape;
        EXPECT_EQ(Word(postScript, QUERYESCSUPPORT, c.escape), c.postScript ? 1 : 0) << c.escape;
    }
    char technology[50] = "";
    EXPECT_EQ(Escape(raster, GETTECHNOLOGY, 50, technology, technology), 0);
    EXPECT_EQ(Escape(postScript, GETTECHNOLOGY, 50, technology, technology), 1);
    EXPECT_STREQ(technology, "PostScript");
    EXPECT_EQ(Escape(postScript, SET_POLY_MODE, 2, "\2\0", nullptr), 0);
    // The trays: codes first, then 24-character names.
    BYTE bins[15 * 2 + 15 * 24] = {};
    EXPECT_EQ(Word(raster, ENUMPAPERBINS, 15) , 0);  // no output buffer
    int16_t wanted = 15;
    EXPECT_EQ(Escape(raster, ENUMPAPERBINS, 2, reinterpret_cast<LPCSTR>(&wanted), bins), 1);
    int16_t first;
    std::memcpy(&first, bins, 2);
    EXPECT_EQ(first, DMBIN_UPPER);
    EXPECT_STREQ(reinterpret_cast<char*>(bins + 30), "Upper Tray");
    // Escapes without their input or output buffers fail or do nothing, on
    // both kinds of DC, outside a job.
    HDC drawable = CreateDC("PSCRIPT", "Test Printer", Port("n").c_str(), &mode);
    for (HDC dc : {raster, postScript, drawable}) {
        for (int escape : {QUERYESCSUPPORT, GETPHYSPAGESIZE, GETPRINTINGOFFSET, GETSCALINGFACTOR, ENUMPAPERBINS,
                           GETTECHNOLOGY, SETCOPYCOUNT, EPSPRINTING, POSTSCRIPT_IGNORE, FLUSHOUTPUT, NEWFRAME}) {
            int answer = Escape(dc, escape, 0, nullptr, nullptr);
            EXPECT_TRUE(answer == 0 || answer == 1 || answer == SP_ERROR) << escape << " " << answer;
        }
        EXPECT_LE(Escape(dc, PASSTHROUGH, 0, nullptr, nullptr), 0);
    }
    DeleteDC(drawable);
    DeleteDC(raster);
    DeleteDC(postScript);
}

TEST_F(PrinterTest, PostScriptJobKeepsPassThroughDataAndDrawingInOrder)
{
    DEVMODE mode = Mode(75);
    HDC dc = CreateDC("PSCRIPT", "Test Printer", Port("out.prn").c_str(), &mode);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(Pass(dc, "early"), SP_ERROR);  // outside a job
    std::string output = Port("doc.ps");
    DOCINFO info{sizeof(DOCINFO), "Drawing", output.c_str()};
    ASSERT_GT(StartDoc(dc, &info), 0);
    StartPage(dc);
    FillBlack(dc, 10, 10, 12, 11);
    EXPECT_EQ(Pass(dc, "%raw one\n"), 9);
    // Drawing bracketed by POSTSCRIPT_IGNORE does not appear.
    EXPECT_EQ(Word(dc, POSTSCRIPT_IGNORE, 1), 0);
    FillBlack(dc, 0, 0, 100, 100);
    EXPECT_EQ(Word(dc, POSTSCRIPT_IGNORE, 0), 1);
    EXPECT_EQ(Pass(dc, "%raw two\n"), 9);
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);

    EXPECT_FALSE(Exists(Port("out.prn")));  // DOCINFO's output wins over the port
    std::string ps = ReadAll(Port("doc.ps"));
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    EXPECT_NE(ps.find("%%Title: Drawing\n"), std::string::npos);
    size_t image = ps.find("colorimage");
    size_t one = ps.find("%raw one\n");
    size_t two = ps.find("%raw two\n");
    size_t show = ps.find("showpage");
    ASSERT_NE(image, std::string::npos);
    EXPECT_LT(image, one);
    EXPECT_LT(one, two);
    EXPECT_LT(two, show);
    EXPECT_EQ(ps.find("colorimage", image + 1), std::string::npos);  // the ignored drawing
    // The image is the drawn area alone: 2 x 1 black pixels.
    EXPECT_NE(ps.find("10 10 translate 2 1 scale"), std::string::npos);
    EXPECT_NE(ps.find("\n000000000000\n"), std::string::npos);
    EXPECT_NE(ps.find("%%Pages: 1\n%%EOF\n"), std::string::npos);
}

TEST_F(PrinterTest, EpsPrintingWritesThePassThroughDataAlone)
{
    DEVMODE mode = Mode(75);
    HDC dc = CreateDC("PSCRIPT", "Test Printer", Port("eps.ps").c_str(), &mode);
    EXPECT_EQ(Word(dc, EPSPRINTING, 1), 1);
    DOCINFO info{sizeof(DOCINFO), "Drawing", nullptr};
    ASSERT_GT(StartDoc(dc, &info), 0);
    StartPage(dc);
    Pass(dc, "%!PS-Adobe-3.0\n");
    Pass(dc, std::string("binary\0bytes\n", 13));
    // The stated input size bounds a count word that claims more.
    char block[] = {char(100), 0, 'x', 'y'};
    EXPECT_EQ(Escape(dc, PASSTHROUGH, 4, block, nullptr), 2);
    EXPECT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
    EXPECT_EQ(ReadAll(Port("eps.ps")), std::string("%!PS-Adobe-3.0\nbinary\0bytes\nxy", 30));
}

TEST_F(PrinterTest, DevicePortsWriteIntoTheWindowsDirectory)
{
    char windows[260] = "";
    ASSERT_GT(GetWindowsDirectory(windows, sizeof windows), 0u);
    DEVMODE mode = Mode(75);
    HDC dc = CreateDC("RASTER", "Test Printer", "LPT2:", &mode);
    DOCINFO info{sizeof(DOCINFO), "Job", nullptr};
    ASSERT_GT(StartDoc(dc, &info), 0);
    StartPage(dc);
    // A page to look at: a frame round the printable area, a filled ellipse, text.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    HBRUSH grey = CreateSolidBrush(RGB(0, 96, 192));
    SelectObject(dc, grey);
    Ellipse(dc, 100, 100, 400, 300);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    DeleteObject(grey);
    TextOut(dc, 100, 40, "Printed at 75 dpi", 17);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    std::string page = std::string(windows) + "/lpt2-1.png";
    EXPECT_TRUE(Exists(page));
    std::rename(page.c_str(), "/tmp/platform_printed_page.png");
}

TEST_F(PrinterTest, DriverModulesOfferTheirSetUpEntries)
{
    HINSTANCE driver = LoadLibrary("C:\\WINDOWS\\SYSTEM\\PSCRIPT.DRV");
    ASSERT_GE(driver, 32);
    EXPECT_EQ(LoadLibrary("pscript.drv"), driver);  // the same module, counted twice
    EXPECT_LT(LoadLibrary("NOSUCH.DRV"), 32);
    EXPECT_LT(LoadLibrary("PSCRIPT"), 32);  // a driver is named by its file
    auto extDeviceMode = reinterpret_cast<LPFNDEVMODE>(reinterpret_cast<void (*)()>(GetProcAddress(driver, "EXTDEVICEMODE")));
    auto capabilities = reinterpret_cast<LPFNDEVCAPS>(reinterpret_cast<void (*)()>(GetProcAddress(driver, "DEVICECAPABILITIES")));
    ASSERT_NE(extDeviceMode, nullptr);
    ASSERT_NE(capabilities, nullptr);
    EXPECT_NE(GetProcAddress(driver, MAKEINTRESOURCE(PRINTER_DRIVER_DEVICEMODE_ORDINAL)), nullptr);

    char device[] = "Test Printer", port[] = "LPT3:";
    EXPECT_EQ(extDeviceMode(0, driver, nullptr, device, port, nullptr, nullptr, 0), int(sizeof(DEVMODE)));
    DEVMODE out{};
    ASSERT_EQ(extDeviceMode(0, driver, &out, device, port, nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_STREQ(out.dmDeviceName, "Test Printer");
    EXPECT_EQ(out.dmSize, sizeof(DEVMODE));
    EXPECT_EQ(out.dmSpecVersion, DM_SPECVERSION);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_LETTER);
    // DM_MODIFY takes the fields the input names and the driver offers.
    DEVMODE in = out;
    in.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
    in.dmPaperSize = DMPAPER_A4;
    in.dmOrientation = 7;  // no orientation
    in.dmCopies = 3;
    ASSERT_EQ(extDeviceMode(0, driver, &out, device, port, &in, nullptr, DM_COPY | DM_MODIFY | DM_UPDATE), IDOK);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(out.dmCopies, 3);
    // DM_UPDATE made it the port's environment: the next default.
    DEVMODE again{};
    extDeviceMode(0, driver, &again, device, port, nullptr, nullptr, DM_COPY);
    EXPECT_EQ(again.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(GetEnvironment("lpt3:", nullptr, 0), int(sizeof(DEVMODE)));
    EXPECT_EQ(SetEnvironment("LPT3:", nullptr, 0), 0);
    EXPECT_EQ(GetEnvironment("LPT3:", nullptr, 0), 0);

    DWORD bins = capabilities(device, port, DC_BINS, nullptr, nullptr);
    ASSERT_EQ(bins, 2u);
    WORD codes[2] = {};
    capabilities(device, port, DC_BINS, reinterpret_cast<LPSTR>(codes), nullptr);
    EXPECT_EQ(codes[0], DMBIN_UPPER);
    DWORD papers = capabilities(device, port, DC_PAPERS, nullptr, nullptr);
    std::vector<WORD> paperCodes(papers);
    capabilities(device, port, DC_PAPERS, reinterpret_cast<LPSTR>(paperCodes.data()), nullptr);
    EXPECT_NE(std::find(paperCodes.begin(), paperCodes.end(), DMPAPER_A4), paperCodes.end());
    std::vector<POINT> sizes(papers);
    capabilities(device, port, DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes.data()), nullptr);
    EXPECT_EQ(sizes[0].x, 2159);
    EXPECT_EQ(capabilities(device, port, 999, nullptr, nullptr), DWORD(-1));
    FreeLibrary(driver);
    FreeLibrary(driver);
    EXPECT_EQ(GetModuleHandle("PSCRIPT"), 0);
}

}  // namespace
