// Internal to USER: scroll bars, both those of a window's frame (WS_HSCROLL,
// WS_VSCROLL) and the "ScrollBar" control class.
#pragma once

#include "platform/user/window_record.h"

void UserRegisterScrollBarClass();
// Draws the window's own scroll bars (part of WM_NCPAINT), clipped to `clip`.
void UserPaintWindowScrollBars(Window* window, const BoxSet& clip);
// The mouse went down on a window scroll bar: tracks it until release.
void UserTrackWindowScrollBar(Window* window, int bar, LPARAM screenPoint);
