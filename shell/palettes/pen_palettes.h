// The Pen Size and Pen Mode palettes: the size each cell stands for and the
// transfer mode of each cell.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

constexpr int16_t kPenSizeCells = 22;
constexpr int16_t kPenSizeCustomCell = 12;
constexpr int16_t kPenModeFirst = 8;   // "Copy"
constexpr int16_t kPenModeCells = 8;

// The document's ten custom pen sizes, 8.8 values (program variable 120).
constexpr int kCustomPenSizeCount = 10;
void GetCustomPenSizes(int16_t sizes[kCustomPenSizeCount]);

// The size of cell index 0 to 21: 0 to 10 points for 0 to 10, the
// document's custom sizes for 12 to 21, 0 for 11 ("Custom...") and anything
// else.
Fixed PenSizeOfCell(int16_t index);
// The 1-based cell whose size is `size` (cells 1 to 22, "Custom..." never);
// 0 when none.
int16_t PenSizeCellOfValue(Fixed size);
// The pen mode of an object's draw-mode byte: below 8 read as 8 more.
int16_t PenModeOfDrawMode(uint8_t drawMode);
// Pen Mode cells 1 to 8 are the modes 8 to 15.
int16_t PenModeCellOfValue(int16_t mode);
int16_t PenModeOfCell(int16_t cell);

// A Pen Size cell (index 0 to 21): "No Pen", "Custom..." or a bar as thick
// as the size beside the size in points. Nothing for other indexes.
void DrawPenSizeCell(HDC dc, const RECT* rect, int16_t index);
// The Pen Size box's face: a bar and the size, or the no-pen bitmap for 0
// (sizes of 100 points and more show only the size).
void DrawPenSizeBox(HDC dc, const RECT* rect, HBRUSH brush, Fixed size);
// The bar's thickness in pixels for a size: rounded, at least 1, at most 12.
int16_t PenBarThickness(Fixed size);

// The palette procedures of Pen Size and Pen Mode, also of their boxes.
LRESULT PenSizePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PenModePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Boxes in place of dialog controls, each with a value of its own (a Fixed
// size, a 16-bit mode) and the id of a focus sibling (0 none).
HWND ReplaceWithPenSizePopup(HWND dialog, int16_t id, int16_t focusSibling, Fixed* value);
HWND ReplaceWithPenModePopup(HWND dialog, int16_t id, int16_t focusSibling, int16_t* value);

// A box's size: its own value; with `fromSelection` and a selection, the one
// selected object's pen width (0, answering 0, unless exactly one); else the
// current pen width. Answers 1 when `out` holds a size.
int16_t GetPenSizePopupValue(HWND box, int16_t fromSelection, Fixed* out);
// A box's own value and redraw; else the current pen (width and height).
void SetPenSizePopupValue(HWND box, int16_t unused, Fixed size);
// A box's mode: with `fromSelection` and a selection, the one selected
// object's mode; else the box's own value or the current pen mode.
int16_t GetPenModePopupValue(HWND box, int16_t fromSelection, int16_t* out);
void SetPenModePopupValue(HWND box, int16_t unused, int16_t mode);
