// The windows that carry a palette procedure: the content window
// ("PaletteClass", which hands every message to its procedure), floating
// palettes, and the palette operations other code calls.
#pragma once

#include <cstdint>

#include "shell/floating/palette_protocol.h"
#include "win/types.h"
#include "win/user_window.h"

// The creation parameter of a content window.
struct PaletteContentParam {
    WNDPROC procedure;
    HWND box; // the linked pop-up box, 0 for none
};

LRESULT PALETTEPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Service 341: a floating palette of that procedure at a screen point; 0 when
// it cannot be made.
HWND CreatePaletteWindow(WNDPROC procedure, POINT point);
HWND CreateLinkedPaletteWindow(WNDPROC procedure, HWND box, int16_t x, int16_t y);
// Service 914: unlinks the floating palette of that procedure and destroys it.
void ClosePaletteWindow(WNDPROC procedure);
// The content window of the procedure's floating palette, 0 when none.
HWND FindPaletteContent(WNDPROC procedure);
// The palette procedure of a content window / of a floating window's content.
WNDPROC GetContentPaletteProc(HWND content);
WNDPROC GetFloatPaletteProc(HWND floating);
// Service 230: a "PaletteClass" child of `parent`, sized from the procedure's
// natural size.
HWND CreatePaletteChild(WNDPROC procedure, int16_t x, int16_t y, HWND parent, int16_t id);

// Service 588: the cell's rectangle (1047).
LRESULT PaletteGetItemRect(HWND content, int16_t cell, RECT* rect);
int16_t PaletteHitTest(HWND content, POINT point);
int16_t PaletteGetValue(HWND content);
LRESULT PaletteSetValue(HWND content, int16_t value);
LRESULT BoxReadValue(HWND content, int16_t* value);
LRESULT BoxWriteValue(HWND content, int16_t* value);
// 1 when the content sits in a pop-up menu window and its box allows tear-off.
int16_t IsInPopupPalette(HWND content);
void GetPaletteWindowWords(HWND content, PaletteLayout* layout);
void SetPaletteLayout(HWND content, const PaletteLayout* layout);
int16_t GetPaletteScrollPos(HWND content);
// Service 575: the content's linked window (1065).
HWND PaletteGetLinkedWindow(HWND content);
LRESULT PaletteLinkControl(HWND content, HWND window);
// Marks the content's new value when it differs from the floating window's
// word 12.
void PaletteNotifyIfChanged(HWND floating);
// Service 734: columns and rows for a cell count.
void ChoosePaletteGrid(int16_t count, int16_t* columns, int16_t* rows);
LRESULT PaletteMoveHighlight(HWND content, int16_t cell, int16_t oldCell, int16_t value);
// Service 981 / its setter: the content's floating scroll bar (word 20).
HWND GetPaletteScrollBar(HWND content);
void SetPaletteScrollBar(HWND content, HWND bar);
// Service 779: a track record for a cell of a content window.
void InitPaletteTrack(HWND content, int16_t cell, PaletteTrackRecord* record);
void ClearTrackRecord(PaletteTrackRecord* record);
// 1 for a live "PopupMenuClass" window.
int16_t IsPopupMenuWindow(HWND window);
