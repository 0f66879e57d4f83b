// Printer device contexts and print jobs: StartDoc, StartPage, EndPage,
// EndDoc, AbortDoc, SetAbortProc and the escapes the printer drivers answer.
// The raster driver writes every finished page (once per copy) as
// "<output>-<n>.png"; the PostScript driver writes the job to its output file.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/printer.h"
#include "win/testing/gdi.h"

namespace {

int nextJob = 1;

bool AllocateSurface(Surface& surface, int32_t width, int32_t height)
{
    surface.width = width;
    surface.height = height;
    surface.bitsPerPixel = 24;
    surface.stride = ((width * 3) + 3) & ~3;
    // Zeroed pages cost nothing until drawn on; StartDoc and StartPage whiten them.
    surface.bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(surface.stride), static_cast<size_t>(height)));
    surface.ownsBits = surface.bits != nullptr;
    return surface.bits != nullptr;
}

void Whiten(Surface& surface)
{
    if (surface.bits)
        std::memset(surface.bits, 0xFF, static_cast<size_t>(surface.stride) * static_cast<size_t>(surface.height));
}

PrinterDevice* FindPrinter(HDC dc, DCObject** object = nullptr)
{
    DCObject* found = FindDC(dc);
    if (!found || found->type != DCType::Printer || !found->printer)
        return nullptr;
    if (object)
        *object = found;
    return found->printer.get();
}

std::string WithoutExtension(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(0, dot);
    return path;
}

std::string PagePath(const PrinterDevice& printer, int page)
{
    return printer.outputPath + "-" + std::to_string(page) + ".png";
}

// Ends the job without output: a partial PostScript file and the pages
// already written are removed, as a cancelled spool job prints nothing.
void DropJob(PrinterDevice& printer)
{
    if (printer.output) {
        std::fclose(printer.output);
        printer.output = nullptr;
        unlink(printer.outputPath.c_str());
    } else {
        for (int page = 1; page <= printer.pagesWritten; page++)
            unlink(PagePath(printer, page).c_str());
    }
    printer.inDocument = false;
    printer.inPage = false;
    printer.implicitPage = false;
    printer.pagesWritten = 0;
}

void SetIgnoring(DCObject& dc, PrinterDevice& printer, bool ignoring)
{
    printer.ignoring = ignoring;
    dc.surface = ignoring ? &printer.ignored : &printer.page;
    dc.ClipChanged();
}

// A page begins: explicitly (StartPage) or after NEWFRAME and STARTDOC.
void BeginPage(PrinterDevice& printer, bool implicit)
{
    Whiten(printer.page);
    printer.inPage = true;
    printer.implicitPage = implicit;
    if (printer.kind == PrinterKind::PostScript)
        PostScriptBeginPage(printer);
}

int FinishPage(HDC dc, PrinterDevice& printer)
{
    if (printer.abortProc && !printer.abortProc(dc, 0)) {
        DropJob(printer);
        return SP_APPABORT;
    }
    printer.inPage = false;
    printer.implicitPage = false;
    if (printer.kind == PrinterKind::PostScript) {
        PostScriptEndPage(printer, true);
        if (std::ferror(printer.output)) {
            DropJob(printer);
            return SP_OUTOFDISK;
        }
        return 1;
    }
    for (int copy = 0; copy < printer.copies; copy++) {
        printer.pagesWritten++;
        if (!WinplatSaveSurfacePng(&printer.page, PagePath(printer, printer.pagesWritten).c_str())) {
            DropJob(printer);
            return SP_OUTOFDISK;
        }
    }
    return 1;
}

int16_t ReadWord(int inputSize, LPCSTR input, int16_t fallback)
{
    if (!input || inputSize < 2)
        return fallback;
    int16_t value;
    std::memcpy(&value, input, sizeof value);
    return value;
}

void WritePoint(void* output, int32_t x, int32_t y)
{
    if (!output)
        return;
    POINT point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    std::memcpy(output, &point, sizeof point);
}

bool Supports(const PrinterDevice& printer, int escape)
{
    switch (escape) {
    case NEWFRAME:
    case ABORTDOC:
    case FLUSHOUTPUT:
    case DRAFTMODE:
    case QUERYESCSUPPORT:
    case SETABORTPROC:
    case STARTDOC:
    case ENDDOC:
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET:
    case GETSCALINGFACTOR:
    case SETCOPYCOUNT:
    case ENUMPAPERBINS:
        return true;
    case PASSTHROUGH:
    case GETTECHNOLOGY:
    case EPSPRINTING:
    case POSTSCRIPT_DATA:
    case POSTSCRIPT_IGNORE:
        return printer.kind == PrinterKind::PostScript;
    default:
        return false;
    }
}

// PASSTHROUGH and POSTSCRIPT_DATA: a count word, then that many bytes. A
// stated input size bounds the count; 0 leaves it to the count word.
int PassThrough(PrinterDevice& printer, int inputSize, LPCSTR input)
{
    if (!printer.inDocument || !printer.output || !input)
        return SP_ERROR;
    WORD count;
    std::memcpy(&count, input, sizeof count);
    if (inputSize > 0) {
        if (inputSize < 2)
            return SP_ERROR;
        if (count > inputSize - 2)
            count = static_cast<WORD>(inputSize - 2);
    }
    if (!printer.inPage)
        BeginPage(printer, true);
    PostScriptFlushDrawing(printer);
    PostScriptWrite(printer, input + 2, count);
    if (std::ferror(printer.output))
        return SP_OUTOFDISK;
    return count > 0 ? count : 1;
}

int EnumPaperBins(int inputSize, LPCSTR input, void* output)
{
    if (!output)
        return 0;
    int16_t wanted = ReadWord(inputSize, input, 0);
    const std::vector<PrinterBin>& bins = PrinterBins();
    int16_t count = static_cast<int16_t>(std::min<size_t>(bins.size(), wanted > 0 ? static_cast<size_t>(wanted) : 0));
    // The codes, then 24-character names, each list `wanted` entries long.
    uint8_t* bytes = static_cast<uint8_t*>(output);
    for (int16_t i = 0; i < count; i++) {
        std::memcpy(bytes + i * 2, &bins[static_cast<size_t>(i)].code, 2);
        char* name = reinterpret_cast<char*>(bytes + wanted * 2 + i * 24);
        std::memset(name, 0, 24);
        std::strncpy(name, bins[static_cast<size_t>(i)].name, 23);
    }
    return 1;
}

}  // namespace

void PrinterDeviceDelete::operator()(PrinterDevice* printer) const
{
    delete printer;
}

PrinterDevice::~PrinterDevice()
{
    if (inDocument)
        DropJob(*this);
    std::free(page.bits);
    std::free(ignored.bits);
}

HDC CreatePrinterDC(PrinterKind kind, LPCSTR device, LPCSTR port, const DEVMODE* devMode, bool information)
{
    if (!device || !device[0] || !port || !port[0])
        return 0;
    std::unique_ptr<PrinterDevice, PrinterDeviceDelete> printer(new PrinterDevice);
    printer->kind = kind;
    printer->device.assign(device, strnlen(device, CCHDEVICENAME - 1));
    printer->port.assign(port, strnlen(port, 128));
    DEVMODE chosen = PrinterDefaultDevMode(kind, device, port);
    if (devMode) {
        DEVMODE given;
        std::memcpy(&given, devMode, sizeof given);
        PrinterMergeDevMode(kind, &chosen, given);
    }
    printer->settings = PrinterSettingsFrom(kind, chosen);
    printer->copies = printer->settings.devMode.dmCopies;
    auto dc = std::make_unique<DCObject>();
    if (information) {
        dc->type = DCType::Information;
    } else {
        if (!AllocateSurface(printer->page, printer->settings.width, printer->settings.height) ||
            !AllocateSurface(printer->ignored, 1, 1))
            return 0;
        dc->type = DCType::Printer;
        dc->surface = &printer->page;
    }
    dc->deviceBitsPerPixel = 24;
    dc->printer = std::move(printer);
    return DCCreate(std::move(dc));
}

int PrinterDeviceCaps(const PrinterDevice& printer, int index)
{
    const PrinterSettings& s = printer.settings;
    switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZSIZE: return s.width * 254 / (s.dpi * 10);
    case VERTSIZE: return s.height * 254 / (s.dpi * 10);
    case HORZRES: return s.width;
    case VERTRES: return s.height;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case CURVECAPS:
        return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS: return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
    case POLYGONALCAPS:
        return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_INTERIORS;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return s.dpi;
    case ASPECTXY: return s.dpi * 1414 / 1000;
    case LOGPIXELSX:
    case LOGPIXELSY: return s.dpi;
    case COLORRES: return 24;
    default: return 0;
    }
}

int SetAbortProc(HDC dc, ABORTPROC proc)
{
    PrinterDevice* printer = FindPrinter(dc);
    if (!printer)
        return SP_ERROR;
    printer->abortProc = proc;
    return 1;
}

int StartDoc(HDC dc, const DOCINFO* info)
{
    PrinterDevice* printer = FindPrinter(dc);
    if (!printer || printer->inDocument)
        return SP_ERROR;
    LPCSTR output = info ? info->lpszOutput : nullptr;
    bool postScript = printer->kind == PrinterKind::PostScript;
    std::string path = PrinterOutputPath(printer->port, output, postScript ? ".ps" : "");
    if (path.empty())
        return SP_ERROR;
    printer->docName = info && info->lpszDocName ? std::string(info->lpszDocName, strnlen(info->lpszDocName, 256))
                                                 : std::string();
    printer->failed = false;
    printer->pagesWritten = 0;
    if (postScript) {
        printer->outputPath = path;
        printer->output = std::fopen(path.c_str(), "wb");
        if (!printer->output)
            return SP_ERROR;
    } else {
        printer->outputPath = WithoutExtension(path);
    }
    printer->inDocument = true;
    Whiten(printer->page);
    if (postScript)
        PostScriptBeginDocument(*printer);
    int job = nextJob;
    nextJob = nextJob >= 0x7FFF ? 1 : nextJob + 1;
    return job;
}

int StartPage(HDC dc)
{
    PrinterDevice* printer = FindPrinter(dc);
    if (!printer || !printer->inDocument)
        return SP_ERROR;
    // A page that STARTDOC or NEWFRAME opened becomes this one; a page begun
    // by StartPage must end before the next begins.
    if (printer->inPage && !printer->implicitPage)
        return SP_ERROR;
    if (!printer->inPage)
        BeginPage(*printer, false);
    printer->implicitPage = false;
    return 1;
}

int EndPage(HDC dc)
{
    PrinterDevice* printer = FindPrinter(dc);
    if (!printer || !printer->inDocument || !printer->inPage)
        return SP_ERROR;
    return FinishPage(dc, *printer);
}

int EndDoc(HDC dc)
{
    PrinterDevice* printer = FindPrinter(dc);
    if (!printer || !printer->inDocument)
        return SP_ERROR;
    // The page NEWFRAME opened after the last one is no page.
    if (printer->inPage && printer->implicitPage) {
        if (printer->output)
            PostScriptEndPage(*printer, false);
        printer->inPage = false;
    }
    if (printer->inPage) {
        int ended = FinishPage(dc, *printer);
        if (ended < 0)
            return ended;
    }
    if (printer->output) {
        PostScriptEndDocument(*printer);
        bool failed = std::ferror(printer->output) != 0;
        failed = std::fclose(printer->output) != 0 || failed;
        printer->output = nullptr;
        if (failed) {
            unlink(printer->outputPath.c_str());
            printer->inDocument = false;
            return SP_OUTOFDISK;
        }
    }
    printer->inDocument = false;
    return 1;
}

int AbortDoc(HDC dc)
{
    PrinterDevice* printer = FindPrinter(dc);
    if (!printer || !printer->inDocument)
        return SP_ERROR;
    DropJob(*printer);
    return 1;
}

int Escape(HDC dc, int escape, int inputSize, LPCSTR input, void* output)
{
    if (MetaDCObject* meta = AsMetaDC(dc)) {
        if (inputSize < 0 || (inputSize > 0 && !input))
            return 0;
        return MetaRecord(*meta, META_ESCAPE, MetaParams().Word(escape).Word(inputSize).Bytes(input, static_cast<size_t>(inputSize)));
    }
    DCObject* object = FindDC(dc);
    if (!object || !object->printer)
        return 0;
    PrinterDevice& printer = *object->printer;
    const PrinterSettings& s = printer.settings;
    bool drawable = object->type == DCType::Printer;
    switch (escape) {
    case QUERYESCSUPPORT:
        return Supports(printer, ReadWord(inputSize, input, 0)) ? 1 : 0;
    case GETPHYSPAGESIZE:
        WritePoint(output, s.paperWidth, s.paperHeight);
        return 1;
    case GETPRINTINGOFFSET:
        WritePoint(output, s.offsetX, s.offsetY);
        return 1;
    case GETSCALINGFACTOR:
        WritePoint(output, 0, 0);
        return 1;
    case ENUMPAPERBINS:
        return EnumPaperBins(inputSize, input, output);
    case GETTECHNOLOGY:
        if (printer.kind != PrinterKind::PostScript || !output)
            return 0;
        std::memcpy(output, "PostScript", 11);
        return 1;
    default:
        break;
    }
    if (!drawable)
        return 0;
    switch (escape) {
    case STARTDOC: {
        std::string name = input && inputSize > 0 ? std::string(input, strnlen(input, static_cast<size_t>(inputSize)))
                                                  : std::string();
        DOCINFO info{sizeof(DOCINFO), name.c_str(), nullptr};
        int job = StartDoc(dc, &info);
        if (job > 0)
            BeginPage(printer, true);
        return job > 0 ? 1 : job;
    }
    case NEWFRAME: {
        if (!printer.inDocument)
            return SP_ERROR;
        if (!printer.inPage)
            BeginPage(printer, true);
        int ended = FinishPage(dc, printer);
        if (ended > 0)
            BeginPage(printer, true);
        return ended;
    }
    case ENDDOC:
        return EndDoc(dc) >= 0 ? 1 : SP_ERROR;
    case ABORTDOC:
        return AbortDoc(dc) >= 0 ? 1 : SP_ERROR;
    case SETABORTPROC:
        return SetAbortProc(dc, reinterpret_cast<ABORTPROC>(const_cast<char*>(input)));
    case FLUSHOUTPUT:
        if (printer.output)
            std::fflush(printer.output);
        return 1;
    case DRAFTMODE:
        return 1;
    case SETCOPYCOUNT: {
        int16_t wanted = ReadWord(inputSize, input, 1);
        if (!printer.inDocument || printer.pagesWritten == 0)
            printer.copies = wanted < 1 ? 1 : (wanted > 99 ? 99 : wanted);
        if (output) {
            int16_t actual = static_cast<int16_t>(printer.copies);
            std::memcpy(output, &actual, sizeof actual);
        }
        return 1;
    }
    default:
        break;
    }
    if (printer.kind != PrinterKind::PostScript)
        return 0;
    switch (escape) {
    case PASSTHROUGH:
    case POSTSCRIPT_DATA:
        return PassThrough(printer, inputSize, input);
    case EPSPRINTING:
        // Only before the output begins does it decide whose header it is.
        printer.epsPrinting = ReadWord(2, input, 0) != 0;
        return 1;
    case POSTSCRIPT_IGNORE: {
        bool before = printer.ignoring;
        SetIgnoring(*object, printer, ReadWord(2, input, 0) != 0);
        return before ? 1 : 0;
    }
    default:
        return 0;
    }
}
