// Internal to USER: the update regions of windows as a source of WM_PAINT, and
// invalidation of screen areas when windows move, appear or vanish.
#pragma once

#include "platform/user/window_record.h"

// The window that most needs a WM_PAINT among those the filter allows (a parent
// before its children), or 0.
HWND UserNextPaintWindow(HWND filter);
// Every window whose visible part meets `screenArea` gets that part added to its
// update region (with erasing), and its frame marked when it meets the frame.
void UserInvalidateScreenArea(const BoxSet& screenArea);
// Drops update regions that lie outside windows after a resize.
void UserClipUpdateToClient(Window* window);

// The area a paint call may draw in: the window's update region being painted
// (during BeginPaint) in screen coordinates, or its whole client area.
BoxSet UserPaintArea(const Window* window);
bool UserEraseNow(Window* window);
