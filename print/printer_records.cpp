// The document's printer records: made for the WIN.INI default printer,
// checked against the printers installed, refreshed from the driver, and
// turned into printer DCs.
//
// The records come from documents, so their bytes are outside bytes: a
// record shorter than its layout, a 'DevM' shorter than 'PSST' says, or a
// name without its NUL is treated as absent or cut, never trusted.
#include "print/printer_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/record_store.h"
#include "render/draw_port.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/user.h"

namespace {

// Keeps the document's printer choice in three records: the printer's names and driver kind, the
// driver's DEVMODE, and the page settings. EnsurePrinterRecords drops a stale set and builds a new
// one from the default printer; SelectPrinterDriver moves to a named printer; CreatePrinterDC
// turns the stored set into a DC. Both ways of taking a printer go through UpdatePageRecord, which
// writes the page record itself but changes the printer record and the DEVMODE only in memory.
// Those two must therefore be written after it has run.
constexpr int32_t kAppGlobalPostScriptSwitch = 317;
constexpr size_t kProfileValueSize = 110; // 109 characters and the NUL
constexpr size_t kDeviceListSize = 546;
constexpr int32_t kMaxDriverList = 256;
constexpr int kTechnologySize = 50;

// Copies at most N - 1 characters and zeroes the rest, so the field ends in a NUL and no leftover
// bytes reach a stored record. A null source gives an empty field.
template <size_t N>
void CopyField(char (&to)[N], const char* from)
{
    size_t n = from ? strnlen(from, N - 1) : 0;
    std::memcpy(to, from ? from : "", n);
    std::memset(to + n, 0, N - n);
}

template <size_t N>
void Terminate(char (&field)[N])
{
    field[N - 1] = 0;
}

void TerminatePrinter(PrinterRecord* p)
{
    Terminate(p->port);
    Terminate(p->driver);
    Terminate(p->device);
}

void TerminatePage(PageRecord* p)
{
    Terminate(p->ppdPath);
    Terminate(p->printerName);
    Terminate(p->paperName);
    Terminate(p->halftoneName);
    Terminate(p->pageSizeInvocation);
}

// A record longer than the layout is accepted and its tail ignored. The output is written only on
// success.
bool ReadRecord(FourCharCode type, void* out, int32_t size)
{
    Handle h = GetDocRecord(kPrinterRecordCreator, type, kPrinterRecordId, nullptr);
    if (!h || GetHandleSize(h) < size)
        return false;
    const void* data = HLock(h);
    if (!data)
        return false;
    std::memcpy(out, data, static_cast<size_t>(size));
    return true;
}

// Loops because the same type may be stored more than once. When the store refuses a removal the
// loop must end, since the same handle would be found again.
void RemoveRecord(FourCharCode type)
{
    while (Handle h = GetDocRecord(kPrinterRecordCreator, type, kPrinterRecordId, nullptr)) {
        if (!RemoveDocRecord(h))
            return;
        DisposeHandle(h);
    }
}

// The old record is disposed before the new one is filled, so the bytes must not point into the
// stored record; callers pass their own copies. On success the handle belongs to the record store,
// otherwise it is disposed here.
bool WriteRecord(FourCharCode type, const void* bytes, int32_t size)
{
    RemoveRecord(type);
    Handle h = NewHandleCore(size, GMEM_MOVEABLE);
    void* data = h ? HLock(h) : nullptr;
    if (!data) {
        if (h)
            DisposeHandle(h);
        return false;
    }
    std::memcpy(data, bytes, static_cast<size_t>(size));
    if (!AddDocRecord(kPrinterRecordCreator, type, h, kPrinterRecordId, nullptr)) {
        DisposeHandle(h);
        return false;
    }
    return true;
}

bool HasRecord(FourCharCode type)
{
    return GetDocRecord(kPrinterRecordCreator, type, kPrinterRecordId, nullptr) != 0;
}

// The stored size may be zero or negative in a damaged record, so it is never taken as less than a
// plain DEVMODE.
int32_t DevModeSizeOf(const PrinterRecord& p)
{
    return std::max<int32_t>(p.devModeSize, kPlainDevModeSize);
}

// LoadLibrary on 16-bit Windows reports failure as a number below 32 instead of a null handle.
bool DriverLoaded(HINSTANCE library)
{
    return static_cast<uintptr_t>(library) >= 32;
}

LPFNDEVMODE ExtDeviceModeOf(HINSTANCE library)
{
    if (!DriverLoaded(library))
        return nullptr;
    return WinplatProcCast<LPFNDEVMODE>(GetProcAddress(library, "EXTDEVICEMODE"));
}

LPFNDEVICEMODE DeviceModeOf(HINSTANCE library)
{
    if (!DriverLoaded(library))
        return nullptr;
    // The procedure is looked up by ordinal, which GetProcAddress takes as a number in place of
    // the name pointer.
    return WinplatProcCast<LPFNDEVICEMODE>(
        GetProcAddress(library, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(PRINTER_DRIVER_DEVICEMODE_ORDINAL))));
}

void Unload(HINSTANCE library)
{
    if (DriverLoaded(library))
        FreeLibrary(library);
}

// A DEVMODE size a driver answers, kept where 'PSST' can store it.
bool SaneDevModeSize(int size)
{
    return size > 0 && size <= 0x7FFF;
}

// Document units per device pixel as a 16.16 ratio: with a document resolution of 72, a 300 dpi
// printer gives 0.24. A resolution that is missing or does not fit an int16_t gives 1.0, which
// also avoids a division by zero.
Fixed DocPerDevice(int dpi)
{
    if (dpi <= 0 || dpi > 0x7FFF)
        return kFixedOne;
    return FixRatio(GetDocResolution(), static_cast<int16_t>(dpi));
}

// pixels x ratio taken to whole points (0.5 added, the fraction cleared).
Fixed WholePoints(int32_t pixels, Fixed ratio)
{
    // The product is formed in 64 bits because a page width times a 16.16 ratio can pass 32 bits.
    // For 2550 pixels at 0.24 the result is 612.0. The upper clamp is masked too, so even a
    // clamped value is a whole number.
    int64_t v = static_cast<int64_t>(pixels) * ratio + 0x8000;
    v &= ~static_cast<int64_t>(0xFFFF);
    return static_cast<Fixed>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX & ~0xFFFF));
}

// The driver's codes are unsigned words and the DEVMODE fields are signed, so the code is cast
// before the comparison; -1 would otherwise never equal 0xFFFF.
bool Lists(const std::vector<WORD>& codes, int16_t code)
{
    return std::find(codes.begin(), codes.end(), static_cast<WORD>(code)) != codes.end();
}

} // namespace

// Asks the driver twice, first for the count and then for the list. Use it only for queries that
// answer an array of words, as DC_BINS and DC_PAPERS do. An empty result covers a missing entry
// point, a failed query and an empty list alike.
std::vector<WORD> DriverCodes(LPFNDEVCAPS caps, const PrinterRecord* p, UINT query, DEVMODE* devMode)
{
    std::vector<WORD> codes;
    if (!caps || !p)
        return codes;
    // The driver's entry point takes writable strings, so it gets copies and cannot alter the
    // record.
    char device[sizeof p->device], port[sizeof p->port];
    std::memcpy(device, p->device, sizeof device);
    std::memcpy(port, p->port, sizeof port);
    int32_t n = static_cast<int32_t>(caps(device, port, query, nullptr, devMode));
    if (n <= 0)
        return codes;
    n = std::min(n, kMaxDriverList);
    codes.assign(static_cast<size_t>(n), 0);
    // The driver writes as many as it said; the extra room guards a driver
    // that lists more the second time.
    std::vector<WORD> room(static_cast<size_t>(kMaxDriverList) * 2, 0);
    int32_t got = static_cast<int32_t>(caps(device, port, query, reinterpret_cast<LPSTR>(room.data()), devMode));
    if (got <= 0)
        return {};
    // The smaller of the two answers counts: if the driver first says 5 and then lists 3, three
    // codes are returned and no unfilled words.
    codes.assign(room.begin(), room.begin() + std::min(n, got));
    return codes;
}

// Two conditions have to hold: the application's own switch, and a stored printer that was found
// to speak PostScript.
bool PostScriptModeWanted()
{
    return GetAppGlobalShort(kAppGlobalPostScriptSwitch) != 0 && UsePPDSettings() == 1;
}

bool ReadPrinterRecord(PrinterRecord* out)
{
    if (!out || !ReadRecord(kPrinterRecordType, out, sizeof *out))
        return false;
    TerminatePrinter(out);
    return true;
}

bool WritePrinterRecord(const PrinterRecord& record)
{
    return WriteRecord(kPrinterRecordType, &record, sizeof record);
}

bool ReadPageRecord(PageRecord* out)
{
    if (!out || !ReadRecord(kPageRecordType, out, sizeof *out))
        return false;
    TerminatePage(out);
    return true;
}

bool WritePageRecord(const PageRecord& record)
{
    return WriteRecord(kPageRecordType, &record, sizeof record);
}

// The caller owns the copy and has to dispose it. It has the size the printer record gives,
// whatever the stored length: with a size of 200 and 150 stored bytes, 150 are copied and the last
// 50 are zero. A longer stored record is cut. The result is 0 without a record or memory.
Handle CopyDevModeRecord(const PrinterRecord& printer)
{
    Handle stored = GetDocRecord(kPrinterRecordCreator, kDevModeRecordType, kPrinterRecordId, nullptr);
    if (!stored)
        return 0;
    int32_t size = DevModeSizeOf(printer);
    int32_t have = std::min(GetHandleSize(stored), size);
    // Locked before the allocation below, so that the pointer stays good if the heap moves blocks.
    const void* from = HLock(stored);
    Handle copy = NewHandleCore(size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    void* to = copy ? HLock(copy) : nullptr;
    if (!from || !to) {
        if (copy)
            DisposeHandle(copy);
        return 0;
    }
    std::memset(to, 0, static_cast<size_t>(size));
    std::memcpy(to, from, static_cast<size_t>(std::max(have, 0)));
    return copy;
}

bool WriteDevModeRecord(const void* devMode, int32_t size)
{
    if (!devMode || size <= 0)
        return false;
    return WriteRecord(kDevModeRecordType, devMode, size);
}

void RemovePrinterRecords()
{
    RemoveRecord(kDevModeRecordType);
    RemoveRecord(kPrinterRecordType);
    RemoveRecord(kPageRecordType);
}

// Splits "Printer A=DRIVER,LPT1:" into the device "Printer A", the driver "DRIVER.DRV" when the
// extension is wanted, and the port "LPT1:". Each output may be null, but one that is given must
// be as large as the matching PrinterRecord field, because the whole field is copied.
void ParseDeviceEntry(const char* entry, int16_t appendExtension, char* driver, char* device, char* port)
{
    std::string text = entry ? std::string(entry, strnlen(entry, 512)) : std::string();
    // Either separator may end the name: entries in [devices] have the form name=value, while the
    // [windows] device= value uses commas throughout.
    size_t first = text.find_first_of("=,");
    std::string name = text.substr(0, first);
    std::string rest = first == std::string::npos ? std::string() : text.substr(first + 1);
    size_t comma = rest.find(',');
    std::string file = rest.substr(0, comma);
    std::string where = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    if (appendExtension && file.find('.') == std::string::npos)
        file += ".DRV";
    PrinterRecord fields{};
    CopyField(fields.driver, file.c_str());
    CopyField(fields.device, name.c_str());
    CopyField(fields.port, where.c_str());
    if (driver)
        std::memcpy(driver, fields.driver, sizeof fields.driver);
    if (device)
        std::memcpy(device, fields.device, sizeof fields.device);
    if (port)
        std::memcpy(port, fields.port, sizeof fields.port);
}

// Calls back once for each port of each printer in [devices]. The first nonzero answer stops the
// walk and is returned; 0 means that no callback accepted a printer.
int16_t ForEachInstalledPrinter(InstalledPrinterProc callback, void* data)
{
    if (!callback)
        return 0;
    char names[kDeviceListSize] = {};
    // A null key makes GetProfileString return the key names of the section one after another,
    // each ended by a NUL, so the loop steps by name length plus one.
    int length = GetProfileString("devices", nullptr, "", names, sizeof names);
    length = std::clamp(length, 0, static_cast<int>(sizeof names) - 1);
    for (int at = 0; at < length && names[at];) {
        const char* device = names + at;
        size_t n = strnlen(device, static_cast<size_t>(length - at));
        std::string name(device, n);
        at += static_cast<int>(n) + 1;
        char value[kProfileValueSize] = {};
        GetProfileString("devices", name.c_str(), "", value, sizeof value);
        value[sizeof value - 1] = 0;
        std::string text = value;
        size_t comma = text.find(',');
        std::string driver = text.substr(0, comma);
        // The value is the driver followed by its ports. "DRIVER,LPT1:,FILE:" gives two calls, one
        // for LPT1: and one for FILE:, and an empty port between two commas is passed over.
        while (comma != std::string::npos) {
            size_t next = text.find(',', comma + 1);
            std::string port = text.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
            comma = next;
            if (port.empty())
                continue;
            if (int16_t answer = callback(name.c_str(), driver.c_str(), port.c_str(), data))
                return answer;
        }
    }
    return 0;
}

int16_t MatchStoredPrinter(const char* device, const char* driver, const char* port, void* data)
{
    const auto* p = static_cast<const PrinterRecord*>(data);
    if (!p || !device || !driver || !port)
        return 0;
    if (std::strcmp(device, p->device) != 0 || std::strcmp(port, p->port) != 0)
        return 0;
    // WIN.INI names the driver without its extension while the record keeps it, so only the length
    // of the WIN.INI name is compared: "DRIVER" matches the stored "DRIVER.DRV".
    return std::strncmp(p->driver, driver, std::strlen(driver)) == 0 ? 1 : 0;
}

// The caller has to delete the DC. A null devMode leaves the driver at its own defaults, which is
// how drivers without ExtDeviceMode are opened.
HDC CreateDCFromSettings(const PrinterRecord* printer, const DEVMODE* devMode)
{
    if (!printer)
        return 0;
    // The driver's module name is its file name without the extension.
    char driver[sizeof printer->driver];
    std::memcpy(driver, printer->driver, sizeof driver);
    driver[sizeof driver - 1] = 0;
    if (char* dot = std::strrchr(driver, '.'))
        *dot = 0;
    return CreateDC(driver, printer->device, printer->port, devMode);
}

int16_t IsPostScriptPrinter(HDC dc)
{
    if (!dc)
        return 0;
    char input[kTechnologySize] = {};
    char output[kTechnologySize] = {};
    // A driver that does not implement the escape answers 0 and counts as not PostScript. The
    // comparison is exact, including case.
    if (Escape(dc, GETTECHNOLOGY, kTechnologySize, input, output) == 0)
        return 0;
    output[kTechnologySize - 1] = 0;
    return std::strcmp(output, "PostScript") == 0 ? 1 : 0;
}

// Goes by the flag UpdatePageRecord stored when the printer was taken, so no DC has to be opened;
// without a printer record it is 0.
int16_t UsePPDSettings()
{
    PrinterRecord p;
    return ReadPrinterRecord(&p) && p.postScript == 1 ? 1 : 0;
}

// Measures the sheet and its printable part in document units. When no DC can be made, both
// outputs keep their previous values, so the caller's old geometry survives.
void GetPrinterPageGeometry(const PrinterRecord* printer, LongRect* area, LongPt* paper, DEVMODE* devMode)
{
    if (!printer || !area || !paper)
        return;
    HDC dc = CreateDCFromSettings(printer, printer->driverKind == kDriverDeviceModeOnly ? nullptr : devMode);
    if (!dc)
        return;
    Fixed sx = DocPerDevice(GetDeviceCaps(dc, LOGPIXELSX));
    Fixed sy = DocPerDevice(GetDeviceCaps(dc, LOGPIXELSY));
    // Zeroed beforehand, so a driver that does not answer an escape leaves an offset or size of 0
    // and not stack contents.
    POINT offset{0, 0}, size{0, 0};
    Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
    Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size);
    int32_t width = GetDeviceCaps(dc, HORZRES);
    int32_t height = GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
    paper->h = WholePoints(size.x, sx);
    paper->v = WholePoints(size.y, sy);
    area->top = WholePoints(offset.y, sy);
    area->left = WholePoints(offset.x, sx);
    // The offset is added in pixels and rounded once. At 300 dpi and a document resolution of 72,
    // an offset of 75 and a height of 2400 give a top of 18 and a bottom of 2475 * 0.24 = 594,
    // both measured from the paper's corner.
    area->bottom = WholePoints(height + offset.y, sy);
    area->right = WholePoints(width + offset.x, sx);
}

// Orientation and scale are moved out of the DEVMODE, which is left at portrait and 100 percent,
// so that the driver does not apply them as well. A dmScale of 50 becomes a page scale of 0.5. The
// bin and paper size are copied and stay in both places.
void TakeDevModeIntoPage(DEVMODE* devMode, PageRecord* page)
{
    if (!devMode || !page)
        return;
    page->paperSource = devMode->dmDefaultSource;
    page->paperSize = devMode->dmPaperSize;
    if (devMode->dmOrientation == DMORIENT_LANDSCAPE)
        page->flags |= kPageLandscape;
    devMode->dmOrientation = DMORIENT_PORTRAIT;
    page->scale = FixRatio(devMode->dmScale, 100);
    devMode->dmScale = 100;
}

void QueryDriverBinsAndPapers(const PrinterRecord* printer, PageRecord* page, DEVMODE* devMode)
{
    if (!printer || !page || !devMode)
        return;
    HINSTANCE library = LoadLibrary(printer->driver);
    if (!DriverLoaded(library))
        return;
    // Such a driver never filled the DEVMODE, so its header is set here to describe a plain
    // structure without private data before it goes to the driver.
    if (printer->driverKind == kDriverDeviceModeOnly) {
        devMode->dmSpecVersion = DM_SPECVERSION;
        devMode->dmDriverVersion = 0;
        devMode->dmSize = kPlainDevModeSize;
        devMode->dmDriverExtra = 0;
    }
    if (auto caps = WinplatProcCast<LPFNDEVCAPS>(GetProcAddress(library, "DEVICECAPABILITIES"))) {
        std::vector<WORD> bins = DriverCodes(caps, printer, DC_BINS, devMode);
        if (!bins.empty()) {
            page->paperSource = devMode->dmDefaultSource;
            // A bin or paper this printer does not list is replaced by the first one it does, in
            // the page and the DEVMODE together. An empty list proves nothing, so the settings
            // then stay as they are.
            if (!Lists(bins, devMode->dmDefaultSource))
                devMode->dmDefaultSource = page->paperSource = static_cast<int16_t>(bins.front());
        }
        std::vector<WORD> papers = DriverCodes(caps, printer, DC_PAPERS, devMode);
        if (!papers.empty()) {
            page->paperSize = devMode->dmPaperSize;
            if (!Lists(papers, devMode->dmPaperSize))
                devMode->dmPaperSize = page->paperSize = static_cast<int16_t>(papers.front());
        }
    }
    // Measured after the corrections above, because the DEVMODE's paper decides the size the
    // driver reports. The library stays loaded until the entry point is no longer needed.
    GetPrinterPageGeometry(printer, &page->imageableArea, &page->paperDimensions, devMode);
    CopyField(page->printerName, printer->device);
    FreeLibrary(library);
}

// Brings the page record into line with the printer and writes it. The printer's PostScript flag
// and the DEVMODE may change on the way, so callers write those afterwards. A nonzero
// pushPageIntoDevMode lets the page's bin and paper win over the DEVMODE's, but only for a
// PostScript printer with the application's switch on.
void UpdatePageRecord(PrinterRecord* printer, DEVMODE* devMode, int16_t pushPageIntoDevMode)
{
    if (!printer || !devMode)
        return;
    HDC dc = CreateDCFromSettings(printer, printer->driverKind == kDriverDeviceModeOnly ? nullptr : devMode);
    // Only a driver with ExtDeviceMode may count as PostScript. A DC that could not be made gives
    // 0.
    printer->postScript =
        static_cast<int16_t>(IsPostScriptPrinter(dc) == 1 && printer->driverKind == kDriverExtDeviceMode ? 1 : 0);
    if (dc)
        DeleteDC(dc);
    bool postScript = GetAppGlobalShort(kAppGlobalPostScriptSwitch) != 0 && printer->postScript == 1;

    PageRecord page{};
    // A record that is missing, too short or without a version is started afresh, zeroed, and
    // marked as version 1.
    if (!ReadPageRecord(&page) || page.version < 1) {
        page = PageRecord{};
        page.version = 1;
        page.useDriver = 1;
        if (postScript) {
            TakeDevModeIntoPage(devMode, &page);
        } else {
            page.paperSource = devMode->dmDefaultSource;
            page.paperSize = devMode->dmPaperSize;
            page.scale = kFixedOne;
        }
    }
    if (postScript) {
        if (pushPageIntoDevMode) {
            devMode->dmDefaultSource = page.paperSource;
            devMode->dmPaperSize = page.paperSize;
            devMode->dmOrientation = DMORIENT_PORTRAIT;
            devMode->dmScale = 100;
        } else {
            TakeDevModeIntoPage(devMode, &page);
        }
        QueryDriverBinsAndPapers(printer, &page, devMode);
    } else if (printer->driverKind == kDriverDeviceModeOnly) {
        QueryDriverBinsAndPapers(printer, &page, devMode);
    } else if (printer->driverKind == kDriverExtDeviceMode) {
        GetPrinterPageGeometry(printer, &page.imageableArea, &page.paperDimensions, devMode);
    }
    WritePageRecord(page);
}

namespace {

// The [windows] device= entry, else the first device of [devices] with its
// value; empty when neither names a printer.
std::string DefaultPrinterEntry()
{
    char value[kProfileValueSize] = {};
    GetProfileString("windows", "device", "", value, sizeof value);
    value[sizeof value - 1] = 0;
    if (value[0])
        return value;
    char names[kDeviceListSize] = {};
    GetProfileString("devices", nullptr, "", names, sizeof names);
    names[sizeof names - 1] = 0;
    if (!names[0])
        return {};
    char driver[kProfileValueSize] = {};
    // The buffer holds several names with NULs between them, so used as a plain string it is just
    // the first device.
    GetProfileString("devices", names, "", driver, sizeof driver);
    driver[sizeof driver - 1] = 0;
    if (!driver[0])
        return {};
    return std::string(names) + "=" + driver;
}

// Step 1 of the check: a stored printer that is whole, of a known kind and
// still installed stays; anything else goes with its companions.
void DropStalePrinter()
{
    PrinterRecord p;
    bool present = HasRecord(kPrinterRecordType);
    if (!present)
        return;
    // The walk over the installed printers answers 0 when none matches in device, driver and port,
    // and then all three records go, since the DEVMODE and page belong to that printer.
    if (!ReadPrinterRecord(&p) || p.driverKind == kDriverNone || !ForEachInstalledPrinter(MatchStoredPrinter, &p))
        RemovePrinterRecords();
}

// Answers 1 when the set was made, 0 when there is no default printer or a record could not be
// stored, and 2 when the driver cannot be loaded, offers neither set-up procedure or reports an
// unusable DEVMODE size.
int16_t MakeRecordsForDefaultPrinter(HWND owner)
{
    std::string entry = DefaultPrinterEntry();
    if (entry.empty())
        return 0;
    PrinterRecord p{};
    ParseDeviceEntry(entry.c_str(), 1, p.driver, p.device, p.port);
    HINSTANCE library = LoadLibrary(p.driver);
    LPFNDEVMODE extDeviceMode = ExtDeviceModeOf(library);
    if (!extDeviceMode && !DeviceModeOf(library)) {
        Unload(library);
        return 2;
    }
    int size = kPlainDevModeSize;
    if (extDeviceMode) {
        // With mode 0 and no buffers ExtDeviceMode only reports how many bytes its DEVMODE needs,
        // private part included. The call with DM_COPY below then fills a block of that size with
        // the driver's defaults.
        size = extDeviceMode(owner, library, nullptr, p.device, p.port, nullptr, nullptr, 0);
        if (!SaneDevModeSize(size)) {
            Unload(library);
            return 2;
        }
        size = std::max<int>(size, kPlainDevModeSize);
    }
    std::vector<uint8_t> block(static_cast<size_t>(size), 0);
    auto* devMode = reinterpret_cast<DEVMODE*>(block.data());
    CopyField(devMode->dmDeviceName, p.device);
    p.driverKind = kDriverDeviceModeOnly;
    if (extDeviceMode) {
        extDeviceMode(owner, library, devMode, p.device, p.port, nullptr, nullptr, DM_COPY);
        p.driverKind = kDriverExtDeviceMode;
    }
    p.devModeSize = static_cast<int16_t>(size);
    // Whatever was left of a damaged set goes before the new one comes.
    RemovePrinterRecords();
    // This comes before the two writes because it sets the PostScript flag in p and may change the
    // bin, paper, orientation and scale in the DEVMODE.
    UpdatePageRecord(&p, devMode, 0);
    bool added = WritePrinterRecord(p) && WriteDevModeRecord(block.data(), size);
    Unload(library);
    return added ? 1 : 0;
}

} // namespace

// Answers 1 when a usable set is already there or was made. Each step goes by what the one before
// left in the store: the stale printer goes first, then a damaged page record is rebuilt from the
// stored DEVMODE, and only then is a missing set made anew.
int16_t EnsurePrinterRecords(HWND owner)
{
    DropStalePrinter();
    PageRecord page;
    bool pageWhole = ReadPageRecord(&page);
    // The version is looked at only when the record was read whole, because page holds no values
    // otherwise.
    if (HasRecord(kPageRecordType) && (!pageWhole || page.version < 1)) {
        RemoveRecord(kPageRecordType);
        PrinterRecord p;
        Handle devMode = ReadPrinterRecord(&p) ? CopyDevModeRecord(p) : 0;
        if (devMode) {
            auto* d = static_cast<DEVMODE*>(HLock(devMode));
            UpdatePageRecord(&p, d, 0);
            WritePrinterRecord(p);
            WriteDevModeRecord(d, DevModeSizeOf(p));
            DisposeHandle(devMode);
        }
    }
    PrinterRecord p;
    if (ReadPrinterRecord(&p) && HasRecord(kDevModeRecordType)) {
        Handle h = GetDocRecord(kPrinterRecordCreator, kDevModeRecordType, kPrinterRecordId, nullptr);
        // A DEVMODE record shorter than the plain structure counts as missing and leads to a new
        // set.
        if (GetHandleSize(h) >= kPlainDevModeSize)
            return 1;
    }
    return MakeRecordsForDefaultPrinter(owner);
}

// Takes the printer named by an entry of the form name=driver,port and answers 1 when it was
// taken. With an owner window the driver shows its set-up dialog; with 0 it works silently. The
// page and DEVMODE records are written here, but the printer record is changed only in memory, so
// the caller has to write it.
int16_t SelectPrinterDriver(PrinterRecord* printer, HWND owner, const char* entry)
{
    if (!printer || !entry)
        return 0;
    PrinterRecord chosen{};
    ParseDeviceEntry(entry, 1, chosen.driver, chosen.device, chosen.port);
    HINSTANCE library = LoadLibrary(chosen.driver);
    if (!DriverLoaded(library))
        return 0;
    LPFNDEVMODE extDeviceMode = ExtDeviceModeOf(library);
    LPFNDEVICEMODE deviceMode = DeviceModeOf(library);
    if (!extDeviceMode && !deviceMode) {
        FreeLibrary(library);
        return 0;
    }
    // Kept because UpdatePageRecord overwrites the flag, and the old value decides the direction
    // below.
    int16_t wasPostScript = printer->postScript;
    // The stored DEVMODE, or a new one when there is none.
    std::vector<uint8_t> old;
    if (Handle h = CopyDevModeRecord(*printer)) {
        const auto* bytes = static_cast<const uint8_t*>(HLock(h));
        old.assign(bytes, bytes + GetHandleSize(h));
        DisposeHandle(h);
    } else if (extDeviceMode) {
        int n = extDeviceMode(0, library, nullptr, chosen.device, chosen.port, nullptr, nullptr, 0);
        if (SaneDevModeSize(n)) {
            old.assign(static_cast<size_t>(std::max<int>(n, kPlainDevModeSize)), 0);
            extDeviceMode(0, library, reinterpret_cast<DEVMODE*>(old.data()), chosen.device, chosen.port, nullptr,
                          nullptr, DM_COPY);
            printer->driverKind = kDriverExtDeviceMode;
        }
    }
    // Reached when there is neither a stored DEVMODE nor one from the driver. From here on old
    // holds at least a plain DEVMODE, which the code below relies on.
    if (old.size() < static_cast<size_t>(kPlainDevModeSize)) {
        old.assign(static_cast<size_t>(kPlainDevModeSize), 0);
        CopyField(reinterpret_cast<DEVMODE*>(old.data())->dmDeviceName, chosen.device);
        printer->driverKind = kDriverDeviceModeOnly;
    }

    int16_t taken = 0;
    if (extDeviceMode) {
        int n = extDeviceMode(owner, library, nullptr, chosen.device, chosen.port, nullptr, nullptr, 0);
        if (SaneDevModeSize(n)) {
            size_t size = static_cast<size_t>(std::max<int>(n, kPlainDevModeSize));
            std::vector<uint8_t> input = old;
            if (input.size() < size)
                input.resize(size, 0);
            auto* in = reinterpret_cast<DEVMODE*>(input.data());
            CopyField(in->dmDeviceName, chosen.device);
            // The stored DEVMODE may come from another driver, whose private data means nothing to
            // this one. With version and extra size at 0 the driver sees only the public fields.
            in->dmDriverVersion = 0;
            in->dmDriverExtra = 0;
            std::vector<uint8_t> output(std::max(size, input.size()), 0);
            // DM_MODIFY makes the driver start from the input settings, and DM_COPY makes it write
            // the result to the output. DM_PROMPT adds the dialog, which needs an owner.
            UINT mode = owner ? (DM_PROMPT | DM_COPY | DM_MODIFY) : (DM_COPY | DM_MODIFY);
            int answer = extDeviceMode(owner, library, reinterpret_cast<DEVMODE*>(output.data()), chosen.device,
                                       chosen.port, in, nullptr, mode);
            // On any other answer, Cancel included, the names and records stay as they were and
            // the result is 0.
            if (answer == IDOK) {
                std::memcpy(printer->port, chosen.port, sizeof printer->port);
                std::memcpy(printer->driver, chosen.driver, sizeof printer->driver);
                std::memcpy(printer->device, chosen.device, sizeof printer->device);
                printer->devModeSize = static_cast<int16_t>(size);
                printer->driverKind = kDriverExtDeviceMode;
                // Cut to the size just put into the printer record, so that the stored DEVMODE and
                // devModeSize agree.
                output.resize(size);
                // Coming from a PostScript printer, the page record's bin and paper are carried
                // over to the new one; otherwise the driver's own choice goes into the page.
                UpdatePageRecord(printer, reinterpret_cast<DEVMODE*>(output.data()), wasPostScript);
                WriteDevModeRecord(output.data(), static_cast<int32_t>(size));
                taken = 1;
            }
        }
    } else {
        if (printer->devModeSize > 0)
            SetEnvironment(chosen.port, printer->device, static_cast<UINT>(std::strlen(printer->device)));
        if (owner)
            deviceMode(owner, library, chosen.device, chosen.port);
        auto* d = reinterpret_cast<DEVMODE*>(old.data());
        CopyField(d->dmDeviceName, chosen.device);
        std::memcpy(printer->port, chosen.port, sizeof printer->port);
        std::memcpy(printer->driver, chosen.driver, sizeof printer->driver);
        std::memcpy(printer->device, chosen.device, sizeof printer->device);
        printer->driverKind = kDriverDeviceModeOnly;
        printer->devModeSize = kPlainDevModeSize;
        // old is at least this long, so the vector can only shrink and d stays valid.
        old.resize(static_cast<size_t>(kPlainDevModeSize));
        UpdatePageRecord(printer, d, 0);
        WriteDevModeRecord(old.data(), kPlainDevModeSize);
        taken = 1;
    }
    FreeLibrary(library);
    return taken;
}

// Answers a copy of the stored DEVMODE made ready for one job, which the caller disposes, or 0
// when the printer or DEVMODE record is missing.
Handle GetDevModeForPrinting(int16_t copies)
{
    PrinterRecord p;
    if (!ReadPrinterRecord(&p) || !HasRecord(kDevModeRecordType))
        return 0;
    Handle copy = CopyDevModeRecord(p);
    auto* d = copy ? static_cast<DEVMODE*>(HLock(copy)) : nullptr;
    if (!d)
        return copy;
    if (PostScriptModeWanted()) {
        PageRecord page{};
        bool havePage = ReadPageRecord(&page);
        // In PostScript mode the driver is held to portrait and 100 percent, as in
        // UpdatePageRecord. The page's paper size is used only when useDriver is 1, and Letter
        // otherwise.
        d->dmOrientation = DMORIENT_PORTRAIT;
        d->dmPaperSize = havePage && page.useDriver == 1 ? page.paperSize : static_cast<int16_t>(DMPAPER_LETTER);
        if (havePage)
            d->dmDefaultSource = page.paperSource;
        d->dmScale = 100;
        d->dmCopies = copies;
        // Only the PostScript settings are stored back. In the other branch the copy count lives
        // in the returned copy alone, so it does not carry over to the next job.
        WriteDevModeRecord(d, DevModeSizeOf(p));
    } else {
        // Uncollated copies are the driver's to print: it gets the count.
        d->dmCopies = copies < 1 ? 1 : copies;
        // The driver heeds dmCopies only when its bit is set in dmFields.
        d->dmFields |= DM_COPIES;
    }
    return copy;
}

// The answer of EnsurePrinterRecords is not needed, because the reads that follow fail when no set
// could be made. The caller deletes the DC; 0 means that there is no usable printer.
HDC CreatePrinterDC(HWND owner, int16_t copies)
{
    EnsurePrinterRecords(owner);
    PrinterRecord p;
    if (!ReadPrinterRecord(&p))
        return 0;
    Handle devMode = GetDevModeForPrinting(copies);
    if (!devMode)
        return 0;
    HDC dc = CreateDCFromSettings(&p, static_cast<const DEVMODE*>(HLock(devMode)));
    DisposeHandle(devMode);
    return dc;
}

// Takes up a changed driver or port for the stored printer; sections other than "devices" are
// ignored.
void UpdatePrinterFromWinIni(const char* section)
{
    if (!section || std::strcmp(section, "devices") != 0)
        return;
    PrinterRecord p;
    if (!ReadPrinterRecord(&p))
        return;
    char value[kProfileValueSize] = {};
    GetProfileString("devices", p.device, "", value, sizeof value);
    value[sizeof value - 1] = 0;
    // A printer that is no longer listed is left alone here; EnsurePrinterRecords drops it when
    // the records are next needed.
    if (!value[0])
        return;
    std::string entry = std::string(p.device) + "=" + value;
    // Owner 0 keeps the driver from showing its dialog. The stored DEVMODE is the starting point,
    // so the user's settings are offered to the new driver.
    SelectPrinterDriver(&p, 0, entry.c_str());
    WritePrinterRecord(p);
}
