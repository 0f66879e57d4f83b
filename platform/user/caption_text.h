// Internal to USER: the window title in the caption, in the system font.
#pragma once

#include "platform/user/window_record.h"

// Draws the title centred in `caption` (screen coordinates) through a window DC,
// so that only the window's visible part is touched.
void UserDrawCaptionText(Window* window, const Box& caption, COLORREF colour);
