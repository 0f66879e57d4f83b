// The zoom box of the toolbox and its palette: eleven cells for the powers of
// two from 3.125% to 3200% and a slider for the scales between them. The
// palette reads and writes the active view's scale.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

constexpr int16_t kZoomCells = 11;
constexpr int16_t kZoomSliderUnits = 3276; // slider units per power of two
constexpr int16_t kZoomSliderLimit = 16380;

// The cell of a scale: log2 + 6 for an exact power of two within the cells,
// else 0.
int16_t ZoomCellOfScale(Fixed scale);
// 2^(cell - 6).
Fixed ZoomScaleOfCell(int16_t cell);
// round(log2(scale) x 3276), kept within the slider's range.
int16_t ZoomSliderValueOfScale(Fixed scale);
Fixed ZoomScaleOfSliderValue(int16_t value);
// The scale as a percentage: decimals cut so that once a separator appears
// four digits remain, a trailing separator dropped (100, 12.5, 3.125,
// 1.562). `out` needs 24 characters. Answers the length.
int16_t FormatZoomPercent(Fixed scale, char* out);

LRESULT ZoomBoxPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The toolbox's zoom box redrawn and the slider of a torn-off zoom palette
// moved to the current scale.
void UpdateZoomBoxDisplay();
