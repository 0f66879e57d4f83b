// The print job: from the Print dialog to the last page. One job at a time;
// while it runs the frame is disabled, a modeless status dialog with Cancel
// shows, and the drawing hooks, object-draw procedures and port procedures
// carry the job's replacements, which skip empty pages, pages outside the
// range, non-printing layers, guides and everything after a cancel.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/service_types.h"
#include "render/draw_hooks.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "win/commdlg.h"
#include "win/types.h"

// Dialog and string numbers.
constexpr int kPrintStatusDialog = 201;
constexpr int kPrintStatusDocument = 1000;
constexpr int kPrintStatusPage = 1001;
constexpr int kPrintStatusLayer = 1002;
constexpr int kPrintStatusObject = 1003;
constexpr int kPrintStatusLine = 1004;

// The menu commands.
int16_t PrintCommand(HWND owner);
int16_t PrintSelectionCommand();

// The Print dialog and, on OK, one call of the callback with a printer DC,
// deleted afterwards; answers 0.
int16_t RunPrintDialog(HWND owner, PrintCallback callback, PrintDialogInitProc init);
UINT PrintSelectionDialogInit(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The print hook of the Print dialog: the caller's init procedure first, then
// the Setup button runs the stored printer's own set-up.
UINT POSTSCRIPTDIALOGHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

int16_t PrintDocument(HDC dc, int16_t selectionOnly, int16_t firstPage, int16_t lastPage, int16_t pageCount,
                      int16_t pageRange, int16_t copies);
// Prints the page tiles `area` touches (all when null), `copies` times; with
// dc 0 inside a job the caller began.
int16_t PrintPages(HDC dc, const LongRect* area, int16_t copies, PageTileProc callback, int32_t data);
// 0, or -1 when the job could not start (everything undone).
int16_t BeginPrintJob(HDC dc);
void EndPrintJob();

// The job's state as the output stream and the PostScript writer need it.
int16_t PrintJobFailed();
void SetPrintJobFailed();
int16_t PrintJobCancelled();
bool PrintJobRunning();
// The memory DC compatible with the screen that text is measured on while a
// job runs; 0 otherwise.
HDC PrintJobMemoryDC();
// The screen DC of the active view (else the active document window, else the
// frame window) and the memory DC made from it, made when no memory DC
// exists; and both given up.
void MakeScreenDCs();
void ReleaseScreenDCs();
// The job's saved tables: the ones that were current before its overrides.
ObjectDrawTable* PrintJobSavedObjectDraw();
PortProcTable* PrintJobSavedPortProcs();

// The status dialog of the running job, 0 when none.
HWND PrintStatusWindow();
// Item 1004 of the status dialog, when there is one.
void SetPrintStatus(const char* text);
// Runs the abort procedure once, so that Cancel can be pressed.
void PollPrintAbort();
// The page tile being printed (all 0 outside a page), and its setting by
// the job's begin-page hook.
const LongRect* PrintJobPageRect();
void SetPrintJobPageRect(const LongRect* page);

// The job's draw hooks.
int16_t PrintHookBeginPage(int16_t column, int16_t row, LongRect* tile, PageState* state, int32_t data);
int16_t PrintHookEndPage(int16_t column, int16_t row, PageState* state, int32_t data);
int16_t PrintHookBeginLayer(LayerRecord* layer);
int16_t PrintHookBeginObject(int16_t object);
int16_t PrintHookAcceptObject(int16_t object);
int16_t PrintHookBeginPaint(HWND window, RECT* out);

// The tile callbacks of the whole document and of the selection.
int16_t DrawTileLayers(LongRect* tile, int16_t column, int16_t row, int32_t data);
int16_t DrawTileSelection(LongRect* tile, int16_t column, int16_t row, int32_t data);

BOOL PRINTDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The abort procedure GDI calls while it spools (its exported name is the
// platform's type name, so it goes by this one).
BOOL PrintAbortProc(HDC dc, int code);
