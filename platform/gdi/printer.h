// Internal to winplat: the two built-in printer drivers and the device a
// printer DC draws on.
//
// A printer DC draws into a surface as large as the page's printable area
// at the driver's resolution. The raster driver writes each finished page as
// a PNG file; the PostScript driver writes one PostScript file per job, with
// the PASSTHROUGH data as is and what GDI drew as an image.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "win/gdi.h"
#include "win/module.h"

enum class PrinterKind : uint8_t { Raster, PostScript };

// The page set-up a DC was made with, taken from a DEVMODE.
struct PrinterSettings {
    DEVMODE devMode{};
    int32_t dpi = 300;
    int32_t paperWidth = 0;   // whole paper, device pixels (after orientation)
    int32_t paperHeight = 0;
    int32_t offsetX = 0;      // printable area's top-left on the paper
    int32_t offsetY = 0;
    int32_t width = 0;        // printable area
    int32_t height = 0;
};

struct PrinterDevice {
    PrinterKind kind = PrinterKind::Raster;
    std::string device;
    std::string port;
    PrinterSettings settings;

    Surface page;             // the printable area, 24-bit, white at each page start
    Surface ignored;          // drawing goes here while POSTSCRIPT_IGNORE holds
    ABORTPROC abortProc = nullptr;

    // The job.
    bool inDocument = false;
    bool inPage = false;
    bool implicitPage = false; // opened by STARTDOC or NEWFRAME rather than StartPage
    std::string docName;
    std::string outputPath;   // raster: the stem of the page files
    FILE* output = nullptr;   // PostScript
    bool failed = false;
    int pagesWritten = 0;
    int copies = 1;
    bool epsPrinting = false;
    bool ignoring = false;

    ~PrinterDevice();
};

// The driver a CreateDC driver name names ("PSCRIPT", "pscript.drv", any
// folder before it), false for none of the built-in ones.
bool PrinterDriverKind(LPCSTR driver, PrinterKind* kind);

// The driver module's name and export table for LoadLibrary, or nullptr when
// `fileName` (without folder) names no built-in driver.
const WinplatOrdinalTable* PrinterDriverModule(const char* fileName);

// The default DEVMODE of a device on a port: its environment when it has
// one for this device, else the driver's defaults.
DEVMODE PrinterDefaultDevMode(PrinterKind kind, LPCSTR device, LPCSTR port);
// Copies the fields of `input` that its dmFields names into `into`, keeping
// values the driver does not offer out.
void PrinterMergeDevMode(PrinterKind kind, DEVMODE* into, const DEVMODE& input);
// The page geometry of a DEVMODE.
PrinterSettings PrinterSettingsFrom(PrinterKind kind, const DEVMODE& devMode);

// The paper sizes a driver offers: DMPAPER code, name, size in tenths of a millimetre.
struct PrinterPaper {
    int16_t code;
    const char* name;
    int16_t width;
    int16_t height;
};
const std::vector<PrinterPaper>& PrinterPapers();
struct PrinterBin {
    int16_t code;
    const char* name;
};
const std::vector<PrinterBin>& PrinterBins();

// The output file of a job: `explicitOutput` (DOCINFO) when given, else the
// port's. `extension` is added to a device port's name.
std::string PrinterOutputPath(const std::string& port, LPCSTR explicitOutput, const char* extension);

// The PostScript driver's output.
void PostScriptBeginDocument(PrinterDevice& printer);
void PostScriptBeginPage(PrinterDevice& printer);
// What GDI drew since the last flush, as an image; then the page is white again.
void PostScriptFlushDrawing(PrinterDevice& printer);
// Ends the page; `show` false closes it without printing it.
void PostScriptEndPage(PrinterDevice& printer, bool show);
void PostScriptEndDocument(PrinterDevice& printer);
void PostScriptWrite(PrinterDevice& printer, const void* bytes, size_t count);

// CreateDC (information = false) and CreateIC of a built-in printer driver;
// `devMode` may be null (the device's defaults). 0 without device or port.
HDC CreatePrinterDC(PrinterKind kind, LPCSTR device, LPCSTR port, const DEVMODE* devMode, bool information);
int PrinterDeviceCaps(const PrinterDevice& printer, int index);
