// The pop-up boxes below the toolbox's tool buttons that show and change the
// current attributes (colours, patterns, pen size, dash, arrowheads, pen
// mode), and the boxes tool modules add above the Pen Mode box.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

// Control ids of the toolbox's attribute boxes.
constexpr int16_t kForeColorBoxId = 1;
constexpr int16_t kBackColorBoxId = 2;
constexpr int16_t kPenPatternBoxId = 3;
constexpr int16_t kFillPatternBoxId = 4;
constexpr int16_t kPenSizeBoxId = 5;
constexpr int16_t kDashBoxId = 6;
constexpr int16_t kArrowheadsBoxId = 7;
constexpr int16_t kPenModeBoxId = 8;
constexpr int16_t kZoomBoxId = 9;

// Creates the boxes in id order as children of the toolbox; stops and
// answers 0 at the first box that cannot be made, else 1.
int16_t CreateAttributeBoxes(HWND toolbox);

// Service 916: a tool module's box. The newest box goes to (2, 242, 50, 259)
// whatever `rect` says; the boxes added before move down one place and the
// Pen Mode and zoom boxes stay below the lowest. The new box, or 0.
HWND AddToolboxPopupBox(WNDPROC paletteProc, const RECT* rect, void* value, HWND parent, int16_t id,
                        HINSTANCE instance);

// The boxes added so far, newest first.
int16_t AddedPopupBoxCount();
// Forgets the added boxes (the toolbox that held them is gone).
void ForgetAddedPopupBoxes();
