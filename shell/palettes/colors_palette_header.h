// The Colors palette's header: the foreground and background swatches and
// the "Find..." and "Custom..." buttons above the grid, its three heights,
// and which box each swatch shows.
#pragma once

#include <cstdint>

#include "shell/palettes/color_model.h"
#include "win/types.h"

// The header's parts as client rectangles; `second` is empty when the header
// has one swatch (a palette popped up from a box).
struct ColorsHeaderRects {
    RECT first;
    RECT second;
    RECT find;
    RECT custom;
};

enum ColorsHeaderButton : int16_t {
    kNoHeaderButton = 0,
    kFindButton = 1,
    kCustomButton = 2,
};

// The header height for a palette width: 28, 53 or 87, decided with
// hysteresis on the current height (0 before the first sizing); 28 outside a
// floating window.
int16_t ChooseColorsHeaderHeight(int16_t current, int16_t width, bool floating);
void GetColorsHeaderRects(const RECT* client, int16_t height, bool popup, ColorsHeaderRects* out);

// The header height kept in the content's top margin.
int16_t ColorsHeaderHeight(HWND content);
void SetColorsHeaderHeight(HWND content, int16_t height);
// 1 while the content sits in a pop-up menu window.
bool ColorsHeaderIsPopup(HWND content);

// The box whose colour the first swatch shows and the one of the second:
// the palette's linked box first; with the toolbox's boxes the other one
// second, with a dialog's box that box again.
HWND ColorsFirstBox(HWND content);
HWND ColorsSecondBox(HWND content);
// The toolbox's other colour box when the box is one of them, else 0.
HWND OtherToolboxColorBox(HWND box);

// The whole header: swatch frames, fills, buttons (the pressed one shown
// pressed) and the line along its bottom.
void DrawColorsHeader(HWND content, HDC dc);
// The swatches' colour fills; the first shows `preview` when given.
void DrawColorsSwatchFills(HWND content, HDC dc, const ColorStruct* preview);
void RedrawColorsSwatchFills(HWND content, const ColorStruct* preview);

// The swatch (1 first, 2 second) or button under a client point, 0 none.
int16_t ColorsHeaderSwatchAt(HWND content, POINT point);
int16_t ColorsHeaderButtonAt(HWND content, POINT point);
// The button shown pressed while a click is tracked, and its redrawing.
int16_t PressedColorsButton(HWND content);
void ShowColorsButtonPressed(HWND content, int16_t button);
