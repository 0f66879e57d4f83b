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
