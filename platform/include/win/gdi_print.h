// GDI printing: printer device contexts, print jobs, escapes, the DEVMODE
// record printer drivers exchange and the entries a printer driver exports.
// Included by win/gdi.h.
//
// The printers are the ones WIN.INI lists ([windows] device=, [devices],
// [PrinterPorts]); two drivers are built in: "PSCRIPT" writes PostScript and
// "RASTER" renders each page and writes it as a PNG file. A port names where
// the output goes: a device port ("LPT1:", "FILE:") the file of that name in
// the Windows directory ("lpt1.ps", "lpt1-1.png" for page 1), any other port
// a file path.
#pragma once

#include "win/types.h"

#pragma pack(push, 1)

#define CCHDEVICENAME 32
#define CCHPAPERNAME 64

struct tagDEVMODE {
    char dmDeviceName[CCHDEVICENAME];
    UINT dmSpecVersion;
    UINT dmDriverVersion;
    UINT dmSize;            // the public part, 68
    UINT dmDriverExtra;     // private bytes after it
    DWORD dmFields;         // DM_ bits of the fields that hold a value
    int16_t dmOrientation;  // DMORIENT_
    int16_t dmPaperSize;    // DMPAPER_
    int16_t dmPaperLength;  // tenths of a millimetre
    int16_t dmPaperWidth;
    int16_t dmScale;        // percent
    int16_t dmCopies;
    int16_t dmDefaultSource; // DMBIN_
    int16_t dmPrintQuality;  // dots per inch, or DMRES_
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
};
typedef tagDEVMODE DEVMODE;
typedef DEVMODE* LPDEVMODE;
static_assert(sizeof(DEVMODE) == 68, "Win16 DEVMODE is 68 bytes");

#pragma pack(pop)

// A print job's name and, when not null, the file its output goes to in
// place of the port. cbSize is not checked (pointers are native).
struct tagDOCINFO {
    int16_t cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
};
typedef tagDOCINFO DOCINFO;
typedef DOCINFO* LPDOCINFO;

#define DM_SPECVERSION 0x030A

#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11

#define DMBIN_UPPER 1
#define DMBIN_LOWER 2
#define DMBIN_MANUAL 4
#define DMBIN_AUTO 7

#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

// ExtDeviceMode modes.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE

// DeviceCapabilities queries.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18

// The entries of a printer driver module, found by name ("EXTDEVICEMODE",
// "DEVICECAPABILITIES") or by ordinal (DeviceMode is ordinal 13).
typedef int (*LPFNDEVMODE)(HWND owner, HINSTANCE driver, LPDEVMODE output, LPSTR device, LPSTR port,
                           LPDEVMODE input, LPSTR profile, UINT mode);
typedef DWORD (*LPFNDEVCAPS)(LPSTR device, LPSTR port, UINT capability, LPSTR output, LPDEVMODE devMode);
typedef void (*LPFNDEVICEMODE)(HWND owner, HINSTANCE driver, LPSTR device, LPSTR port);
#define PRINTER_DRIVER_DEVICEMODE_ORDINAL 13

// The environment of a port: the DEVMODE last set for the device printing
// there. SetEnvironment with a count of 0 removes it.
int SetEnvironment(LPCSTR port, const void* environment, UINT count);
int GetEnvironment(LPCSTR port, void* environment, UINT count);

// Escapes.
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define FLUSHOUTPUT 6
#define DRAFTMODE 7
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETSCALINGFACTOR 14
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETTECHNOLOGY 20
#define SETLINECAP 21
#define SETLINEJOIN 22
#define SETMITERLIMIT 23
#define ENUMPAPERBINS 31
#define EPSPRINTING 33
#define POSTSCRIPT_DATA 37
#define POSTSCRIPT_IGNORE 38
#define GETFACENAME 513
#define DOWNLOADFACE 514
#define SET_POLY_MODE 4104

// Print job errors (StartPage, EndPage, the escapes of a job).
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// Called while a page is sent; answering FALSE cancels the job.
typedef BOOL (*ABORTPROC)(HDC dc, int error);

int Escape(HDC dc, int escape, int inputSize, LPCSTR input, void* output);
int SetAbortProc(HDC dc, ABORTPROC proc);
// StartDoc answers a positive job number, or SP_ERROR.
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
