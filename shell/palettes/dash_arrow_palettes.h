// The Dashes, Arrow Type and Arrowheads palettes: which cell shows which
// dash of the document's table, which arrow ends and which arrowhead style.
#pragma once

#include <cstdint>

#include "render/draw_port.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/style_records.h"
#include "win/types.h"

constexpr int kDashTableCount = 6;

// An arrow setting is the port's ArcArrowSetting: a style and the ends word
// (bits 1 end, 2 start, 4 the "X X" label, 8 two halves).

// The document's six dashes (program variable 172); null without a document.
DashRecord* DocumentDashTable();
// 1 while the Dashes palette lists only the table's dashes (program variable
// 282 set).
bool DashPaletteWithoutNone();
// The dash's cell: 1 for no dash (count 0) unless the palette lists only the
// table; else the cell of the first equal table dash; 0 when none.
int16_t FindDashCell(const DashRecord* dash);
// The cell of the first table style whose first eleven words equal the
// setting's style: 1 to 6, 0 when none.
int16_t FindArrowheadCell(const ArcArrowSetting* setting);

// Arrow Type cells: ends 0 to 7 in cells 1 to 8 (ends 8, two plain halves,
// as cell 1), ends 9 to 11 in cells 9 to 11; one further down with the
// heading cell of a box that may be torn off. 0 for other ends.
int16_t ArrowTypeCellOfEnds(uint16_t ends, bool heading);
// The ends of a cell; -1 for the heading cell and cells outside the palette.
int16_t ArrowEndsOfCell(int16_t cell, bool heading);

// A dash's sample in the rectangle: a one-pixel line drawn through the port
// with the dash, or "No Dash" for none (count 0, unless the palette lists
// only the table).
void DrawDashSample(HDC dc, const RECT* rect, const DashRecord* dash, bool withoutNone);
// The dash of a Dashes cell: "No Dash" (count 0) or a table entry; FALSE for
// a cell outside the palette.
BOOL DashOfCell(int16_t cell, DashRecord* out);

// The Dashes palette procedure, also of its boxes.
LRESULT DashesPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A box in place of a dialog control with a dash of its own and the id of a
// focus sibling (0 none).
HWND ReplaceWithDashPopup(HWND dialog, int16_t id, int16_t focusSibling, DashRecord* value);
// A box's dash: its own; with `fromSelection` and a selection, the one
// selected object's dash (a solid line reads as none; 0 unless exactly one
// object); else the current dash (none for index 0). Answers 1 when `out`
// holds a dash.
int16_t GetDashPopupValue(HWND box, int16_t fromSelection, DashRecord* out);
// A box's own dash; without a selection the current dash becomes the
// dash's table entry, or none when the table has no such dash.
void SetDashPopupValue(HWND box, int16_t unused, const DashRecord* dash);

// An arrow setting's sample in the rectangle: a one-pixel line at mid-height
// with the setting's heads ("No Arrow" for ends 0), shortened under heads of
// styles with bit 0x1000, in two halves with ends bit 8, labelled "X X" with
// bit 4.
void DrawArrowSample(HDC dc, const RECT* rect, const ArcArrowSetting* setting);
// The height of a sample line of the style with a head at its start, plus
// 3.0: what a palette cell of that style needs.
Fixed ArrowSampleHeight(const ArcArrowSetting* setting);

// The Arrowheads palette procedure, also of its boxes.
LRESULT ArrowheadsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A box in place of a dialog control with an arrow setting of its own and
// the id of a focus sibling (0 none).
HWND ReplaceWithArrowheadsPopup(HWND dialog, int16_t id, int16_t focusSibling, ArcArrowSetting* value);
// A box's setting: its own; with `fromSelection` and a selection, the one
// selected object's arrows (0 unless exactly one object); else the current
// style and ends. Answers 1 when `out` holds a setting.
int16_t GetArrowPopupValue(HWND box, int16_t fromSelection, ArcArrowSetting* out);
// A box's own setting; without a selection the current style becomes the
// table style equal to the setting's.
void SetArrowheadPopupValue(HWND box, int16_t unused, const ArcArrowSetting* setting);

// The Arrow Type palette procedure, also of its boxes: which ends get
// arrowheads, with a heading cell that opens the Arrowheads palette when its
// box may be torn off.
LRESULT ArrowTypePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND ReplaceWithArrowTypePopup(HWND dialog, int16_t id, int16_t focusSibling, ArcArrowSetting* value);
// A box's own setting; without a selection the current ends word becomes
// the setting's.
void SetArrowTypePopupValue(HWND box, int16_t unused, const ArcArrowSetting* setting);
