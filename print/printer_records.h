// The printer set-up every document carries in its record store: the printer
// ('PSST'), the DEVMODE of its driver ('DevM') and the page set-up ('Page'),
// all with creator 'Mrdl' and id 1. Made from WIN.INI and the printer driver,
// checked against the installed printers, and turned into printer DCs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/fixed.h"
#include "core/four_char_code.h"
#include "core/long_geometry.h"
#include "core/memory.h"
#include "win/gdi.h"

constexpr FourCharCode kPrinterRecordCreator = FourCharCodeOf("Mrdl");
constexpr FourCharCode kPrinterRecordType = FourCharCodeOf("PSST");
constexpr FourCharCode kDevModeRecordType = FourCharCodeOf("DevM");
constexpr FourCharCode kPageRecordType = FourCharCodeOf("Page");
constexpr int16_t kPrinterRecordId = 1;

// Driver kinds.
constexpr int16_t kDriverNone = 0;
constexpr int16_t kDriverExtDeviceMode = 1;
constexpr int16_t kDriverDeviceModeOnly = 2;

constexpr int16_t kPlainDevModeSize = 68;

#pragma pack(push, 1)
struct PrinterRecord {
    char port[25];
    char driver[50];   // file name with extension
    char device[32];
    int16_t driverKind;
    int16_t devModeSize;
    int16_t postScript; // 1: a kind-1 driver that calls itself PostScript
};

// Page record flags.
constexpr uint16_t kPageNegative = 0x01;
constexpr uint16_t kPageMirror = 0x02;
constexpr uint16_t kPageLandscape = 0x04;
constexpr uint16_t kPageBanner = 0x08;
constexpr uint16_t kPageTrueTypeSubstitution = 0x10;
constexpr uint16_t kPageNotColour = 0x20;

struct PageRecord {
    int16_t version;          // 1; below 1 the record is rebuilt
    int16_t reserved;
    char ppdPath[128];
    char printerName[128];
    char paperName[64];
    char halftoneName[64];
    int16_t paperSource;      // DMBIN
    int16_t paperSize;        // DMPAPER
    LongRect imageableArea;   // Fixed points
    LongPt paperDimensions;   // v height, h width
    uint16_t flags;
    Fixed scale;
    int16_t useDriver;        // 1: the page comes from the driver, 0 from the PPD file
    char pageSizeInvocation[512];
};
#pragma pack(pop)
static_assert(sizeof(PrinterRecord) == 113 && offsetof(PrinterRecord, driver) == 25
                  && offsetof(PrinterRecord, device) == 75 && offsetof(PrinterRecord, driverKind) == 107
                  && offsetof(PrinterRecord, devModeSize) == 109 && offsetof(PrinterRecord, postScript) == 111,
              "'PSST' is 113 bytes");
static_assert(sizeof(PageRecord) == 936 && offsetof(PageRecord, ppdPath) == 4
                  && offsetof(PageRecord, printerName) == 132 && offsetof(PageRecord, paperName) == 260
                  && offsetof(PageRecord, halftoneName) == 324 && offsetof(PageRecord, paperSource) == 388
                  && offsetof(PageRecord, imageableArea) == 392 && offsetof(PageRecord, paperDimensions) == 408
                  && offsetof(PageRecord, flags) == 416 && offsetof(PageRecord, scale) == 418
                  && offsetof(PageRecord, useDriver) == 422 && offsetof(PageRecord, pageSizeInvocation) == 424,
              "'Page' is 936 bytes");

// The records of the active document. Read copies the record into *out and
// answers true only when it is there and whole; Write replaces it (remove,
// fill, add) and answers true when it was added.
bool ReadPrinterRecord(PrinterRecord* out);
bool WritePrinterRecord(const PrinterRecord& record);
bool ReadPageRecord(PageRecord* out);
bool WritePageRecord(const PageRecord& record);
// A copy of the 'DevM' data in a new handle of the 'PSST' size (at least 68
// bytes, the bytes after the record's own zeroed), or 0.
Handle CopyDevModeRecord(const PrinterRecord& printer);
bool WriteDevModeRecord(const void* devMode, int32_t size);
void RemovePrinterRecords();

// 1 when the records exist or were made for the default printer; 0 when no
// printer is installed; 2 when its driver offers neither set-up entry.
int16_t EnsurePrinterRecords(HWND owner);

// Splits "device=driver,port" (or "device,driver,port") into its parts, each
// cut to its field of 'PSST' (driver 50, device 32, port 25 bytes with the
// NUL); with appendExtension a driver without "." gets ".DRV".
void ParseDeviceEntry(const char* entry, int16_t appendExtension, char* driver, char* device, char* port);

typedef int16_t (*InstalledPrinterProc)(const char* device, const char* driver, const char* port, void* data);
// callback for every device of WIN.INI [devices] and every port listed after
// its driver; the first nonzero answer, else 0.
int16_t ForEachInstalledPrinter(InstalledPrinterProc callback, void* data);
// 1 when device and port are the stored ones and the stored driver file name
// begins with driver.
int16_t MatchStoredPrinter(const char* device, const char* driver, const char* port, void* printer);

// Takes the driver and port an entry names, with the driver's own set-up
// dialog when owner is given; 1 when a new set-up was taken.
int16_t SelectPrinterDriver(PrinterRecord* printer, HWND owner, const char* entry);
// The PostScript flag and the 'Page' record refreshed from the driver.
void UpdatePageRecord(PrinterRecord* printer, DEVMODE* devMode, int16_t pushPageIntoDevMode);
void TakeDevModeIntoPage(DEVMODE* devMode, PageRecord* page);
void QueryDriverBinsAndPapers(const PrinterRecord* printer, PageRecord* page, DEVMODE* devMode);
// Paper size and imageable area in whole points, from a DC of the settings.
// The codes DeviceCapabilities lists for one query (DC_BINS, DC_PAPERS), at
// most 256; empty without.
std::vector<WORD> DriverCodes(LPFNDEVCAPS caps, const PrinterRecord* printer, UINT query, DEVMODE* devMode);
void GetPrinterPageGeometry(const PrinterRecord* printer, LongRect* area, LongPt* paper, DEVMODE* devMode);

HDC CreateDCFromSettings(const PrinterRecord* printer, const DEVMODE* devMode);
// A printer DC from the stored settings with `copies` copies, or 0.
HDC CreatePrinterDC(HWND owner, int16_t copies);
// A copy of the stored DEVMODE made ready for a job; the caller disposes it.
Handle GetDevModeForPrinting(int16_t copies);
int16_t IsPostScriptPrinter(HDC dc);
// 1 when the 'PSST' record exists and says PostScript.
int16_t UsePPDSettings();
// The PostScript output switch (program variable 317) and the stored printer
// together: whether a job writes PostScript itself.
bool PostScriptModeWanted();

// WM_WININICHANGE of the frame: a change of [devices] updates the driver and
// port of the stored printer.
void UpdatePrinterFromWinIni(const char* section);
