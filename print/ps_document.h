// The structure of a PostScript document: the DSC header (also an EPS
// header), the page banner and the trailer that ends a page's setup and, on
// the last page, the job.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "render/draw_hooks.h"

// The procsets the output uses and supplies.
constexpr char kCustomColorsProcset[] = "Trevok_MardelCustomColors";
constexpr char kGraphicsProcset[] = "Trevok_MardelGraphics";

// The stages of the separations tool's message, and its record.
constexpr int32_t kSeparationsStageMessage = 181;
enum SeparationStage : int32_t {
    kStageHeader = 0,
    kStageProlog = 1,
    kStageSetup = 2,
    kStagePageSetup = 3,
    kStageTrailer = 4,
    kStageHeaderEnd = 5,
};
struct SeparationStageRecord {
    int32_t stage;
    int32_t first;         // see the stage: first page, last page or 0
    LongRect* pageRect;    // page setup only: the page's clip rectangle
    int32_t tile;          // page setup only: column high word, row low word
};

// The DSC header. bbox holds left, top, right and bottom in whole points;
// title, forName and date are optional (null or empty: no line).
void PSWriteDocumentHeader(const int16_t* bbox, const char* title, const char* forName, const char* date);
// The prolog (on the first printed page only: page is 1) and the setup of
// every page; page is the 1-based number of the printed page.
void PSWriteProlog(int16_t page);
// Restores the page's setup save; on the last page (page equals the page
// total) the "mrterm" procset, which begins with the trailer comment.
void PSWriteTrailer(int16_t page);
// The banner under the page: the document title, the halftone setting (with
// a PPD page set-up), the date and the page number, in the procset's small
// type 150 points from the left and 2 points above the bottom of page.
void PSWritePageInfo(const LongRect* page, int16_t column, int16_t row);

// The page hooks of a PostScript job, put in place of drawing hooks 7 and 8
// by InstallPostScriptProcs and calling the hooks they replaced. Begin
// finishes the previous printed page, writes the prolog and setup and the
// page's coordinate set-up; end finishes the job after its last page (the
// other pages are finished by the next page's begin).
int16_t PSHookBeginPage(int16_t column, int16_t row, LongRect* tile, PageState* state, int32_t data);
int16_t PSHookEndPage(int16_t column, int16_t row, PageState* state, int32_t data);
// Drawing hook 11 (begin is nonzero) or 12: the session around a pass over
// the used fonts.
void PSRunSessionHook(int16_t begin);

// Tool message 181 to the separations tool (program variable 316); 0 when
// there is none.
int16_t HaveSeparationsTool();
void SendSeparationStage(int32_t stage, int32_t first, LongRect* pageRect, int32_t tile);
// Today's date as month/day/year, in out (at least 16 bytes).
void FormatTodaysDate(char* out, int size);
