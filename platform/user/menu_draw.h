// Internal to USER: drawing a window's menu bar and a pop-up's items.
#pragma once

#include "platform/user/menu_record.h"

// Draws the menu bar of a top-level window with a menu (from WM_NCPAINT and
// DrawMenuBar).
void UserDrawMenuBar(Window* window);
// Draws a pop-up's items into `dc` (the pop-up window's client area);
// `owner` draws the owner-drawn ones.
void UserDrawPopupItems(HDC dc, const Menu* menu, HWND owner);
