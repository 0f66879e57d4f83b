// The page set-up of PostScript printers: the stored 'Page' record turned
// into the document's page (scale, orientation and the banner's margin), and
// a document's page set from its stored records.
#pragma once

#include <cstdint>

#include "print/printer_records.h"
#include "win/types.h"

// The separations tool's stage for a page set-up that changed.
constexpr int32_t kSeparationsStagePageSetup = 7;

// The page geometry of the active document from a page record: paper and
// printable area divided by the scale, exchanged in landscape, the banner's
// room taken from the area; the separations tool ('Sepp'), when loaded, is
// told (message 181, stage 7).
void ApplyPPDPageSetup(const PageRecord* page);
// The active document's page from its stored records: the PostScript set-up
// in PostScript mode, else the paper and area of the 'Page' record; without
// a printer, letter paper with 36-point margins.
void SetupDocumentPage(HWND window);

// The "PostScript Printer Setup" dialog (3002): the page of a PostScript
// printer taken from its driver or from a PPD file. It edits a working copy
// of the 'Page' record and commits it, with the paper source and size, into
// 'Page' and 'DevM' on OK.
constexpr int kPPDPageDialog = 3002;
constexpr int kPPDPrinterName = 200;
constexpr int kPPDPaperSize = 201;
constexpr int kPPDDimensions = 202;
constexpr int kPPDHalftone = 203;
constexpr int kPPDScale = 204;
constexpr int kPPDChoosePrinter = 205;
constexpr int kPPDNegative = 206;
constexpr int kPPDMirror = 207;
constexpr int kPPDPortrait = 208;
constexpr int kPPDLandscape = 209;
constexpr int kPPDPageInfo = 210;
constexpr int kPPDUsePPD = 211;
constexpr int kPPDUseDriver = 212;
constexpr int kPPDPaperSource = 213;
constexpr int kPPDSubstitution = 214;
constexpr int kPPDSoftFont = 215;
constexpr UINT kPPDFilterString = 7075;
// Room for a chosen PPD path, the NUL included.
constexpr int kPPDPathBuffer = 256;

// 1 after OK; 0 after Cancel or when a needed PPD file was not chosen.
int16_t RunPPDPageDialog(HWND owner);
BOOL PPDPAGEDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The combos, the printer name and the page fields from the driver or the
// PPD file, as the working copy's use-driver field says.
void FillPPDPageDialog(HWND dialog);
// The Open dialog for a PPD file; path (kPPDPathBuffer bytes) holds the
// current choice and takes the new one. 1 when a file was chosen.
int16_t ChoosePPDFile(HWND owner, char* path);
// Item 202: "width x height pts.", the height first in landscape.
void ShowPaperDimensions(HWND dialog, const LongPt* paper);
void ToggleFlag(uint16_t* flags, uint16_t mask);
// The names shown for driver codes that come without names: "None" for 0,
// "Unknown" above the table.
const char* PaperNameOfCode(int32_t code);
const char* BinNameOfCode(int32_t code);
// After the dialog's OK: a page that comes from the driver takes the
// driver's paper and printable area again (from 'DevM'), and is stored.
void RefreshPageFromDriver(PageRecord* page);
