// The tool palettes: Paint Tools, Object Tools and Effect Tools, the Lasso and
// Marquee variant palettes, the palette tool modules use for tools of their
// own, the drawing of tool cells and their markers, and the object-type cells
// that dialogs use.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

// Tool button groups (bits 11-15 of a button id).
enum : uint16_t {
    kGroupToolbox = 1,
    kGroupPaint = 2,
    kGroupObject = 3,
    kGroupEffect = 4,
    kGroupLasso = 5,
    kGroupMarquee = 6,
};

LRESULT PaintToolsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ObjectToolsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EffectToolsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT LassoPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MarqueePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Service 529: the default procedure of a palette that a tool module makes for
// a tool of its own; the palette's floating window has the tool's code as its
// palette id.
LRESULT ToolModulePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The palette procedure of a group (2 to 6); null for any other.
WNDPROC ToolGroupPaletteProc(uint16_t group);
// The content window of a group's palette while it is open in a floating
// window; 0 otherwise.
HWND ToolPaletteContent(uint16_t group);
// The screen rectangle a Paint, Object or Effect Tools palette had when it
// was last closed (empty before).
RECT ToolPaletteLastPlace(uint16_t group);

int16_t CountPaintTools();
int16_t CountObjectTools();
int16_t CountEffectTools();

// Cell drawing. `rect` is the cell's inner rectangle.
void DrawPaintToolCell(HDC dc, int16_t item, const RECT* rect);
void DrawModuleToolCell(HDC dc, int16_t index, const RECT* rect);
void DrawLassoVariant(HDC dc, int16_t variant, const RECT* rect);
void DrawMarqueeVariant(HDC dc, int16_t variant, const RECT* rect);
// A toolbox group cell (8 object, 9 paint, 16 effect) with its group's
// remembered item.
void DrawGroupCell(HDC dc, int16_t toolboxCell, const RECT* rect);

// Service 781: the small right-pointing triangle in a tool cell's upper right
// that marks a cell standing for a group, drawn in the DC's pen with the cell
// at (x, y).
void DrawToolGroupMarker(HDC dc, int16_t y, int16_t x);
// The two small downward steps in a cell's lower right that mark a tool with
// an editor.
void DrawToolEditorMarker(HDC dc, int16_t y, int16_t x);

// The lasso and marquee variants (1 to 3) of the active document.
int16_t GetLassoVariant();
void SetLassoVariant(int16_t variant);
int16_t GetMarqueeVariant();
void SetMarqueeVariant(int16_t variant);

// The object-type palette's cells: 1 text, 2 line, 3 rectangle, 4 rounded
// rectangle, 5 oval, 6 arc, 7 smoothed polygon, 8 polygon, 9 Bezier curve,
// 10 metafile, 11 paint object, 12 external object, 13 group, 14 composite
// path.
constexpr int16_t kObjectTypeCells = 14;
// Service 662: the object's cell less 2 (any kind without a cell of its own
// counts as external, 10); -2 (no cell) for an id without a record.
int16_t ObjectKindToTypeCell(int16_t object);
// Service 663: gives the object the kind of a cell (1 to 14) with the
// smoothing or composite flag the cell implies; answers the new kind, 0 for a
// cell outside 1 to 14 or an id without a record.
int16_t SetObjectKindFromTypeCell(int16_t object, int16_t cell);
