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
