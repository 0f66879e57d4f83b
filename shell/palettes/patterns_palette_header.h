// The Patterns palette's header: the pen-pattern and fill-pattern swatches,
// across the top of a palette taller than wide and down the left of the
// others, and the strip at the bottom that holds the grey slider.
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int16_t kPatternsSliderStrip = 23;

// Sets the margins for a palette of that size: the header's 28 pixels (23
// in a pop-up) at the top or the left, the slider strip at the bottom.
void PlacePatternsHeader(HWND content, int16_t width, int16_t height);
// The swatches' client rectangles; `second` is empty in a pop-up.
void GetPatternsSwatchRects(HWND content, RECT* first, RECT* second);

// The box whose pattern the first swatch shows (the linked one, or the
// toolbox's fill box for a palette of its own) and the other toolbox box.
HWND PatternsFirstBox(HWND content);
HWND PatternsSecondBox(HWND content);
HWND OtherToolboxPatternBox(HWND box);

// The header with its labels and swatches and the lines along its inner edge
// and along the top of the slider strip.
void DrawPatternsHeader(HWND content, HDC dc);
// The swatches' patterns; the first shows `preview` when given.
void RedrawPatternsSwatchFills(HWND content, const int16_t* preview);
// 1 for the first swatch under the client point, 2 the second, 0 none.
int16_t PatternsSwatchAt(HWND content, POINT point);
